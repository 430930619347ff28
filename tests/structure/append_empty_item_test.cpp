// A placed entry that begins with blanks, below a bullet whose last child is
// an empty item: the empty item must not take the entry in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/internal.hpp"
#include "support/cmark_blocks.hpp"

namespace plonte {
namespace {

using test_support::CmarkBlock;

Scope under_bullet(const std::string& bullet) { return Scope{{}, {bullet}, BulletIndent::Tab}; }

// cmark's view of an accepted append: every old leaf block and every old
// empty item is still there with its content, and the entry is a block of
// its own.
void expect_blocks_kept(const std::string& note, const std::string& result) {
    const std::vector<CmarkBlock> before = test_support::cmark_blocks(note);
    const std::vector<CmarkBlock> after = test_support::cmark_blocks(result);
    for (const CmarkBlock& old_block : before) {
        const bool leaf = old_block.type == CMARK_NODE_PARAGRAPH || old_block.type == CMARK_NODE_HEADING ||
                          old_block.type == CMARK_NODE_CODE_BLOCK || old_block.type == CMARK_NODE_HTML_BLOCK;
        if (!leaf && !(old_block.type == CMARK_NODE_ITEM && old_block.empty)) continue;
        EXPECT_NE(std::ranges::find(after, old_block), after.end())
            << "block at line " << old_block.line << ", column " << old_block.column << " changed";
    }
    const bool entry_alone = std::ranges::any_of(after, [&](const CmarkBlock& b) {
        return b.content.find('x') != std::string::npos && std::ranges::find(before, b) == before.end() &&
               b.content.find_first_not_of(" \t\nx") == std::string::npos;
    });
    EXPECT_TRUE(entry_alone) << "the entry has no block of its own";
}

TEST(AppendEmptyItem, ReportedCases) {
    struct Case {
        std::string note, entry, want;
    };
    const std::vector<Case> cases = {
        {"- b\n    - c\n    -\n", "\t\tx", "- b\n    - c\n    -\n\n    \t\tx\n"},
        {"- b\n     - c\n\n     -\n", "\tx", "- b\n     - c\n\n     -\n\n     \tx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note + c.entry);
        auto r = append_entry(c.note, c.entry, under_bullet("b"));
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.want);
        expect_blocks_kept(c.note, *r);
    }
}

// Empty child items in several indents, after a tight or a blank line, with
// and without a blank after the marker, under entries led by tabs and spaces:
// each is placed with every old block kept, or refused.
TEST(AppendEmptyItem, Generated) {
    const std::vector<std::string> indents = {"  ", "    ", "     ", "\t"};
    const std::vector<std::string> entries = {"\tx", "\t\tx", "  x", "    x", "      x"};
    std::size_t placed = 0;
    std::size_t cases = 0;
    for (const std::string& indent : indents) {
        for (const bool blank_line : {false, true}) {
            for (const std::string marker : {"-", "- "}) {
                const std::string note =
                    "- b\n" + indent + "- c\n" + (blank_line ? "\n" : "") + indent + marker + "\n";
                for (const std::string& entry : entries) {
                    SCOPED_TRACE(note + entry);
                    ++cases;
                    auto r = append_entry(note, entry, under_bullet("b"));
                    if (!r) {
                        EXPECT_EQ(r.error().kind, StructureError::Kind::EntryChangesStructure);
                        continue;
                    }
                    ++placed;
                    EXPECT_TRUE(r->starts_with(note));
                    expect_blocks_kept(note, *r);
                }
            }
        }
    }
    EXPECT_EQ(cases, 80u);
    EXPECT_GT(placed, 40u);  // most are placed rather than refused
}

}  // namespace
}  // namespace plonte
