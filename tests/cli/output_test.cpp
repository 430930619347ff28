// The output writer and the failure report, run in child processes because
// they may end the process.
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "cli/write_fixture.hpp"
#include "main/services/output.hpp"
#include "support/harness.hpp"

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
        report_error_message("first");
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

// With a standard descriptor closed by the caller (`>&-`), the next file the
// program opens would take its number, and output or a report meant for the
// descriptor would land in that file: the lock file, a settings file, a note.
class ClosedDescriptorTest : public WriteFixture {
protected:
    // Every file below the state folder (the lock files) with its contents.
    std::map<std::string, std::string> state_files() const {
        std::map<std::string, std::string> files;
        const std::string state = home + "/.local/state";
        if (!exists(state)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(state))
            if (entry.is_regular_file()) files[entry.path().string()] = read_file(entry.path().string());
        return files;
    }
};

TEST_F(ClosedDescriptorTest, WritesTouchOnlyTheNote) {
    const std::string settings = read_file(user_config_path());
    struct Case {
        const char* name;
        std::vector<int> closed;
        std::vector<std::string> args;
        int status;
        std::string note;  // a.md afterwards
        std::string err;   // with standard error open
    };
    const Case cases[] = {
        {"output closed", {1}, {"append", "hi", "a.md"}, 0, "# A\nhi\n", ""},
        {"all three closed", {0, 1, 2}, {"append", "hi", "a.md"}, 0, "# A\nhi\n", ""},
        {"error closed, failing", {2}, {"append", "hi", "a.md", "--under", "Missing"}, 1, "# A\n", ""},
        {"output closed, failing",
         {1},
         {"append", "hi", "a.md", "--under", "Missing"},
         1,
         "# A\n",
         "plonte: no heading matching \"Missing\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_note("a.md", "# A\n");
        closed_descriptors = c.closed;
        const RunResult r = run(c.args);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_note("a.md"), c.note);
        EXPECT_EQ(notebook_files(), std::vector<std::string>{"a.md"});
        for (const auto& [path, contents] : state_files()) EXPECT_EQ(contents, "") << path;
        EXPECT_EQ(read_file(user_config_path()), settings);
    }
}

// A full disk under standard output once the note is written: the report
// says that the write happened, so that a caller that retries failed
// commands does not add an entry twice; a command that found nothing to do
// keeps the plain report. Either way the note is what a run with working
// output leaves.
TEST_F(ClosedDescriptorTest, FailedOutputAfterAWriteNamesTheNote) {
    const std::string start = "- [ ] task\n- old\n";
    const std::string os_error = "No space left on device (os error 28)\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string note;  // relative
        bool writes;
    };
    const Case cases[] = {
        {"append", {"append", "- new", "a.md"}, "a.md", true},
        {"remove", {"remove", "--match", "old", "a.md"}, "a.md", true},
        {"check", {"check", "--match", "task", "a.md"}, "a.md", true},
        {"uncheck, already so", {"uncheck", "--match", "task", "a.md"}, "a.md", false},
        {"new", {"new", "b.md"}, "b.md", true},
        {"new, existing", {"new", "a.md"}, "a.md", false},
        {"frontmatter set", {"frontmatter", "set", "k", "v", "a.md"}, "a.md", true},
        {"frontmatter unset, absent", {"frontmatter", "unset", "k", "a.md"}, "a.md", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_note("a.md", start);
        remove_note("b.md");
        stdout_file = "";
        ASSERT_EQ(run(c.args).status, 0);
        const std::string wanted = read_note(c.note);

        write_note("a.md", start);
        remove_note("b.md");
        stdout_file = "/dev/full";
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.writes ? "plonte: wrote " + note_path(c.note) +
                                        ", but cannot write to standard output: " + os_error
                                  : "plonte: failed to write to standard output: " + os_error);
        EXPECT_EQ(read_note(c.note), wanted);
        EXPECT_EQ(wanted != start, c.writes);
    }
}

TEST_F(ClosedDescriptorTest, QueriesEndQuietly) {
    write_note("a.md", "hello\n");
    write_note("sub/b.md", "hello\n");
    closed_descriptors = {1};
    const std::vector<std::vector<std::string>> commands = {{"list"}, {"search", "hello"}, {"read", "a.md"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.front());
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace plonte::cli_test
