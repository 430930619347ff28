// Stamping created and updated properties, and the cases where the stamp is
// left out.
#include <gtest/gtest.h>

#include "frontmatter/frontmatter.hpp"

namespace plonte {
namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";

// Builds a Stamp through validate_stamp with ordinary defaults. A refusal is recorded as a test
// failure carrying the error message.
Stamp make_stamp(std::string_view created = "created", std::string_view updated = "updated",
                 std::string_view value = "2024-05-06T07:08:09") {
    auto stamp = validate_stamp(created, updated, value);
    if (!stamp) ADD_FAILURE() << stamp.error().message();
    return *stamp;
}

// The rows are bad in every later input, so they show the order of checks: created key first, then
// updated key, then value. Each check reuses the property rule messages.
TEST(Stamp, ValidationOrder) {
    struct Case {
        std::string created, updated, value, message;
    };
    const Case cases[] = {
        {"", "#", "a\nb", "invalid property key \"\": it is empty"},
        {"created", "#", "a\nb", "invalid property key \"#\": it contains a hash"},
        {"created", "updated", "a\nb", "property values are single lines, got \"a\\nb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto stamp = validate_stamp(c.created, c.updated, c.value);
        ASSERT_FALSE(stamp);
        EXPECT_EQ(stamp.error().message(), c.message);
    }
    // A single character is enough for each key and for the value.
    const Stamp ok = make_stamp("c", "u", "v");
    EXPECT_EQ(ok.created_key(), "c");
    EXPECT_EQ(ok.updated_key(), "u");
    EXPECT_EQ(ok.value(), "v");
}

// had_block tells whether the note had a frontmatter block before this write. Without one, the
// block gets both created and updated. With one, only updated is replaced in place or appended
// after trailing comments. A new block goes after the byte-order mark, and line endings follow the
// block's own CR LF. A foreign block, a duplicated key, or a list or opaque value under a stamp
// key leaves the text untouched. Problems with the created key are ignored when only updated is
// written.
TEST(Stamp, AppliesOrLeavesText) {
    struct Case {
        const char* name;
        std::string text;
        bool had_block;
        std::string expected;
    };
    const std::string s = "2024-05-06T07:08:09";
    const Case cases[] = {
        {"new block after the mark", std::string(bom) + "# T\n", false,
         std::string(bom) + "---\ncreated: " + s + "\nupdated: " + s + "\n---\n# T\n"},
        {"block from this write gets created", "---\ntitle: x\n---\n", false,
         "---\ntitle: x\ncreated: " + s + "\nupdated: " + s + "\n---\n"},
        {"CR LF block", "---\r\ntitle: x\r\n---\r\n", false,
         "---\r\ntitle: x\r\ncreated: " + s + "\r\nupdated: " + s + "\r\n---\r\n"},
        {"existing created keeps its value", "---\ncreated: old\nupdated: old\n---\n", false,
         "---\ncreated: old\nupdated: " + s + "\n---\n"},
        {"had block: updated in place", "---\nupdated: old\n# c\nz: 1\n---\nb", true,
         "---\nupdated: " + s + "\n# c\nz: 1\n---\nb"},
        {"had block: appended after comments, no created", "---\nz: 1\n# c\n---\n", true,
         "---\nz: 1\n# c\nupdated: " + s + "\n---\n"},
        {"had block, removed by the write", "body\n", true, "body\n"},
        {"foreign block", "---\n- a\n---\n", false, "---\n- a\n---\n"},
        {"duplicated updated key", "---\nupdated: 1\nupdated: 2\n---\n", true,
         "---\nupdated: 1\nupdated: 2\n---\n"},
        {"updated key holds a list", "---\nupdated: [a]\n---\n", false, "---\nupdated: [a]\n---\n"},
        {"updated key is opaque", "---\nupdated: a\n  b\n---\n", true, "---\nupdated: a\n  b\n---\n"},
        {"created key holds a list", "---\ncreated:\n  - a\n---\n", false, "---\ncreated:\n  - a\n---\n"},
        {"duplicated created key", "---\ncreated: 1\ncreated: 2\n---\n", false,
         "---\ncreated: 1\ncreated: 2\n---\n"},
        {"had block ignores created list", "---\ncreated: [a]\n---\n", true,
         "---\ncreated: [a]\nupdated: " + s + "\n---\n"},
    };
    const Stamp stamp = make_stamp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = stamp_note(c.text, c.had_block, stamp);
        EXPECT_EQ(once, c.expected);
        // Stamping the output again with the same stamp must change nothing. This holds for notes
        // that already had a block.
        if (c.had_block) {
            EXPECT_EQ(stamp_note(once, true, stamp), once);
        }
    }
}

TEST(Stamp, SameKeyGivesOneProperty) {
    // When both keys have the same name, one property is written, not two.
    const Stamp stamp = make_stamp("stamped", "stamped", "x y");
    EXPECT_EQ(stamp_note("body", false, stamp), "---\nstamped: x y\n---\nbody");
}

}  // namespace
}  // namespace plonte
