// Opening notebooks and resolving targets (relative path, name, daily note) on
// real folders.
#include "notebook/fixture.hpp"

namespace plonte {
namespace {

using test_support::holds_unprivileged;
using test_support::ScratchTest;

class TargetTest : public ScratchTest {
protected:
    // An empty `message` means the target resolves to `relative` below the root.
    void expect_result(const std::expected<NotePath, TargetError>& resolved, const std::string& relative,
                       const std::string& message) const {
        // On success the absolute path, the root and the path relative to the root must all agree.
        if (message.empty()) {
            ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
            EXPECT_EQ(resolved->path, at(relative));
            EXPECT_EQ(resolved->root, root_);
            EXPECT_EQ(relative_note_path(*resolved), relative);
        } else {
            // An unexpected success prints the path that was resolved.
            ASSERT_FALSE(resolved.has_value()) << resolved->path;
            EXPECT_EQ(resolved.error().message(), message);
        }
    }
};

TEST_F(TargetTest, OpenNotebook) {
    write("file.md");
    ::symlink(root_.c_str(), (scratch_ + "/via-link").c_str());

    // Opening through a link with a trailing slash yields the canonical root, equal to root_.
    auto through_link = open_notebook(scratch_ + "/via-link/");
    ASSERT_TRUE(through_link.has_value());
    EXPECT_EQ(through_link->root, root_);

    auto missing = open_notebook(scratch_ + "/missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(),
              "cannot open notebook " + scratch_ + "/missing: No such file or directory (os error 2)");

    // A regular file is refused as a notebook, with its own message, not a system error.
    auto file = open_notebook(at("file.md"));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().message(), "not a directory: " + at("file.md"));
}

TEST_F(TargetTest, NotebookConfigFileMustBeAbsentOrRegular) {
    const std::string config = at(".plonte.toml");
    // The config path is returned both when the file is absent and when it is a regular file.
    EXPECT_EQ(check_notebook_config_file(notebook_).value(), config);  // absent
    write(".plonte.toml", "stamp = true\n");
    EXPECT_EQ(check_notebook_config_file(notebook_).value(), config);

    std::filesystem::rename(config, at("real.toml"));
    // A link is refused even though it points at a regular file.
    symlink("real.toml", ".plonte.toml");
    auto linked = check_notebook_config_file(notebook_);
    ASSERT_FALSE(linked.has_value());
    EXPECT_EQ(linked.error().message(), "the notebook config " + config + " is not a regular file");

    std::filesystem::remove(config);
    mkdir(".plonte.toml");
    EXPECT_TRUE(check_notebook_config_file(notebook_).error().is<TargetError::ConfigNotRegular>());
}

TEST_F(TargetTest, ResolveRelativePath) {
    write("a.md", "a");
    write("notes/a.md");
    mkdir("dir");
    write(".plonte.toml");
    write("sub/.plonte.toml");
    write("x.plonte-tmp");
    write("bad\xff.md");
    write("caf\xc3\xa9.md");
    std::filesystem::create_directories(scratch_ + "/outside");
    std::ofstream(scratch_ + "/outside/x.md") << "secret";
    // out-link leads out of the notebook, in-link and file-link.md stay inside, dangling and the
    // loop pair cannot resolve, and cfg-link and tmp-link.md lead to reserved names.
    symlink("../outside", "out-link");
    symlink("notes", "in-link");
    symlink("a.md", "file-link.md");
    symlink("missing-target", "dangling");
    symlink("loop2", "loop1");
    symlink("loop1", "loop2");
    symlink(".plonte.toml", "cfg-link");
    symlink("x.plonte-tmp", "tmp-link.md");
    // A hard link shares the config's inode, so its ".md" name alone does not make it a note.
    ASSERT_EQ(::link(at(".plonte.toml").c_str(), at("cfg-hard.md").c_str()), 0);

    struct Case {
        const char* name;
        std::string target;
        std::string path;     // relative to the root, when it resolves
        std::string message;  // when it fails
    };
    // 300 bytes exceed the 255-byte name limit; the message shows the first 64 bytes, then "...".
    const std::string long_name(300, 'n');
    // Missing folders are accepted as written; links inside resolve to their targets; absolute
    // targets and any ".." are refused, even "a/../a.md", which stays inside; reserved names match
    // in any case and also through links.
    const Case cases[] = {
        {"plain", "notes/a.md", "notes/a.md", ""},
        {"dot components dropped", "./notes/./a.md", "notes/a.md", ""},
        {"repeated separators", "notes//a.md", "notes/a.md", ""},
        {"missing folders kept as written", "new/deeper/note.md", "new/deeper/note.md", ""},
        {"tilde is a plain name", "~/a.md", "~/a.md", ""},
        {"link inside followed", "in-link/a.md", "notes/a.md", ""},
        {"file link inside followed", "file-link.md", "a.md", ""},
        {"settings name in a subfolder", "sub/.plonte.toml", "sub/.plonte.toml", ""},
        {"invalid UTF-8 name", "bad\xff.md", "bad\xff.md", ""},
        {"non-ASCII name", "caf\xc3\xa9.md", "caf\xc3\xa9.md", ""},
        {"absolute", "/etc/passwd", "",
         "note targets are relative paths inside the notebook, got \"/etc/passwd\""},
        {"dot-dot inside", "a/../a.md", "", "note targets cannot leave the notebook, got \"a/../a.md\""},
        {"dot-dot first", "../a.md", "", "note targets cannot leave the notebook, got \"../a.md\""},
        {"empty", "", "", "note target is empty"},
        {"only dots", "./.", "", "note target is empty"},
        {"file as folder", "a.md/b.md", "", "not a directory: " + at("a.md")},
        {"folder", "dir", "", "not a file: " + at("dir")},
        {"link to folder outside", "out-link/x.md", "", "\"out-link/x.md\" escapes the notebook"},
        {"new note below link outside", "out-link/new.md", "", "\"out-link/new.md\" escapes the notebook"},
        {"dangling link", "dangling", "",
         "cannot resolve " + at("dangling") + ": No such file or directory (os error 2)"},
        {"loop of links", "loop1", "",
         "cannot resolve " + at("loop1") + ": Too many levels of symbolic links (os error 40)"},
        {"through a loop of links", "loop1/x.md", "",
         "cannot resolve " + at("loop1/x.md") + ": Too many levels of symbolic links (os error 40)"},
        {"name too long", long_name, "",
         "note target \"" + long_name.substr(0, 64) +
             "...\" (300 bytes) has a name longer than the system's 255 bytes"},
        {"settings file", ".plonte.toml", "", "\".plonte.toml\" names the notebook config, not a note"},
        {"settings file in other case", "./.PLONTE.Toml", "",
         "\"./.PLONTE.Toml\" names the notebook config, not a note"},
        {"link to settings file", "cfg-link", "", "\"cfg-link\" names the notebook config, not a note"},
        {"hard link to settings file", "cfg-hard.md", "",
         "\"cfg-hard.md\" names the notebook config, not a note"},
        {"temporary file", "x.plonte-tmp", "", "\"x.plonte-tmp\" names a plonte temporary file, not a note"},
        {"temporary name in upper case, new", "sub/Y.PLONTE-TMP", "",
         "\"sub/Y.PLONTE-TMP\" names a plonte temporary file, not a note"},
        {"bare temporary suffix", ".plonte-tmp", "",
         "\".plonte-tmp\" names a plonte temporary file, not a note"},
        // U+0130 lower-cases to two characters: the suffix is still found.
        {"temporary name whose lower case grows", "\xc4\xb0.PLONTE-TMP", "",
         "\"\xc4\xb0.PLONTE-TMP\" names a plonte temporary file, not a note"},
        {"link to a temporary file", "tmp-link.md", "",
         "\"tmp-link.md\" names a plonte temporary file, not a note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_result(resolve_note_path(notebook_, c.target), c.path, c.message);
    }
    // Resolving "new/deeper/note.md" left no folder behind.
    EXPECT_FALSE(exists(at("new"))) << "resolution must not create folders";
}

TEST_F(TargetTest, UnreadableFolderFailsResolution) {
    write("locked/a.md");
    // Others may pass through the scratch folder, but nothing may enter locked; only an
    // unprivileged child is held back by that.
    std::filesystem::permissions(scratch_, std::filesystem::perms(0755));
    std::filesystem::permissions(at("locked"), std::filesystem::perms::none);
    const Notebook notebook = notebook_;
    const std::string expected = "cannot resolve " + at("locked/a.md") + ": Permission denied (os error 13)";
    EXPECT_TRUE(holds_unprivileged([&] {
        auto resolved = resolve_note_path(notebook, "locked/a.md");
        return !resolved && resolved.error().message() == expected;
    }));
    EXPECT_TRUE(holds_unprivileged([&] {
        // Listing walks into the folder too and fails on it, naming the folder rather than a note.
        auto notes = list_notes(notebook);
        return !notes && notes.error().message() ==
                             "cannot resolve " + at("locked") + ": Permission denied (os error 13)";
    }));
}

// A name is compared with each listed note's file name with ".md" removed once, in folded case.
// Several matches are refused and listed in listing order; the folder part never matches.
TEST_F(TargetTest, ResolveByName) {
    write("meeting.md");
    write("Work/MEETING.md");
    write(
        "Stra\xc3\x9f"
        "e.md");
    write("notes.MD.md");
    write("bad\xff.md");
    write(".plonte.toml");
    // cfg.md shares the config's inode, so looking up "CFG" finds it and then refuses it as the
    // config.
    ASSERT_EQ(::link(at(".plonte.toml").c_str(), at("cfg.md").c_str()), 0);

    struct Case {
        const char* name;
        std::string lookup;
        std::string path;
        std::string message;
    };
    // Lookup and file name differ in byte length yet match, so comparison is on folded text, not
    // byte by byte.
    const Case cases[] = {
        {"folding changes length", "STRASSE",
         "Stra\xc3\x9f"
         "e.md",
         ""},
        {"upper-case ending is part of the name", "NOTES.MD", "notes.MD.md", ""},
        {"two matches in listing order", "Meeting", "",
         "multiple notes named \"Meeting\": Work/MEETING.md, meeting.md"},
        {"ending removed once", "meeting.md", "",
         "multiple notes named \"meeting\": Work/MEETING.md, meeting.md"},
        {"folder in the name", "Work/meeting", "", "no note named \"Work/meeting\""},
        {"stem that is not UTF-8 never matches", "bad\xff", "", "no note named \"bad\xef\xbf\xbd\""},
        {"empty", "", "", "note target is empty"},
        {"only the ending", ".md", "", "note target is empty"},
        {"hard link to the settings file", "CFG", "", "\"cfg.md\" names the notebook config, not a note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_result(resolve_note_by_name(notebook_, c.lookup), c.path, c.message);
    }
}

// The date is formatted by the given pattern, ".md" is added, and the folder, when given, is put
// in front; a slash in the pattern nests folders, which need not exist yet.
TEST_F(TargetTest, ResolveDailyNote) {
    const Date date{2024, 5, 17};
    struct Case {
        const char* name;
        std::optional<std::string> folder;
        std::string format;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"daily folder not there yet", "journal", "%Y-%m-%d", "journal/2024-05-17.md", ""},
        {"no folder", std::nullopt, "%Y-%m-%d", "2024-05-17.md", ""},
        {"format nests folders", std::nullopt, "%Y/%m/%d", "2024/05/17.md", ""},
        {"folder leaving the notebook", "../x", "%Y-%m-%d", "",
         "note targets cannot leave the notebook, got \"../x/2024-05-17.md\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's optional string becomes an optional view into it, which outlives the call.
        std::optional<std::string_view> folder;
        if (c.folder) folder = *c.folder;
        expect_result(resolve_daily_note(notebook_, date, folder, c.format), c.path, c.message);
    }
}

}  // namespace
}  // namespace plonte
