// Settings edits: the text each setter and unset leaves in the file, value
// faults before any file access, and the atomic writer through links, with
// permission bits, and on failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "base/base.hpp"
#include "config/config.hpp"
#include "config/internal.hpp"
#include "config/temp_dir.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

using test_support::read_file;
using test_support::TempDirTest;
using Setter = std::function<std::expected<void, ConfigError>(const std::string&)>;

// Copies both key and value into the closure, so the returned Setter can be stored in a case table
// and run later against any file path.
Setter set(ConfigKey key, std::string value) {
    return [key, value](const std::string& file) { return set_config_key(file, key, value); };
}

// Builds on TempDirTest, which supplies dir_, path(), write_file and exists. folder_names inspects
// only the top level of dir_, and mode_of reports the permission bits.
class EditConfig : public TempDirTest {
protected:
    // directory_iterator yields entries in no fixed order, so the names are sorted to let tests
    // compare them against a fixed vector.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A failed stat is recorded through EXPECT_EQ rather than ending the test, and the zero-filled
    // st then gives mode 0.
    mode_t mode_of(const std::string& file) const {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        // The mask 07777 keeps the setuid, setgid and sticky bits along with rwx and drops the
        // file-type bits, so a mode such as 02750 set by chmod compares equal.
        return st.st_mode & 07777;
    }
};

// Each case writes its before text, runs one edit and compares the whole file byte for byte. This
// pins down placement, the comments that are removed or kept, quoting choices and line endings,
// not just the value that is stored.
TEST_F(EditConfig, TextAfterEachEdit) {
    struct Case {
        std::string name, before;
        Setter edit;
        std::string after;
    };
    // Unlike set, unset takes the key as plain text, so any name can be removed, not only a
    // ConfigKey.
    auto unset = [](std::string key) {
        return Setter([key](const std::string& file) { return unset_config_key(file, key); });
    };
    const std::vector<Case> cases = {
        {"new key in an empty file", "", set(ConfigKey::BulletIndent, "spaces"),
         "bullet-indent = \"spaces\"\n"},
        {"existing value keeps its place and the comments above; the trailing comment goes",
         "# mine\nstamp = true # on\n# next\neditor = \"vim\"\n", set(ConfigKey::Stamp, "false"),
         "# mine\nstamp = false\n# next\neditor = \"vim\"\n"},
        {"new key after the last top-level key, before the blank line and table",
         "editor = \"vim\"\n\n[extra]\nx = 1\n", set(ConfigKey::DailyFolder, "journal"),
         "editor = \"vim\"\ndaily-folder = \"journal\"\n\n[extra]\nx = 1\n"},
        {"a table of the key's name is replaced", "stamp = true\n\n# old\n[bullet-indent]\nx = 1\n",
         set(ConfigKey::BulletIndent, "tab"), "stamp = true\nbullet-indent = \"tab\"\n"},
        {"exclude list: trimmed items as typed", "", set(ConfigKey::StampExclude, " a , ./b/ "),
         "stamp-exclude = [\"a\", \"./b/\"]\n"},
        {"exclude list of one item", "", set(ConfigKey::StampExclude, "./x/"),
         "stamp-exclude = [\"./x/\"]\n"},
        {"editor with a double quote: literal string", "", set(ConfigKey::Editor, "vim -c \"set ai\""),
         "editor = 'vim -c \"set ai\"'\n"},
        {"editor with both quote kinds: multi-line basic", "", set(ConfigKey::Editor, "sh -c \"vi 'x'\""),
         "editor = \"\"\"sh -c \"vi 'x'\"\"\"\"\n"},
        {"date format with a backslash: literal string", "", set(ConfigKey::DailyDateFormat, "%Y\\%m"),
         "daily-date-format = '%Y\\%m'\n"},
        {"CR LF file: key lines end in LF, comment lines keep CR LF", "# c\r\nstamp = true\r\n",
         set(ConfigKey::StampFormat, "%Y"), "# c\r\nstamp = true\nstamp-format = \"%Y\"\n"},
        {"CR LF file: unset", "# c\r\nstamp = true\r\n# d\r\neditor = \"vi\"\r\n", unset("editor"),
         "# c\r\nstamp = true\n"},
        {"no newline at the end", "stamp = true", set(ConfigKey::StampCreatedKey, "born"),
         "stamp = true\nstamp-created-key = \"born\"\n"},
        {"dotted keys of the name", "daily-template.a = 1\nstamp = true\n",
         set(ConfigKey::DailyTemplate, "t.md"), "daily-template = \"t.md\"\nstamp = true\n"},
        {"other invalid settings and unknown keys are left alone", "colour = 1\nstamp = \"yes\"\n",
         set(ConfigKey::StampUpdatedKey, "seen"),
         "colour = 1\nstamp = \"yes\"\nstamp-updated-key = \"seen\"\n"},
        {"unset takes the comments above and keeps the order", "a = 1\n\n# about\nstamp = 1 # x\nb = 2\n",
         unset("stamp"), "a = 1\nb = 2\n"},
        {"unset of a table", "a = 1\n[editor]\nx = 1\n# tail\n", unset("editor"), "a = 1\n# tail\n"},
    };
    // One file under a plonte subfolder is shared by every case. Its parent is made once here, and
    // each case overwrites its content.
    const std::string file = path("plonte/config.toml");
    ASSERT_TRUE(create_parent_dirs(file).has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, c.before);
        auto result = c.edit(file);
        // ASSERT ends the whole table at the first edit that fails, printing that error's message,
        // because the text comparison after it would mean nothing.
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(read_file(file), c.after);
    }
}

// Edits a file whose three parent folders do not exist, so set_config_key has to create them and a
// fresh file.
TEST_F(EditConfig, NewFileAndFolders) {
    const std::string file = path("a/b/plonte/config.toml");
    ASSERT_TRUE(set_config_key(file, ConfigKey::BulletIndent, "spaces").has_value());
    EXPECT_EQ(read_file(file), "bullet-indent = \"spaces\"\n");
    // umask can only be read by setting it, so it is set to 0 and the old mask is put back at
    // once. With a mask of 022, for example, the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(file), 0666 & ~mask);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"a"});  // no temporary file left
}

// Each refused value is tried against a directory, a path whose folder is missing, and a valid
// file. The same validation error from all three shows that the value is checked before any read,
// folder creation or write.
TEST_F(EditConfig, RefusedValuesTouchNoFile) {
    // The folder is made with mode 0755 so that only its being a directory, not its permissions,
    // separates it from a file.
    const std::string folder = path("unreadable");  // a folder cannot be read as a file
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string missing = path("missing/config.toml");
    struct Case {
        std::string name;
        Setter edit;
        std::string message;
    };
    // An empty message means that only the failure is checked. In the "is a file" case the
    // notebook path equals the target, so the error depends on which target is used.
    const std::vector<Case> cases = {
        {"stamp yes", set(ConfigKey::Stamp, "yes"), "`stamp` must be true or false"},
        {"stamp True", set(ConfigKey::Stamp, "True"), "`stamp` must be true or false"},
        {"exclude with a trailing comma", set(ConfigKey::StampExclude, "a,"),
         "`stamp-exclude` entries must not be empty"},
        {"empty exclude", set(ConfigKey::StampExclude, ""), "`stamp-exclude` entries must not be empty"},
        {"exclude outside", set(ConfigKey::StampExclude, "a, ../b"),
         "`stamp-exclude` entries must name a place inside the notebook, got \"../b\""},
        {"exclude coming back inside", set(ConfigKey::StampExclude, "a/../b"),
         "`stamp-exclude` entries must name a place inside the notebook, got \"a/../b\""},
        {"exclude naming the notebook itself", set(ConfigKey::StampExclude, ".//./"),
         "`stamp-exclude` entries must name a place inside the notebook, got \".//./\""},
        {"blank editor", set(ConfigKey::Editor, "  "), "`editor` must contain a command"},
        {"editor open quote", set(ConfigKey::Editor, "vi \"x"), "`editor`: missing closing quote"},
        {"absolute daily folder", set(ConfigKey::DailyFolder, "/d"),
         "`daily-folder` must be a relative path, got \"/d\""},
        {"empty daily template", set(ConfigKey::DailyTemplate, ""), "`daily-template` must not be empty"},
        {"bullet indent", set(ConfigKey::BulletIndent, "Tab"),
         "`bullet-indent` must be \"tab\" or \"spaces\""},
        {"date format", set(ConfigKey::DailyDateFormat, ""),
         "`daily-date-format`: " + validate_date_format("").error().message()},
        {"stamp format", set(ConfigKey::StampFormat, ""),
         "`stamp-format`: " + validate_stamp_format("").error().message()},
        {"stamp key", set(ConfigKey::StampCreatedKey, ""),
         "`stamp-created-key`: " + validate_property_key("").error().message()},
        {"default notebook that is a file", [this](auto& f) { return set_config_default_notebook(f, f); },
         ""},
        {"default notebook that is missing",
         [this](auto& f) { return set_config_default_notebook(f, dir_ + "/nope"); },
         "not a directory: " + dir_ + "/nope"},
    };
    // This file holds known text so that its content can be compared after every refused edit.
    const std::string file = path("config.toml");
    write_file(file, "stamp = true\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order is folder, missing, file. The missing target must never gain its parent
        // folder, which is checked after the loop.
        for (const std::string& target : {folder, missing, file}) {
            auto result = c.edit(target);
            ASSERT_FALSE(result.has_value());
            if (!c.message.empty()) {
                EXPECT_EQ(result.error().message(), c.message);
            }
        }
    }
    EXPECT_EQ(read_file(file), "stamp = true\n");
    EXPECT_FALSE(exists(path("missing")));
}

// The default notebook is given through a symlink. Both the file text and the loaded value keep
// path("link") as given, not the resolved notes folder.
TEST_F(EditConfig, DefaultNotebookThroughALinkStoredAsGiven) {
    ASSERT_EQ(::mkdir(path("notes").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("notes", path("link").c_str()), 0);
    const std::string file = path("config.toml");
    ASSERT_TRUE(set_config_default_notebook(file, path("link")).has_value());
    EXPECT_EQ(read_file(file), "default-notebook = \"" + path("link") + "\"\n");
    EXPECT_EQ(load_base_config(file)->default_notebook, path("link"));
}

// The file starts with an invalid bullet-indent. Setting editor still succeeds and leaves that
// fault in place, so load keeps reporting it until bullet-indent itself is set to a valid value.
// Only then does load succeed, with the earlier editor value kept.
TEST_F(EditConfig, SetThenLoadSeesTheValueAndOtherFaultsRemain) {
    const std::string file = path("config.toml");
    write_file(file, "bullet-indent = \"Tab\"\n");
    ASSERT_TRUE(set_config_key(file, ConfigKey::Editor, "code --wait").has_value());
    auto loaded = load_base_config(file);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), "`bullet-indent` must be \"tab\" or \"spaces\"");
    ASSERT_TRUE(set_config_key(file, ConfigKey::BulletIndent, "tab").has_value());
    loaded = load_base_config(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->editor, "code --wait");
}

// Unsetting a key that is absent must neither create the file or its folders nor rewrite an
// existing file.
TEST_F(EditConfig, UnsetOfAnAbsentKeyWritesNothing) {
    const std::string missing = path("plonte/config.toml");
    ASSERT_TRUE(unset_config_key(missing, "stamp").has_value());
    EXPECT_FALSE(exists(path("plonte")));

    const std::string file = path("config.toml");
    // CR LF: a write would also be seen in the key lines' endings.
    const std::string text = "# stamp = true\r\n[t]\r\nstamp = 1\r\n";
    write_file(file, text);
    // The access and modification times are set to a fixed past second (1000000, nanoseconds 0).
    // Any rewrite would replace the modification time, so an unchanged tv_sec shows the file was
    // left alone.
    struct timespec old_times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old_times, 0), 0);
    // Here stamp appears only in a comment and under the [t] table. Neither counts as the
    // top-level key, so there is nothing to remove.
    ASSERT_TRUE(unset_config_key(file, "stamp").has_value());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000);
    EXPECT_EQ(read_file(file), text);

    // An unset still parses the file first, so invalid TOML is reported as InvalidToml even though
    // nothing would be removed.
    write_file(file, "stamp = \n");
    auto invalid = unset_config_key(file, "stamp");
    ASSERT_FALSE(invalid.has_value());
    EXPECT_TRUE(invalid.error().is<ConfigError::InvalidToml>());
}

TEST_F(EditConfig, WritesThroughLinks) {
    // A link to the file: the link stays, its target changes.
    write_file(path("real.toml"), "stamp = true\n");
    // The link target is relative, so it resolves against the link's own folder, dir_.
    ASSERT_EQ(::symlink("real.toml", path("config.toml").c_str()), 0);
    ASSERT_TRUE(set_config_key(path("config.toml"), ConfigKey::Stamp, "false").has_value());
    struct stat st {};
    // lstat, unlike stat, reports the link itself, which must still be a symlink after the write.
    ASSERT_EQ(::lstat(path("config.toml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(path("real.toml")), "stamp = false\n");

    // A dangling link: its target is made, with its folders.
    ASSERT_EQ(::symlink("deep/er/target.toml", path("dangling.toml").c_str()), 0);
    // The link points into folders that do not exist, and the edit must create deep/er and the
    // target file there.
    ASSERT_TRUE(set_config_key(path("dangling.toml"), ConfigKey::Stamp, "true").has_value());
    EXPECT_EQ(read_file(path("deep/er/target.toml")), "stamp = true\n");
    ASSERT_EQ(::lstat(path("dangling.toml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // Seven dangling links in a row are followed; the eighth is refused.
    for (int i = 1; i <= 8; ++i)
        ASSERT_EQ(::symlink(("c" + std::to_string(i)).c_str(), path("c" + std::to_string(i - 1)).c_str()), 0);
    // Starting at c1, the walk passes links c1 through c7 and ends at the missing c8, which
    // becomes the written file.
    ASSERT_TRUE(set_config_key(path("c1"), ConfigKey::Stamp, "true").has_value());
    EXPECT_EQ(read_file(path("c8")), "stamp = true\n");
    ASSERT_EQ(::unlink(path("c8").c_str()), 0);
    // c8 now links on to a missing c9, so the walk from c0 passes nine links, c0 through c8. It is
    // refused, and c9 must not be created.
    ASSERT_EQ(::symlink("c9", path("c8").c_str()), 0);
    auto too_long = set_config_key(path("c0"), ConfigKey::Stamp, "true");
    ASSERT_FALSE(too_long.has_value());
    EXPECT_EQ(too_long.error().message(), "cannot write " + path("c0") + ": too many levels of links");
    EXPECT_FALSE(exists(path("c9")));

    // A loop ends the same way.
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    // The atomic writer is called directly with a parsed document. The two links never lead to a
    // missing name, and the walk ends with the same limit message as the long chain.
    auto looped = write_config_atomically(path("loop-a"), *TomlDocument::parse("stamp = true\n"));
    ASSERT_FALSE(looped.has_value());
    EXPECT_EQ(looped.error().message(), "cannot write " + path("loop-a") + ": too many levels of links");
}

// Each mode must survive an edit unchanged. 02750 carries the setgid bit, and 0444 leaves no write
// bit at all.
TEST_F(EditConfig, KeepsPermissionBits) {
    for (const mode_t mode : {mode_t{0600}, mode_t{02750}, mode_t{0444}}) {
        // SCOPED_TRACE prints the mode in decimal, for example 0600 shows as 384.
        SCOPED_TRACE(mode);
        const std::string file = path("config.toml");
        write_file(file, "stamp = true\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(set_config_key(file, ConfigKey::Stamp, "false").has_value());
        EXPECT_EQ(mode_of(file), mode);
        EXPECT_EQ(read_file(file), "stamp = false\n");
    }
}

TEST_F(EditConfig, FailureLeavesTheFileAsItWas) {
    // The folder cannot be made: a file stands where it should be.
    write_file(path("blocker"), "x");
    // blocker is a regular file, so creating blocker/plonte fails with ENOTDIR, and the message
    // names that folder rather than the file.
    auto no_folder = write_config_atomically(path("blocker/plonte/config.toml"), TomlDocument());
    ASSERT_FALSE(no_folder.has_value());
    EXPECT_EQ(no_folder.error().message(),
              "cannot create " + path("blocker/plonte") + ": " + os_error_text(ENOTDIR));
    // create_parent_dirs on its own reports the same fault as the Create kind.
    auto no_folder_open = create_parent_dirs(path("blocker/plonte/config.toml"));
    ASSERT_FALSE(no_folder_open.has_value());
    EXPECT_TRUE(no_folder_open.error().is<ConfigError::Create>());

    const std::string file = path("config.toml");
    const std::string before = "# keep me\nstamp = true\n";
    write_file(file, before);

    // The write itself fails: the file size limit stops it part way.
    struct rlimit old_limit {};
    // The current limit and SIGXFSZ action are saved so that both can be put back right after the
    // edit.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct sigaction ignore {
    }, old_action{};
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write call fails with EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
    struct rlimit small = old_limit;
    // Eight bytes is smaller than the new text, which keeps the existing 23 bytes and adds a
    // stamp-format line, so the write stops part way.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto too_big = set_config_key(file, ConfigKey::StampFormat, "%Y-%m-%d");
    // The limit and handler are restored before any ASSERT on the result, so a failing check
    // cannot leave them in force for the rest of the run.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &old_action, nullptr), 0);
    ASSERT_FALSE(too_big.has_value());
    EXPECT_EQ(too_big.error().message(), "cannot write " + file + ": " + os_error_text(EFBIG));
    EXPECT_EQ(read_file(file), before);
    // Only the two entries made by the test remain, which shows that the part-written temporary
    // file was removed.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"blocker", "config.toml"}));

    // A folder stands in the place of the temporary file (this process has
    // made fewer temporary files than there are folders).
    for (std::uint64_t counter = 0; counter < 300; ++counter) {
        // Each name is generated for this process id and a counter from 0 to 299, then created as
        // a folder next to the config file. Every temporary name the writer tries is therefore
        // already taken, and it gives up with EEXIST.
        const std::string name = settings_temp_name(file, static_cast<long>(::getpid()), counter);
        ASSERT_EQ(::mkdir(path(name).c_str(), 0755), 0);
    }
    auto blocked = set_config_key(file, ConfigKey::Stamp, "false");
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().message(), "cannot write " + file + ": " + os_error_text(EEXIST));
    // The config file still holds its text from before the failed edit.
    EXPECT_EQ(read_file(file), before);
}

// The name is a dot, 16 lowercase hex digits of fnv1a_64 over the path, a dot, the pid, a dash,
// the counter and ".plonte-tmp".
TEST(SettingsTempName, Layout) {
    // The buffer has 17 chars: 16 hex digits plus the terminating NUL that snprintf writes.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64("/home/u/.config/plonte/config.toml")));
    EXPECT_EQ(settings_temp_name("/home/u/.config/plonte/config.toml", 4242, 0),
              "." + std::string(hash) + ".4242-0.plonte-tmp");
    // The hash is taken over the lossy text of the path.
    EXPECT_EQ(settings_temp_name("/a\xFF", 1, 7).substr(0, 17),
              settings_temp_name("/a\xEF\xBF\xBD", 1, 7).substr(0, 17));
    // Sixteen hex digits plus the leading dot make up 17 characters. The tail left for pid 1 and
    // counter 7 is ".1-7.plonte-tmp".
    EXPECT_EQ(settings_temp_name("/x", 1, 7).substr(17), ".1-7.plonte-tmp");
}

}  // namespace
}  // namespace plonte
