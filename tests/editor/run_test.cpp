/*
 * Runs run_editor against small shell scripts in a scratch folder. It checks that the configured
 * command is split into words and that the note path is appended whole as the last argument. It
 * also checks that a program without a slash is looked up on the path, and that each failure
 * becomes a single message that message() and fmt_editor_error agree on. The signal tests change
 * dispositions around one call and restore them straight after, and the last test feeds raw wait
 * statuses to exit_status_text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/internal.hpp"
#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace plonte {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

class RunEditor : public ::testing::Test {
protected:
    // Writes a /bin/sh script into the scratch folder and returns its path; with executable false
    // it gets mode 0644, so running it fails with permission denied as the "not executable" case
    // expects.
    std::string script(const std::string& name, const std::string& body, bool executable = true) {
        const fs::path path = dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path.string();
    }

    test_support::ScratchFolder scratch_{"plonte-editor"};
    // Must stay declared after scratch_, since members are initialised in declaration order and
    // dir reads the folder's path.
    fs::path dir = scratch_.path();
};

TEST_F(RunEditor, PassesWordsThenTheFileUnsplit) {
    const std::string log = (dir / "log").string();
    const std::string editor =
        script("log args", "out=$1; shift; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n");
    // The script takes its first argument as the log path and prints each remaining one in
    // brackets, so [] proves the empty quoted word survived and the last line proves the note
    // path, quotes and apostrophe included, arrived as one argument.
    const std::string command = "'" + editor + "' '" + log + "' -f \"two words\" ''";
    auto result = run_editor("/notes/my note's \"file\".md", command);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(read_file(dir / "log"), "[-f]\n[two words]\n[]\n[/notes/my note's \"file\".md]\n");
}

TEST_F(RunEditor, LooksUpThePathForAProgramWithoutSlash) {
    // sh -c 'SCRIPT' FILE runs SCRIPT with $0 set to the file.
    const std::string command = "sh -c 'printf %s \"$0\" > \"$(dirname \"$0\")/seen\"'";
    auto result = run_editor((dir / "note.md").string(), command);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(read_file(dir / "seen"), (dir / "note.md").string());
}

TEST_F(RunEditor, Failures) {
    const std::string not_executable = script("plain", "exit 0\n", false);
    struct Case {
        const char* name;
        std::optional<std::string> command;
        std::string message;
    };
    // A command that splits to no words, or whose first word is empty, counts as not configured
    // just like an absent one.
    const Case cases[] = {
        {"absent", std::nullopt,
         "no editor configured: set the `editor` config key or the VISUAL or EDITOR environment "
         "variable"},
        {"comment only", "# nothing", EditorError{EditorError::Kind::NotConfigured, {}}.message()},
        {"empty first word", "'' vim", EditorError{EditorError::Kind::NotConfigured, {}}.message()},
        {"unclosed quote", "vim '-f", "cannot parse editor command: missing closing quote"},
        {"exit code", "sh -c 'exit 3'", "editor `sh` failed: exit status: 3"},
        {"killed", "sh -c 'kill -9 $$'", "editor `sh` failed: signal: 9 (SIGKILL)"},
        {"missing program", "/nonexistent/plonte-editor",
         "cannot run editor `/nonexistent/plonte-editor`: No such file or directory (os error 2)"},
        {"not on the path", "plonte-no-such-editor -w",
         "cannot run editor `plonte-no-such-editor`: No such file or directory (os error 2)"},
        {"not executable", not_executable,
         "cannot run editor `" + not_executable + "`: Permission denied (os error 13)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent command must reach run_editor as nullopt, not as an empty view, for the
        // "absent" row to test that path.
        std::optional<std::string_view> command;
        if (c.command) {
            command = *c.command;
        }
        auto result = run_editor((dir / "note.md").string(), command);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(fmt_editor_error(result.error()), c.message);
    }
}

TEST_F(RunEditor, ChildGetsTheDefaultSigpipeAndSigxfsz) {
    // The tool ignores both; a shell that inherits an ignored signal cannot
    // undo it, so this kill only ends the child when it was reset.
    struct Case {
        int signal;
        const char* command;
        std::string message;  // SIGXFSZ may add " (core dumped)"
    };
    const Case cases[] = {
        {SIGPIPE, "sh -c 'kill -PIPE $$'", "editor `sh` failed: signal: 13 (SIGPIPE)"},
        {SIGXFSZ, "sh -c 'kill -XFSZ $$'", "editor `sh` failed: signal: 25 (SIGXFSZ)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The signal is ignored in this process only for the one call and restored right after, so
        // later tests keep their dispositions; were the child not reset, the kill would be ignored
        // and the call would succeed.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous {};
        sigaction(c.signal, &ignore, &previous);
        auto result = run_editor("note.md", c.command);
        sigaction(c.signal, &previous, nullptr);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().message().starts_with(c.message)) << result.error().message();
    }
}

TEST_F(RunEditor, InterruptsWaitForTheEditorAndComeBack) {
    // The caller's own handlers count what reaches it; while the editor runs
    // nothing should, and afterwards the handlers are in place again.
    static volatile std::sig_atomic_t caught = 0;
    struct sigaction counting {};
    // A handler may only write a sig_atomic_t like this; the captureless lambda converts to the
    // plain function pointer sa_handler needs.
    counting.sa_handler = [](int) { caught = caught + 1; };
    sigemptyset(&counting.sa_mask);
    struct sigaction previous_int {
    }, previous_quit{};
    sigaction(SIGINT, &counting, &previous_int);
    sigaction(SIGQUIT, &counting, &previous_quit);
    // The child signals the test process and then sleeps, so both signals arrive while run_editor
    // waits; caught staying 0 means neither ever reaches the counting handler, not even once the
    // call has returned.
    auto result = run_editor("note.md", "sh -c 'kill -INT $PPID; kill -QUIT $PPID; sleep 0.3'");
    struct sigaction after_int {
    }, after_quit{};
    // Putting the previous actions back also reads the ones in force after the call, which must be
    // the counting handler again.
    sigaction(SIGINT, &previous_int, &after_int);
    sigaction(SIGQUIT, &previous_quit, &after_quit);
    EXPECT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(caught, 0);
    EXPECT_EQ(after_int.sa_handler, counting.sa_handler);
    EXPECT_EQ(after_quit.sa_handler, counting.sa_handler);

    // A default disposition reaches the editor as the default, not ignored.
    result = run_editor("note.md", "sh -c 'kill -INT $$; sleep 1'");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "editor `sh` failed: signal: 2 (SIGINT)");
}

TEST(ExitStatusText, CodesAndSignals) {
    struct Case {
        int status;  // as waitpid encodes it on Linux
        const char* text;
    };
    // The low seven bits carry the signal and 0x80 marks a core dump, so SIGSEGV | 0x80 reads
    // "signal: 11 (SIGSEGV) (core dumped)"; signal 40 gets no name in parentheses.
    const Case cases[] = {
        {1 << 8, "exit status: 1"},
        {255 << 8, "exit status: 255"},
        {SIGTERM, "signal: 15 (SIGTERM)"},
        {SIGSEGV | 0x80, "signal: 11 (SIGSEGV) (core dumped)"},
        {SIGABRT | 0x80, "signal: 6 (SIGABRT) (core dumped)"},
        {40, "signal: 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exit_status_text(c.status), c.text);
    }
}

}  // namespace
}  // namespace plonte
