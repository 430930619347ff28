// How often one command reads each settings file: once. A second read
// could see a file changed in between and mix two versions of the settings.
#include <sys/inotify.h>
#include <unistd.h>

#include "support/harness.hpp"

namespace plonte::cli_test {
namespace {

// The opens of each file during `action`, as the kernel reports them.
std::vector<int> opens_during(const std::vector<std::string>& paths, const std::function<void()>& action) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::vector<int> watches;
    // Closes come between the opens, so no two open events merge.
    for (const std::string& path : paths)
        watches.push_back(::inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_CLOSE));
    action();
    std::vector<int> opens(paths.size(), 0);
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            for (std::size_t i = 0; i < watches.size(); ++i)
                if (event->wd == watches[i] && (event->mask & IN_OPEN)) ++opens[i];
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return opens;
}

TEST_F(CliTest, EachCommandReadsEachSettingsFileOnce) {
    struct Case {
        const char* name;
        bool default_notebook;
        std::vector<std::string> args;
        int status;
        int notebook_reads;  // none without a notebook
    };
    const Case cases[] = {
        {"append to the daily note", true, {"append", "x"}, 0, 1},
        {"new daily note", true, {"new", "--date", "2024-05-17"}, 0, 1},
        {"check in the daily note", true, {"check", "--match", "x"}, 1, 1},
        {"frontmatter set on the daily note", true, {"frontmatter", "set", "k", "v"}, 0, 1},
        {"append to a named note", true, {"append", "a.md", "x"}, 0, 1},
        {"read the daily note", true, {"read"}, 0, 1},
        {"open the daily note", true, {"open"}, 0, 1},
        {"open a note without a notebook", false, {"open", "a.md"}, 1, 0},
        {"append to a note without a notebook", false, {"append", "a.md", "x"}, 1, 0},
    };
    env["EDITOR"] = "true";
    const std::string notebook_config = note_path(".plonte.toml");
    write_file(notebook_config, "bullet-indent = \"tab\"\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(
            user_config_path(),
            (c.default_notebook ? "default-notebook = \"" + notebook + "\"\n" : "") + "stamp = false\n");
        RunResult result;
        const std::vector<int> opens =
            opens_during({user_config_path(), notebook_config}, [&] { result = run(c.args); });
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(opens, (std::vector<int>{1, c.notebook_reads}));
    }
}

}  // namespace
}  // namespace plonte::cli_test
