// The note queries: path, read, list and search.
#include "main/commands.hpp"

namespace plonte {

int run_path_command(const Command::Path&) { return report_not_built("path"); }
int run_read_command(const Command::Read&) { return report_not_built("read"); }
int run_list_command(const Command::List&) { return report_not_built("list"); }
int run_search_command(const Command::Search&) { return report_not_built("search"); }

}  // namespace plonte
