// Removing a bullet and checking or unchecking a task, with a sweep over the
// CommonMark examples for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "structure/internal.hpp"
#include "support/cmark_blocks.hpp"
#include "support/commonmark_examples.hpp"
#include "support/parsed.hpp"

namespace plonte {
namespace {

using test_support::events_of;
using test_support::ParsedBody;

using Kind = StructureError::Kind;

// Builds a Scope from a heading path and an optional bullet path. Every scope made here uses
// BulletIndent::Tab.
Scope under(std::vector<std::string> headings, std::vector<std::string> bullets = {}) {
    return Scope{std::move(headings), std::move(bullets), BulletIndent::Tab};
}

// Folds success and refusal into one string: the edited note, or "error: " followed by the
// message. A single EXPECT_EQ then checks either outcome.
std::string remove(const std::string& note, const std::string& match, const Scope& scope = {}) {
    auto r = remove_bullet(note, match, scope);
    return r ? *r : "error: " + r.error().message();
}

TEST(Remove, Removes) {
    struct Case {
        const char* name;
        std::string note, match;
        Scope scope;
        std::string want;
    };
    // A removal takes every line of the bullet's item and nothing else. For "- a\n  more\nlazy\n-
    // b\n", the continuation line and the lazy line go with "- a", leaving "- b\n". A blank line
    // after an only item stays where it was.
    const std::vector<Case> cases = {
        {"middle of a tight list", "- a\n- b\n- c\n", "b", {}, "- a\n- c\n"},
        {"only item; the blank line after stays", "# H\n- a\n\ntext\n", "a", {}, "# H\n\ntext\n"},
        {"first of an ordered list numbered on", "1. a\n2. b\n", "a", {}, "2. b\n"},
        {"continuation and lazy lines go too", "- a\n  more\nlazy\n- b\n", "a", {}, "- b\n"},
        {"content on the marker line only", "- # h\n- b\n", "# h", {}, "- b\n"},
        {"CR LF lines", "- a\r\n- b\r\n- c\r\n", "b", {}, "- a\r\n- c\r\n"},
        {"task bullet by its box", "- [ ] t\n- u\n", "[ ] t", {}, "- u\n"},
        {"after a frontmatter block", "---\nk: v\n---\n- a\n- b\n", "b", {}, "---\nk: v\n---\n- a\n"},
        {"in a section", "# A\n- x\n# B\n- x\n", "x", under({"B"}), "# A\n- x\n# B\n"},
        {"under a bullet", "- p\n  - x\n- x\n", "x", under({}, {"p"}), "- p\n- x\n"},
        {"nested bullet as text of its parent", "- p\n  - x\n", "x", under({}, {"p"}), "- p\n"},
        {"last line without terminator", "- a\n- b", "b", {}, "- a\n"},
        // The block before the bullet takes the freed blank line: only its
        // content counts, not how far its range runs.
        {"after indented code", "    code\n\n- b\n\nend\n", "b", {}, "    code\n\n\nend\n"},
        {"after a fenced block", "```\ncode\n```\n\n- b\n\nend\n", "b", {}, "```\ncode\n```\n\n\nend\n"},
        {"after an HTML block", "<div>\nx\n</div>\n\n- b\n\nend\n", "b", {}, "<div>\nx\n</div>\n\n\nend\n"},
        {"after a comment", "<!-- c -->\n\n- b\n\nend\n", "b", {}, "<!-- c -->\n\n\nend\n"},
    };
    // SCOPED_TRACE puts the case name on any failure, so a failure inside the loop can be traced
    // to its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remove(c.note, c.match, c.scope), c.want);
    }
}

TEST(Remove, Refusals) {
    struct Case {
        const char* name;
        std::string note, match;
        Scope scope;
        const char* want;
    };
    // The refusals show the order of checks. In "invalid heading first", the note has a bare CR
    // and the match is empty, yet the empty heading is the error reported, so the heading path is
    // validated first. An empty note is read as a note with no bullets rather than as an error of
    // its own. A removal that would turn a loose list tight, renumber an ordered list past its
    // start, or let "---" underline a paragraph as a setext heading is refused.
    const std::vector<Case> cases = {
        {"empty match", "- a\n", "", {}, "invalid bullet \"\": it is empty"},
        {"match with a line break",
         "- a\n",
         "a\nb",
         {},
         "invalid bullet \"a\\nb\": it contains a line break"},
        {"invalid heading first", "- a\r", "", under({""}), "invalid heading \"\": it is empty"},
        {"bare carriage return", "- a\rb\n", "a", {}, "the note uses bare carriage-return line endings"},
        {"missing note reads empty", "", "a", {}, "no bullet matching \"a\""},
        {"missing note under a heading", "", "a", under({"H"}), "no heading matching \"H\""},
        {"two matches", "- ab\n- ac\n", "a", {}, "multiple bullets matching \"a\""},
        {"quoted bullet", "> - a\n", "a", {}, "no bullet matching \"a\""},
        {"task text without its box", "- [ ] t\n", "t", {}, "no bullet matching \"t\""},
        {"nested bullet", "- a\n  - b\n", "a", {}, "the bullet matching \"a\" holds nested content"},
        {"nested on the same line", "- - b\n", "- b", {}, "the bullet matching \"- b\" holds nested content"},
        {"inner bullet shares its line",
         "- - b\n",
         "b",
         {},
         "the bullet matching \"b\" shares its line with another bullet"},
        {"two paragraphs", "- a\n\n  b\n", "a", {}, "the bullet matching \"a\" holds nested content"},
        {"paragraph then code",
         "- a\n\n      code\n",
         "a",
         {},
         "the bullet matching \"a\" holds nested content"},
        {"paragraph then heading", "- a\n  # h\n", "a", {}, "the bullet matching \"a\" holds nested content"},
        {"paragraph then quote", "- a\n  > q\n", "a", {}, "the bullet matching \"a\" holds nested content"},
        {"loose list would turn tight",
         "- a\n\n- b\n",
         "a",
         {},
         "the removal would change the structure around it"},
        {"last of a loose list", "- a\n\n- b\n", "b", {}, "the removal would change the structure around it"},
        {"ordered list numbered too far",
         "1. a\n3. b\n",
         "a",
         {},
         "the removal would change the structure around it"},
        {"a rule would underline the paragraph",
         "para\n- a\n---\n",
         "a",
         {},
         "the removal would change the structure around it"},
    };
    // Each wanted message is compared with the "error: " prefix added by remove().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remove(c.note, c.match, c.scope), std::string("error: ") + c.want);
    }
}

// A placed bullet can always be taken out again, whatever block ends the
// section it went into.
TEST(Remove, UndoesAnAppendUnderAHeading) {
    // Each note ends section A with a different kind of block before "# B" or the end of the note:
    // indented code, fence, HTML, comment, paragraph, quote, rule, and a list item holding code.
    const std::vector<std::string> notes = {
        "# A\n\n    code\n\n# B\n",
        "# A\n\n    code\n",
        "# A\n\n```\ncode\n```\n\n# B\n",
        "# A\n\n<div>\nx\n</div>\n\n# B\n",
        "# A\n\n<!-- c -->\n\n# B\n",
        "# A\n\ntext\n\n# B\n",
        "# A\n\n> q\n\n# B\n",
        "# A\n\n***\n\n# B\n",
        "# A\n\n- a\n\n      code\n\n# B\n",
    };
    for (const std::string& note : notes) {
        SCOPED_TRACE(note);
        // Places "- probe" at the end of section A; the entry must be accepted for every note
        // here.
        auto appended = append_entry(note, "- probe", under({"A"}));
        ASSERT_TRUE(appended) << appended.error().message();
        // The removal uses the default scope, because "probe" occurs once in each appended note.
        // Getting the original note back shows that the append and the removal touch the same
        // lines.
        EXPECT_EQ(remove(*appended, "probe"), note);
    }
}

// The literal content of every code and HTML block, as cmark itself has it.
std::vector<std::string> code_and_html_literals(const std::string& text) {
    // Collects the content of code and HTML blocks as the cmark parser reports it. This is
    // independent of the parser under test, so it can judge whether a cut changed a block.
    std::vector<std::string> out;
    for (const test_support::CmarkBlock& block : test_support::cmark_blocks(text))
        if (block.type == CMARK_NODE_CODE_BLOCK || block.type == CMARK_NODE_HTML_BLOCK)
            out.push_back(block.content);
    return out;
}

// A code or HTML block before the removed bullet, followed by 0, 1 or 2
// blank lines. The bullet goes when every block keeps its content; a block
// that no closing line ends takes the freed blank lines in, so the removal
// is refused where there were any.
TEST(Remove, KeepsTheContentOfTheBlockBefore) {
    // Kept: the removal succeeded. NotFound: the error was NoBullet, because the bullet was
    // swallowed by the block before it. Refused: any other error, which the loop then requires to
    // be RemovalChangesStructure.
    enum Verdict { Kept, Refused, NotFound };
    struct Case {
        const char* name;
        std::string block;  // the note before the blank lines
        std::string tail;   // the bullet b and what follows it
        std::vector<Verdict> by_blanks;
    };
    // top puts b and c in a top-level tight list. in_item makes b the second item of a loose list
    // after the "- a" item that holds the block. Each case's block appends "- a\n\n" before its
    // content for this purpose.
    const std::string top = "- b\n- c\n";
    const std::string in_item = "- b\n\n- c\n";
    // Take "HTML block" with 0 blank lines: the note is "<div>\nx\n- b\n- c\n". The HTML block
    // runs until a blank line, so "- b" is HTML text, and the verdict is NotFound. With 1 or 2
    // blank lines, the block has already ended before the bullet, and the removal is Kept.
    const std::vector<Case> cases = {
        {"indented code", "    code\n", top, {Kept, Kept, Kept}},
        {"indented code in an item", "- a\n\n      code\n", in_item, {Kept, Kept, Kept}},
        {"closed fence", "```\ncode\n```\n", top, {Kept, Kept, Kept}},
        {"closed fence in an item", "- a\n\n  ```\n  code\n  ```\n", in_item, {Kept, Kept, Kept}},
        {"unclosed fence", "```\ncode\n", top, {NotFound, NotFound, NotFound}},
        {"unclosed fence in an item", "- a\n\n  ```\n  code\n", in_item, {Refused, Refused, Refused}},
        {"unclosed fence in a quote", "> ```\n> code\n", top, {Kept, Kept, Kept}},
        {"HTML block", "<div>\nx\n", top, {NotFound, Kept, Kept}},
        {"HTML block in an item", "- a\n\n  <div>\n", in_item, {Kept, Kept, Kept}},
        {"closed comment", "<!-- c -->\n", top, {Kept, Kept, Kept}},
        {"unclosed comment in an item", "- a\n\n  <!--\n  c\n", in_item, {Refused, Refused, Refused}},
    };
    for (const Case& c : cases) {
        for (std::size_t blanks = 0; blanks < 3; ++blanks) {
            SCOPED_TRACE(std::string(c.name) + ", blank lines: " + std::to_string(blanks));
            // The blank lines sit between the block and the bullet. For "indented code" with 1
            // blank line, the note is "    code\n\n- b\n- c\n".
            const std::string before = c.block + std::string(blanks, '\n');
            const std::string note = before + c.tail;
            // Every tail begins with the 4 bytes "- b\n", so dropping them gives the expected
            // result: "    code\n\n- c\n" in the example above.
            const std::string cut = before + c.tail.substr(4);  // without "- b\n"
            auto r = remove_bullet(note, "b", Scope{});
            const Verdict got = r ? Kept : r.error().kind == Kind::NoBullet ? NotFound : Refused;
            EXPECT_EQ(got, c.by_blanks[blanks]);
            if (r) {
                EXPECT_EQ(*r, cut);
            } else if (got == Refused) {
                EXPECT_EQ(r.error().kind, Kind::RemovalChangesStructure);
            }
            // Refused exactly where the cut would change a block's content.
            if (got != NotFound) {
                // The parser's verdict must agree with cmark's own view. The removal is Kept
                // exactly when every code and HTML literal is unchanged by the cut, and Refused
                // exactly when some literal would change. NotFound is skipped because there is no
                // cut to judge.
                EXPECT_EQ(got == Kept, code_and_html_literals(note) == code_and_html_literals(cut));
            }
        }
    }
}

// The edit made on the note's own buffer: whether the state changed says
// whether a byte did, and a refused note is left as it was. The edit on the
// note's text gives the same text or the same refusal.
std::string task(const std::string& note, const std::string& match, bool checked, const Scope& scope = {}) {
    // Edits a copy of the note in place and also runs the function that returns new text, so both
    // entry points are checked against each other on every case.
    std::string edited = note;
    auto changed = set_task_state_in_place(edited, match, scope, checked);
    const auto pure = set_task_state(note, match, scope, checked);
    // On refusal, the in-place buffer must be untouched, and the pure function must give the
    // identical error.
    if (!changed) {
        EXPECT_EQ(edited, note);
        EXPECT_EQ(pure, std::unexpected(changed.error()));
        return "error: " + changed.error().message();
    }
    // The returned flag is true exactly when some byte differs. For example, checking "- [X] buy"
    // leaves the uppercase X, changes nothing, and returns false.
    EXPECT_EQ(*changed, edited != note);
    // On success, the pure function must produce the same text as the in-place edit.
    EXPECT_EQ(pure, edited);
    return edited;
}

TEST(Task, SetsState) {
    struct Case {
        const char* name;
        std::string note, match;
        bool checked;
        std::string want;
        Scope scope = {};
    };
    // Checking writes a lowercase x into the box; unchecking writes a space. A box that already
    // has the wanted state is left as written, including an uppercase X. Blanks and tabs between
    // the marker and the box are kept as they are. Scope comes last in Case with a default, so
    // most rows omit it.
    const std::vector<Case> cases = {
        {"check", "- [ ] buy milk\n", "buy", true, "- [x] buy milk\n"},
        {"uncheck X", "- [X] buy\n", "buy", false, "- [ ] buy\n"},
        {"already checked stays X", "- [X] buy\n", "buy", true, "- [X] buy\n"},
        {"already unchecked", "- [ ] buy\n", "buy", false, "- [ ] buy\n"},
        {"star, plus and ordered markers", "* [ ] a\n+ [ ] b\n1. [ ] c\n", "c", true,
         "* [ ] a\n+ [ ] b\n1. [x] c\n"},
        {"blanks before the box", "-    [ ]\ttabbed\n", "tabbed", true, "-    [x]\ttabbed\n"},
        {"under a heading", "# A\n- [ ] t\n# B\n- [ ] t\n", "t", true, "# A\n- [x] t\n# B\n- [ ] t\n",
         under({"A"})},
        {"CR LF with frontmatter", "---\r\nk: v\r\n---\r\n- [ ] t\r\n", "t", true,
         "---\r\nk: v\r\n---\r\n- [x] t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(task(c.note, c.match, c.checked, c.scope), c.want);
    }
}

TEST(Task, Refusals) {
    struct Case {
        const char* name;
        std::string note, match;
        const char* want;
    };
    // A task needs exactly one space or x in its box, followed by blanks and text. The match is
    // compared case-sensitively with the text after the box on the marker line only. Continuation
    // lines are not part of it, and a match that includes the box is not found. With five spaces
    // after "-", "[ ] t" is indented code and not a task.
    const std::vector<Case> cases = {
        {"box glued to text", "- [ ]t\n", "t", "no task matching \"t\""},
        {"empty task text", "- [ ]\n", "t", "no task matching \"t\""},
        {"dash in the box", "- [-] t\n", "t", "no task matching \"t\""},
        {"two spaces in the box", "- [  ] t\n", "t", "no task matching \"t\""},
        {"indented code is no task", "-      [ ] t\n", "t", "no task matching \"t\""},
        {"match with the box", "- [ ] t\n", "[ ] t", "no task matching \"[ ] t\""},
        {"case-sensitive", "- [ ] Tea\n", "tea", "no task matching \"tea\""},
        {"continuation lines do not count", "- [ ] a\n  b\n", "a b", "no task matching \"a b\""},
        {"quoted task", "> - [ ] t\n", "t", "no task matching \"t\""},
        {"two tasks", "- [ ] tea\n- [x] tea too\n", "tea", "multiple tasks matching \"tea\""},
        {"invalid match", "- [ ] t\n", "", "invalid bullet \"\": it is empty"},
        {"bare carriage return", "- [ ] t\r", "t", "the note uses bare carriage-return line endings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(task(c.note, c.match, true), std::string("error: ") + c.want);
    }
    // A bullet path that names no bullet fails as NoBullet before any task is searched for, so
    // locating the scope comes before the task search.
    EXPECT_EQ(task("- [ ] t\n", "t", true, under({}, {"x"})), "error: no bullet matching \"x\"");
}

// The content summary of each item, gathered while the parse streams,
// against a scan of the parse's events from the item's start to the first
// item end: a single paragraph's text range, or none.
TEST(Remove, ItemContentMatchesEventScan) {
    using TextRange = std::pair<std::size_t, std::size_t>;  // {SIZE_MAX, 0}: not a single paragraph
    // Marks an item whose content is not a single paragraph, or has no inline text.
    const TextRange none{SIZE_MAX, 0};
    // Walks the events after the item's start up to the first Item end. Paragraph events are
    // counted, and inline events widen the range. Any other event means the item holds more than
    // one paragraph of text, so the scan returns none. A nested item is caught by its Item start
    // before its own end could stop the walk.
    const auto scan = [&](const std::vector<MdEvent>& events, std::size_t at) {
        std::size_t paragraphs = 0;
        TextRange text{SIZE_MAX, 0};
        for (std::size_t i = at + 1; i < events.size(); ++i) {
            const MdEvent& e = events[i];
            if (e.tag == MdTag::Item && e.phase == MdPhase::End) break;
            if (e.tag == MdTag::Paragraph) {
                // A second paragraph start makes the item none, even if every event after it is
                // inline.
                if (e.phase == MdPhase::Start && ++paragraphs > 1) return none;
                continue;
            }
            if (e.tag != MdTag::Inline) return none;
            text = {std::min(text.first, e.start), std::max(text.second, e.end)};
        }
        // An item with no inline events, such as "-\n", also yields none.
        return text.first == SIZE_MAX ? none : text;
    };
    // Feeds every event to ItemContentBuilder, which appends one ItemContent per item. These are
    // matched one for one, in order, with the Item start events.
    const auto check = [&](const std::string& text) {
        const std::vector<MdEvent> events = events_of(text);
        std::vector<ItemContent> contents;
        ItemContentBuilder builder(contents);
        for (const MdEvent& e : events) builder.event(e);
        std::size_t k = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].tag != MdTag::Item || events[i].phase != MdPhase::Start) continue;
            ASSERT_LT(k, contents.size());
            const ItemContent& c = contents[k++];
            // The summary's range must equal the range of the matching Item start event.
            EXPECT_EQ((Range{c.start, c.end}), (Range{events[i].start, events[i].end}));
            const TextRange got =
                c.text_start == ItemContent::kNone ? none : TextRange{c.text_start, c.text_end};
            EXPECT_EQ(got, scan(events, i)) << "item at " << c.start;
        }
        // The builder must not emit more summaries than there are items.
        EXPECT_EQ(k, contents.size());
    };
    const std::vector<std::pair<const char*, std::string>> shapes = {
        {"one line", "- a\n- b\n"},
        {"continuation and lazy line", "- a\n  more\nlazy\n- b\n"},
        {"nested list", "- a\n  - b\n  - c\n- d\n"},
        {"nested list, then text of the outer item", "- a\n  - b\n\n  after\n"},
        {"second paragraph", "- a\n\n  b\n- c\n"},
        {"code block", "- a\n\n      code\n- b\n"},
        {"fenced code first", "- ```\n  x\n  ```\n"},
        {"marker alone on its line", "-\n  a\n- b\n"},
        {"empty item", "-\n- b\n"},
        {"heading in an item", "- # h\n  text\n"},
        {"quote in an item", "- a\n  > q\n"},
        {"item in a quote", "> - a\n>   b\n> - c\n"},
        {"rule after the text", "- a\n  ***\n"},
        {"ordered, loose", "1. a\n\n2. b\n   c\n"},
    };
    for (const auto& [name, text] : shapes) {
        SCOPED_TRACE(name);
        check(text);
    }
    // After the hand-made shapes, the same check runs over every CommonMark example.
    for (const auto& example :
         test_support::read_commonmark_examples(test_support::commonmark_examples_path())) {
        SCOPED_TRACE("example " + std::to_string(example.number));
        check(example.markdown);
    }
}

// Over every CommonMark example: a removal cuts the bullet's whole lines or
// refuses; a task edit changes one byte at most and undoes cleanly.
TEST(Remove, SweepOverCommonMarkExamples) {
    const auto examples = test_support::read_commonmark_examples(test_support::commonmark_examples_path());
    // Pins the example count, so a truncated or missing examples file fails here instead of
    // sweeping over nothing.
    ASSERT_EQ(examples.size(), 652u);
    std::size_t removed = 0;
    std::size_t toggled = 0;
    for (const auto& example : examples) {
        SCOPED_TRACE("example " + std::to_string(example.number));
        const std::string& note = example.markdown;
        const ParsedBody parsed(note);
        for (const Range& item : parsed.outline.items) {
            // The match is the item's first line with its list marker stripped, which is what a
            // user would type for that bullet.
            const std::size_t m = marker_offset(note, item.start, item.end);
            const std::string text(strip_list_marker(first_line(note.substr(m))));
            // Many items are refused; only successful removals are checked for their shape.
            if (auto r = remove_bullet(note, text, Scope{}); r) {
                ++removed;
                const std::size_t ls = line_start_at(note, m);
                // cut is the number of bytes removed. The result must equal the note with those
                // bytes taken out starting at the bullet's line start. For "- a\n- b\n" and bullet
                // b: ls is 4, cut is 4, and the result is "- a\n".
                const std::size_t cut = note.size() - r->size();
                ASSERT_GT(cut, 0u);
                EXPECT_EQ(*r, note.substr(0, ls) + note.substr(ls + cut));
                const std::size_t c1 = ls + cut;
                // The removed range ends at the end of the note or just after a line terminator,
                // so only whole lines go.
                EXPECT_TRUE(c1 == note.size() || note[c1 - 1] == '\n' || note[c1 - 1] == '\r');
            }
            // The same bullet made a task: its box is the one byte that may change.
            if (text.empty()) continue;
            // Inserting "[ ] " where the bullet's text starts turns the same bullet into an
            // unchecked task.
            const std::size_t at = bullet_text_range(parsed.lines, item).start;
            const std::string boxed = note.substr(0, at) + "[ ] " + note.substr(at);
            auto checked = set_task_state(boxed, text, Scope{}, true);
            // The boxed note may be refused, for example because of duplicate matches, and is then
            // skipped.
            if (!checked) continue;
            ++toggled;
            // Checking keeps the size and changes exactly one byte: the space inside the box
            // becomes an x.
            ASSERT_EQ(checked->size(), boxed.size());
            std::size_t diff = 0;
            for (std::size_t i = 0; i < boxed.size(); ++i) diff += (*checked)[i] != boxed[i];
            EXPECT_EQ(diff, 1u);
            auto back = set_task_state(*checked, text, Scope{}, false);
            ASSERT_TRUE(back);
            // Unchecking must give back the boxed note byte for byte.
            EXPECT_EQ(*back, boxed);
        }
    }
    // Without these floors, a sweep that refused everything would pass.
    EXPECT_GT(removed, 50u);  // the sweep must really remove and toggle
    EXPECT_GT(toggled, 50u);
}

}  // namespace
}  // namespace plonte
