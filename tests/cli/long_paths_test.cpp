// Targets too long for the file system: a path that would reach PATH_MAX or a
// name past NAME_MAX is refused with one report before anything is made, from
// the command line and from the daily settings alike, and the notebook stays
// readable.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/write_fixture.hpp"
#include "support/repeated.hpp"

namespace plonte::cli_test {
namespace {

using test_support::repeated;

class LongPathsTest : public WriteFixture {
protected:
    // Everything below the notebook, folders included.
    std::vector<std::string> notebook_entries() const {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(notebook))
            entries.push_back(std::filesystem::relative(entry.path(), notebook).string());
        return entries;
    }

    // A target of 200-byte folders whose full path is `length` bytes long.
    std::string target_of_length(std::size_t length) const {
        std::size_t left = length - notebook.size() - 1;  // the separator after the root
        std::string target;
        while (left > 256) {
            target += std::string(199, 'd') + "/";
            left -= 200;
        }
        return target + std::string(left - 3, 'n') + ".md";
    }
};

TEST_F(LongPathsTest, RefusedBeforeAnythingIsMade) {
    const std::string too_long_path = " is too long: its path would be ";
    const std::string too_long_name = " has a name longer than the system's 255 bytes";
    struct Case {
        const char* name;
        std::string config;  // besides the notebook
        std::vector<std::string> args;
        std::string want;  // in the one report line
        bool whole_target_shown = false;
    };
    const std::vector<Case> cases = {
        {"relative path of 2,100 folders", "", {"append", "y", repeated("c/", 2100) + "x.md"}, too_long_path},
        {"relative path one byte at PATH_MAX", "", {"new", target_of_length(PATH_MAX)}, too_long_path},
        {"relative path with a long name", "", {"new", std::string(253, 'n') + ".md"}, too_long_name},
        {"name past any note",
         "",
         {"append", "y", "--name", std::string(100000, 'n')},
         "no note named \"nnn",
         true},
        {"daily folder of 2,100 folders",
         "daily-folder = \"" + repeated("c/", 2100) + "\"\n",
         {"new"},
         too_long_path},
        {"daily folder of 4 MB",
         "daily-folder = \"" + repeated("c/", 2000000) + "\"\n",
         {"append", "y"},
         too_long_path},
        {"daily folder named in 4 MB",
         "daily-folder = \"" + std::string(4000000, 'd') + "\"\n",
         {"new"},
         too_long_name},
        {"daily date format of 4 MB",
         "daily-date-format = \"" + std::string(4000000, 'f') + "\"\n",
         {"new"},
         too_long_name},
        {"daily date format of nested folders",
         "daily-date-format = \"" + repeated("%Y/", 1000) + "\"\n",
         {"new"},
         too_long_path},
        {"daily template of 4 MB",
         "daily-template = \"" + repeated("t/", 2000000) + "\"\n",
         {"new"},
         too_long_path},
    };
    write_note("a.md", "hi\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_config("stamp = false\n" + c.config);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        ASSERT_TRUE(r.err.starts_with("plonte: ")) << r.err.substr(0, 200);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
        EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err.substr(0, 300);
        if (!c.whole_target_shown) {
            EXPECT_LT(r.err.size(), 400u) << "a long target is shown by its start";
        }
        EXPECT_EQ(notebook_entries(), std::vector<std::string>{"a.md"});
    }
    write_config("stamp = false\n");
    EXPECT_EQ(run({"list"}).out, "a.md\n");
}

// Up to the limits a target is a note like any other.
TEST_F(LongPathsTest, AtTheLimitsANoteIsMade) {
    const std::vector<std::string> targets = {target_of_length(PATH_MAX - 1), std::string(252, 'n') + ".md"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target.size());
        const RunResult r = run({"append", "y", target});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_note(target), "y\n");
        EXPECT_EQ(run({"remove", "--match", "y", target}).status, 1);   // "y" is no bullet; the note is found
        const std::string name = target.substr(target.rfind('/') + 1);  // npos + 1: all of it
        EXPECT_EQ(run({"read", "--name", name}).out, "y\n");
    }
    EXPECT_EQ(run({"list"}).status, 0);
}

}  // namespace
}  // namespace plonte::cli_test
