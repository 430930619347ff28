// End to end: new, append, remove, check and uncheck through the real
// binary, their output, their failures and what they leave on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <regex>

#include "cli/write_fixture.hpp"

namespace plonte::cli_test {
namespace {

// Each case rewrites log.md and the notebook settings before it runs, so no case sees what an
// earlier one left behind. With no notebook settings a child bullet is indented by a tab, and
// "par" is enough to pick "- parent". The "at the end" case shows that a note whose last line has
// no line break gets one before the new entry.
TEST_F(WriteFixture, AppendPlacesTheEntry) {
    struct Case {
        const char* name;
        const char* before;
        std::vector<std::string> args;
        const char* notebook_config;
        const char* after;
    };
    const Case cases[] = {
        {"at the end", "# Log\n\n- one", {"append", "- two", "log.md"}, nullptr, "# Log\n\n- one\n- two\n"},
        {"trailing line breaks trimmed", "", {"append", "word\r\n\r\n", "log.md"}, nullptr, "word\n"},
        {"under a heading",
         "# A\n\n- a1\n\n# B\n\n- b1\n",
         {"append", "- a2", "log.md", "--under", "A"},
         nullptr,
         "# A\n\n- a1\n- a2\n\n# B\n\n- b1\n"},
        {"under a nested heading",
         "# A\n\n## X\n\n- x1\n\n# B\n\n## X\n",
         {"append", "- x2", "log.md", "--under", "B", "--under", "X"},
         nullptr,
         "# A\n\n## X\n\n- x1\n\n# B\n\n## X\n- x2\n"},
        {"under a bullet, tab indent",
         "# A\n\n- parent\n- other\n",
         {"append", "- child", "log.md", "--under", "A", "--under-bullet", "par"},
         nullptr,
         "# A\n\n- parent\n\t- child\n- other\n"},
        {"under a bullet, notebook asks for spaces",
         "- parent\n- other\n",
         {"append", "- child", "log.md", "--under-bullet", "parent"},
         "bullet-indent = \"spaces\"\n",
         "- parent\n  - child\n- other\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_note("log.md", c.before);
        // A null setting becomes empty text, which deletes .plonte.toml. Without this, the spaces
        // setting would stay in force for any case that came after it.
        write_notebook_config(c.notebook_config ? c.notebook_config : "");
        // Every successful append prints the note's path, with no error text and status 0,
        // whichever placement it used.
        expect_path_printed(run(c.args), "log.md");
        EXPECT_EQ(read_note("log.md"), c.after);
    }
}

// Only the daily form with --date reads daily-template and daily-folder, so the note is created at
// journal/2024-05-17.md.
TEST_F(WriteFixture, AppendToMissingDailyNoteStartsFromTheTemplate) {
    write_config("stamp = false\ndaily-folder = \"journal\"\ndaily-template = \"templates/daily.md\"\n");
    write_note("templates/daily.md", "# {{title}}\n\n{{date:dddd, D MMMM YYYY}}\n\n## Log\n");
    const RunResult result = run({"append", "- entry", "--under", "Log", "--date", "2024-05-17"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, note_path("journal/2024-05-17.md") + "\n");
    // {{title}} becomes the date, 2024-05-17. The format "dddd, D MMMM YYYY" expands to "Friday,
    // 17 May 2024". The entry lands at the end of the "## Log" section, which is the end of the
    // file.
    EXPECT_EQ(read_note("journal/2024-05-17.md"), "# 2024-05-17\n\nFriday, 17 May 2024\n\n## Log\n- entry\n");

    // Once the note exists the template is not read, even when broken.
    write_note("templates/daily.md", "{{date:dd}}\n");
    // TemplateFailures shows that "dd" is an unsupported token. This run still succeeds, which
    // proves the template was never read.
    EXPECT_EQ(run({"append", "- more", "--under", "Log", "--date", "2024-05-17"}).status, 0);
    EXPECT_EQ(read_note("journal/2024-05-17.md"),
              "# 2024-05-17\n\nFriday, 17 May 2024\n\n## Log\n- entry\n- more\n");
}

TEST_F(WriteFixture, DailyFormsUseTodayAndTheDefaultFormat) {
    const RunResult result = run({"append", "first"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The harness runs with TZ=UTC; a run across midnight may see two dates.
    const std::string path = result.out.substr(0, result.out.size() - 1);
    // Only the shape of the name is checked, because the date depends on when the test runs. The
    // path also shows that, with no daily-folder set, daily notes go to the notebook root.
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/\\d{4}-\\d\\d-\\d\\d\\.md"))) << path;
    EXPECT_EQ(read_file(path), "first\n");

    // A leap day is a valid date. new makes an empty note, because this fixture sets no daily
    // template.
    EXPECT_EQ(run({"new", "--date", "2024-02-29"}).status, 0);
    EXPECT_EQ(read_note("2024-02-29.md"), "");
}

// write_config replaces the whole per-user file, so these keys hold until the next write_config
// call.
TEST_F(WriteFixture, NewCreatesOnlyMissingNotes) {
    write_config("stamp = false\ndaily-template = \"tpl.md\"\ndaily-folder = \"days\"\n");
    write_note("tpl.md", "# {{title}}\n");

    // A relative path never uses the template, even inside the daily folder.
    EXPECT_EQ(run({"new", "days/2024-01-01.md"}).out, note_path("days/2024-01-01.md") + "\n");
    EXPECT_EQ(read_note("days/2024-01-01.md"), "");

    EXPECT_EQ(run({"new", "--date", "2024-01-02"}).status, 0);
    // Only the --date form uses the template: tpl.md's "# {{title}}" becomes "# 2024-01-02" inside
    // days/.
    EXPECT_EQ(read_note("days/2024-01-02.md"), "# 2024-01-02\n");

    write_note("kept.md", "keep me\n");
    // An existing note is left untouched. The command still succeeds and prints the path, just as
    // it does when it creates a note.
    const RunResult again = run({"new", "kept.md"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, note_path("kept.md") + "\n");
    EXPECT_EQ(read_note("kept.md"), "keep me\n");
}

TEST_F(WriteFixture, RemoveCheckAndUncheck) {
    write_note("todo.md", "# Today\n\n- [ ] call Ann\n- [x] buy milk\n- drop me\n");
    EXPECT_EQ(run({"remove", "todo.md", "--match", "drop"}).status, 0);
    EXPECT_EQ(run({"check", "todo.md", "--match", "call", "--under", "Today"}).status, 0);
    EXPECT_EQ(run({"uncheck", "todo.md", "--match", "buy"}).status, 0);
    // "- drop me" is gone and the two task boxes have swapped. The heading and the blank line
    // after it are kept.
    EXPECT_EQ(read_note("todo.md"), "# Today\n\n- [x] call Ann\n- [ ] buy milk\n");

    // Already in the wanted state: success, and the file is not rewritten.
    const ino_t before = inode_of(note_path("todo.md"));
    // This run has no --under, so --match alone finds the task anywhere in the note.
    const RunResult result = run({"check", "todo.md", "--match", "call"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, note_path("todo.md") + "\n");
    EXPECT_EQ(inode_of(note_path("todo.md")), before);
}

TEST_F(WriteFixture, StampsCreatedAndUpdated) {
    // Empty text leaves only default-notebook in the file, which turns stamping back on.
    write_config("");  // stamping is on by default
    ASSERT_EQ(run({"append", "- one", "a.md"}).status, 0);
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)";
    const std::string first = read_note("a.md");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        first, match, std::regex("---\ncreated: (" + stamp + ")\nupdated: (" + stamp + ")\n---\n- one\n")))
        << first;
    // On the first write the created and updated stamps are the same value.
    EXPECT_EQ(match[1], match[2]);
    const std::string created = match[1];

    ASSERT_EQ(run({"append", "- two", "a.md"}).status, 0);
    const std::string second = read_note("a.md");
    // The created value is matched literally, so it must survive the second write. Only updated
    // may change.
    EXPECT_TRUE(std::regex_match(
        second, std::regex("---\ncreated: " + created + "\nupdated: " + stamp + "\n---\n- one\n- two\n")))
        << second;

    // Custom keys and format; excluded folders and stamp = false get none.
    write_config(
        "stamp-created-key = \"born\"\nstamp-updated-key = \"seen\"\n"
        "stamp-format = \"%Y\"\nstamp-exclude = [\"Archive\"]\n");
    // Stamping also applies to new. The "%Y" format gives four digits under the custom keys "born"
    // and "seen".
    ASSERT_EQ(run({"new", "b.md"}).status, 0);
    EXPECT_TRUE(std::regex_match(read_note("b.md"), std::regex("---\nborn: \\d{4}\nseen: \\d{4}\n---\n")));
    // The "Archive" exclusion covers archive/old/c.md. Here the match ignores case and reaches
    // into subfolders.
    ASSERT_EQ(run({"append", "x", "archive/old/c.md"}).status, 0);
    EXPECT_EQ(read_note("archive/old/c.md"), "x\n");
    write_config("stamp = false\n");
    ASSERT_EQ(run({"append", "y", "d.md"}).status, 0);
    EXPECT_EQ(read_note("d.md"), "y\n");
    // A note seeded from a template had no block before this write, so it
    // gets the created stamp after the template's own properties.
    write_config("daily-template = \"tpl.md\"\n");
    write_note("tpl.md", "---\ntype: daily\n---\n# {{title}}\n");
    ASSERT_EQ(run({"append", "- x", "--date", "2024-05-17"}).status, 0);
    const std::string daily = read_note("2024-05-17.md");
    // The \1 back-reference requires updated to equal created. The stamps are appended after
    // "type: daily" inside the template's own block.
    EXPECT_TRUE(std::regex_match(daily, std::regex("---\ntype: daily\ncreated: (" + stamp +
                                                   ")\nupdated: \\1\n---\n# 2024-05-17\n- x\n")))
        << daily;
}

TEST_F(WriteFixture, FailuresReportAndWriteNothing) {
    // daily-template names a folder that holds t.md, so any read of the template fails with "not a
    // file".
    write_config("daily-template = \"templates\"\n");
    write_note("templates/t.md", "x\n");
    write_note("log.md", "# Log\n\n- one\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty entry", {"append", "\n\r\n", "log.md"}, "nothing to append: the text is empty"},
        {"no heading", {"append", "x", "log.md", "--under", "Nope"}, "no heading matching \"Nope\""},
        {"no bullet", {"remove", "log.md", "--match", "two"}, "no bullet matching \"two\""},
        {"no task", {"check", "log.md", "--match", "one"}, "no task matching \"one\""},
        {"leaves the notebook",
         {"append", "x", "../x.md"},
         "note targets cannot leave the notebook, got \"../x.md\""},
        {"absolute",
         {"new", "/tmp/x.md"},
         "note targets are relative paths inside the notebook, got \"/tmp/x.md\""},
        {"settings file",
         {"append", "x", "./.PLONTE.toml"},
         "\"./.PLONTE.toml\" names the notebook config, not a note"},
        {"temporary file",
         {"append", "x", "a/.x.plonte-tmp"},
         "\"a/.x.plonte-tmp\" names a plonte temporary file, not a note"},
        {"no such name", {"append", "x", "--name", "nobody"}, "no note named \"nobody\""},
        {"template is a folder",
         {"append", "x", "--date", "2024-05-17"},
         "not a file: " + note_path("templates")},
        {"template is a folder, new", {"new"}, "not a file: " + note_path("templates")},
        {"remove never reads the template",
         {"remove", "--match", "x", "--date", "2024-05-17"},
         "no bullet matching \"x\""},
        {"check on a missing note", {"uncheck", "gone.md", "--match", "x"}, "no task matching \"x\""},
    };
    // The "remove never reads the template" case gets a missing-bullet error rather than the
    // folder error. The "check on a missing note" case reports a missing task and creates no
    // gone.md.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = notebook_files();
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "plonte: " + c.message + "\n");
        // Comparing the listing before and after proves that a failure leaves no new note,
        // temporary file or partial write in the notebook.
        EXPECT_EQ(notebook_files(), before);
        EXPECT_EQ(read_note("log.md"), "# Log\n\n- one\n");
        // The lock went with the failed process: the next write goes through.
        EXPECT_EQ(run({"append", "- ok", "other.md"}).status, 0);
        // Removing other.md returns the notebook to the same set of files before the next case
        // starts.
        remove_note("other.md");
    }
}

TEST_F(WriteFixture, TemplateFailures) {
    struct Case {
        const char* name;
        const char* setting;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", "missing.md",
         "cannot read template " + note_path("missing.md") + ": No such file or directory (os error 2)"},
        {"leaves the notebook", "../t.md", "note targets cannot leave the notebook, got \"../t.md\""},
        {"unsupported token", "bad.md", "the template format \"dd\" holds an unsupported token \"dd\""},
    };
    write_note("bad.md", "{{date:dd}}\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_config(std::string("daily-template = \"") + c.setting + "\"\n");
        // Both commands go through the daily form. append also needs an entry, and new takes none.
        for (const char* command : {"new", "append"}) {
            std::vector<std::string> args{command};
            if (std::string(command) == "append") args.push_back("x");
            const RunResult result = run(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "plonte: " + c.message + "\n");
        }
        // bad.md is the only file left. No daily note was created, and missing.md never appeared.
        EXPECT_EQ(notebook_files(), (std::vector<std::string>{"bad.md"}));
    }
}

TEST_F(WriteFixture, SettingsAndNotebookFailures) {
    write_note("a.md", "");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    // Without a default notebook: the daily form parses --date first.
    write_file(user_config_path(), "stamp = false\n");
    const std::vector<Case> cases = {
        {"no notebook",
         {"append", "x"},
         "no notebook: pass --notebook or set the default-notebook config key"},
        {"bad date before the notebook",
         {"append", "x", "--date", "someday"},
         "invalid date \"someday\": expected today, yesterday, tomorrow, or YYYY-MM-DD"},
        {"notebook missing",
         {"append", "x", "a.md", "--notebook", notebook + "/nope"},
         "cannot open notebook " + notebook + "/nope: No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // expect_failure checks status 1, empty output and the start of the message.
        expect_failure(run(c.args), c.message);
    }

    // The notebook's settings are read for a named target too.
    write_notebook_config("stamp = \"yes\"\n");
    const RunResult bad_settings = run({"append", "x", "a.md", "--notebook", notebook});
    // An empty message checks only the "plonte: " prefix. The next line requires the report to
    // name .plonte.toml.
    expect_failure(bad_settings, "");
    EXPECT_NE(bad_settings.err.find(".plonte.toml"), std::string::npos) << bad_settings.err;
    write_notebook_config("");

    // A lock folder that cannot be made: a file stands in its way.
    write_file(root + "/blocker", "");
    // A regular file stands where a folder is needed. The expected message shows that locks live
    // under the state directory in plonte/locks.
    env["XDG_STATE_HOME"] = root + "/blocker";
    expect_failure(
        run({"append", "x", "a.md", "--notebook", notebook}),
        "cannot create lock directory " + root + "/blocker/plonte/locks: Not a directory (os error 20)");
    // The note is still empty, so the failure to create the lock stopped the write.
    EXPECT_EQ(read_note("a.md"), "");
}

TEST_F(WriteFixture, ClosedStandardOutputStillWrites) {
    // With standard output closed, the printed path has nowhere to go, but the run still succeeds,
    // reports nothing and writes the note.
    close_stdout = true;
    const RunResult result = run({"append", "kept", "a.md"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_note("a.md"), "kept\n");
}

TEST_F(WriteFixture, NoStateDirectoryFailsBeforeAnySettings) {
    // The settings are not valid TOML, yet the error below is about the state directory. This
    // shows the state directory is found before any settings are read.
    write_config("this is not toml");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"append", "x", "a.md"},
                                                 {"new"},
                                                 {"remove", "--match", "x"},
                                                 {"check", "--match", "x"},
                                                 {"frontmatter", "set", "k", "v", "a.md"}}) {
        // run_without_home removes HOME for this single run and then restores the whole
        // environment.
        const RunResult result = run_without_home(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "plonte: cannot locate the state directory: neither XDG_STATE_HOME nor HOME is set\n");
    }
    // The notebook stays empty, even for new, which would otherwise create a note.
    EXPECT_EQ(notebook_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace plonte::cli_test
