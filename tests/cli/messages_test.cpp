// End-to-end: what a settings file, a path or an argument holds reaches the
// failure report safely, on one line and without anything a terminal acts
// on, and a huge key, value, path, prefix or format is cut to its start.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/write_fixture.hpp"
#include "support/repeated.hpp"
#include "text/text.hpp"

namespace plonte::cli_test {
namespace {

using test_support::repeated;

// The characters of the tests, other than the line feeds of the parser's
// own layout.
bool holds_terminal_control(const std::string& text) {
    for (const char c : text)
        if ((c >= 0 && c < 0x20 && c != '\n') || c == 0x7F) return true;
    for (const char* raw : {"\xc2\x85", "\xe2\x80\xae", "\xe2\x80\xa8", "\xe2\x80\xa9"})
        if (text.find(raw) != std::string::npos) return true;
    return false;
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
        {"U+2028", "\xe2\x80\xa8", "\\u2028", "\\u{2028}"},
        {"U+2029", "\xe2\x80\xa9", "\\u2029", "\\u{2029}"},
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
            {"key",
             "\"k" + ch.in_toml + "x\" = 1\n",
             {"append", "- e", "n.md"},
             "unknown key `k" + ch.shown + "x` in " + config_path},
            {"value",
             "daily-folder = \"/d" + ch.in_toml + "\"\n",
             {"append", "- e", "n.md"},
             "in notebook config " + config_path + ": `daily-folder` must be a relative path, got \"/d" +
                 ch.shown + "\""},
            {"path",
             "",
             {"read", "d" + ch.raw + "/x.md"},
             "cannot read " + notebook + "/d" + ch.shown + "/x.md: No such file or directory (os error 2)"},
            {"notebook argument",
             "",
             {"list", "--notebook", root + "/n" + ch.raw},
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

    // Standard output stays the setting's and the note's bytes.
    write_notebook_config("daily-folder = \"d\\u001b[2J\\u2028\"\n");
    const RunResult got = run({"config", "get", "daily-folder", "--notebook", notebook});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "d\x1b[2J\xe2\x80\xa8\n");
    write_notebook_config("");
    write_note("a\u2028b.md", "x\u2029y\n");
    const RunResult listed = run({"list"});
    EXPECT_EQ(listed.out, "a\u2028b.md\n");
    const RunResult read = run({"read", "a\u2028b.md"});
    EXPECT_EQ(read.out, "x\u2029y\n");
}

TEST_F(CliTest, HugeKeysValuesAndPathsAreCutToTheirStart) {
    const std::size_t size = 4 * 1024 * 1024;
    struct Case {
        const char* name;
        std::string config;
        std::string err;
        std::vector<std::string> args = {"list"};
    };
    const std::string bytes = " (" + std::to_string(size) + " bytes)";
    // Prefixes come from the command line, which takes 128 KiB an argument.
    const std::size_t arg_size = 100000;
    const std::string arg_bytes = " (" + std::to_string(arg_size) + " bytes)";
    const std::string in_notebook = "default-notebook = \"" + notebook + "\"\n";
    const std::string u85_key = "\"" + repeated("\xc2\x85", 51200) + "\"";
    write_file(note_path("n.md"), "# H\n- b\n");
    const Case cases[] = {
        {"key", "\"" + std::string(size, 'k') + "\" = 1\n",
         "plonte: unknown key `" + std::string(64, 'k') + "...`" + bytes + " in " + user_config_path() +
             "\n"},
        {"value", "default-notebook = \"" + std::string(size, 'r') + "\"\n",
         "plonte: `default-notebook` must be an absolute path, got \"" + std::string(64, 'r') + "...\"" +
             bytes + "\n"},
        {"key of an invalid file", std::string(size, 'k') + " = 1\n" + std::string(size, 'k') + " = 2\n",
         "plonte: invalid TOML in " + user_config_path() + ": TOML parse error at line 2, column " +
             std::to_string(size + 4) + "\n  |\n2 | ..." + std::string(37, 'k') + " = 2\n  |" +
             std::string(44, ' ') + "^\n"},
        // The reader's description quotes the key, up to its own bound.
        {"key of an invalid file, in the reader's description", repeated(u85_key + " = 1\n", 2),
         "plonte: invalid TOML in " + user_config_path() +
             ": TOML parse error at line 2, column 51206\n  |\n2 | ..." + repeated("\xef\xbf\xbd", 36) +
             "\" = 1\n  |" + std::string(44, ' ') +
             "^\nError while parsing key-value pair: cannot redefine existing integer '\"" +
             repeated("\\u{85}", 31) + "...' (441 bytes)\n"},
        {"path", "default-notebook = \"/" + std::string(size - 1, 'a') + "\"\n",
         "plonte: cannot open notebook /" + std::string(63, 'a') + "..." + bytes +
             ": File name too long (os error 36)\n"},
        {"directive of a date format", "daily-date-format = \"%" + std::string(size, '-') + "\"\n",
         "plonte: `daily-date-format`: date format \"%" + std::string(63, '-') + "...\" (" +
             std::to_string(size + 1) + " bytes) is invalid: the format ends inside the directive %" +
             std::string(63, '-') + "... (" + std::to_string(size + 1) + " bytes)\n"},
        {"--match of controls",
         in_notebook,
         "plonte: no bullet matching \"" + repeated("\\u{1}", 64) + "...\"" + arg_bytes + "\n",
         {"remove", "n.md", "--match", std::string(arg_size, '\x01')}},
        {"--match of letters",
         in_notebook,
         "plonte: no bullet matching \"" + std::string(64, 'q') + "...\"" + arg_bytes + "\n",
         {"remove", "n.md", "--match", std::string(arg_size, 'q')}},
        {"--under",
         in_notebook,
         "plonte: no heading matching \"" + std::string(64, 'h') + "...\"" + arg_bytes + "\n",
         {"append", "- e", "n.md", "--under", std::string(arg_size, 'h')}},
        {"--under-bullet with a line break past its start",
         in_notebook,
         "plonte: invalid bullet \"" + std::string(64, 'b') + "...\" (" + std::to_string(arg_size + 1) +
             " bytes): it contains a line break\n",
         {"check", "n.md", "--under-bullet", std::string(arg_size, 'b') + "\n", "--match", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(user_config_path(), c.config);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        // The reader's own description closes the report of an invalid file.
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err.substr(0, 1024);
        EXPECT_LT(r.err.size(), 1024u);
    }
    EXPECT_EQ(read_file(note_path("n.md")), "# H\n- b\n");

    // At the bound a prefix still shows whole, escaped as it always was.
    const std::string whole = "\"" + std::string(kMessageTextLimit - 1, 'q');
    const RunResult r = run({"remove", "n.md", "--match", whole});
    EXPECT_EQ(r.err, "plonte: no bullet matching \"\\\"" + std::string(kMessageTextLimit - 1, 'q') + "\"\n");
}

// Texts under the bound that are mostly escapes are cut as well, so that a
// message holding several of them stays within 32 KiB: shown whole, the
// paths, keys, values and arguments cut here would make 45 to 75 KB; the
// longest arguments that still show whole make the fullest error there is.
TEST_F(MessagesTest, TextsOfEscapesAreBoundedInEveryMessage) {
    // A notebook as deep as the system lets a path be, in folders named
    // with controls.
    std::string deep = root;
    for (int i = 0; i < 15; ++i) deep += "/" + std::string(250, '\x1f');
    std::filesystem::create_directories(deep);
    const std::string escapes = repeated("\\u001f", 4000);
    struct Case {
        const char* name;
        std::string notebook_config;
        std::vector<std::string> args;
        int status;
        std::string ends_with;
    };
    const Case cases[] = {
        {"a value, in a notebook's settings at a long path",
         "daily-folder = \"/" + escapes + "\"\n",
         {"append", "- e", "n.md", "--notebook", deep},
         1,
         "must be a relative path, got \"/" + repeated("\\u{1f}", 63) + "...\" (4001 bytes)\n"},
        {"a key, likewise",
         "\"" + escapes + "\" = 1\n",
         {"append", "- e", "n.md", "--notebook", deep},
         1,
         "... (" + std::to_string(deep.size() + 13) + " bytes)\n"},
        // The parser's error shows the second argument three times and the
        // first once, with its tips; these are the longest that show whole.
        {"arguments shown whole",
         "",
         {"append", "--undr=" + std::string((kMessageShownLimit - 7) / 6, '\x1f'),
          "-" + std::string((kMessageShownLimit - 1) / 6, '\x1f')},
         2,
         "For more information, try '--help'.\n"},
        {"arguments cut",
         "",
         {"append", "--undr=" + std::string(4000, '\x1f'), "-" + std::string(4000, '\x1f')},
         2,
         "For more information, try '--help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.notebook_config.empty()) write_file(deep + "/.plonte.toml", c.notebook_config);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_LT(r.err.size(), 32u * 1024) << r.err.substr(0, 1024);
        EXPECT_TRUE(r.err.ends_with(c.ends_with)) << r.err.substr(0, 1024);
        EXPECT_FALSE(holds_terminal_control(r.err));
        if (c.status == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        }
    }
}

}  // namespace
}  // namespace plonte::cli_test
