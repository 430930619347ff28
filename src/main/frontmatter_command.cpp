// The `frontmatter` subcommands: get, set, unset, add and remove of a property.
#include "main/commands.hpp"

namespace plonte {

int run_frontmatter_command(const FrontmatterCommand&) { return report_not_built("frontmatter"); }

}  // namespace plonte
