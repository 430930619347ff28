// End-to-end tests of `open`: editor choice, target forms, and that nothing
// is created.
#include <string>

#include "cli/editor_script.hpp"

namespace plonte::cli_test {
namespace {

class OpenTest : public EditorTest {};

// Each case runs `open a.md` with EDITOR always set, and with the editor setting and VISUAL
// present or absent. The cases show the order setting, then VISUAL, then EDITOR. VISUAL is split
// into words the shell way, so '+1 2' reaches the editor as one argument. A blank VISUAL, an empty
// first word or bytes that are not UTF-8 make plonte fall back to EDITOR, but an unclosed quote is
// a failure.
TEST_F(OpenTest, EditorPrecedenceAndFallbacks) {
    const std::string setting = make_editor("setting");
    const std::string visual = make_editor("visual");
    const std::string editor = make_editor("editor");
    const std::string note = note_path("a.md");
    write_file(note, "");
    struct Case {
        const char* name;
        bool with_setting;
        std::string visual;  // empty: unset
        std::string log;     // empty: the run fails with `err`
        std::string err;
    };
    // Each script logs its name and then every argument in brackets, so the log shows both which
    // editor ran and how VISUAL was split.
    const Case cases[] = {
        {"setting wins", true, visual, "setting [" + note + "]\n", ""},
        {"VISUAL before EDITOR", false, visual, "visual [" + note + "]\n", ""},
        {"VISUAL with options", false, visual + " -n '+1 2'", "visual [-n] [+1 2] [" + note + "]\n", ""},
        {"blank VISUAL", false, " \t ", "editor [" + note + "]\n", ""},
        {"empty first word", false, "\"\" " + visual, "editor [" + note + "]\n", ""},
        {"VISUAL not UTF-8", false, visual + " \xff", "editor [" + note + "]\n", ""},
        {"unclosed quote is used", false, visual + " 'x", "",
         "plonte: cannot parse editor command: missing closing quote\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log first makes editor_log show only this case's run.
        std::filesystem::remove(log_path());
        // The user config is written or removed in every case, so a setting from an earlier case
        // never decides a later one.
        if (c.with_setting) write_file(user_config_path(), "editor = \"" + setting + "\"\n");
        else std::filesystem::remove(user_config_path());
        // VISUAL is erased before it is set, so a case that wants it unset does not see the
        // previous case's value.
        env.erase("VISUAL");
        if (!c.visual.empty()) env["VISUAL"] = c.visual;
        env["EDITOR"] = editor;
        const RunResult r = run({"open", "a.md", "--notebook", notebook});
        EXPECT_EQ(editor_log(), c.log);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // Exit status 1 goes with a report; every case without one must succeed.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    }
}

// `open` hands the editor the path where the note would be, for a plain target, a dated daily note
// and today's daily note. It makes neither the note nor its folders, and it does not fill in the
// daily template.
TEST_F(OpenTest, OpensMissingNotesWithoutCreatingThem) {
    env["EDITOR"] = make_editor("ed");
    write_file(notebook + "/.plonte.toml", "daily-folder = \"journal\"\ndaily-template = \"tpl.md\"\n");
    write_file(note_path("tpl.md"), "# {{title}}\n");
    write_file(user_config_path(), "default-notebook = \"" + notebook + "\"\n");
    EXPECT_EQ(run({"open", "new/deeper/n.md"}).status, 0);
    EXPECT_EQ(run({"open", "--date", "2024-05-17"}).status, 0);
    // today_utc is taken before and after the run, so a run that crosses midnight UTC still
    // matches one of the two expected logs.
    const std::string before = today_utc();
    EXPECT_EQ(run({"open"}).status, 0);
    const std::string after = today_utc();
    const auto log = [&](const std::string& today) {
        return "ed [" + notebook + "/new/deeper/n.md]\n" + "ed [" + notebook + "/journal/2024-05-17.md]\n" +
               "ed [" + notebook + "/journal/" + today + ".md]\n";
    };
    const std::string opened = editor_log();
    EXPECT_TRUE(opened == log(before) || opened == log(after)) << opened;
    // The missing folders stay missing, which shows that nothing on the way was created.
    EXPECT_FALSE(exists(note_path("new")));
    EXPECT_FALSE(exists(note_path("journal")));
}

// Every failure below is found before an editor would start, so the log stays empty in each case.
TEST_F(OpenTest, FailuresRunNoEditor) {
    const std::string ed = make_editor("ed");
    // A script that exits with status 3, used last to check that an editor's own failure is
    // reported.
    const std::string failing = make_editor("failing", 3);
    struct Case {
        const char* name;
        std::string editor;  // EDITOR; empty: unset
        std::string notebook_config;
        std::vector<std::string> args;
        std::string err;
    };
    // Where `err` has no final line feed, only the start of the report is fixed. starts_with lets
    // the rest vary.
    const Case cases[] = {
        {"bad date", ed, "", {"open", "--date", "someday"}, "plonte: invalid date \"someday\""},
        {"daily without notebook",
         ed,
         "",
         {"open"},
         "plonte: no notebook: pass --notebook or set the default-notebook config key\n"},
        {"bad target before missing editor",
         "",
         "",
         {"open", "/abs.md", "--notebook", notebook},
         "plonte: note targets are relative paths inside the notebook, got \"/abs.md\"\n"},
        {"no editor",
         "",
         "",
         {"open", "a.md", "--notebook", notebook},
         "plonte: no editor configured: set the `editor` config key or the VISUAL or EDITOR environment "
         "variable\n"},
        {"machine-scoped key in the notebook",
         ed,
         "editor = \"vi\"\n",
         {"open", "a.md", "--notebook", notebook},
         "plonte: the notebook config " + notebook +
             "/.plonte.toml sets `editor`, which is machine-scoped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EDITOR is cleared and then set only where the case gives one, so the "no editor" cases
        // really have none.
        env.erase("EDITOR");
        if (!c.editor.empty()) env["EDITOR"] = c.editor;
        write_file(notebook + "/.plonte.toml", c.notebook_config);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(editor_log(), "");
    }

    // The editor starts here and fails. The report names its command and its exit status.
    env["EDITOR"] = failing;
    write_file(notebook + "/.plonte.toml", "");
    const RunResult r = run({"open", "a.md", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plonte: editor `" + failing + "` failed: exit status: 3\n");
}

TEST_F(OpenTest, InterruptsWhileTheEditorRunsAreLeftToTheEditor) {
    // The editor sends the keyboard's signals to plonte (as a terminal sends
    // them to the whole foreground group), waits for them to land, and then
    // ends as `finish` says. plonte waits and reports how the editor ended.
    struct Case {
        const char* name;
        std::string finish;
        int status;
        std::string err;  // after "plonte: editor `...` failed: "
    };
    const Case cases[] = {
        {"editor succeeds", "exit 0", 0, ""},
        {"editor fails", "exit 3", 1, "exit status: 3"},
        // Not ignored in the editor: its default disposition was given back.
        {"editor interrupted", "kill -INT $$; sleep 1; exit 0", 1, "signal: 2 (SIGINT)"},
    };
    write_file(note_path("a.md"), "");
    // These runs use the harness's longer alarm, since each editor script sleeps before it ends.
    alarm_seconds = hang_alarm_seconds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string editor = root + "/interrupting";
        // The script sends SIGINT and SIGQUIT to its parent, which is plonte. It sleeps so that
        // both signals arrive while plonte waits, and then ends as the case's finish says.
        write_file(editor, "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\nsleep 0.3\n" + c.finish + "\n");
        // owner_all makes the script executable so it can be run as EDITOR.
        std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
        env["EDITOR"] = editor;
        const RunResult r = run({"open", "a.md", "--notebook", notebook});
        // plonte must outlive both signals, whichever way the editor then ends.
        ASSERT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err.empty() ? "" : "plonte: editor `" + editor + "` failed: " + c.err + "\n");
    }
}

}  // namespace
}  // namespace plonte::cli_test
