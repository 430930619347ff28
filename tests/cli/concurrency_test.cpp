// Many processes writing at once: the notebook lock must let every entry land
// exactly once, for a named note and for a daily note, and the settings lock
// must keep every edit of one settings file, while notes are written too.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/write_fixture.hpp"

namespace plonte::cli_test {
namespace {

// Few launches suffice when they overlap: the writers start together, and
// the in-process lock test of tests/notebook carries the load.
constexpr int kProcesses = 6;
constexpr int kAppends = 8;

using ConcurrencyFixture = WriteFixture;

// Forks one child per list of command lines. The children wait until all of
// them exist, then each runs its command lines one after another. Returns
// whether every command of every child exited 0.
bool run_together(const std::vector<std::vector<std::vector<std::string>>>& children,
                  const RunOptions& options) {
    int start[2];
    if (pipe(start) != 0) return false;
    std::vector<pid_t> pids;
    for (const auto& commands : children) {
        const pid_t pid = fork();
        if (pid < 0) break;
        if (pid == 0) {
            close(start[1]);
            char byte = 0;
            // The end of the pipe: every child has been forked.
            while (read(start[0], &byte, 1) < 0 && errno == EINTR) {}
            for (const auto& args : commands) {
                if (run_plonte(args, options).status != 0) _exit(1);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    bool all_ok = pids.size() == children.size();
    for (pid_t pid : pids) {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            all_ok = false;
        }
    }
    return all_ok;
}

// The writers, each running its appends.
bool run_writers(const std::vector<std::string>& target_args, const RunOptions& options) {
    std::vector<std::vector<std::vector<std::string>>> writers;
    for (int p = 0; p < kProcesses; ++p) {
        auto& appends = writers.emplace_back();
        for (int i = 0; i < kAppends; ++i) {
            std::vector<std::string> args{"append", "- p" + std::to_string(p) + " e" + std::to_string(i)};
            args.insert(args.end(), target_args.begin(), target_args.end());
            appends.push_back(std::move(args));
        }
    }
    return run_together(writers, options);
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

// Each round starts every edit at once, one key each: two unset, three set.
// Lost edits show as a key that is still there or missing.
TEST_F(ConcurrencyFixture, SettingsEditsOfOneFileTakeTurns) {
    constexpr int kRounds = 3;
    const std::string before = "stamp-created-key = \"c\"\nstamp-updated-key = \"u\"\n";
    const std::vector<std::string> after = {
        "bullet-indent = \"spaces\"",
        "daily-folder = \"days\"",
        "stamp-format = \"%Y\"",
    };
    const std::vector<std::vector<std::string>> edits = {
        {"config", "unset", "stamp-created-key"}, {"config", "set", "daily-folder", "days"},
        {"config", "unset", "stamp-updated-key"}, {"config", "set", "bullet-indent", "spaces"},
        {"config", "set", "stamp-format", "%Y"},
    };
    const std::string notebook_file = notebook + "/.plonte.toml";
    const std::string linked_file = root + "/elsewhere/settings.toml";
    struct Case {
        const char* name;
        std::string file;               // the file edited
        std::vector<std::string> args;  // after each edit's own
        bool link = false;              // the per-user file links to `file`
        bool note_writes = false;       // a writer appends to a note meanwhile
    };
    const Case cases[] = {
        {"per-user file", user_config_path(), {}},
        {"notebook file", notebook_file, {"--notebook", notebook}},
        {"through a link", linked_file, {}, true},
        {"notebook file during note writes", notebook_file, {"--notebook", notebook}, false, true},
    };
    RunOptions options;
    options.env = env;
    options.cwd = root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(user_config_path());
        if (c.link) {
            std::filesystem::create_symlink(linked_file, user_config_path());
        } else {
            write_config("stamp = false\n");
        }
        const std::filesystem::path folder = std::filesystem::path(c.file).parent_path();
        std::vector<std::string> folder_names{std::filesystem::path(c.file).filename().string()};
        if (c.note_writes) folder_names.push_back("log.md");
        std::string notes;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            write_file(c.file, before);
            std::vector<std::vector<std::vector<std::string>>> children;
            for (auto args : edits) {
                args.insert(args.end(), c.args.begin(), c.args.end());
                children.push_back({args});
            }
            if (c.note_writes) {
                children.emplace_back();
                for (int i = 0; i < kAppends; ++i) {
                    const std::string entry = "- r" + std::to_string(round) + " e" + std::to_string(i);
                    children.back().push_back({"append", entry, "log.md"});
                    notes += entry + "\n";
                }
            }
            ASSERT_TRUE(run_together(children, options));

            const std::string text = read_file(c.file);
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            ASSERT_EQ(lines, after) << text;
            // The lock leaves nothing behind, and the rename replaced the
            // link's target, not the link.
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, folder_names);
            if (c.link) {
                EXPECT_TRUE(std::filesystem::is_symlink(user_config_path()));
            }
        }
        if (c.note_writes) {
            EXPECT_EQ(read_note("log.md"), notes);
        }
    }
}

}  // namespace
}  // namespace plonte::cli_test
