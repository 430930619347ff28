// End-to-end: what a settings file, a path or an argument holds reaches the
// failure report safely, on one line and without anything a terminal acts
// on, and a huge key, value or path is cut to its start.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/write_fixture.hpp"

namespace plonte::cli_test {
namespace {

// The characters of the tests, other than the line feeds of the parser's
// own layout.
bool holds_terminal_control(const std::string& text) {
    for (const char c : text)
        if ((c >= 0 && c < 0x20 && c != '\n') || c == 0x7F) return true;
    return text.find("\xc2\x85") != std::string::npos || text.find("\xe2\x80\xae") != std::string::npos;
}

using MessagesTest = WriteFixture;

TEST_F(MessagesTest, OutsideTextIsEscapedOnTheReportLine) {
    struct Character {
        const char* name;
        std::string raw;
        std::string in_toml;  // as a TOML string escape
        std::string shown;
    };
    const Character characters[] = {
        {"ESC", "\x1b", "\\u001b", "\\u{1b}"},
        {"CR", "\r", "\\r", "\\r"},
        {"LF", "\n", "\\n", "\\n"},
        {"DEL", "\x7f", "\\u007f", "\\u{7f}"},
        {"U+0085", "\xc2\x85", "\\u0085", "\\u{85}"},
        {"U+202E", "\xe2\x80\xae", "\\u202e", "\\u{202e}"},
    };
    for (const Character& ch : characters) {
        SCOPED_TRACE(ch.name);
        struct Case {
            const char* name;
            std::string notebook_config;
            std::vector<std::string> args;
            std::string err;  // one line, without "plonte: " and the line feed
        };
        const std::string config_path = notebook + "/.plonte.toml";
        const Case cases[] = {
            {"key", "\"k" + ch.in_toml + "x\" = 1\n", {"append", "- e", "n.md"},
             "unknown key `k" + ch.shown + "x` in " + config_path},
            {"value", "daily-folder = \"/d" + ch.in_toml + "\"\n", {"append", "- e", "n.md"},
             "in notebook config " + config_path + ": `daily-folder` must be a relative path, got \"/d" +
                 ch.shown + "\""},
            {"path", "", {"read", "d" + ch.raw + "/x.md"},
             "cannot read " + notebook + "/d" + ch.shown + "/x.md: No such file or directory (os error 2)"},
            {"notebook argument", "", {"list", "--notebook", root + "/n" + ch.raw},
             "cannot open notebook " + root + "/n" + ch.shown + ": No such file or directory (os error 2)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            write_notebook_config(c.notebook_config);
            const RunResult r = run(c.args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "plonte: " + c.err + "\n");
            EXPECT_FALSE(holds_terminal_control(r.err));
        }
        write_notebook_config("");

        // The parser's errors echo the argument on their own lines.
        const RunResult usage = run({"lis" + ch.raw});
        const RunResult plain = run({"lisx"});
        EXPECT_EQ(usage.status, 2);
        EXPECT_NE(usage.err.find("'lis" + ch.shown + "'"), std::string::npos) << usage.err;
        EXPECT_NE(usage.err.find("a similar subcommand exists: 'list'"), std::string::npos) << usage.err;
        EXPECT_FALSE(holds_terminal_control(usage.err));
        EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'),
                  std::count(plain.err.begin(), plain.err.end(), '\n'));
    }

    // Standard output stays the setting's bytes.
    write_notebook_config("daily-folder = \"d\\u001b[2J\"\n");
    const RunResult got = run({"config", "get", "daily-folder", "--notebook", notebook});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "d\x1b[2J\n");
}

TEST_F(CliTest, HugeKeysValuesAndPathsAreCutToTheirStart) {
    const std::size_t size = 4 * 1024 * 1024;
    struct Case {
        const char* name;
        std::string config;
        std::string err;
    };
    const std::string bytes = " (" + std::to_string(size) + " bytes)";
    const Case cases[] = {
        {"key", "\"" + std::string(size, 'k') + "\" = 1\n",
         "plonte: unknown key `" + std::string(64, 'k') + "...`" + bytes + " in " + user_config_path() + "\n"},
        {"value", "default-notebook = \"" + std::string(size, 'r') + "\"\n",
         "plonte: `default-notebook` must be an absolute path, got \"" + std::string(64, 'r') + "...\"" + bytes +
             "\n"},
        {"key of an invalid file", std::string(size, 'k') + " = 1\n" + std::string(size, 'k') + " = 2\n",
         "plonte: invalid TOML in " + user_config_path() + ": TOML parse error at line 2, column " +
             std::to_string(size + 4) + "\n  |\n2 | ..." + std::string(37, 'k') + " = 2\n  |" +
             std::string(44, ' ') + "^\n"},
        {"path", "default-notebook = \"/" + std::string(size - 1, 'a') + "\"\n",
         "plonte: cannot open notebook /" + std::string(63, 'a') + "..." + bytes +
             ": File name too long (os error 36)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(user_config_path(), c.config);
        const RunResult r = run({"list"});
        EXPECT_EQ(r.status, 1);
        // The reader's own description closes the report of an invalid file.
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err.substr(0, 1024);
        EXPECT_LT(r.err.size(), 1024u);
    }
}

}  // namespace
}  // namespace plonte::cli_test
