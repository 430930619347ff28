// Prefix validation, heading titles, sections, bullet paths and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/internal.hpp"
#include "support/parsed.hpp"

namespace plonte {
namespace {

using test_support::ParsedBody;

using Kind = StructureError::Kind;

TEST(Scope, Messages) {
    struct Case {
        StructureError error;
        std::string want;
    };
    // A prefix longer than the bound is shown by its first 64 bytes, then "...", then its full
    // length in bytes.
    const std::string h64(64, 'h');
    // The message quotes the prefix with escapes: a newline as \n, a tab as \t, and a quote and
    // backslash each get a backslash. A Kind without a prefix still has its own fixed sentence,
    // for example UnclosedFence.
    const std::vector<Case> cases = {
        {{Kind::InvalidHeading, "", "it is empty"}, "invalid heading \"\": it is empty"},
        {{Kind::InvalidBullet, "a\nb", "it contains a line break"},
         "invalid bullet \"a\\nb\": it contains a line break"},
        {{Kind::NoHeading, "say \"hi\"", ""}, "no heading matching \"say \\\"hi\\\"\""},
        {{Kind::MultipleHeadings, "H", ""}, "multiple headings matching \"H\""},
        {{Kind::NoBullet, "b", ""}, "no bullet matching \"b\""},
        {{Kind::MultipleBullets, "b", ""}, "multiple bullets matching \"b\""},
        {{Kind::UnclosedFence, "", ""}, "the target ends inside an unclosed code fence"},
        {{Kind::UnclosedHtml, "", ""}, "the target ends inside unclosed raw HTML"},
        {{Kind::BareCarriageReturn, "", ""}, "the note uses bare carriage-return line endings"},
        {{Kind::EntryChangesStructure, "", ""}, "the entry would change the structure around it"},
        {{Kind::NestedContent, "t", ""}, "the bullet matching \"t\" holds nested content"},
        {{Kind::RemovalChangesStructure, "", ""}, "the removal would change the structure around it"},
        {{Kind::NoTask, "t", ""}, "no task matching \"t\""},
        {{Kind::MultipleTasks, "t", ""}, "multiple tasks matching \"t\""},
        {{Kind::SharedLine, "t\t", ""}, "the bullet matching \"t\\t\" shares its line with another bullet"},
        // A prefix past the bound shows its start and length, the rest of the message after it.
        {{Kind::InvalidHeading, std::string(5000, 'h') + "\n", "it contains a line break"},
         "invalid heading \"" + h64 + "...\" (5001 bytes): it contains a line break"},
        {{Kind::SharedLine, std::string(5000, 'h'), ""},
         "the bullet matching \"" + h64 + "...\" (5000 bytes) shares its line with another bullet"},
    };
    // message() and fmt_structure_error must produce the same text for every error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.error.message(), c.want);
        EXPECT_EQ(fmt_structure_error(c.error), c.want);
    }
}

// A lone CR counts as a line break in a prefix, just as LF does.
TEST(Scope, ValidatePrefixAndCarriageReturns) {
    EXPECT_TRUE(validate_prefix("ok", PrefixRole::Heading));
    EXPECT_EQ(validate_prefix("", PrefixRole::Heading).error(),
              (StructureError{Kind::InvalidHeading, "", "it is empty"}));
    EXPECT_EQ(validate_prefix("a\rb", PrefixRole::Bullet).error(),
              (StructureError{Kind::InvalidBullet, "a\rb", "it contains a line break"}));
    EXPECT_EQ(validate_prefix("a\n", PrefixRole::Bullet).error().reason, "it contains a line break");

    EXPECT_FALSE(has_bare_carriage_return("a\r\nb\r\n"));
    EXPECT_FALSE(has_bare_carriage_return(""));
    // A CR counts as bare only when no LF follows it, and that includes a CR as the last byte, as
    // in "a\r\nb\r".
    EXPECT_TRUE(has_bare_carriage_return("a\rb"));
    EXPECT_TRUE(has_bare_carriage_return("a\r\nb\r"));
}

TEST(Scope, HeadingTitles) {
    struct Case {
        std::string body;
        const char* want;
    };
    // A closing run of # is dropped only when a blank precedes it. So "## Word##" keeps "Word##",
    // and "### ###" has an empty title. "#not atx" has no space after the #, so it is paragraph
    // text that "---" turns into a setext heading.
    const std::vector<Case> cases = {
        {"## Word ##\n", "Word"},
        {"## Word##\n", "Word##"},
        {"### ###\n", ""},
        {"#\n", ""},
        {"  # Title   \n", "Title"},
        {"#\tTab\t#\t\n", "Tab"},
        {"Setext line\n===\n", "Setext line"},
        {"#not atx\n---\n", "#not atx"},
        {"## A # ##\n", "A #"},
        {"# Title\r\n", "Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ParsedBody parsed(c.body);
        const Outline& o = parsed.outline;
        // Each body holds exactly one heading, so the title always comes from that one.
        ASSERT_EQ(o.headings.size(), 1u);
        EXPECT_EQ(heading_title(c.body, o.headings[0]), c.want);
    }
}

// Returns the text of the section under the heading path, without the heading line itself, or the
// error message.
std::string section(const std::string& body, const std::vector<std::string>& under) {
    const auto r = find_heading_section(body, ParsedBody(body).outline.headings, under);
    if (!r) return "error: " + r.error().message();
    return body.substr(r->start, r->end - r->start);
}

TEST(Scope, HeadingSections) {
    const std::string body =
        "# Alpha\n"
        "a\n"
        "## Work\n"
        "w\n"
        "### Deep\n"
        "d\n"
        "## Home\n"
        "h\n"
        "# Beta\n"
        "## Work\n"
        "bw\n";
    struct Case {
        std::vector<std::string> under;
        const char* want;
    };
    // An empty path gives the whole body. A section runs up to the next heading of the same or a
    // higher level, so {"Alpha"} ends at "# Beta" and {"Alpha", "Work"} ends at "## Home". Each
    // later name is looked for only inside the section before it. Titles match by prefix ("Alp")
    // and case-sensitively, so "Work" alone is ambiguous.
    const std::vector<Case> cases = {
        {{}, body.c_str()},
        {{"Alpha"}, "a\n## Work\nw\n### Deep\nd\n## Home\nh\n"},
        {{"Alpha", "Work"}, "w\n### Deep\nd\n"},
        {{"Beta", "Work"}, "bw\n"},
        {{"Work"}, "error: multiple headings matching \"Work\""},
        {{"Alp"}, "a\n## Work\nw\n### Deep\nd\n## Home\nh\n"},
        {{"alpha"}, "error: no heading matching \"alpha\""},
        {{"Alpha", "Beta"}, "error: no heading matching \"Beta\""},
        {{"Beta", "Work", "x"}, "error: no heading matching \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(section(body, c.under), c.want);
    }
    // A heading that begins another heading's title: both match.
    EXPECT_EQ(section("# Plan\n# Plans\n", {"Plan"}), "error: multiple headings matching \"Plan\"");
    // Empty section; headings in items and quotes neither match nor end a section.
    EXPECT_EQ(section("# A\n# B\n", {"A"}), "");
    // Headings inside a list item or a quote neither end section A nor can be matched themselves.
    EXPECT_EQ(section("# A\n- # B\n> # C\nx\n", {"A"}), "- # B\n> # C\nx\n");
    EXPECT_EQ(section("# A\n- # B\n", {"B"}), "error: no heading matching \"B\"");
    EXPECT_EQ(section("no headings\n", {"A"}), "error: no heading matching \"A\"");
}

// Returns the body text of the range that locate_scope finds for the heading and bullet paths, or
// the error message.
std::string scope_text(const std::string& body, Scope scope) {
    const ParsedBody parsed(body);
    const auto r = locate_scope(parsed.lines, parsed.outline, scope);
    if (!r) return "error: " + r.error().message();
    return body.substr(r->start, r->end - r->start);
}

TEST(Scope, BulletPaths) {
    const std::string body =
        "# Tasks\n"
        "- one\n"
        "  - sub\n"
        "    - leaf\n"
        "1. two\n"
        "- two more\n"
        "> - quoted\n"
        "- [ ] box\n"
        "- - same line\n";
    struct Case {
        std::vector<std::string> under;
        std::vector<std::string> bullets;
        const char* want;
    };
    // The range starts at the bullet's text after the marker and runs through its nested lines. A
    // bullet path need not name every level: {"one", "leaf"} skips "sub". Quoted bullets are not
    // found. A task's text includes its box, so "box" alone finds nothing. On "- - same line", the
    // outer bullet's text begins "- same", so "same" matches only the inner bullet.
    const std::vector<Case> cases = {
        {{}, {"one"}, "one\n  - sub\n    - leaf\n"},
        {{"Tasks"}, {"one", "leaf"}, "leaf\n"},
        {{}, {"one", "sub", "leaf"}, "leaf\n"},
        {{}, {"two"}, "error: multiple bullets matching \"two\""},
        {{}, {"two "}, "two more\n"},
        {{}, {"quoted"}, "error: no bullet matching \"quoted\""},
        {{}, {"one", "two"}, "error: no bullet matching \"two\""},
        {{}, {"box"}, "error: no bullet matching \"box\""},
        {{}, {"[ ] b"}, "[ ] box\n"},
        {{}, {"- same"}, "- same line\n"},
        {{}, {"same"}, "same line\n"},
        {{"Nope"}, {"one"}, "error: no heading matching \"Nope\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(scope_text(body, Scope{c.under, c.bullets, BulletIndent::Tab}), c.want);
    }
    // Marker and blanks do not count: "1. x" and "-   x" have the same bullet text.
    EXPECT_EQ(scope_text("1. x\n-   x\n", Scope{{}, {"x"}, BulletIndent::Tab}),
              "error: multiple bullets matching \"x\"");
}

}  // namespace
}  // namespace plonte
