// The `open` command: a note in the user's editor.
#include "main/commands.hpp"

namespace plonte {

int run_open_command(const Command::Open&) { return report_not_built("open"); }

}  // namespace plonte
