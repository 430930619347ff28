// End-to-end tests of path, read, list and search, and of how they load
// settings and pick their notebook.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "main/services/write_order.hpp"
#include "support/harness.hpp"

namespace plonte::cli_test {
namespace {

// Expected when the run's environment lacks HOME and a command has to find the user config.
const std::string no_config_dir =
    "plonte: cannot locate the config directory: neither XDG_CONFIG_HOME nor HOME is set\n";
// Expected when there is no --notebook and the user config names no default-notebook.
const std::string no_notebook =
    "plonte: no notebook: pass --notebook or set the default-notebook config key\n";

class QueryTest : public CliTest {
protected:
    // Replaces the whole user config, so commands without --notebook open the fixture's notebook.
    void use_default_notebook() {
        write_file(user_config_path(), "default-notebook = \"" + notebook + "\"\n");
    }
    std::string notebook_config() const { return notebook + "/.plonte.toml"; }
};

// ---- settings loading and notebook selection ----------------------------------

TEST_F(QueryTest, NotebookChoiceFollowsTheFormOfTheTarget) {
    // The cases fix which forms read the user config. With --notebook, a plain target and a dated
    // daily note need no HOME. Without --notebook, every form fails without HOME, and with HOME
    // but no default-notebook it fails with no_notebook. The daily note with no notebook config
    // lands at the root as YYYY-MM-DD.md.
    write_file(note_path("a.md"), "alpha\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool with_home;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"--notebook needs no HOME",
         {"path", "a.md", "--notebook", notebook},
         false,
         notebook + "/a.md\n",
         ""},
        {"daily with --notebook needs no HOME",
         {"path", "--date", "2024-05-17", "--notebook", notebook},
         false,
         notebook + "/2024-05-17.md\n",
         ""},
        {"path without --notebook needs HOME", {"path", "a.md"}, false, "", no_config_dir},
        {"daily without --notebook needs HOME", {"path"}, false, "", no_config_dir},
        {"list without --notebook needs HOME", {"list"}, false, "", no_config_dir},
        {"no default-notebook: path", {"path", "a.md"}, true, "", no_notebook},
        {"no default-notebook: daily", {"read"}, true, "", no_notebook},
        {"no default-notebook: list", {"list"}, true, "", no_notebook},
        {"no default-notebook: search", {"search", "alpha"}, true, "", no_notebook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // HOME is erased only for this run and put back right after it, so the next case starts
        // with it set.
        if (!c.with_home) env.erase("HOME");
        const RunResult r = run(c.args);
        env["HOME"] = home;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    }
}

TEST_F(QueryTest, DefaultNotebookAndRelativeNotebookFolder) {
    write_file(note_path("b.md"), "");
    write_file(note_path("a.md"), "");
    use_default_notebook();
    RunResult r = run({"list"});
    // b.md was written first but is listed second, so the listing is in name order, not the order
    // the files were made.
    EXPECT_EQ(r.out, "a.md\nb.md\n");
    EXPECT_EQ(r.status, 0);

    // A relative --notebook is taken from the working folder and made canonical.
    r = run({"path", "x/y.md", "--notebook", "./notebook/../notebook"});
    EXPECT_EQ(r.out, notebook + "/x/y.md\n");
    EXPECT_EQ(r.err, "");
}

// Only the daily form reads the notebook config. The plain path, read --name, list and search all
// still work when that config is invalid TOML or is a folder. The lookups also show case folding:
// "A" finds a.md and "ALPHA" finds "alpha".
TEST_F(QueryTest, BrokenNotebookConfigOnlyFailsTheDailyForm) {
    write_file(note_path("a.md"), "alpha\n");
    struct Case {
        const char* name;
        bool folder;  // a folder in place of the file
        std::string err;
    };
    const Case cases[] = {
        {"invalid TOML", false, ""},
        {"folder", true, "plonte: the notebook config " + notebook_config() + " is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears whatever the previous case left behind, which may be a file or a
        // folder.
        std::filesystem::remove_all(notebook_config());
        if (c.folder) std::filesystem::create_directory(notebook_config());
        else write_file(notebook_config(), "stamp = \n");
        EXPECT_EQ(run({"path", "a.md", "--notebook", notebook}).status, 0);
        EXPECT_EQ(run({"read", "--name", "A", "--notebook", notebook}).out, "alpha\n");
        EXPECT_EQ(run({"list", "--notebook", notebook}).out, "a.md\n");
        EXPECT_EQ(run({"search", "ALPHA", "--notebook", notebook}).out, "a.md\n");
        const RunResult daily = run({"path", "--notebook", notebook});
        EXPECT_EQ(daily.status, 1);
        EXPECT_EQ(daily.out, "");
        // For the folder case the message is exact. For invalid TOML only the prefix is checked,
        // since the TOML reader's own description follows it.
        if (c.folder) EXPECT_EQ(daily.err, c.err);
        else
            EXPECT_TRUE(daily.err.starts_with("plonte: invalid TOML in " + notebook_config() + ": "))
                << daily.err;
    }
}

// A user config with an unknown key breaks only the runs that read it. With --notebook, list and a
// plain path skip it. Without --notebook, and for the daily form even with --notebook, it is read
// and the run fails. The earlier test shows that, with HOME gone, the daily form does without it.
TEST_F(QueryTest, InvalidUserConfigFailsOnlyWhereItIsRead) {
    write_file(note_path("a.md"), "");
    write_file(user_config_path(), "colour = 1\n");
    const std::string err = "plonte: unknown key `colour` in " + user_config_path() + "\n";
    EXPECT_EQ(run({"list", "--notebook", notebook}).out, "a.md\n");
    EXPECT_EQ(run({"path", "a.md", "--notebook", notebook}).status, 0);
    for (const auto& args :
         {std::vector<std::string>{"list"}, {"path", "a.md"}, {"path", "--notebook", notebook}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, err);
    }
}

// Even c.md is not printed: the bad name stops the command before any line of output. The line
// feed is shown escaped as \n.
TEST_F(QueryTest, NoteNameWithALineBreakStopsListAndSearch) {
    write_file(note_path("a\nb.md"), "x\n");
    write_file(note_path("c.md"), "x\n");
    for (const auto& args : {std::vector<std::string>{"list", "--notebook", notebook},
                             {"search", "x", "--notebook", notebook}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "plonte: note name \"a\\nb.md\" contains a line break\n");
    }
}

// A lone 0xE9 is not valid UTF-8. The name still goes through list, search and path as the same
// bytes.
TEST_F(QueryTest, NamesThatAreNotUtf8PrintByteForByte) {
    write_file(note_path("caf\xe9.md"), "menu\n");
    EXPECT_EQ(run({"list", "--notebook", notebook}).out, "caf\xe9.md\n");
    EXPECT_EQ(run({"search", "MENU", "--notebook", notebook}).out, "caf\xe9.md\n");
    EXPECT_EQ(run({"path", "caf\xe9.md", "--notebook", notebook}).out, notebook + "/caf\xe9.md\n");
}

// Calls lock_dir_from_env in this process, so the cases set the real environment with setenv and
// unsetenv. A relative XDG_STATE_HOME is ignored in favour of HOME. With no usable value the call
// fails with the state-directory message.
TEST(LockDirFromEnv, NeedsAnAbsoluteVariable) {
    struct Case {
        const char* name;
        const char* state;
        const char* home;
        std::string dir;  // empty: the state-directory message
    };
    const Case cases[] = {
        {"state wins", "/s", "/h", "/s/plonte/locks"},
        {"relative state falls back to HOME", "s", "/h", "/h/.local/state/plonte/locks"},
        {"relative state, no HOME", "s", nullptr, ""},
        {"neither", nullptr, nullptr, ""},
    };
    // A null value unsets the variable, so the cases can express "absent".
    const auto set = [](const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    const char* saved_home = std::getenv("HOME");
    // HOME's value is copied into a string because the pointer from getenv may no longer be valid
    // after later setenv calls.
    const std::string home_value = saved_home ? saved_home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_STATE_HOME", c.state);
        set("HOME", c.home);
        // The result holds either a folder or an error message. Each case reads only the side it
        // expects.
        const auto dir = lock_dir_from_env();
        if (c.dir.empty())
            EXPECT_EQ(dir.error(),
                      "cannot locate the state directory: neither XDG_STATE_HOME nor HOME is set");
        else EXPECT_EQ(dir.value(), c.dir);
    }
    ::unsetenv("XDG_STATE_HOME");
    set("HOME", saved_home ? home_value.c_str() : nullptr);
}

// ---- path and read ------------------------------------------------------------

TEST_F(QueryTest, PathPrintsWhereTheNoteIsOrWouldBe) {
    // The date format "%Y/%m-%d" puts a year folder inside journal. The "by name" case finds
    // Work/Meeting.md from "meeting", across folders and case.
    write_file(notebook_config(), "daily-folder = \"journal\"\ndaily-date-format = \"%Y/%m-%d\"\n");
    write_file(note_path("Work/Meeting.md"), "");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {"missing note in missing folder",
         {"path", "new/deeper/note.md"},
         notebook + "/new/deeper/note.md\n"},
        {"by name", {"path", "--name", "meeting"}, notebook + "/Work/Meeting.md\n"},
        {"daily with settings", {"path", "--date", "2024-05-17"}, notebook + "/journal/2024/05-17.md\n"},
        {"today", {"path"}, ""},  // either date of the run
    };
    // Turns a YYYY-MM-DD date into the expected daily path. For 2024-05-17, substr(0, 4) gives
    // 2024 and substr(5) gives 05-17, so the path is journal/2024/05-17.md.
    const auto daily = [&](const std::string& date) {
        return notebook + "/journal/" + date.substr(0, 4) + "/" + date.substr(5) + ".md\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Every case gets the same --notebook, so the notebook config above always applies.
        args.insert(args.end(), {"--notebook", notebook});
        const std::string before = today_utc();
        const RunResult r = run(args);
        const std::string after = today_utc();
        if (c.out.empty()) EXPECT_TRUE(r.out == daily(before) || r.out == daily(after)) << r.out;
        else EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    // `path` only prints. The missing folders for the new note and the daily notes are never
    // created.
    EXPECT_FALSE(exists(note_path("new")));
    EXPECT_FALSE(exists(note_path("journal")));
}

TEST_F(QueryTest, PathAndReadFailures) {
    write_file(note_path("a.md"), "");
    // This notebook's daily-folder climbs out of it, so its daily note is refused as leaving the
    // notebook.
    write_file(root + "/outside/.plonte.toml", "daily-folder = \"../x\"\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        // The date is parsed before the missing notebook is noticed.
        {"bad date without notebook",
         {"path", "--date", "someday"},
         "plonte: invalid date \"someday\": expected today, yesterday, tomorrow, or YYYY-MM-DD"},
        {"leaves notebook",
         {"path", "../a.md", "--notebook", notebook},
         "plonte: note targets cannot leave the notebook, got \"../a.md\"\n"},
        {"unknown name",
         {"read", "--name", "zzz", "--notebook", notebook},
         "plonte: no note named \"zzz\"\n"},
        {"missing notebook",
         {"read", "a.md", "--notebook", root + "/nope"},
         "plonte: cannot open notebook " + root + "/nope: No such file or directory (os error 2)\n"},
        {"daily note outside the notebook",
         {"path", "--date", "2024-05-17", "--notebook", root + "/outside"},
         "plonte: note targets cannot leave the notebook, got \"../x/2024-05-17.md\"\n"},
        {"missing note",
         {"read", "gone.md", "--notebook", notebook},
         "plonte: cannot read " + notebook + "/gone.md: No such file or directory (os error 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // Matching only the start lets the bad-date report go on past the part fixed here.
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
}

// read writes the stored bytes as they are: an empty note, CR LF, a tab and a missing final line
// feed. A note that is not UTF-8 is refused with nothing printed.
TEST_F(QueryTest, ReadPrintsTheBytesAsStored) {
    struct Case {
        const char* name;
        std::string contents;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"empty", "", "", ""},
        {"no final line feed", "# T\r\n\tx", "# T\r\n\tx", ""},
        {"not UTF-8", "ok\xff\n", "",
         "plonte: cannot read " + notebook + "/n.md: stream did not contain valid UTF-8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(note_path("n.md"), c.contents);
        const RunResult r = run({"read", "n.md", "--notebook", notebook});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    }
}

// ---- list and search ------------------------------------------------------------

TEST_F(QueryTest, ListEmptyNotebookAndClosedOutput) {
    RunResult r = run({"list", "--notebook", notebook});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    // Three hundred notes give list real output to write. With standard output closed, the run
    // still ends with 0 and no report.
    for (int i = 0; i < 300; ++i) write_file(note_path("n" + std::to_string(i) + ".md"), "");
    close_stdout = true;
    r = run({"list", "--notebook", notebook});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Search folds case fully, so ß matches SS and the ﬃ ligature matches FFI. It does not normalize,
// so precomposed é and e with a combining accent do not match each other. The query comes after
// "--", so a leading dash is taken as text. Two blanks match only the literal double space.
// Results come in listing order, subfolders included.
TEST_F(QueryTest, SearchFoldsCaseAcrossScripts) {
    write_file(note_path("street.md"),
               "Die Stra\xc3\x9f"
               "e ist lang.\n");
    write_file(note_path("office.md"),
               "an o\xef\xac\x83"
               "ce\n");                                            // ﬃ ligature
    write_file(note_path("cafe-combining.md"), "cafe\xcc\x81\n");  // e + U+0301
    write_file(note_path("cafe.md"), "CAF\xc3\x89 au lait\n");     // É
    write_file(note_path("dash.md"), "a -x option and  two blanks\n");
    write_file(note_path("sub/deep.md"), "ISTANBUL\n");
    struct Case {
        const char* name;
        std::string query;
        std::string out;
    };
    const Case cases[] = {
        {"sharp s", "STRASSE", "street.md\n"},
        {"ligature", "FFI", "office.md\n"},
        {"precomposed does not match combining", "caf\xc3\xa9", "cafe.md\n"},
        {"combining does not match precomposed", "cafe\xcc\x81", "cafe-combining.md\n"},
        {"leading dash", "-X", "dash.md\n"},
        {"blanks", "  ", "dash.md\n"},
        {"listing order", "A", "cafe-combining.md\ncafe.md\ndash.md\noffice.md\nstreet.md\nsub/deep.md\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run({"search", "--notebook", notebook, "--", c.query});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// Matches far into a note are still found. XSTRASSE runs from byte 4089 to past byte 4096. With
// 4095 y bytes, the two bytes of ß fall at offsets 4095 and 4096, either side of the 4 KiB mark.
// The last match starts 50000 bytes in.
TEST_F(QueryTest, SearchFindsMatchesAcrossBlocksOfLongNotes) {
    write_file(note_path("across.md"), std::string(4090, 'x') +
                                           "Stra\xc3\x9f"
                                           "e\n");
    write_file(note_path("split-char.md"), std::string(4095, 'y') +
                                               "\xc3\x9f"
                                               "e\n");
    write_file(note_path("late.md"), std::string(50000, 'z') + "END\n");
    struct Case {
        std::string query;
        std::string out;
    };
    const Case cases[] = {{"XSTRASSE", "across.md\n"}, {"YSSE", "split-char.md\n"}, {"zend", "late.md\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(run({"search", c.query, "--notebook", notebook}).out, c.out);
    }
}

TEST_F(QueryTest, SearchWithoutAnswer) {
    write_file(note_path("a.md"), "alpha\n");
    RunResult r = run({"search", "beta", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    // No match means exit status 1 with nothing on either stream, in the manner of grep.
    EXPECT_EQ(r.out + r.err, "");

    // The empty query is refused before anything else is looked at.
    env.clear();
    r = run({"search", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "plonte: nothing to search for: the query is empty\n");

    // A notebook with no notes gives the same silent status 1 as a search that finds nothing.
    std::filesystem::remove(note_path("a.md"));
    env["HOME"] = home;
    r = run({"search", "x", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out + r.err, "");
}

// b.md matches at its start but ends in a lone lead byte 0xC3. No name is printed, a.md's match
// included, so the output is held back until every note has been read.
TEST_F(QueryTest, SearchStopsAtANoteItCannotRead) {
    write_file(note_path("a.md"), "match\n");
    // The match comes early; the fault only after several blocks.
    write_file(note_path("b.md"), "match " + std::string(20000, 'z') + "\xc3\n");
    write_file(note_path("c.md"), "match\n");
    const RunResult r = run({"search", "match", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "plonte: cannot read " + notebook + "/b.md: stream did not contain valid UTF-8\n");
}

// Bytes that are not valid UTF-8 fail the search even when the query would match the same note.
// The cases are a stray continuation byte among ASCII, an overlong pair right after a folded ß,
// and a three-byte sequence cut short at the end of a long note.
TEST_F(QueryTest, SearchRefusesBytesThatAreNotUtf8BeforeAnyMatch) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"stray continuation in ASCII", "abcdefgh\x80ijklmnop match\n"},
        {"overlong after a fold", "\xc3\x9f\xc0\xaf match\n"},
        {"cut short at the end", std::string(9000, 'q') + "\xe2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(note_path("bad.md"), c.text);
        const RunResult r = run({"search", "MATCH", "--notebook", notebook});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "plonte: cannot read " + notebook + "/bad.md: stream did not contain valid UTF-8\n");
    }
}

}  // namespace
}  // namespace plonte::cli_test
