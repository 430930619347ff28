// Stamp settings defaults, the stamp-exclude test and the component prefix
// comparison of paths.
#include "main/services/stamp_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "support/scratch_folder.hpp"

namespace plonte {
namespace {

namespace fs = std::filesystem;

// Prefixes match whole components after case folding, so "journals" does not start with "journal".
// An empty prefix matches everything. Repeated separators and inner "." are skipped, but a leading
// "./" counts. Absolute and relative paths never match each other. Different invalid bytes compare
// as the replacement character and so count as equal.
TEST(PathStartsWithIgnoringCase, ComparesWholeComponentsIgnoringCase) {
    struct Case {
        const char* name;
        const char* path;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"same folder", "journal/a.md", "journal", true},
        {"ascii case", "Journal/a.md", "jOURNAL", true},
        {"whole file", "journal/a.md", "journal/a.md", true},
        {"deeper", "a/b/c/d.md", "a/b", true},
        {"part of a component", "journals/a.md", "journal", false},
        {"longer prefix", "a.md", "a.md/b", false},
        {"other folder", "work/a.md", "journal", false},
        {"empty prefix", "a/b.md", "", true},
        {"repeated separators and inner dots", "a//./b/c.md", "a/b/", true},
        {"sharp s folds to ss",
         "Stra\xc3\x9f"
         "e/x.md",
         "STRASSE", true},
        {"greek final sigma", "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91/x.md",
         "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1", true},
        {"leading dot counts", "./a/b.md", "a", false},
        {"absolute against relative", "/a/b.md", "a", false},
        {"absolute", "/a/b.md", "/A", true},
        {"invalid bytes compare as replacement", "a\xff/b.md", "a\xfe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path_starts_with_ignoring_case(c.path, c.prefix), c.expected);
    }
}

TEST(MakeStampSettings, FillsDefaultsAndKeepsSettings) {
    // A default Config gives these keys and format, an empty exclude list and stamping on.
    const StampSettings defaults = make_stamp_settings(Config{});
    EXPECT_EQ(defaults.created_key, "created");
    EXPECT_EQ(defaults.updated_key, "updated");
    EXPECT_EQ(defaults.format, "%Y-%m-%dT%H:%M:%S");
    EXPECT_TRUE(defaults.exclude.empty());
    EXPECT_TRUE(defaults.enabled);

    Config config;
    config.stamp = false;
    config.stamp_created_key = "born";
    config.stamp_updated_key = "touched";
    config.stamp_format = "%Y";
    config.stamp_exclude = std::vector<std::string>{"templates"};
    // Every field set on the Config is carried over, including stamp = false as enabled false.
    const StampSettings set = make_stamp_settings(std::move(config));
    EXPECT_EQ(set.created_key, "born");
    EXPECT_EQ(set.updated_key, "touched");
    EXPECT_EQ(set.format, "%Y");
    EXPECT_EQ(set.exclude, std::vector<std::string>{"templates"});
    EXPECT_FALSE(set.enabled);
}

// Builds a notebook root holding journal/2024 and work, with an outside folder beside the root.
// daily is a relative link to journal, and away points outside the root.
class StampTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = base_ / "notebook";
        fs::create_directories(root_ / "journal" / "2024");
        fs::create_directories(root_ / "work");
        fs::create_directories(base_ / "outside");
        // "daily" is a link to the journal folder, "away" leads outside.
        fs::create_directory_symlink("journal", root_ / "daily");
        fs::create_directory_symlink(base_ / "outside", root_ / "away");
    }

    NotePath note(const std::string& relative) const {
        // A NotePath holds the note's full path and the notebook root.
        return NotePath{(root_ / relative).string(), root_.string()};
    }

    // Starts from default settings and replaces only the exclude list. It returns true when a
    // stamp text is produced.
    bool stamped(std::vector<std::string> exclude, const std::string& relative) const {
        StampSettings settings = make_stamp_settings(Config{});
        settings.exclude = std::move(exclude);
        return stamp_text_for_note(settings, note(relative)).has_value();
    }

    // scratch_ is declared before base_, so base_ reads the path of a folder that is already
    // constructed. Reordering these members would break that.
    test_support::ScratchFolder scratch_{"plonte-stamp"};
    fs::path base_ = scratch_.path();
    fs::path root_;
};

TEST_F(StampTextTest, DefaultFormatRendersLocalDateAndTime) {
    const std::optional<std::string> text = stamp_text_for_note(make_stamp_settings(Config{}), note("a.md"));
    ASSERT_TRUE(text);
    // Only the shape of the default format is checked, since the time itself varies.
    EXPECT_TRUE(std::regex_match(*text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << *text;
}

TEST_F(StampTextTest, StampingOffGivesNoText) {
    Config config;
    config.stamp = false;
    // With stamping off, no text is produced for any note.
    EXPECT_FALSE(stamp_text_for_note(make_stamp_settings(std::move(config)), note("a.md")));
}

// Links inside the notebook are followed: excluding daily excludes journal, even for a folder
// beneath it that does not exist. A link leading outside the root is ignored. A missing folder is
// compared by its stored form. Any one entry that matches excludes the note.
TEST_F(StampTextTest, ExcludeEntries) {
    struct Case {
        const char* name;
        std::vector<std::string> exclude;
        const char* note;
        bool stamped;
    };
    const Case cases[] = {
        {"folder excludes every depth", {"journal"}, "journal/2024/a.md", false},
        {"case differs", {"JOURNAL"}, "journal/a.md", false},
        {"one file", {"work/a.md"}, "work/a.md", false},
        {"sibling file stays stamped", {"work/a.md"}, "work/b.md", true},
        {"character prefix is no component", {"jour"}, "journal/a.md", true},
        {"link to a folder inside", {"daily"}, "journal/a.md", false},
        {"folder reached through a link", {"daily/2024"}, "journal/2024/a.md", false},
        {"link through, folder missing", {"daily/nope"}, "journal/nope/a.md", false},
        {"link outside is skipped", {"away"}, "journal/a.md", true},
        {"missing folder by stored form", {"later/x"}, "later/x/a.md", false},
        {"missing folder elsewhere", {"later/x"}, "journal/a.md", true},
        {"later entry matches", {"work", "journal"}, "journal/a.md", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stamped(c.exclude, c.note), c.stamped);
    }
}

}  // namespace
}  // namespace plonte
