// The cmark adapter: event order, ranges and the conversion of positions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "structure/markdown.hpp"
#include "support/commonmark_examples.hpp"
#include "support/parsed.hpp"

namespace plonte {
namespace {

// One Start or Leaf event reduced to its tag and the exact bytes its range covers, so expected
// ranges are written as readable text instead of offsets.
struct Block {
    MdTag tag;
    std::string text;  // the range's text
    bool operator==(const Block&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed comparison prints each block
// as its tag's integer value and its quoted text.
void PrintTo(const Block& b, std::ostream* os) {
    *os << static_cast<int>(b.tag) << ":" << ::testing::PrintToString(b.text);
}

// Keeps every event except End ones, in walk order, slicing the text from start to end. An End
// event repeats its Start's tag and range, as RangesOverCommonMarkExamples checks, so dropping it
// loses nothing.
std::vector<Block> blocks(const std::string& text) {
    std::vector<Block> out;
    for (const MdEvent& e : test_support::events_of(text))
        if (e.phase != MdPhase::End) out.push_back({e.tag, text.substr(e.start, e.end - e.start)});
    return out;
}

TEST(Markdown, RangesOfBlocks) {
    using T = MdTag;
    struct Case {
        const char* name;
        std::string text;
        std::vector<Block> want;
    };
    // The cases pin down where ranges stop. A block runs through its last line's ending, while
    // Inline stops before it ("a\nb\n" against "a\nb"). A tight item hides its Paragraph. A List
    // or Item starts at its marker, not its indentation. An unclosed fence ends with its
    // container. The byte order mark lies outside the heading, and NUL or tab bytes leave offsets
    // counted in bytes of the original text.
    const std::vector<Case> cases = {
        {"paragraph ends after its terminator",
         "a\nb\n\nc",
         {{T::Paragraph, "a\nb\n"}, {T::Inline, "a\nb"}, {T::Paragraph, "c"}, {T::Inline, "c"}}},
        {"lazy continuation belongs to the quote",
         "> a\nb\n\nc\n",
         {{T::BlockQuote, "> a\nb\n"},
          {T::Paragraph, "a\nb\n"},
          {T::Inline, "a\nb"},
          {T::Paragraph, "c\n"},
          {T::Inline, "c"}}},
        {"tight item starts at its marker, paragraph hidden",
         "  - a\n    - b\n",
         {{T::List, "- a\n    - b\n"},
          {T::Item, "- a\n    - b\n"},
          {T::Inline, "a"},
          {T::List, "- b\n"},
          {T::Item, "- b\n"},
          {T::Inline, "b"}}},
        {"loose list reports paragraphs, item keeps trailing blank",
         "- a\n\n- b\n",
         {{T::List, "- a\n\n- b\n"},
          {T::Item, "- a\n\n"},
          {T::Paragraph, "a\n"},
          {T::Inline, "a"},
          {T::Item, "- b\n"},
          {T::Paragraph, "b\n"},
          {T::Inline, "b"}}},
        {"unclosed fence ends with its item",
         "- ```\n  code\nzz\n",
         {{T::List, "- ```\n  code\n"},
          {T::Item, "- ```\n  code\n"},
          {T::CodeBlock, "```\n  code\n"},
          {T::Paragraph, "zz\n"},
          {T::Inline, "zz"}}},
        {"unclosed fence in a quote ends with the quote",
         "> ~~~\n> x\n\ny\n",
         {{T::BlockQuote, "> ~~~\n> x\n"},
          {T::CodeBlock, "~~~\n> x\n"},
          {T::Paragraph, "y\n"},
          {T::Inline, "y"}}},
        {"CR LF line ends",
         "# H\r\n\r\n- a\r\n",
         {{T::Heading, "# H\r\n"},
          {T::Inline, "# H"},
          {T::List, "- a\r\n"},
          {T::Item, "- a\r\n"},
          {T::Inline, "a"}}},
        {"tabs are bytes, not columns",
         "-\tfoo\n\t-\tbar\n",
         {{T::List, "-\tfoo\n\t-\tbar\n"},
          {T::Item, "-\tfoo\n\t-\tbar\n"},
          {T::Inline, "foo"},
          {T::List, "-\tbar\n"},
          {T::Item, "-\tbar\n"},
          {T::Inline, "bar"}}},
        {"byte order mark", "\xEF\xBB\xBF# H\n", {{T::Heading, "# H\n"}, {T::Inline, "# H"}}},
        {"NUL shifts cmark's columns",
         std::string("x\0y\n\n- \0- d\n", 12),
         {{T::Paragraph, std::string("x\0y\n", 4)},
          {T::Inline, std::string("x\0y", 3)},
          {T::List, std::string("- \0- d\n", 7)},
          {T::Item, std::string("- \0- d\n", 7)},
          {T::Inline, std::string("\0- d", 4)}}},
        {"html block and rule",
         "<div>\nx\n</div>\n\n***\n",
         {{T::HtmlBlock, "<div>\nx\n</div>\n"}, {T::Rule, "***\n"}}},
        {"setext heading covers its underline",
         "Title\n===\nx\n",
         {{T::Heading, "Title\n===\n"}, {T::Inline, "Title\n==="}, {T::Paragraph, "x\n"}, {T::Inline, "x"}}},
        {"setext heading before a blank line",
         "T\n---\n\n",
         {{T::Heading, "T\n---\n"}, {T::Inline, "T\n---"}}},
        {"setext heading at the end of an item",
         "- T\n  ---\n- u\n",
         {{T::List, "- T\n  ---\n- u\n"},
          {T::Item, "- T\n  ---\n"},
          {T::Heading, "T\n  ---\n"},
          {T::Inline, "T\n  ---"},
          {T::Item, "- u\n"},
          {T::Inline, "u"}}},
    };
    // The cases share one EXPECT_EQ, so the trace names the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks(c.text), c.want);
    }
}

// Each text opens with its code block, so only events[0] is read and `fenced` tells a fence from
// indented code. Four spaces or a leading tab make "```" indented code. "``` x" does not close a
// fence, because a closing fence cannot carry an info string.
TEST(Markdown, FencedAndIndentedCode) {
    struct Case {
        const char* name;
        std::string text;
        bool fenced;
    };
    const std::vector<Case> cases = {
        {"backtick fence", "```\ncode\n```\n", true},
        {"tilde fence with info", "~~~ c\ncode\n~~~\n", true},
        {"empty fence", "```\n```\n", true},
        {"indented code", "    code\n", false},
        {"indented code that looks like a fence", "    ```\n    x\n", false},
        {"fence whose first line repeats the opening", "``` x\n``` x\n```\n", true},
        {"indented code after a tab", "\t```\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto events = test_support::events_of(c.text);
        // Stops the case before events[0] would be read from an empty list.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].tag, MdTag::CodeBlock);
        EXPECT_EQ(events[0].fenced, c.fenced);
    }
}

// True when `end` is the text's end or follows a line ending. A CR counts only when no LF follows
// it, so a CR LF pair is never split. For "a\r\nb", end 2 falls between '\r' and '\n' and is
// refused, while end 3 follows '\n' and is accepted.
bool ends_at_line_end(std::string_view text, std::size_t end) {
    if (end == text.size()) return true;
    if (end == 0) return false;
    if (text[end - 1] == '\n') return true;
    return text[end - 1] == '\r' && text[end] != '\n';
}

// Only the first byte is tested: a bullet character, or the first digit of an ordered marker whose
// ')' or '.' comes later.
bool is_marker(char c) { return c == '-' || c == '+' || c == '*' || (c >= '0' && c <= '9'); }

// Every CommonMark example document: the ranges meet
// what the structure edits rely on.
TEST(Markdown, RangesOverCommonMarkExamples) {
    // Pins the example count, so a short or wrong examples file fails here instead of passing over
    // fewer documents.
    const auto examples = test_support::read_commonmark_examples(test_support::commonmark_examples_path());
    ASSERT_EQ(examples.size(), 652u);
    for (const auto& example : examples) {
        SCOPED_TRACE("example " + std::to_string(example.number) + ": " + example.markdown);
        const std::string& text = example.markdown;
        // Start events not yet closed, innermost last. Each later event must lie inside the range
        // of open.back().
        std::vector<MdEvent> open;
        // Has one slot more than `open`: the slot for the top level. Each slot holds the end of
        // the last closed block at that depth, or the parent's start, so siblings come in order
        // without overlap.
        std::vector<std::size_t> sibling_end{0};  // end of the last closed block at each depth
        for (const MdEvent& e : test_support::events_of(text)) {
            ASSERT_LE(e.start, e.end);
            ASSERT_LE(e.end, text.size());
            // A start never lands on a UTF-8 continuation byte (10xxxxxx), so slicing at a start
            // never splits a character.
            EXPECT_TRUE(e.start == text.size() || (static_cast<unsigned char>(text[e.start]) & 0xC0) != 0x80);
            if (!open.empty()) {
                EXPECT_GE(e.start, open.back().start);
                EXPECT_LE(e.end, open.back().end);
            }
            // Inline leaves are held only to nesting and bounds. They may end before a line
            // ending, so the line-end and sibling rules skip them.
            if (e.tag == MdTag::Inline) continue;
            // An End must repeat the innermost open Start exactly. Popping both stacks and writing
            // e.end into the parent's slot makes the next sibling start at or after this block.
            if (e.phase == MdPhase::End) {
                ASSERT_FALSE(open.empty());
                EXPECT_EQ(open.back().tag, e.tag);
                EXPECT_EQ(open.back().start, e.start);
                EXPECT_EQ(open.back().end, e.end);
                open.pop_back();
                sibling_end.pop_back();
                sibling_end.back() = e.end;
                continue;
            }
            // Each remaining Start or Leaf is non-empty, ends at a line end, and starts on its own
            // syntax: a marker, a non-blank heading byte, '<', a fence character or '>'.
            EXPECT_TRUE(ends_at_line_end(text, e.end)) << "end " << e.end;
            ASSERT_LT(e.start, e.end);
            if (e.tag == MdTag::Item || e.tag == MdTag::List) {
                EXPECT_TRUE(is_marker(text[e.start]));
            }
            if (e.tag == MdTag::Heading) {
                EXPECT_EQ(std::string_view(" \t\r\n").find(text[e.start]), std::string_view::npos);
            }
            if (e.tag == MdTag::HtmlBlock) {
                EXPECT_EQ(text[e.start], '<');
            }
            if (e.tag == MdTag::CodeBlock && e.fenced) {
                EXPECT_TRUE(text[e.start] == '`' || text[e.start] == '~');
            }
            if (e.tag == MdTag::BlockQuote) {
                EXPECT_EQ(text[e.start], '>');
            }
            EXPECT_GE(e.start, sibling_end.back());
            if (e.phase == MdPhase::Leaf) sibling_end.back() = e.end;
            // A new depth opens whose first child may begin at its parent's own start.
            if (e.phase == MdPhase::Start) {
                open.push_back(e);
                sibling_end.push_back(e.start);
            }
        }
        // Every Start must be closed by the end of the walk.
        EXPECT_TRUE(open.empty());
    }
}

// A kept parse walks the top-level blocks that hold a range again exactly as
// the walk of the whole text gave them, with the inline leaves and without.
TEST(Markdown, KeptParseWalksBlocksAgain) {
    // Records each event's fields as a tuple, so two walks compare with ==. `wants_inlines`
    // decides whether the walker sends Inline leaves.
    struct Collect final : MdEventSink {
        explicit Collect(bool with_inlines) : inlines(with_inlines) {}
        bool inlines;
        std::vector<
            std::tuple<MdPhase, MdTag, std::size_t, std::size_t, int, bool, std::optional<std::int64_t>>>
            events;
        void event(const MdEvent& e) override {
            events.emplace_back(e.phase, e.tag, e.start, e.end, e.level, e.fenced, e.list_start);
        }
        bool wants_inlines() const override { return inlines; }
    };
    auto texts = test_support::read_commonmark_examples(test_support::commonmark_examples_path());
    // Besides the CommonMark examples: a document mixing headings, lists, a quote, a rule and
    // indented code; a plain list; and the empty text.
    std::vector<std::string> more = {"# A\n\n- a\n- b\n\n  c\n\n> q\n> - d\n\n---\n\n    code\n",
                                     "- a\n- b\n", ""};
    for (const auto& example : texts) more.push_back(example.markdown);
    for (const std::string& text : more) {
        for (const bool inlines : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(text) + (inlines ? " with inlines" : ""));
            EditMemory memory;
            const LineIndex lines(memory, text);
            Collect all(inlines);
            const KeptParse parse(memory, lines, all);
            // The whole walk's top-level blocks: where each one's events start, and its range.
            std::vector<std::size_t> firsts;
            int depth = 0;
            // Records the index of each event reached at depth zero, that is, the Start or Leaf of
            // each top-level block. Start adds one and End takes one away. For "- a\n- b\n" with
            // inlines, the events are List Start, Item Start, Inline, Item End, Item Start,
            // Inline, Item End and List End, which gives firsts {0}. Then the sentinel 8 is added.
            for (std::size_t i = 0; i < all.events.size(); ++i) {
                const MdPhase phase = std::get<0>(all.events[i]);
                if (depth == 0) firsts.push_back(i);
                depth += phase == MdPhase::Start ? 1 : phase == MdPhase::End ? -1 : 0;
            }
            firsts.push_back(all.events.size());
            // For each top-level block's range, `want` gathers the full event runs of every
            // top-level block whose range contains it, the block itself included, in walk order.
            for (std::size_t b = 0; b + 1 < firsts.size(); ++b) {
                const std::size_t start = std::get<2>(all.events[firsts[b]]);
                const std::size_t end = std::get<3>(all.events[firsts[b]]);
                decltype(all.events) want;
                for (std::size_t h = 0; h + 1 < firsts.size(); ++h) {
                    const auto& first = all.events[firsts[h]];
                    if (std::get<2>(first) <= start && end <= std::get<3>(first))
                        want.insert(want.end(), all.events.begin() + static_cast<std::ptrdiff_t>(firsts[h]),
                                    all.events.begin() + static_cast<std::ptrdiff_t>(firsts[h + 1]));
                }
                Collect again(inlines);
                // The kept parse is asked again with the same LineIndex. It must give exactly
                // those runs and honour `inlines`.
                parse.walk_blocks_holding(lines, start, end, again);
                ASSERT_EQ(again.events, want) << "block " << b;
            }
        }
    }
}

}  // namespace
}  // namespace plonte
