// Splitting a note into byte order mark, block and body, and joining it again.
#include <gtest/gtest.h>

#include "frontmatter/internal.hpp"
#include "support/commonmark_examples.hpp"

namespace plonte {
namespace {

// Tabulates notes against the prefix, closing fence and body parse_note should give, and checks
// for every row that has_frontmatter, body_offset and render_note agree with that split. Further
// tests show that a block's line ending comes from its opening fence, that get_or_insert_block
// inserts an empty block after the byte order mark but returns an existing block untouched, and
// that each CommonMark example round-trips alone, behind a block, and after an opening fence.
constexpr std::string_view bom = "\xEF\xBB\xBF";

TEST(ParseNote, FindsBlockOnlyBetweenExactFences) {
    struct Case {
        const char* name;
        std::string text;
        bool block;
        std::string prefix;
        std::string close;  // when a block is found
        std::string body;
    };
    // A block needs an exact opening fence at the very start or right after a complete byte order
    // mark, then a closing fence line; otherwise everything after any complete mark is body.
    const Case cases[] = {
        {"empty note", "", false, "", "", ""},
        {"no fences", "# Title\n", false, "", "", "# Title\n"},
        {"only an opening fence", "---\n", false, "", "", "---\n"},
        {"opening fence with a blank", "--- \nk: v\n---\n", false, "", "", "--- \nk: v\n---\n"},
        {"opening fence without line feed", "---", false, "", "", "---"},
        {"no closing fence", "---\nk: v\nbody\n", false, "", "", "---\nk: v\nbody\n"},
        {"blank line before fence", "\n---\nk: v\n---\n", false, "", "", "\n---\nk: v\n---\n"},
        {"simple block", "---\nk: v\n---\nbody\n", true, "", "---\n", "body\n"},
        {"empty block, bare close", "---\n---", true, "", "---", ""},
        {"CR LF fences", "---\r\nk: v\r\n---\r\nbody", true, "", "---\r\n", "body"},
        {"lone CR closes at the end", "---\nk: v\n---\r", true, "", "---\r", ""},
        {"lone CR not at the end is no fence", "---\nk: v\n---\rx\n", false, "", "", "---\nk: v\n---\rx\n"},
        {"first closing fence wins", "---\nk: v\n---\n---\nx\n", true, "", "---\n", "---\nx\n"},
        {"fence with trailing text is a line", "---\n---x\n---\n", true, "", "---\n", ""},
        {"byte order mark then block", std::string(bom) + "---\nk: v\n---\nb", true, std::string(bom),
         "---\n", "b"},
        {"byte order mark alone", std::string(bom), false, std::string(bom), "", ""},
        {"partial byte order mark", "\xEF\xBB", false, "", "", "\xEF\xBB"},
        {"byte order mark, no block", std::string(bom) + "text", false, std::string(bom), "", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteParts parts = parse_note(c.text);
        EXPECT_EQ(parts.prefix, c.prefix);
        ASSERT_EQ(parts.frontmatter.has_value(), c.block);
        if (c.block) {
            EXPECT_EQ(parts.frontmatter->close, c.close);
        }
        EXPECT_EQ(parts.body, c.body);
        EXPECT_EQ(has_frontmatter(c.text), c.block);
        // The offset is the length of the prefix and block, e.g. "---\nk: v\n---\nbody\n" is 18
        // bytes with a 5-byte body, so the body starts at 13.
        EXPECT_EQ(body_offset(c.text), c.text.size() - c.body.size());
        EXPECT_EQ(render_note(parts), c.text);
    }
}

TEST(ParseNote, LineEndingFollowsOpeningFence) {
    EXPECT_EQ(block_line_ending(*parse_note("---\r\n---\r\n").frontmatter), "\r\n");
    // An LF opening fence makes the block LF even though its closing fence ends in CR LF.
    EXPECT_EQ(block_line_ending(*parse_note("---\n---\r\n").frontmatter), "\n");
}

TEST(GetOrInsertBlock, InsertsEmptyBlockAfterByteOrderMark) {
    NoteParts parts = parse_note(std::string(bom) + "body\n");
    FrontmatterBlock& block = get_or_insert_block(parts);
    EXPECT_TRUE(block.entries.empty());
    // The inserted block uses LF fences and sits between the mark and the body.
    EXPECT_EQ(render_note(parts), std::string(bom) + "---\n---\nbody\n");

    NoteParts existing = parse_note("---\r\nk: v\r\n---\r\n");
    EXPECT_EQ(get_or_insert_block(existing).entries.size(), 1u);
    EXPECT_EQ(render_note(existing), "---\r\nk: v\r\n---\r\n");
}

TEST(ParseNote, RoundTripsCommonMarkExamples) {
    const auto examples = test_support::read_commonmark_examples(test_support::commonmark_examples_path());
    // The count pins the example set, so a missing or changed file fails here rather than quietly
    // testing fewer texts.
    ASSERT_EQ(examples.size(), 652u);
    for (const auto& example : examples) {
        SCOPED_TRACE("example " + std::to_string(example.number));
        // As a note, and as the body behind a block and a byte order mark.
        for (const std::string& text :
             {example.markdown, std::string(bom) + "---\ntitle: x\n---\n" + example.markdown,
              "---\n" + example.markdown + "---\n"}) {
            const NoteParts parts = parse_note(text);
            EXPECT_EQ(render_note(parts), text);
            EXPECT_EQ(body_offset(text) + parts.body.size(), text.size());
        }
    }
}

}  // namespace
}  // namespace plonte
