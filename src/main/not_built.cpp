// The answer of a command whose arm this build does not have yet.
#include "main/commands.hpp"
#include "main/output.hpp"

namespace plonte {

int report_not_built(std::string_view command_name) {
    report_failure("the `" + std::string(command_name) + "` command is not built yet");
    return 1;
}

}  // namespace plonte
