// Appending an entry: the plain append, placed appends with their layouts and
// refusals, the indent of nested entries, and a sweep over CommonMark examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/internal.hpp"
#include "support/commonmark_examples.hpp"
#include "support/parsed.hpp"
#include "support/skipped_layouts.hpp"

namespace plonte {
namespace {

using test_support::ParsedBody;

using Kind = StructureError::Kind;

// Turns a refusal into a string that starts with "error: " and carries its message, so the table
// tests can compare success and failure with one EXPECT_EQ, and a wrong refusal shows its reason
// in the mismatch.
std::string run(const std::string& note, const std::string& entry, const Scope& scope) {
    auto r = append_entry(note, entry, scope);
    return r ? *r : "error: " + r.error().message();
}

// The bullet path and the indent unit are optional, so most cases give only headings; a bullet
// scope with no unit indents children with tabs.
Scope under(std::vector<std::string> headings, std::vector<std::string> bullets = {},
            BulletIndent unit = BulletIndent::Tab) {
    return Scope{std::move(headings), std::move(bullets), unit};
}

// An empty Scope names no heading or bullet, so the entry goes at the very end of the note. The
// cases pin the edge rules: a missing final line feed is added before the entry, the entry ends
// with "\n" even after a CR LF note, and the entry's own line breaks are kept as given.
TEST(Append, PlainAppend) {
    struct Case {
        const char* name;
        std::string note, entry, want;
    };
    const std::vector<Case> cases = {
        {"empty note", "", "x", "x\n"},
        {"no final line feed", "a", "x", "a\nx\n"},
        {"CR LF note gets line feeds", "a\r\n", "x", "a\r\nx\n"},
        {"bare carriage return is fine", "a\rb", "x", "a\rb\nx\n"},
        {"entry line breaks stay", "a\n", "x\r\ny", "a\nx\r\ny\n"},
        {"frontmatter is not looked at", "---\nk: v\n---\n", "- x", "---\nk: v\n---\n- x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.note, c.entry, Scope{}), c.want);
    }
}

// Inside a section the entry goes after the section's last block and before the next heading;
// trailing blank lines stay after it. A blank line is put in front only when the entry would
// otherwise run on into the block before it (a paragraph, an item's text, a quote, an unclosed
// HTML block). Bullets join a tight list directly. In a CR LF note the entry's lines get CR LF
// too.
TEST(Append, IntoSection) {
    struct Case {
        const char* name;
        std::string note, entry;
        Scope scope;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"bullet joins a tight list", "# H\n- a\n- b\n# I\n", "- c", under({"H"}),
         "# H\n- a\n- b\n- c\n# I\n"},
        {"text after a list gets a blank line", "# H\n- a\n- b\n# I\n", "c", under({"H"}),
         "# H\n- a\n- b\n\nc\n# I\n"},
        {"text after a paragraph", "# H\npara\n", "x", under({"H"}), "# H\npara\n\nx\n"},
        {"empty section", "# A\n# B\n", "x", under({"A"}), "# A\nx\n# B\n"},
        {"a list may follow a paragraph directly; blank lines stay after", "# A\ntext\n\n\n# B\n", "- x",
         under({"A"}), "# A\ntext\n- x\n\n\n# B\n"},
        {"last line without terminator", "# A\ntext", "x", under({"A"}), "# A\ntext\n\nx\n"},
        {"CR LF everywhere", "# A\r\ntext\r\n", "x\ry", under({"A"}), "# A\r\ntext\r\n\r\nx\r\ny\r\n"},
        {"CR LF list", "# A\r\n- a\r\n# B\r\n", "- b", under({"A"}), "# A\r\n- a\r\n- b\r\n# B\r\n"},
        {"several lines", "# A\n", "one\n\ntwo", under({"A"}), "# A\none\n\ntwo\n"},
        {"after a frontmatter block", "---\nk: v\n---\n# A\n- a\n", "- b", under({"A"}),
         "---\nk: v\n---\n# A\n- a\n- b\n"},
        {"sub-section", "# A\n## B\nb\n## C\n", "- x", under({"A", "B"}), "# A\n## B\nb\n- x\n## C\n"},
        {"closed fence", "# A\n```\ncode\n```\n# B\n", "x", under({"A"}), "# A\n```\ncode\n```\nx\n# B\n"},
        {"closing fence with trailing blanks", "# A\n~~~~\ncode\n~~~~~ \t\n", "x", under({"A"}),
         "# A\n~~~~\ncode\n~~~~~ \t\nx\n"},
        {"open fence deeper than the entry", "# A\n- ```\n  code\n", "x", under({"A"}),
         "# A\n- ```\n  code\nx\n"},
        {"closed comment", "# A\n<!-- c -->\n", "x", under({"A"}), "# A\n<!-- c -->\nx\n"},
        {"div then blank line", "# A\n<div>\nhi\n</div>\n\n# B\n", "x", under({"A"}),
         "# A\n<div>\nhi\n</div>\n\nx\n# B\n"},
        {"div at the end", "# A\n<div>\n</div>\n", "x", under({"A"}), "# A\n<div>\n</div>\n\nx\n"},
        {"quote then blank line", "# A\n> q\n\n# B\n", "x", under({"A"}), "# A\n> q\n\nx\n# B\n"},
        {"quote at the end", "# A\n> q\n", "x", under({"A"}), "# A\n> q\n\nx\n"},
        {"quote at the end, CR LF", "# A\r\n> q\r\n", "x", under({"A"}), "# A\r\n> q\r\n\r\nx\r\n"},
        // The entry's own leading blanks and empty lines put its first block
        // further in; it still has a block of its own.
        {"entry led by spaces", "# A\n", "  text", under({"A"}), "# A\n  text\n"},
        {"entry led by a tab (indented code)", "# A\n", "\ttext", under({"A"}), "# A\n\ttext\n"},
        {"entry led by an empty line, CR LF", "# A\r\n# B\r\n", "\n  text", under({"A"}),
         "# A\r\n\r\n  text\r\n# B\r\n"},
        {"indented text after a paragraph", "# A\npara\n", "  x", under({"A"}), "# A\npara\n\n  x\n"},
        // Text goes on with the paragraph of a tight item, but an empty item
        // holds none.
        {"text after an item's second line", "# A\n- a\n  b\r\n", "x", under({"A"}),
         "# A\n- a\n  b\r\n\r\nx\r\n"},
        {"text after a task", "# A\n- [ ]\n", "x", under({"A"}), "# A\n- [ ]\n\nx\n"},
        {"text after an empty item", "# A\r\n-\r\n", "x", under({"A"}), "# A\r\n-\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.note, c.entry, c.scope), c.want);
    }
}

// With tabs, a child gets as many tabs as reach the parent's content column: "- a" has content at
// column 2, so one tab (4) is enough; "10. a" needs column 4, still one tab; "100. a" needs 5, so
// two tabs. With spaces it is exactly the content column, 5 for "100. a". Once the bullet has
// children, the indent of its last direct child is copied instead.
TEST(Append, UnderBullet) {
    struct Case {
        const char* name;
        std::string note, entry;
        Scope scope;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"childless dash bullet: one tab", "- a\n- z\n", "- b", under({}, {"a"}), "- a\n\t- b\n- z\n"},
        {"two-digit marker: one tab", "10. a\n", "- b", under({}, {"a"}), "10. a\n\t- b\n"},
        {"three-digit marker: two tabs", "100. a\n", "- b", under({}, {"a"}), "100. a\n\t\t- b\n"},
        {"spaces: the content column", "100. a\n", "- b", under({}, {"a"}, BulletIndent::Spaces),
         "100. a\n     - b\n"},
        {"indented bullet keeps its blanks", "  - a\n", "- b", under({}, {"a"}), "  - a\n  \t- b\n"},
        {"children decide the indent", "- a\n    - b\n", "- c", under({}, {"a"}, BulletIndent::Spaces),
         "- a\n    - b\n    - c\n"},
        {"last direct child, not a grandchild", "- a\n  - b\n    - g\n", "- c", under({}, {"a"}),
         "- a\n  - b\n    - g\n  - c\n"},
        {"text under a childless bullet loosens it", "- a\n", "x", under({}, {"a"}), "- a\n\n\tx\n"},
        {"nested path in a section", "# S\n- p\n  - q\n# T\n- p\n", "- r", under({"S"}, {"p", "q"}),
         "# S\n- p\n  - q\n  \t- r\n# T\n- p\n"},
        {"CR LF thread", "- a\r\n  - b\r\n", "- c\nd", under({}, {"a"}), "- a\r\n  - b\r\n  - c\r\n  d\r\n"},
        {"bullet entry led by a space", "- a\n", " - b", under({}, {"a"}), "- a\n\t - b\n"},
        {"indented text would continue the bullet's text", "- a\n", "  x", under({}, {"a"}),
         "- a\n\n\t  x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.note, c.entry, c.scope), c.want);
    }
}

// Each case must fail with a particular error kind: bad scope prefixes, a bare carriage return, a
// heading path that matches zero or two headings, a bullet that isn't found, an open fence or HTML
// block, or an entry that would reshape the note.
TEST(Append, Refusals) {
    struct Case {
        const char* name;
        std::string note, entry;
        Scope scope;
        Kind want;
    };
    const std::vector<Case> cases = {
        {"empty heading prefix", "# A\n", "x", under({"A", ""}), Kind::InvalidHeading},
        {"bullet prefix with a line feed", "# A\r", "x", under({"A"}, {"a\nb"}), Kind::InvalidBullet},
        {"bare carriage return", "# A\rb\n", "x", under({"A"}), Kind::BareCarriageReturn},
        {"no heading", "text\n", "x", under({"A"}), Kind::NoHeading},
        {"two headings", "# Ab\n# Ac\n", "x", under({"A"}), Kind::MultipleHeadings},
        {"no bullet", "- a\n", "x", under({}, {"b"}), Kind::NoBullet},
        {"unclosed fence", "# A\n```\ncode\n", "x", under({"A"}), Kind::UnclosedFence},
        {"fence line only", "# A\n```\n", "x", under({"A"}), Kind::UnclosedFence},
        {"too short closing fence", "# A\n````\ncode\n```\n", "x", under({"A"}), Kind::UnclosedFence},
        {"unclosed comment", "# A\n<!-- c\n", "x", under({"A"}), Kind::UnclosedHtml},
        {"unclosed script", "# A\n<SCRIPT>\nx\n", "x", under({"A"}), Kind::UnclosedHtml},
        {"an entry that opens a fence", "# A\ntext\n# B\n", "```", under({"A"}), Kind::EntryChangesStructure},
        {"an entry that takes a heading's children", "# A\n### B\n## C\n", "# X", under({"A", "B"}),
         Kind::EntryChangesStructure},
        {"blanks before an opening fence", "# A\ntext\n# B\n", "  ```", under({"A"}),
         Kind::EntryChangesStructure},
        {"blanks before a heading that takes children", "# A\n### B\n## C\n", "   # X", under({"A", "B"}),
         Kind::EntryChangesStructure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = append_entry(c.note, c.entry, c.scope);
        // The streamed value is read only when the assertion fails, that is, when r holds a
        // result, so it prints the unexpected output.
        ASSERT_FALSE(r) << *r;
        EXPECT_EQ(r.error().kind, c.want) << r.error().message();
    }
}

TEST(Append, Helpers) {
    // Every kind of line break (LF, CR LF, lone CR) becomes the given newline, empty lines get no
    // indent, and the trailing "\n" of the input ends the last line rather than adding an empty
    // one.
    EXPECT_EQ(indent_entry_lines("a\n\nb\r\nc\rd\n", "\t", "\r\n"), "\ta\r\n\r\n\tb\r\n\tc\r\n\td\r\n");
    // An empty indent leaves leading and trailing blanks as they are; a terminator is still added.
    EXPECT_EQ(indent_entry_lines(" a ", "", "\n"), " a \n");
    // The expected values match the line break nearest before the offset, and "\n" when there is
    // none before it.
    EXPECT_EQ(detect_newline("a\r\nb", 4), "\r\n");
    EXPECT_EQ(detect_newline("a\nb\r\n", 2), "\n");
    EXPECT_EQ(detect_newline("\nb", 2), "\n");
    EXPECT_EQ(detect_newline("ab", 2), "\n");
    // The first line's length counts its terminator, two bytes for CR LF and one for a lone CR;
    // with no terminator it is the whole string.
    EXPECT_EQ(line_len_with_terminator("ab\r\nc"), 4u);
    EXPECT_EQ(line_len_with_terminator("ab\rc"), 3u);
    EXPECT_EQ(line_len_with_terminator("ab"), 2u);
    // The line of only a space and a tab counts as blank, so the end is just past "a\n". When the
    // range holds only a blank line, the result is the range's start.
    EXPECT_EQ(last_nonblank_line_end("a\n \t\n", 0, 5), 2u);
    EXPECT_EQ(last_nonblank_line_end("a\n\n", 2, 3), 2u);
}

// Drops blanks and line breaks and sorts the rest. Two strings compare equal when they hold the
// same visible characters, whatever indents, newlines or order were added.
std::string non_white_sorted(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    std::ranges::sort(out);
    return out;
}

// A scope for each heading and each bullet of the note.
std::vector<Scope> every_scope(const std::string& note, BulletIndent unit = BulletIndent::Tab) {
    const ParsedBody parsed(note);
    const Outline& outline = parsed.outline;
    std::vector<Scope> scopes;
    for (const HeadingSpan& h : outline.headings)
        scopes.push_back(under({std::string(heading_title(note, h))}));
    for (const Range& item : outline.items) {
        // The bullet's text is taken from its first line after the marker, so it matches what a
        // user would type as the bullet prefix.
        const std::size_t m = marker_offset(note, item.start, item.end);
        scopes.push_back(under({}, {std::string(strip_list_marker(first_line(note.substr(m))))}, unit));
    }
    return scopes;
}

// Whatever a CommonMark example holds, an append under any of its headings
// or bullets either refuses or inserts the entry in one piece.
TEST(Append, SweepOverCommonMarkExamples) {
    const auto examples = test_support::read_commonmark_examples(test_support::commonmark_examples_path());
    // Stops the test at once if the examples file is missing or incomplete, rather than letting a
    // short sweep pass.
    ASSERT_EQ(examples.size(), 652u);
    // The entries cover a bullet, plain text, a heading, two lines, text led by blanks, and a
    // bullet led by a space.
    const std::vector<std::string> entries = {"- new",      "plain",           "# Head",
                                              "two\nlines", "  led by blanks", " - b"};
    std::size_t placed = 0;
    for (const auto& example : examples) {
        const std::string& note = example.markdown;
        for (const Scope& scope : every_scope(note)) {
            for (const std::string& entry : entries) {
                SCOPED_TRACE("example " + std::to_string(example.number) + ", entry " + entry);
                auto r = append_entry(note, entry, scope);
                // Refusals are allowed here; only placed entries are checked.
                if (!r) continue;
                ++placed;
                const std::string& out = *r;
                ASSERT_GT(out.size(), note.size());
                // p is the length of the longest common prefix of the note and the output.
                std::size_t p = 0;
                while (p < note.size() && out[p] == note[p]) ++p;
                // s is the longest common suffix, bounded by note.size() - p so it never reuses
                // note bytes the prefix already matched.
                std::size_t s = 0;
                while (s < note.size() - p && out[out.size() - 1 - s] == note[note.size() - 1 - s]) ++s;
                // The note is split at one point with everything new between: for "# A\n" becoming
                // "# A\nx\n", p is 4, s is 0 and the inserted stretch is "x\n".
                EXPECT_EQ(p + s, note.size()) << out;
                // The inserted stretch holds exactly the entry's visible characters; only added
                // blanks, blank lines and newline changes may differ.
                EXPECT_EQ(non_white_sorted(std::string_view(out).substr(p, out.size() - s - p)),
                          non_white_sorted(entry))
                    << out;
            }
        }
    }
    // Keeps the sweep from passing by refusing nearly everything.
    EXPECT_GT(placed, 500u);  // the sweep must really place entries
}

// Every layout that is refused unparsed would be refused by its parse, so
// leaving them out gives exactly what trying every layout gives. The notes
// are made of the lines where layouts differ most: paragraphs, tight and
// loose items, empty items, tasks, quotes, fences, HTML, headings, CR LF;
// items that open with an HTML block or a quote put the point after a blank
// line. The fuzz target append_layouts holds the skip to the same rule over
// the CommonMark examples and the notes it grows.
TEST(Append, SkippingRefusedLayoutsChangesNothing) {
    // Empty items and items opening with a quote or an HTML block, with and without a blank line
    // after them, are the cases where skipped layouts are most likely to matter.
    const std::vector<std::string> notes = {
        "- > quoted\n\n\n",
        "-\n* star\n- > quoted\n\n",
        "- <div>\n\npara\n- > quoted\n",
        "***\n- <div>\n\n-\n- a\r\npara\n",
        "## Sub\n+ [x] done\n-\n- <div>\n\n",
        "- > quoted\n\n1. one\n===\n# Top\n",
        "# Top\npara\nmore text\n",
        "# Top\n- item\n- [ ] task\n\n## Sub\n- a\r\n-\r\ntext\r\n",
        "para\n1. one\n===\n2) two\n  cont\n+ [x] done\n  - nested\n\n    code\n",
        "Setext\n---\n> quote\n<div>\n\n```\ncode\n```\n\tx\n* star",
        "1. one\n\n- item\n  cont\n-\r\npara\n===\n## Sub\n- [ ] task\n",
    };
    // "===" and "[ ] x" can turn a paragraph into a setext heading or an item into a task, "# H"
    // can take a heading's children, and "a\r\nb" mixes newlines.
    const std::vector<std::string> entries = {"plain", "two\nlines", "- new",  "[ ] x",
                                              "===",   "  led",      "a\r\nb", "# H"};
    std::size_t compared = 0;
    std::size_t skipped = 0;
    for (const std::string& note : notes) {
        // Both indent units are tried, since the unit changes the columns of a child entry and so
        // which layouts parse the same.
        for (BulletIndent unit : {BulletIndent::Tab, BulletIndent::Spaces}) {
            for (const Scope& scope : every_scope(note, unit)) {
                for (const std::string& entry : entries) {
                    ++compared;
                    const test_support::SkippedLayouts s = test_support::skipped_layouts(note, entry, scope);
                    skipped += s.count;
                    // A value in kept means leaving out the refused layouts gave a different
                    // result; it is printed with the note and the entry.
                    ASSERT_FALSE(s.kept)
                        << note << "\nentry: " << entry << "\nkept all the same: " << *s.kept;
                }
            }
        }
    }
    // Every note holds a heading or a bullet to append under, and the rule
    // must really skip layouts.
    EXPECT_GE(compared, notes.size() * 16);
    // Makes sure the skip rule really takes effect on these notes and is not merely never used.
    EXPECT_GT(skipped, 20u);
}

}  // namespace
}  // namespace plonte
