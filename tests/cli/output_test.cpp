// The output writer and the failure report, run in child processes because
// they may end the process.
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "cli/harness.hpp"
#include "main/output.hpp"

namespace plonte::cli_test {
namespace {

// Reached only when write_stdout returned although it should have ended the process.
constexpr int returned_status = 42;

TEST(WriteStdout, ClosedPipeEndsQuietlyWithZero) {
    RunOptions options;
    options.close_stdout = true;
    const RunResult r = run_in_child(
        [] {
            std::signal(SIGPIPE, SIG_IGN);
            write_stdout(std::string(1 << 20, 'x'));
            ::_exit(returned_status);
        },
        options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(WriteStdout, OtherFailureReportsAndEndsWithOne) {
    const RunResult r = run_in_child([] {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(3);
        write_stdout("line\n");
        ::_exit(returned_status);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plonte: failed to write to standard output: No space left on device (os error 28)\n");
}

TEST(WriteStdout, WritesEveryByteAndReturns) {
    // Larger than a pipe buffer, so the writes come back partial.
    std::string big;
    for (int k = 0; big.size() < (3 << 20); ++k) big += std::to_string(k) + "\n";
    const RunResult r = run_in_child([&] {
        write_stdout(big);
        print_path_line("notes/caf\xe9 \xff.md");
        report_failure("first");
        report_error_message("second\nline");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == big + "notes/caf\xe9 \xff.md\n") << "output differs; size " << r.out.size();
    EXPECT_EQ(r.err, "plonte: first\nplonte: second\nline\n");
}

TEST(WriteStdout, ParserOutputIntoClosedPipe) {
    RunOptions options;
    options.close_stdout = true;
    for (const char* arg : {"--help", "--version"}) {
        SCOPED_TRACE(arg);
        const RunResult r = run_plonte({arg}, options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace plonte::cli_test
