// Settings loading: locating the files, the messages, validation order,
// each key's rule, notebook wrapping and layering.
#include <gtest/gtest.h>

#include "base/base.hpp"
#include "config/config.hpp"
#include "config/internal.hpp"
#include "config/temp_dir.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

using test_support::TempDirTest;

// This abbreviated template wraps any error alternative into a ConfigError by moving it into the
// variant, which keeps the case table short.
ConfigError error_of(auto kind) { return ConfigError{std::move(kind)}; }

// Each ConfigError alternative gets one case. message() and fmt_config_error must both give the
// same exact text.
TEST(ConfigError, Messages) {
    // The nested errors come from real validator calls on bad input, so the expected texts are
    // built from their own message() and stay correct if that wording changes.
    const SplitError split = split_command_words("vim 'x").error();
    const DayError day = validate_date_format("").error();
    const DayError stamp = validate_stamp_format("").error();
    const FrontmatterError key = validate_property_key("").error();
    // The parse error is filled in by hand. Column 3 of "a b" is the b, so the caret line puts ^
    // three places after the bar, under it.
    TomlParseError toml;
    toml.description = "expected '='";
    toml.line = 2;
    toml.column = 3;
    toml.line_text = "a b";
    // The path holds a byte that is not UTF-8, and the message shows it as U+FFFD, encoded as EF
    // BF BD.
    const std::string bad = "/n/\xFF/config.toml";  // shown with U+FFFD

    struct Case {
        ConfigError error;
        std::string message;
    };
    const std::vector<Case> cases = {
        {error_of(ConfigError::Read{bad, "Is a directory (os error 21)"}),
         "cannot read /n/\xEF\xBF\xBD/config.toml: Is a directory (os error 21)"},
        {error_of(ConfigError::InvalidToml{"/c.toml", toml}),
         "invalid TOML in /c.toml: TOML parse error at line 2, column 3\n  |\n2 | a b\n  |   ^\n"
         "expected '='\n"},
        {error_of(ConfigError::UnknownKey{"daily", "/c.toml"}), "unknown key `daily` in /c.toml"},
        {error_of(ConfigError::MachineScoped{"/nb/.plonte.toml", "editor"}),
         "the notebook config /nb/.plonte.toml sets `editor`, which is machine-scoped"},
        {error_of(ConfigError::InNotebook{
             "/nb/.plonte.toml",
             std::make_shared<const ConfigError>(error_of(ConfigError::NotRelative{"daily-folder", "/x"}))}),
         "in notebook config /nb/.plonte.toml: `daily-folder` must be a relative path, got \"/x\""},
        {error_of(ConfigError::NotString{"editor"}), "`editor` must be a string"},
        {error_of(ConfigError::NotAbsolute{"default-notebook", "~/notes"}),
         "`default-notebook` must be an absolute path, got \"~/notes\""},
        {error_of(ConfigError::EmptyEditor{}), "`editor` must contain a command"},
        {error_of(ConfigError::EditorSyntax{split}), "`editor`: missing closing quote"},
        {error_of(ConfigError::NotRelative{"daily-template", "/t.md"}),
         "`daily-template` must be a relative path, got \"/t.md\""},
        {error_of(ConfigError::EmptyDailyFolder{}), "`daily-folder` must not be empty"},
        {error_of(ConfigError::EmptyDailyTemplate{}), "`daily-template` must not be empty"},
        {error_of(ConfigError::BadDailyDateFormat{day}), "`daily-date-format`: " + day.message()},
        {error_of(ConfigError::NotBool{"stamp"}), "`stamp` must be true or false"},
        {error_of(ConfigError::BadStampKey{"stamp-created-key", key}),
         "`stamp-created-key`: " + key.message()},
        {error_of(ConfigError::BadStampFormat{stamp}), "`stamp-format`: " + stamp.message()},
        {error_of(ConfigError::NotStringArray{"stamp-exclude"}),
         "`stamp-exclude` must be an array of strings"},
        {error_of(ConfigError::ExcludeNotRelative{"/a"}),
         "`stamp-exclude` entries must be relative paths, got \"/a\""},
        {error_of(ConfigError::ExcludeEmpty{}), "`stamp-exclude` entries must not be empty"},
        {error_of(ConfigError::ExcludeOutside{"a/../b"}),
         "`stamp-exclude` entries must name a place inside the notebook, got \"a/../b\""},
        {error_of(ConfigError::BadBulletIndent{}), "`bullet-indent` must be \"tab\" or \"spaces\""},
        {error_of(ConfigError::NotADirectory{"/no/such"}), "not a directory: /no/such"},
        {error_of(ConfigError::Create{"/x/y", "Not a directory (os error 20)"}),
         "cannot create /x/y: Not a directory (os error 20)"},
        {error_of(ConfigError::Write{"/x/c.toml", "too many levels of links"}),
         "cannot write /x/c.toml: too many levels of links"},
        {error_of(ConfigError::Lock{"/x", "No locks available (os error 37)"}),
         "cannot lock /x: No locks available (os error 37)"},
    };
    // Tying the case count to variant_size_v makes this test fail when an alternative is added
    // without a message case.
    ASSERT_EQ(cases.size(), std::variant_size_v<ConfigError::Variant>);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_EQ(fmt_config_error(c.error), c.message);
    }
}

// XDG is used only when it is non-empty and absolute, with a trailing slash dropped. Otherwise an
// absolute HOME gives HOME/.config/plonte. When neither qualifies, the result is nullopt.
TEST(LocateConfig, EnvironmentRules) {
    using Opt = std::optional<std::string>;
    struct Case {
        std::string name;
        Opt xdg, home, dir;
    };
    const std::vector<Case> cases = {
        {"XDG wins", "/x", "/h", "/x/plonte"},
        {"trailing slash", "/x/", std::nullopt, "/x/plonte"},
        {"relative XDG passed over for HOME", "rel", "/h", "/h/.config/plonte"},
        {"empty XDG passed over for HOME", "", "/h", "/h/.config/plonte"},
        {"only HOME", std::nullopt, "/h", "/h/.config/plonte"},
        {"bytes that are not UTF-8 are fine", std::nullopt, "/h\xFF", "/h\xFF/.config/plonte"},
        {"both unset", std::nullopt, std::nullopt, std::nullopt},
        {"both relative", "x", "h", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locate_config_dir(c.xdg, c.home), c.dir);
        // locate_base_config is expected to be exactly the folder plus "/config.toml", and nullopt
        // whenever the folder is.
        EXPECT_EQ(locate_base_config(c.xdg, c.home), c.dir ? Opt(*c.dir + "/config.toml") : std::nullopt);
    }
}

// Normalising drops "." segments, repeated slashes and a trailing slash. Any ".." is refused even
// when the path would stay inside, as in a/../b. An entry that reduces to the notebook root is
// also refused, and the error quotes the entry as written.
TEST(NormalizeExcludeEntry, Rules) {
    struct Case {
        std::string text, result, error;
    };
    const std::vector<Case> cases = {
        {"./notes//daily/", "notes/daily", ""},
        {"inbox", "inbox", ""},
        {"a/./b", "a/b", ""},
        {"", "", "`stamp-exclude` entries must not be empty"},
        {"/a", "", "`stamp-exclude` entries must be relative paths, got \"/a\""},
        {"a/../b", "", "`stamp-exclude` entries must name a place inside the notebook, got \"a/../b\""},
        {"..", "", "`stamp-exclude` entries must name a place inside the notebook, got \"..\""},
        {".", "", "`stamp-exclude` entries must name a place inside the notebook, got \".\""},
        {".//", "", "`stamp-exclude` entries must name a place inside the notebook, got \".//\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = normalize_exclude_entry(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(result.has_value()) << result.error().message();
            EXPECT_EQ(*result, c.result);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message(), c.error);
        }
    }
}

class LoadConfig : public TempDirTest {};

// Only the first fault is reported, taken in the order keys first appear in the text. A notebook
// file checks machine-scoped keys before types, and it wraps value errors but not unknown-key
// errors.
TEST_F(LoadConfig, FaultsInDocumentOrder) {
    struct Case {
        std::string name, text;
        bool notebook;
        // Messages that are prefixes, such as the duplicate-key case, are matched with
        // starts_with, because the parser's location text follows them.
        std::string message;  // "{}" stands for the file's path
    };
    const std::vector<Case> cases = {
        {"unknown key first", "colour = 1\nstamp = \"yes\"\n", false, "unknown key `colour` in {}"},
        {"wrong type first", "stamp = \"yes\"\ncolour = 1\n", false, "`stamp` must be true or false"},
        {"table header is its first name", "[daily]\nfolder = \"d\"\n", false, "unknown key `daily` in {}"},
        {"table header of a boolean key", "[stamp]\n", false, "`stamp` must be true or false"},
        {"dotted key gives a table", "editor.x = 'vim'\n", false, "`editor` must be a string"},
        {"order of first appearance, not of the reader", "bullet-indent = 'x'\n[a]\n[stamp]\n", false,
         "`bullet-indent` must be \"tab\" or \"spaces\""},
        {"machine-scoped before the type test", "editor = 1\n", true,
         "the notebook config {} sets `editor`, which is machine-scoped"},
        {"machine-scoped string", "default-notebook = \"/n\"\n", true,
         "the notebook config {} sets `default-notebook`, which is machine-scoped"},
        {"unknown key in a notebook is not wrapped", "x = 1\n", true, "unknown key `x` in {}"},
        {"value errors in a notebook are wrapped", "daily-folder = \"\"\n", true,
         "in notebook config {}: `daily-folder` must not be empty"},
        {"default-notebook must be absolute", "default-notebook = \"~/notes\"\n", false,
         "`default-notebook` must be an absolute path, got \"~/notes\""},
        {"empty editor", "editor = \"\"\n", false, "`editor` must contain a command"},
        {"blank editor", "editor = \"   \"\n", false, "`editor` must contain a command"},
        {"editor with an open quote", "editor = \"vim 'x\"\n", false, "`editor`: missing closing quote"},
        {"absolute daily folder", "daily-folder = \"/d\"\n", false,
         "`daily-folder` must be a relative path, got \"/d\""},
        {"empty daily template", "daily-template = ''\n", false, "`daily-template` must not be empty"},
        {"absolute daily template", "daily-template = '/t.md'\n", false,
         "`daily-template` must be a relative path, got \"/t.md\""},
        {"daily date format with a time", "daily-date-format = '%H'\n", false,
         "`daily-date-format`: " + validate_date_format("%H").error().message()},
        {"empty stamp format", "stamp-format = ''\n", false,
         "`stamp-format`: " + validate_stamp_format("").error().message()},
        {"bad stamp key", "stamp-updated-key = 'a: b'\n", false,
         "`stamp-updated-key`: " + validate_property_key("a: b").error().message()},
        {"bullet indent in capitals", "bullet-indent = \"Tab\"\n", false,
         "`bullet-indent` must be \"tab\" or \"spaces\""},
        {"bullet indent with a blank", "bullet-indent = \" tab\"\n", false,
         "`bullet-indent` must be \"tab\" or \"spaces\""},
        {"bullet indent as a number", "bullet-indent = 1\n", false, "`bullet-indent` must be a string"},
        {"stamp-exclude as a string", "stamp-exclude = \"a\"\n", false,
         "`stamp-exclude` must be an array of strings"},
        {"first exclude element fails first", "stamp-exclude = [\"/a\", 1]\n", false,
         "`stamp-exclude` entries must be relative paths, got \"/a\""},
        {"exclude element that is no string", "stamp-exclude = [\"a\", 1]\n", false,
         "`stamp-exclude` must be an array of strings"},
        {"exclude walking out", "stamp-exclude = [\"./inbox/\", \"a/../b\"]\n", false,
         "`stamp-exclude` entries must name a place inside the notebook, got \"a/../b\""},
        {"exclude of the root", "stamp-exclude = [\".\"]\n", false,
         "`stamp-exclude` entries must name a place inside the notebook, got \".\""},
        {"array of tables", "[[stamp-exclude]]\n", false, "`stamp-exclude` must be an array of strings"},
        {"duplicate key", "stamp = true\nstamp = false\n", false, "invalid TOML in {}: TOML parse error"},
    };
    const std::string file = path("settings.toml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, c.text);
        auto config = c.notebook ? load_notebook_config(file) : load_base_config(file);
        ASSERT_FALSE(config.has_value());
        std::string expected = c.message;
        // Only the first "{}" is replaced, and each expected message holds at most one.
        if (const auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, file);
        EXPECT_TRUE(config.error().message().starts_with(expected)) << config.error().message();
        // A message ending in "in {}" has nothing after the path, so it is also compared exactly.
        if (c.message.ends_with("in {}")) {
            EXPECT_EQ(config.error().message(), expected);
        }
    }
}

TEST_F(LoadConfig, ReadFaults) {
    const std::string folder = path("folder.toml");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    auto from_folder = load_base_config(folder);
    ASSERT_FALSE(from_folder.has_value());
    EXPECT_TRUE(from_folder.error().is<ConfigError::Read>());
    EXPECT_EQ(from_folder.error().message(), "cannot read " + folder + ": " + os_error_text(EISDIR));

    const std::string latin1 = path("latin1.toml");
    write_file(latin1, "editor = \"caf\xE9\"\n");
    auto from_latin1 = load_notebook_config(latin1);
    ASSERT_FALSE(from_latin1.has_value());
    EXPECT_EQ(from_latin1.error().message(),
              "cannot read " + latin1 + ": stream did not contain valid UTF-8");

    const std::string broken = path("broken.toml");
    write_file(broken, "stamp = true\nstamp-format = \"%Y\n");
    auto from_broken = load_notebook_config(broken);
    ASSERT_FALSE(from_broken.has_value());
    EXPECT_TRUE(from_broken.error().is<ConfigError::InvalidToml>());
    EXPECT_TRUE(from_broken.error().message().starts_with("invalid TOML in " + broken +
                                                          ": TOML parse error at line 2, column "))
        << from_broken.error().message();
}

TEST_F(LoadConfig, NothingSetWithoutSettings) {
    // Both an empty file and a comment-only file must load with no option set.
    for (const std::string text : {"", "# only a comment\n\n"}) {
        write_file(path("c.toml"), text);
        auto config = load_base_config(path("c.toml"));
        ASSERT_TRUE(config.has_value());
        EXPECT_FALSE(config->stamp || config->editor || config->stamp_exclude || config->bullet_indent);
    }
    // A missing notebook config is not an error and simply sets nothing.
    auto missing = load_notebook_config(path("missing/.plonte.toml"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->daily_folder.has_value());
}

// Values are stored without checking the filesystem. The notebook path need not exist, and
// daily-folder may climb out with "..", unlike exclude entries. The exclude entries themselves are
// normalised on load.
TEST_F(LoadConfig, EveryKeyStored) {
    write_file(path("c.toml"),
               "default-notebook = \"/does/not/exist\"\n"
               "editor = \"code --wait\"\n"
               "daily-folder = \"../elsewhere\"\n"
               "daily-date-format = \"%Y/%m/%d\"\n"
               "daily-template = \"templates/day.md\"\n"
               "stamp = false\n"
               "stamp-created-key = \"born\"\n"
               "stamp-updated-key = \"touched\"\n"
               "stamp-format = \"%Y-%m-%d %H:%M\"\n"
               "stamp-exclude = [\"./inbox/\", \"notes//daily\"]\n"
               "bullet-indent = \"spaces\"\n");
    auto config = load_base_config(path("c.toml"));
    ASSERT_TRUE(config.has_value()) << config.error().message();
    EXPECT_EQ(config->default_notebook, "/does/not/exist");
    EXPECT_EQ(config->editor, "code --wait");
    EXPECT_EQ(config->daily_folder, "../elsewhere");
    EXPECT_EQ(config->daily_date_format, "%Y/%m/%d");
    EXPECT_EQ(config->daily_template, "templates/day.md");
    EXPECT_EQ(config->stamp, false);
    EXPECT_EQ(config->stamp_created_key, "born");
    EXPECT_EQ(config->stamp_updated_key, "touched");
    EXPECT_EQ(config->stamp_format, "%Y-%m-%d %H:%M");
    EXPECT_EQ(config->stamp_exclude, (std::vector<std::string>{"inbox", "notes/daily"}));
    EXPECT_EQ(config->bullet_indent, BulletIndent::Spaces);
    EXPECT_EQ(bullet_indent_name(*config->bullet_indent), "spaces");
}

// A notebook field that holds a value replaces the base one, even false or an empty list.
// default_notebook and editor keep the base value although the notebook sets them. A field set in
// neither stays unset.
TEST(OverlayConfig, NotebookWinsWhereSet) {
    Config base;
    base.default_notebook = "/nb";
    base.editor = "vim";
    base.stamp = true;
    base.stamp_format = "%Y";
    base.stamp_exclude = std::vector<std::string>{"inbox"};
    Config notebook;
    notebook.default_notebook = "/other";  // cannot come from a file, dropped anyway
    notebook.editor = "nano";
    notebook.stamp = false;
    notebook.stamp_exclude = std::vector<std::string>{};
    notebook.bullet_indent = BulletIndent::Spaces;

    const Config merged = overlay_config(base, notebook);
    EXPECT_EQ(merged.default_notebook, "/nb");
    EXPECT_EQ(merged.editor, "vim");
    EXPECT_EQ(merged.stamp, false);
    EXPECT_EQ(merged.stamp_format, "%Y");
    EXPECT_EQ(merged.stamp_exclude, std::vector<std::string>{});
    EXPECT_EQ(merged.bullet_indent, BulletIndent::Spaces);
    EXPECT_FALSE(merged.daily_folder.has_value());
}

}  // namespace
}  // namespace plonte
