// End-to-end test harness: runs the built plonte (or a function) in a child
// process with a chosen argv, environment and working folder, standard input
// from /dev/null, and captures standard output, standard error and the exit
// status. CliTest gives each test a fresh temporary HOME and notebook.
//
//   TEST_F(CliTest, ListsNotes) {
//       write_file(note_path("a.md"), "# A\n");
//       const RunResult r = run({"list", "--notebook", notebook});
//       EXPECT_EQ(r.status, 0);
//       EXPECT_EQ(r.out, "a.md\n");
//       EXPECT_EQ(r.err, "");
//   }
#pragma once

#include <sys/resource.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace plonte::cli_test {

using test_support::read_file;

struct RunResult {
    int status = -1;  // the exit status; -1 when a signal ended the process
    int signal = 0;   // the signal that ended it, else 0
    std::string out;
    std::string err;
};

struct RunOptions {
    // The child's whole environment: nothing is inherited from the test.
    std::map<std::string, std::string> env;
    std::string cwd;            // empty: the test's own working folder
    bool close_stdout = false;  // standard output is a pipe nobody reads (closed before the child starts)
    std::vector<int> closed_descriptors;         // of 0, 1, 2: closed outright in the child (`>&-`)
    std::vector<std::pair<int, rlim_t>> limits;  // resource and soft and hard limit, set in the child
    unsigned alarm_seconds = 0;                  // when not 0, SIGALRM ends a child that blocks longer
    std::string stdout_file;  // when not empty, standard output is this file (such as /dev/full)
};

// The alarm of a test that guards against a hang: only a child that blocks
// reaches it, however busy the machine, and a run that passes never waits for
// it. A test that sets it stops at the first child the alarm ends.
inline constexpr unsigned hang_alarm_seconds = 120;

// Runs the plonte binary under test. `args` excludes the program name; the
// strings are raw bytes (they need not be UTF-8).
RunResult run_plonte(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs `body` in a forked child with the same stream set-up; the child exits
// with status 0 when `body` returns. For testing code that ends the process.
RunResult run_in_child(const std::function<void()>& body, const RunOptions& options = {});

// Today's date in UTC, the harness's time zone, as YYYY-MM-DD. A test of
// today's note reads it before and after the run and accepts either: a run
// across midnight may see the later date.
std::string today_utc();

// A fresh temporary folder per test, removed afterwards:
//   root/home      HOME (no XDG variables are set unless a test adds them)
//   root/notebook  an empty notebook folder
// The environment holds HOME, TZ=UTC and PATH=/usr/bin:/bin; change `env`
// before calling run(). Paths are canonical, so they compare with output.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs plonte with `env`, working folder `cwd` (default: root),
    // and the other run options of the same names.
    RunResult run(const std::vector<std::string>& args) const;
    // Runs each command line as run() does, a few at a time, for cases that
    // share no state a command could change; results in the order given.
    // The caller checks them, in its own thread, as gtest wants.
    std::vector<RunResult> run_each(const std::vector<std::vector<std::string>>& arg_lists) const;

    std::string note_path(const std::string& relative) const { return notebook + "/" + relative; }
    // The per-user settings file under HOME.
    std::string user_config_path() const { return home + "/.config/plonte/config.toml"; }

    // Creates the parent folders as needed.
    static void write_file(const std::string& path, const std::string& contents);
    static bool exists(const std::string& path);

    test_support::ScratchFolder scratch{"plonte-test"};
    std::string root = scratch.path();
    std::string home;
    std::string notebook;
    std::string cwd;
    std::map<std::string, std::string> env;
    bool close_stdout = false;
    std::vector<int> closed_descriptors;
    std::vector<std::pair<int, rlim_t>> limits;
    unsigned alarm_seconds = 0;
    std::string stdout_file;
};

}  // namespace plonte::cli_test
