// The outline, block signatures, heading links and the column measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "structure/internal.hpp"
#include "structure/prepare.hpp"
#include "support/parsed.hpp"

namespace plonte {
namespace {

using test_support::ParsedBody;
using test_support::signatures_of;

// The text of each range, in order, so range lists compare as strings.
std::vector<std::string> texts(const std::string& body, std::span<const Range> ranges) {
    std::vector<std::string> out;
    for (const Range& r : ranges) out.push_back(body.substr(r.start, r.end - r.start));
    return out;
}

TEST(Outline, ListsOnlyWhatEditsMayTarget) {
    const std::string body =
        "# Top\n"
        "- item\n"
        "  ## in item\n"
        "  ```\n"
        "  code\n"
        "  ```\n"
        "> # quoted\n"
        "> - quoted item\n"
        "> > inner\n"
        "\n"
        "    indented code\n"
        "\n"
        "<!-- c -->\n"
        "- > quote in item\n";
    const ParsedBody parsed(body);
    const Outline& o = parsed.outline;
    // Headings, items, code, html and quotes appear at the top level, inside an item and inside a
    // quote. Only "# Top" is a heading here, and only the two top-level items appear. The indented
    // code is not in fenced_code. The inner "> > inner" quote is not listed apart from its outer
    // quote.
    ASSERT_EQ(o.headings.size(), 1u);
    EXPECT_EQ(o.headings[0], (HeadingSpan{0, 6, 1}));
    EXPECT_EQ(texts(body, o.items), (std::vector<std::string>{"- item\n  ## in item\n  ```\n  code\n  ```\n",
                                                              "- > quote in item\n"}));
    ASSERT_EQ(o.fenced_code.size(), 1u);
    EXPECT_EQ(body.substr(o.fenced_code[0].start, o.fenced_code[0].end - o.fenced_code[0].start),
              "```\n  code\n  ```\n");
    // Column 2 is the content column of "- item", where the fence's lines are indented. The html
    // comment sits in no item, so its column is 0.
    EXPECT_EQ(o.fenced_code[0].item_column, 2u);
    ASSERT_EQ(o.html_blocks.size(), 1u);
    EXPECT_EQ(o.html_blocks[0].item_column, 0u);
    EXPECT_EQ(texts(body, o.blockquotes),
              (std::vector<std::string>{"> # quoted\n> - quoted item\n> > inner\n", "> quote in item\n"}));
}

TEST(Outline, ItemContentColumn) {
    struct Case {
        const char* name;
        std::string body;
        std::size_t item;  // index in items
        std::size_t want;
    };
    // The content column counts up to four spaces after the marker: "-    a" gives 5. Five spaces
    // make the text indented code, so the column falls back to the marker plus one, which gives 2,
    // as an empty "-" does. Leading indentation adds its width ("  - a" gives 4). A tab reaches
    // the next multiple of 4, so "\t- b" gives 4 + 2 = 6.
    const std::vector<Case> cases = {
        {"dash space text", "- a\n", 0, 2},
        {"dash four spaces", "-    a\n", 0, 5},
        {"dash five spaces: indented code", "-     a\n", 0, 2},
        {"dash alone", "-\n", 0, 2},
        {"dash and one space", "- \n", 0, 2},
        {"1) marker", "1) a\n", 0, 3},
        {"10. marker", "10. a\n", 0, 4},
        {"indented dash", "  - a\n", 0, 4},
        {"dash tab", "-\ta\n", 0, 4},
        {"nested after a tab", "- a\n\t- b\n", 1, 6},
        {"CR LF", "- a\r\n", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedBody parsed(c.body);
        ASSERT_GT(parsed.outline.items.size(), c.item);
        EXPECT_EQ(item_content_column(parsed.lines, parsed.outline.items[c.item]), c.want);
    }
}

// Builds an expected signature with its range left zero. Only an ordered list sets `ordered` and a
// start number; other kinds keep start 0.
BlockSignature sig(BlockKind::Tag tag, std::size_t depth, std::optional<std::int64_t> start = {}) {
    BlockSignature s;
    s.kind.tag = tag;
    s.kind.ordered = start.has_value();
    s.kind.start = static_cast<std::int32_t>(start.value_or(0));
    s.depth = static_cast<std::uint32_t>(depth);
    return s;
}

TEST(Outline, BlockSignatures) {
    using T = BlockKind::Tag;
    struct Case {
        const char* name;
        std::string text;
        std::vector<BlockSignature> want;  // ranges not compared
    };
    // Depth counts enclosing blocks, so a List inside an Item sits at 2. Tight items record no
    // Paragraph, while loose ones record one. The Rule after the ordered list is back at depth 0,
    // and the list keeps its start 3.
    const std::vector<Case> cases = {
        {"tight nested list",
         "- a\n  - b\n",
         {sig(T::List, 0), sig(T::Item, 1), sig(T::List, 2), sig(T::Item, 3)}},
        {"loose list",
         "- a\n\n- b\n",
         {sig(T::List, 0), sig(T::Item, 1), sig(T::Paragraph, 2), sig(T::Item, 1), sig(T::Paragraph, 2)}},
        {"ordered list and rule", "3. a\n\n***\n", {sig(T::List, 0, 3), sig(T::Item, 1), sig(T::Rule, 0)}},
        {"quote with code", "> ```\n> x\n> ```\n", {sig(T::BlockQuote, 0), sig(T::CodeBlock, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = signatures_of(c.text);
        // Ranges are zeroed because these cases compare only kind, order and depth.
        for (auto& s : got) s.start = s.end = 0;
        EXPECT_EQ(got, c.want);
    }
    // An edit that keeps no signatures keeps the code blocks' ranges.
    const std::string text = "    code\n\n```\nx\n```\n";
    EditMemory memory;
    const auto prepared =
        prepare_edit(memory, text, Scope{}, std::nullopt, ItemContents::No, Signatures::CodeBlocksOnly);
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->signatures.empty());
    EXPECT_EQ(texts(text, prepared->code_blocks), (std::vector<std::string>{"code\n\n", "```\nx\n```\n"}));
}

TEST(Outline, HeadingLinks) {
    const auto links = [](const std::vector<HeadingMark>& marks) {
        HeadingLinker linker;
        std::vector<HeadingLink> out;
        for (const HeadingMark& mark : marks) out.push_back(linker.link(mark));
        return out;
    };
    // A mark is {level, offset} and a link is {offset, parent offset or kNone}. The parent is the
    // nearest earlier heading of a lower level: the level 3 heading at 30 links to the level 1
    // heading at 20. A level 1 heading after a level 2 one, and any first heading, has none.
    constexpr std::uint32_t none = HeadingLink::kNone;
    EXPECT_EQ(links({{1, 0}, {2, 10}, {1, 20}, {3, 30}}),
              (std::vector<HeadingLink>{{0, none}, {10, 0}, {20, none}, {30, 20}}));
    EXPECT_EQ(links({{2, 0}, {1, 5}}), (std::vector<HeadingLink>{{0, none}, {5, none}}));

    // The text before an edit in the coordinates after it, against the text after it.
    const auto kept = [](const std::string& before, std::size_t point, const std::string& inserted) {
        std::string after = before;
        after.insert(point, inserted);
        std::vector<HeadingMark> new_marks;
        for (const BlockSignature& s : signatures_of(after))
            if (const auto mark = heading_shifted(s, 0, 0)) new_marks.push_back(*mark);
        return heading_hierarchy_kept(
            signatures_of(before),
            [&](const BlockSignature& s) { return heading_shifted(s, point, inserted.size()); }, new_marks);
    };
    const std::string doc = "# A\n\n## B\n";
    EXPECT_FALSE(kept(doc, 5, "# X\n\n"));      // B's parent becomes X
    EXPECT_TRUE(kept(doc, 10, "\n## C\n"));     // a sibling after B
    EXPECT_TRUE(kept(doc, 0, "# X\n\n"));       // a top heading before A
    EXPECT_TRUE(kept(doc, 5, "## X\n\n"));      // a sibling before B
    EXPECT_FALSE(kept(doc, 5, "    "));         // B turns into code
    EXPECT_TRUE(kept("text\n", 0, "### X\n"));  // no old heading to keep
}

TEST(Outline, HeadingAfterCut) {
    const std::string text = "# A\n## B\nx\n# C\n";
    const auto sigs = signatures_of(text);
    // Marks that survive removing `cut`, in text order. For "# A\n## B\nx\n# C\n", cutting bytes 4
    // to 9 drops B and moves C from 11 back to 6. A cut from 6 to 11 starts inside B's line, so B
    // keeps offset 4.
    const auto marks = [&](Range cut) {
        std::vector<HeadingMark> out;
        for (const BlockSignature& s : sigs)
            if (const auto mark = heading_after_cut(s, text, cut)) out.push_back(*mark);
        return out;
    };
    // Cut "## B\n": B disappears, C moves back.
    EXPECT_EQ(marks({4, 9}), (std::vector<HeadingMark>{{1, 0}, {1, 6}}));
    // A cut that starts inside a heading's line keeps the heading, mapped.
    EXPECT_EQ(marks({6, 11}), (std::vector<HeadingMark>{{1, 0}, {2, 4}, {1, 6}}));
    // A cut starting before the heading's marker but ending before its end.
    EXPECT_EQ(heading_after_cut(sigs[0], text, {0, 2}), (HeadingMark{1, 0}));
    // sigs[2] is the paragraph "x\n", and a non-heading gives no mark.
    EXPECT_EQ(heading_after_cut(sigs[2], text, {0, 2}), std::nullopt);  // a paragraph
}

TEST(Outline, MeasuresAndMarkers) {
    // Tabs advance to the next multiple of 4: "ab\t" gives 4. Each UTF-8 character counts one
    // column, so "é\t" is 1 and then 4.
    EXPECT_EQ(column_width(""), 0u);
    EXPECT_EQ(column_width("ab\t"), 4u);
    EXPECT_EQ(column_width("\t\t"), 8u);
    EXPECT_EQ(column_width("\xC3\xA9\t"), 4u);  // é counts one column
    EXPECT_EQ(column_width("\xE2\x82\xAC"), 1u);
    // Gives 4, the offset of '-' after the space, tab, CR and LF before it.
    EXPECT_EQ(marker_offset(" \t\r\n- x", 0, 7), 4u);
    EditMemory memory;
    // Trailing blank lines are dropped from the range, but spaces on the last non-blank line stay.
    // A range of only blank lines collapses to its start, and a range without a line ending keeps
    // its end.
    EXPECT_EQ(end_before_blank_lines(LineIndex(memory, "    a  \r\n \r\n\n"), 0, 13),
              9u);  // blanks on the last line stay
    EXPECT_EQ(end_before_blank_lines(LineIndex(memory, "x\n  a\n\n"), 2, 7), 6u);
    EXPECT_EQ(end_before_blank_lines(LineIndex(memory, "x\n \n\n"), 2, 5), 2u);
    EXPECT_EQ(end_before_blank_lines(LineIndex(memory, "ab"), 0, 2), 2u);
}

// The index answers as the plain scans do, whatever order it is asked in.
TEST(Outline, LineIndexMatchesScans) {
    const std::string text = "a\tb\r\n\r\n  \xC3\xA9\t- x  \n\rz \t";
    EditMemory memory;
    const LineIndex lines(memory, text);
    // The text has 22 bytes, so there are 23 offsets. Step 3 is coprime with 23, so the second
    // pass visits each offset once in scattered order. The text mixes CR LF, a lone CR, "\n\r",
    // tabs and a two-byte character.
    for (std::size_t step : {1u, 3u}) {
        for (std::size_t k = 0; k <= text.size(); ++k) {
            const std::size_t p = (k * step) % (text.size() + 1);
            SCOPED_TRACE(p);
            EXPECT_EQ(lines.line_start(p), line_start_at(text, p));
            EXPECT_EQ(lines.rest_of_line(p), first_line(std::string_view(text).substr(p)));
            EXPECT_EQ(lines.column(p), column_width(std::string_view(text).substr(
                                           line_start_at(text, p), p - line_start_at(text, p))));
            for (std::size_t start : {std::size_t{0}, p / 2, p})
                EXPECT_EQ(lines.trimmed_end(start, p), trimmed_end(text, start, p));
        }
    }
}

// Offsets are kept in 32 bits: the table gives back what was put in, up to
// the largest offset, and finds the same places, for probes past 4 GiB too.
TEST(Outline, OffsetTable) {
    // The two largest entries sit at the 32-bit edge and must come back unchanged.
    const std::vector<std::size_t> offsets = {0, 5, 7, 8, 99, UINT32_MAX - 1, UINT32_MAX};
    EditMemory memory;
    OffsetTable table(memory);
    for (std::size_t o : offsets) table.push_back(o);
    ASSERT_EQ(table.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(table[i], offsets[i]);
    EXPECT_EQ(table.back(), offsets.back());
    // The probes 2^32 and 5 GiB exceed every entry, so they must give 7, the table's size, as
    // std::ranges::lower_bound does over the plain vector.
    for (std::size_t probe : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{UINT32_MAX},
                              std::size_t{UINT32_MAX} + 1, std::size_t{5} << 30}) {
        SCOPED_TRACE(probe);
        EXPECT_EQ(table.lower_bound(probe),
                  static_cast<std::size_t>(std::ranges::lower_bound(offsets, probe) - offsets.begin()));
    }
}

}  // namespace
}  // namespace plonte
