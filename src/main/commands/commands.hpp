// The arms of the dispatch: one per command, each returning the exit status
// and printing its own results and failure reports.
#pragma once

#include "main/cli/cli.hpp"
#include "main/services/read_target.hpp"

namespace plonte {

// The target options as the services take them.
inline NoteTarget note_target(const TargetArgs& args) { return {args.target, args.name, args.date}; }

int run_config_command(const ConfigCommand& command);
int run_path_command(const Command::Path& command);
int run_read_command(const Command::Read& command);
int run_list_command(const Command::List& command);
int run_search_command(const Command::Search& command);
int run_open_command(const Command::Open& command);
int run_new_command(const Command::New& command);
int run_append_command(const Command::Append& command);
int run_remove_command(const Command::Remove& command);
// check and uncheck: `checked` is the state the task ends in.
int run_check_command(const MatchArgs& command, bool checked);
int run_frontmatter_command(const FrontmatterCommand& command);

}  // namespace plonte
