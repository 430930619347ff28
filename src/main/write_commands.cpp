// The note write commands: new, append, remove, check and uncheck.
#include "main/commands.hpp"

namespace plonte {

int run_new_command(const Command::New&) { return report_not_built("new"); }
int run_append_command(const Command::Append&) { return report_not_built("append"); }
int run_remove_command(const Command::Remove&) { return report_not_built("remove"); }
int run_check_command(const MatchArgs&, bool checked) { return report_not_built(checked ? "check" : "uncheck"); }

}  // namespace plonte
