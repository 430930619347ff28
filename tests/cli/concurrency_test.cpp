// Many processes appending to one note at once: the notebook lock must let
// every entry land exactly once, for a named note and for a daily note.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "cli/write_fixture.hpp"

namespace plonte::cli_test {
namespace {

// Few launches suffice when they overlap: the writers start together, and
// the in-process lock test of tests/notebook carries the load.
constexpr int kProcesses = 6;
constexpr int kAppends = 8;

using ConcurrencyFixture = WriteFixture;

// Forks the writers, which wait until all of them exist and then run their
// appends one after another. Returns whether every append of every writer
// succeeded.
bool run_writers(const std::vector<std::string>& target_args, const RunOptions& options) {
    int start[2];
    if (pipe(start) != 0) return false;
    std::vector<pid_t> writers;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid < 0) break;
        if (pid == 0) {
            close(start[1]);
            char byte = 0;
            // The end of the pipe: every writer has been forked.
            while (read(start[0], &byte, 1) < 0 && errno == EINTR) {
            }
            for (int i = 0; i < kAppends; ++i) {
                std::vector<std::string> args{"append",
                                              "- p" + std::to_string(p) + " e" + std::to_string(i)};
                args.insert(args.end(), target_args.begin(), target_args.end());
                if (run_plonte(args, options).status != 0) _exit(1);
            }
            _exit(0);
        }
        writers.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    bool all_ok = writers.size() == static_cast<std::size_t>(kProcesses);
    for (pid_t pid : writers) {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            all_ok = false;
        }
    }
    return all_ok;
}

void expect_every_entry_once(const std::string& text) {
    std::multiset<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.insert(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kProcesses * kAppends));
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kAppends; ++i) {
            const std::string line = "- p" + std::to_string(p) + " e" + std::to_string(i);
            ASSERT_EQ(lines.count(line), 1u) << line;
        }
    }
}

TEST_F(ConcurrencyFixture, EveryAppendLandsOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> target_args;
        const char* note;
    };
    const Case cases[] = {
        {"named note", {"log.md"}, "log.md"},
        {"daily note", {"--date", "2024-05-17"}, "2024-05-17.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.env = env;
        options.cwd = root;
        ASSERT_TRUE(run_writers(c.target_args, options));
        expect_every_entry_once(read_note(c.note));
    }
}

}  // namespace
}  // namespace plonte::cli_test
