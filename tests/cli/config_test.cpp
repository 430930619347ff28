// End-to-end tests of the config subcommands on the per-user file and on a
// notebook's own file.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/editor_script.hpp"
#include "config/internal.hpp"
#include "fs/fs.hpp"

namespace plonte::cli_test {
namespace {

// Adds to EditorTest the path of the notebook's settings file and the refusal message that
// GetFailures and NotebookFileRefusesMachineScopedKeysButCanDropThem both expect.
class ConfigTest : public EditorTest {
protected:
    std::string notebook_config() const { return notebook + "/.plonte.toml"; }
    // Printed when `editor` is asked for in notebook scope, whether or not any file holds it.
    const std::string machine_scoped_editor =
        "plonte: `editor` is machine-scoped: a notebook config cannot hold it\n";
};

TEST_F(ConfigTest, PathOfTheTargetFile) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string out;
        std::string err;
    };
    // A relative XDG_CONFIG_HOME is not used: with HOME also missing, locating the folder fails.
    // The notebook case needs no HOME, since its file lies inside the notebook.
    const Case cases[] = {
        {"per-user file", {"config", "path"}, {{"HOME", home}}, user_config_path() + "\n", ""},
        {"XDG_CONFIG_HOME",
         {"config", "path"},
         {{"HOME", home}, {"XDG_CONFIG_HOME", root + "/xdg"}},
         root + "/xdg/plonte/config.toml\n",
         ""},
        {"relative XDG_CONFIG_HOME, no HOME",
         {"config", "path"},
         {{"XDG_CONFIG_HOME", "xdg"}},
         "",
         "plonte: cannot locate the config directory: neither XDG_CONFIG_HOME nor HOME is set\n"},
        {"notebook, no HOME", {"config", "path", "--notebook", notebook}, {}, notebook_config() + "\n", ""},
        {"missing notebook",
         {"config", "get", "stamp", "--notebook", root + "/nope"},
         {{"HOME", home}},
         "",
         "plonte: cannot open notebook " + root + "/nope: No such file or directory (os error 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole environment is replaced for each case, so HOME or XDG_CONFIG_HOME from an
        // earlier case never carries over. The case with {} runs with neither.
        env = c.env;
        const RunResult r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // Every case that prints an error exits 1; every other case exits 0.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    }
    // Asking for paths and values never creates the per-user file.
    EXPECT_FALSE(exists(user_config_path()));

    // The link's target is a real, empty file, yet the command is refused. The notebook's file
    // must itself be a regular file, not a link to one.
    std::filesystem::create_symlink(root + "/elsewhere.toml", notebook_config());
    write_file(root + "/elsewhere.toml", "");
    const RunResult r = run({"config", "path", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plonte: the notebook config " + notebook_config() + " is not a regular file\n");
}

TEST_F(ConfigTest, GetPrintsWhatTheFileItselfHolds) {
    write_file(user_config_path(),
               "default-notebook = \"/n\"\neditor = \"code --wait\"\ndaily-folder = \"j\"\n"
               "daily-date-format = \"%d.%m.%Y\"\nstamp = false\nstamp-exclude = []\n"
               "bullet-indent = \"spaces\"\n");
    // The notebook's file is not laid over the per-user file here.
    write_file(notebook_config(), "stamp = true\nstamp-exclude = [\"./in//box/\", \"a,b\"]\n");
    struct Case {
        std::string key;
        bool in_notebook;
        std::string out;  // empty: unset, status 1
    };
    // stamp-exclude entries are printed normalised and joined by commas: "./in//box/" becomes
    // "in/box". The entry "a,b" is printed as it is, so it reads the same as two entries. An empty
    // list is set, so it prints an empty line with status 0, unlike an unset key.
    const Case cases[] = {
        {"default-notebook", false, "/n\n"},
        {"editor", false, "code --wait\n"},
        {"daily-folder", false, "j\n"},
        {"daily-date-format", false, "%d.%m.%Y\n"},
        {"daily-template", false, ""},
        {"stamp", false, "false\n"},
        {"stamp", true, "true\n"},
        {"stamp-exclude", false, "\n"},
        {"stamp-exclude", true, "in/box,a,b\n"},
        {"bullet-indent", false, "spaces\n"},
        {"bullet-indent", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + (c.in_notebook ? " in notebook" : ""));
        std::vector<std::string> args = {"config", "get", c.key};
        if (c.in_notebook) args.insert(args.end(), {"--notebook", notebook});
        const RunResult r = run(args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // An unset key is not an error message: the command exits 1 silently.
        EXPECT_EQ(r.status, c.out.empty() ? 1 : 0);
    }

    // With no per-user file, every key is unset: status 1 and no output on either stream.
    std::filesystem::remove(user_config_path());
    const RunResult r = run({"config", "get", "editor"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(ConfigTest, GetFailures) {
    struct Case {
        const char* name;
        std::string user;
        std::string notebook;
        std::vector<std::string> args;
        std::string err;
    };
    // One bad entry fails the whole get, even for a key that is valid. Both an invalid
    // bullet-indent and an `editor` line in the notebook's file do this, and `editor` in notebook
    // scope is refused by key alone.
    const Case cases[] = {
        {"machine-scoped key, no file",
         "",
         "",
         {"config", "get", "editor", "--notebook", notebook},
         machine_scoped_editor},
        {"notebook file holds editor",
         "",
         "editor = \"vi\"\n",
         {"config", "get", "stamp", "--notebook", notebook},
         "plonte: the notebook config " + notebook_config() + " sets `editor`, which is machine-scoped\n"},
        {"another key is invalid",
         "daily-folder = \"j\"\nbullet-indent = \"Tab\"\n",
         "",
         {"config", "get", "daily-folder"},
         "plonte: `bullet-indent` must be \"tab\" or \"spaces\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten for each case; an empty string leaves an empty file, not a
        // missing one.
        write_file(user_config_path(), c.user);
        write_file(notebook_config(), c.notebook);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

TEST_F(ConfigTest, SetAndUnsetEditTheFileInPlace) {
    // With no per-user file yet, set creates it holding just the one line.
    RunResult r = run({"config", "set", "bullet-indent", "spaces"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_file(user_config_path()), "bullet-indent = \"spaces\"\n");

    // A changed key keeps its place but loses its trailing comment. Other comments and blank lines
    // stay, and a new key is appended at the end. The list input is split at commas and trimmed,
    // and "./b/" is stored as written; only get normalises it to "b".
    write_file(user_config_path(),
               "# mine\nstamp = true # on\n\n# the exclusions\nbullet-indent = \"tab\"\n");
    EXPECT_EQ(run({"config", "set", "stamp", "false"}).status, 0);
    EXPECT_EQ(run({"config", "set", "stamp-exclude", " a , ./b/ "}).status, 0);
    EXPECT_EQ(read_file(user_config_path()),
              "# mine\nstamp = false\n\n# the exclusions\nbullet-indent = \"tab\"\nstamp-exclude = [\"a\", "
              "\"./b/\"]\n");
    EXPECT_EQ(run({"config", "get", "stamp-exclude"}).out, "a,b\n");

    // Unset removes the key's line together with the comment and blank line above it, as the
    // expected text shows. Unsetting the absent daily-folder still succeeds and changes nothing.
    EXPECT_EQ(run({"config", "unset", "bullet-indent"}).status, 0);
    EXPECT_EQ(run({"config", "unset", "daily-folder"}).status, 0);
    EXPECT_EQ(read_file(user_config_path()), "# mine\nstamp = false\nstamp-exclude = [\"a\", \"./b/\"]\n");

    // A refused value leaves the file as it was.
    r = run({"config", "set", "stamp", "yes"});
    // The value is checked before anything is written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plonte: `stamp` must be true or false\n");
    EXPECT_EQ(read_file(user_config_path()), "# mine\nstamp = false\nstamp-exclude = [\"a\", \"./b/\"]\n");
}

// An edit killed before its rename leaves its temporary, named with its
// process id. The next edit of the same file removes every such leftover of
// that file, and nothing else in the folder: not another settings file's
// temporaries, not a note's, not a name of another shape.
TEST_F(ConfigTest, SetRemovesTheLeftoverTemporariesOfItsFile) {
    // Above the largest pid_max Linux allows: no process has this id.
    constexpr long dead = 4194304;
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"per-user file", user_config_path(), {"config", "set", "stamp", "false"}},
        {"notebook file", notebook_config(), {"config", "set", "stamp", "false", "--notebook", notebook}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // hash_name's output is used below to build names that look like settings_temp_name's
        // names but differ in shape. None of those may be removed.
        const std::string folder(parent_path(c.file));
        const std::string hash = hash_name(c.file);
        write_file(c.file, "stamp = true\n");
        // Two temporaries of this very file, both with process ids no running process can have.
        // The edit must remove both.
        const std::vector<std::string> leftovers = {
            settings_temp_name(c.file, dead, 0),
            settings_temp_name(c.file, dead - 1, 12),
        };
        // Kept: another settings file's temporary, look-alikes with a missing, empty or
        // non-numeric part or an extra suffix, and an ordinary note.
        std::vector<std::string> kept = {
            settings_temp_name(folder + "/other.toml", dead, 0),
            "." + hash + ".plonte-tmp",
            "." + hash + ".12-.plonte-tmp",
            "." + hash + ".1-2.plonte-tmp.md",
            "." + hash + ".x1-2.plonte-tmp",
            "note.md",
        };
        for (const auto& names : {leftovers, kept})
            for (const std::string& name : names) write_file(folder + "/" + name, "x");
        // The edited file itself must stay. It joins the expected names only after the loop above,
        // so its content from the earlier write is not overwritten with "x".
        kept.push_back(std::string(final_name(c.file)));
        std::sort(kept.begin(), kept.end());

        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(read_file(c.file), "stamp = false\n");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // The folder must hold exactly the kept names, so the run removed the two leftovers and
        // created nothing new.
        EXPECT_EQ(names, kept);
    }
}

TEST_F(ConfigTest, EditFailuresLeaveTheFileAlone) {
    // "stamp = " has no value, so the file does not parse. Both unset and set must fail before
    // writing and leave it byte for byte as it was.
    write_file(user_config_path(), "stamp = \n");
    for (const auto& args :
         {std::vector<std::string>{"config", "unset", "stamp"}, {"config", "set", "stamp", "true"}}) {
        SCOPED_TRACE(args[1]);
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("plonte: invalid TOML in " + user_config_path() + ": ")) << r.err;
        EXPECT_EQ(read_file(user_config_path()), "stamp = \n");
    }

    // The settings folder cannot be made where a file stands.
    std::filesystem::remove_all(home + "/.config");
    // A plain file now stands where the .config folder would be, so creating home/.config/plonte
    // fails with "Not a directory".
    write_file(home + "/.config", "");
    env["VISUAL"] = make_editor("visual");
    const RunResult r = run({"config", "open"});
    EXPECT_EQ(r.status, 1);
    // Open first warns that the file cannot be read, then fails to make its folder. The editor is
    // never started, as the empty log shows.
    EXPECT_EQ(r.err, "plonte: ignoring invalid config: cannot read " + user_config_path() +
                         ": Not a directory (os error 20)\n"
                         "plonte: cannot create " +
                         home + "/.config/plonte: Not a directory (os error 20)\n");
    EXPECT_EQ(editor_log(), "");
}

TEST_F(ConfigTest, NotebookFileRefusesMachineScopedKeysButCanDropThem) {
    write_file(notebook_config(), "editor = \"vi\"\nstamp = true\n");
    RunResult r = run({"config", "set", "editor", "vim", "--notebook", notebook});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, machine_scoped_editor);

    // Removing a machine-scoped key from a notebook file is allowed, so such a file can be
    // repaired with the command that refused it.
    r = run({"config", "unset", "editor", "--notebook", notebook});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(notebook_config()), "stamp = true\n");
    EXPECT_EQ(run({"config", "set", "daily-folder", "journal", "--notebook", notebook}).status, 0);
    EXPECT_EQ(read_file(notebook_config()), "stamp = true\ndaily-folder = \"journal\"\n");
    // Notebook-scoped edits never touch the per-user file.
    EXPECT_FALSE(exists(user_config_path()));
}

TEST_F(ConfigTest, DefaultNotebookIsMadeAbsoluteTextually) {
    std::filesystem::create_directories(root + "/work/sub");
    cwd = root + "/work/sub";
    struct Case {
        const char* name;
        std::string value;
        std::string stored;  // empty: refused with `err`
        std::string err;
    };
    // A relative value is joined to the working folder without resolving anything. "." parts and
    // doubled slashes are dropped, but ".." and a trailing slash are kept. Two leading slashes are
    // kept as given. The path must still name an existing folder, or nothing is stored.
    const Case cases[] = {
        {"dot-dot kept", "../../notebook", root + "/work/sub/../../notebook", ""},
        {"dots and slashes dropped, trailing slash kept", "./.././/..//notebook/",
         root + "/work/sub/../../notebook/", ""},
        {"absolute", notebook, notebook, ""},
        {"two leading slashes", "/" + notebook, "/" + notebook, ""},
        {"empty", "", "", "plonte: invalid path \"\": cannot make an empty path absolute\n"},
        {"not a folder", "missing", "", "plonte: not a directory: " + root + "/work/sub/missing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file before each case lets a refused case prove that nothing was written.
        std::filesystem::remove(user_config_path());
        // "--" lets any value through as the argument, so the empty value reaches the command
        // instead of the parser.
        const RunResult r = run({"config", "set", "default-notebook", "--", c.value});
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        if (c.err.empty()) EXPECT_EQ(run({"config", "get", "default-notebook"}).out, c.stored + "\n");
        else EXPECT_FALSE(exists(user_config_path()));
    }
}

TEST_F(ConfigTest, DefaultNotebookFromAFolderWhoseNameIsNotUtf8IsRefused) {
    std::filesystem::create_directories(root + "/caf\xe9");
    cwd = root + "/caf\xe9";
    const RunResult r = run({"config", "set", "default-notebook", "."});
    EXPECT_EQ(r.status, 1);
    // The folder's name is not UTF-8. The message shows the bad byte replaced by the Unicode
    // replacement character, and nothing is stored.
    EXPECT_EQ(r.err, "plonte: invalid path \".\": " + root + "/caf\xef\xbf\xbd is not valid UTF-8\n");
    EXPECT_FALSE(exists(user_config_path()));
}

TEST_F(ConfigTest, OpenFindsAnEditorAndNeverValidatesTheNotebookFile) {
    const std::string visual = make_editor("visual");
    env["VISUAL"] = visual;

    // A broken per-user file only warns, and is still opened.
    write_file(user_config_path(), "editor = 'x\n");
    RunResult r = run({"config", "open"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("plonte: ignoring invalid config: invalid TOML in " + user_config_path()))
        << r.err;
    // The log line names the editor that ran and, in brackets, the file it was given.
    EXPECT_EQ(editor_log(), "visual [" + user_config_path() + "]\n");

    // The per-user editor setting wins; the notebook's broken file is not loaded.
    std::filesystem::remove(log_path());
    const std::string setting = make_editor("setting");
    write_file(user_config_path(), "editor = \"" + setting + "\"\n");
    // `editor = 1` would fail validation, so opening the notebook's file must not load it. The
    // editor is still taken from the per-user file.
    write_file(notebook_config(), "editor = 1\n");
    r = run({"config", "open", "--notebook", notebook});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(editor_log(), "setting [" + notebook_config() + "]\n");

    // Without HOME the per-user file is skipped without a word.
    std::filesystem::remove(log_path());
    // Without HOME the per-user file cannot be located. Open then falls back to VISUAL and prints
    // no warning.
    env.erase("HOME");
    r = run({"config", "open", "--notebook", notebook});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(editor_log(), "visual [" + notebook_config() + "]\n");
}

// The TOML reader recurses once per key part; such a file is refused as a
// parse error, in either settings file, and can still be opened for repair.
TEST_F(ConfigTest, DeeplyDottedKeysAreRefusedNotFatal) {
    const auto dotted = [](std::size_t parts) {
        std::string key = "a";
        for (std::size_t k = 1; k < parts; ++k) key += ".a";
        return key;
    };
    // Every case must end with this line, right after the caret line, as the parse error's last
    // line.
    const std::string too_deep =
        "exceeded maximum nesting depth of 256 (every key part, array and inline table is one level)\n";
    struct Case {
        const char* name;
        std::string text;
        bool in_notebook;
    };
    // The depth alone is refused. A key part, a table header, and a deep key following a valid
    // line in the notebook's file all end in the same error.
    const Case cases[] = {
        {"a key of 40,000 parts", dotted(40000) + " = 1\n", false},
        {"a header of 50,000 parts", "[" + dotted(50000) + "]\n", false},
        {"a key of 40,000 parts in the notebook's file", "stamp = true\n" + dotted(40000) + " = 1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(user_config_path(), c.in_notebook ? "" : c.text);
        write_file(notebook_config(), c.in_notebook ? c.text : "");
        const std::string file = c.in_notebook ? notebook_config() : user_config_path();
        const std::string line = c.in_notebook ? "2" : "1";
        std::vector<std::string> args = {"config", "get", "stamp"};
        if (c.in_notebook) args.insert(args.end(), {"--notebook", notebook});
        const RunResult r = run(args);
        // Signal 0 means the process exited on its own. Running out of stack on such a file would
        // end it by a signal instead.
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("plonte: invalid TOML in " + file + ": TOML parse error at line " +
                                      line + ", column 1\n"))
            << r.err.substr(0, 200);
        EXPECT_TRUE(r.err.ends_with("\n  | ^\n" + too_deep + "\n")) << r.err.substr(0, 200);
    }

    // Even this file only warns on open, and the editor still receives it.
    env["VISUAL"] = make_editor("visual");
    write_file(user_config_path(), dotted(40000) + " = 1\n");
    const RunResult r = run({"config", "open"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("plonte: ignoring invalid config: invalid TOML in " + user_config_path()))
        << r.err.substr(0, 200);
    EXPECT_EQ(editor_log(), "visual [" + user_config_path() + "]\n");
}

TEST_F(ConfigTest, OpenWithoutEditorStillCreatesTheFolder) {
    // With no editor from the setting, VISUAL or EDITOR, open fails with status 1. The folder is
    // still created, but the file is not.
    const RunResult r = run({"config", "open"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "plonte: no editor configured: set the `editor` config key or the VISUAL or EDITOR environment "
              "variable\n");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.config/plonte"));
    EXPECT_FALSE(exists(user_config_path()));
}

// Each command must refuse the FIFO and the /dev/zero link before reading either. Only open goes
// on, with a warning.
TEST_F(ConfigTest, PerUserFileThatIsNotARegularFileIsRefused) {
    // A FIFO would block every command and /dev/zero would fill memory.
    env["VISUAL"] = make_editor("visual");
    // The note's content is checked after every run, so append is shown to be refused before it
    // writes anything.
    write_file(note_path("a.md"), "# A\n");
    const std::string path = user_config_path();
    const std::string refused = "cannot read " + path + ": not a regular file";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string log;  // what the editor logged
    };
    const Case cases[] = {
        {{"config", "get", "editor"}, 1, "plonte: " + refused + "\n", ""},
        {{"config", "set", "editor", "vi"}, 1, "plonte: " + refused + "\n", ""},
        {{"path", "a.md"}, 1, "plonte: " + refused + "\n", ""},
        {{"append", "hi", "a.md", "--notebook", notebook}, 1, "plonte: " + refused + "\n", ""},
        // Opening the file for repair still works; the file only warns.
        {{"config", "open"},
         0,
         "plonte: ignoring invalid config: " + refused + "\n",
         "visual [" + path + "]\n"},
    };
    // Uses the harness's time limit for these runs, since a command that blocks on the FIFO would
    // otherwise never return.
    alarm_seconds = hang_alarm_seconds;
    // The second pass uses a link to /dev/zero, which is also refused: the type check follows the
    // link to its target.
    for (const bool fifo : {true, false}) {
        std::filesystem::remove(path);
        std::filesystem::create_directories(home + "/.config/plonte");
        if (fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", path);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fifo ? "FIFO: " : "/dev/zero: ") + c.args[0] + " " + c.args[1]);
            std::filesystem::remove(log_path());
            const RunResult r = run(c.args);
            // A run stopped by a signal means it blocked or was killed, so later checks of that
            // run would mean nothing.
            ASSERT_EQ(r.signal, 0);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(editor_log(), c.log);
            EXPECT_EQ(read_file(note_path("a.md")), "# A\n");
            // The non-regular file stays exactly as it was: the FIFO is not replaced, and the link
            // is not turned into a file.
            EXPECT_EQ(std::filesystem::symlink_status(path).type(),
                      fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
        }
    }
}

}  // namespace
}  // namespace plonte::cli_test
