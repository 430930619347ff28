// The `config` subcommands: path, open, get, set and unset of one settings file.
#include "main/commands.hpp"

namespace plonte {

int run_config_command(const ConfigCommand&) { return report_not_built("config"); }

}  // namespace plonte
