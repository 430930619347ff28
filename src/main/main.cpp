// Process entry of plonte: parse the command line, decode it, run one arm.
#include <cerrno>
#include <csignal>
#include <new>
#include <string_view>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "args/args.hpp"
#include "base/overloaded.hpp"
#include "main/cli/cli.hpp"
#include "main/commands/commands.hpp"
#include "main/services/output.hpp"

namespace plonte {
namespace {

// One arm per alternative of Command, each taking exactly its type.
int dispatch(const Command& command) {
    return std::visit(Overloaded{
                          [](const Command::Config& c) { return run_config_command(c.command); },
                          [](const Command::Path& c) { return run_path_command(c); },
                          [](const Command::Read& c) { return run_read_command(c); },
                          [](const Command::List& c) { return run_list_command(c); },
                          [](const Command::Search& c) { return run_search_command(c); },
                          [](const Command::Open& c) { return run_open_command(c); },
                          [](const Command::New& c) { return run_new_command(c); },
                          [](const Command::Append& c) { return run_append_command(c); },
                          [](const Command::Remove& c) { return run_remove_command(c); },
                          [](const Command::Check& c) { return run_check_command(c, true); },
                          [](const Command::Uncheck& c) { return run_check_command(c, false); },
                          [](const Command::Frontmatter& c) { return run_frontmatter_command(c.command); },
                          NoOtherArm<int>{},
                      },
                      command.value);
}

// A standard descriptor that the caller closed would otherwise be the next
// file the program opens (the notebook lock, a note's temporary file), and
// output or a failure report meant for it would land in that file. Each
// closed one gets /dev/null; false when that cannot be done.
bool open_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower descriptors are open by now, so this is the lowest free one.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd) return false;
    }
    return true;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv, argv + argc);
    std::expected<Cli, DecodeError> cli =
        std::unexpected(DecodeError{DecodeError::Kind::MissingSubcommand, {}});
    {
        const args::Command definition = build_cli();
        auto matches = args::parse(definition, arguments);
        if (!matches) return args::finish(matches.error());
        cli = decode_cli(std::move(*matches));
    }
    if (!cli) {
        const args::Command definition = build_cli();
        return args::finish(args::usage_error(definition, cli.error().message()));
    }
    return dispatch(cli->command);
}

int main_entry(int argc, char** argv) {
    // Writes to a closed pipe must fail with EPIPE, which the output writer
    // turns into a quiet exit, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit must fail with EFBIG, so that the
    // writer reports it and removes its temporary file, instead of the
    // process dying half way with the file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before anything else is opened. Nothing can be reported without
    // standard error, so a failure here ends the process in silence.
    if (!open_closed_standard_descriptors()) return 1;
    // Running out of memory ends any command the same way: the stack unwinds
    // (the lock and temporary files are released by their owners) and one
    // report is written. A note is only ever replaced by a finished file.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return report_error_message("out of memory");
    }
}

}  // namespace
}  // namespace plonte

int main(int argc, char** argv) { return plonte::main_entry(argc, argv); }
