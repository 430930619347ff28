// The steps of building and decoding the command line, shared by the files
// of the command-line definition, not part of its interface.
#pragma once

#include "args/args.hpp"
#include "config/config_key.hpp"
#include "main/cli/cli.hpp"

namespace plonte {

// ---- Building (cli_definition.cpp) ------------------------------------------

args::Command add_subcommands(args::Command root);
args::Command add_target_args(args::Command command);
args::Command add_notebook_arg(args::Command command);
args::Command add_config_notebook_arg(args::Command command);
// A KEY value of `config`: the key's name and its help line.
args::PossibleValue describe_config_key(ConfigKey key);

// ---- Decoding (decode.cpp) --------------------------------------------------

TargetArgs read_target_args(args::Matches& matches);
NotebookArg read_notebook_arg(args::Matches& matches);

}  // namespace plonte
