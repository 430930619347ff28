// Splitting paths as text: components, names and the written form that
// settings are compared and shown by.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.hpp"

namespace plonte {
namespace {

// Joins the parts with '|', so an empty list gives "" and cases fit on one line.
std::string joined(const std::vector<std::string_view>& parts) {
    std::string out;
    for (const std::string_view part : parts) {
        if (!out.empty()) out += '|';
        out += part;
    }
    return out;
}

// Compares fnv1a_64 against fixed expected values, including the empty input.
TEST(Fnv1a, KnownVectors) {
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
}

// Empty components are dropped by all three functions. path_components keeps "." and "..", and
// for_each_path_name drops "." but keeps "..". written_components keeps a leading "/" as its own
// part and keeps "." only at the start of a relative path: "./a/." gives ".|a". Invalid bytes pass
// through unchanged.
TEST(PathSplitting, EachRuleTreatsRootsDotsAndSlashesItsOwnWay) {
    struct Case {
        const char* path;
        const char* components;
        const char* names;
        const char* written;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"/", "", "", "/"},
        {"//a//b/", "a|b", "a|b", "/|a|b"},
        {"a/./b/../c", "a|.|b|..|c", "a|b|..|c", "a|b|..|c"},
        {"./a/.", ".|a|.", "a", ".|a"},
        {".", ".", "", "."},
        {".a/./", ".a|.", ".a", ".a"},
        {"/./..", ".|..", "..", "/|.."},
        {"a\xff//\xfe", "a\xff|\xfe", "a\xff|\xfe", "a\xff|\xfe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(joined(path_components(c.path)), c.components);
        std::vector<std::string_view> names;
        for_each_path_name(c.path, [&](std::string_view name) { names.push_back(name); });
        EXPECT_EQ(joined(names), c.names);
        EXPECT_EQ(joined(written_components(c.path)), c.written);
    }
}

}  // namespace
}  // namespace plonte
