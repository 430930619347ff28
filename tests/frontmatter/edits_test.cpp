// The property operations: results on whole notes, nothing-to-do cases that
// return the input, and refusals in their order.
#include <gtest/gtest.h>

#include "frontmatter/frontmatter.hpp"

namespace plonte {
namespace {

// Drives the four property edits through one dispatcher and compares whole output texts, turning
// failures into an "error: " string so successes and refusals share one table. Results covers
// edits on full notes, nothing-to-do cases whose output equals the input, and which refusal wins
// when two apply. GetProperty covers reads: no block or no key gives an empty optional, while
// duplicates, opaque values and bad keys give errors. SetValuesReadBack checks that awkward values
// written by set_property and add_list_item read back unchanged through get_property.
constexpr std::string_view bom = "\xEF\xBB\xBF";

enum class Op { Set, Unset, Add, Remove };

// Maps each Op to its edit; unset_property takes no argument, so arg is ignored for Unset.
std::expected<std::string, FrontmatterError> run(Op op, std::string_view text, std::string_view key,
                                                 std::string_view arg) {
    switch (op) {
        case Op::Set: return set_property(text, key, arg);
        case Op::Unset: return unset_property(text, key);
        case Op::Add: return add_list_item(text, key, arg);
        case Op::Remove: return remove_list_item(text, key, arg);
    }
    // Reached only for an Op value outside the four enumerators; returning the text unchanged
    // gives every control path a result.
    return std::string(text);
}

// The new text, or "error: " and the message.
std::string outcome(Op op, std::string_view text, std::string_view key, std::string_view arg) {
    const auto result = run(op, text, key, arg);
    // Flattening both outcomes to one string lets a single EXPECT_EQ check either, e.g. a refused
    // set on a duplicate key prints as "error: multiple properties named \"k\"".
    return result ? *result : "error: " + result.error().message();
}

TEST(PropertyEdits, Results) {
    struct Case {
        const char* name;
        Op op;
        std::string text;
        std::string key;
        std::string arg;
        std::string expected;
    };
    // A block whose opening fence ends in CR LF; the set and add rows expect every new line
    // written into it to end in CR LF as well.
    const std::string crlf = "---\r\na: 1\r\n---\r\nbody\r\n";
    // Each row gives the whole note before and after, so placement, line endings and untouched
    // bytes are all checked. The refusal rows each combine two faults and expect the message of
    // the check that runs first: key before value, value before the note's shape, a foreign block
    // before a duplicate key, and list shape after both.
    const Case cases[] = {
        // set
        {"set creates a block", Op::Set, "# Title\n", "k", "v", "---\nk: v\n---\n# Title\n"},
        {"set creates a block after the mark", Op::Set, std::string(bom) + "x", "k", "v",
         std::string(bom) + "---\nk: v\n---\nx"},
        {"set on an empty note", Op::Set, "", "k", "v", "---\nk: v\n---\n"},
        {"set replaces in place", Op::Set, "---\na: 1\nk: old\nb: 2\n---\n", "k", "new",
         "---\na: 1\nk: new\nb: 2\n---\n"},
        {"set appends after trailing comment", Op::Set, "---\na: 1\n# end\n---\nx", "k", "v",
         "---\na: 1\n# end\nk: v\n---\nx"},
        {"set in a CR LF block", Op::Set, crlf, "k", "v", "---\r\na: 1\r\nk: v\r\n---\r\nbody\r\n"},
        {"set replaces a block list", Op::Set, "---\nk:\n  - a\n  - b\n# c\nz: 1\n---\n", "k", "v",
         "---\nk: v\n# c\nz: 1\n---\n"},
        {"set replaces an opaque value", Op::Set, "---\nk: a\n  b\n---\n", "k", "v", "---\nk: v\n---\n"},
        {"set empty value", Op::Set, "", "k", "", "---\nk: \"\"\n---\n"},
        {"set quoted value", Op::Set, "", "k", "a: \"b\"", "---\nk: \"a: \\\"b\\\"\"\n---\n"},
        {"set canonicalises the line", Op::Set, "---\nk:   'v'\n---\n", "k", "v", "---\nk: v\n---\n"},
        {"set leaves an unclosed fence as body", Op::Set, "---\nx\n", "k", "v", "---\nk: v\n---\n---\nx\n"},
        {"set in a block closed by a bare fence", Op::Set, "---\n---", "k", "v", "---\nk: v\n---"},
        // unset
        {"unset the only property drops fences", Op::Unset, std::string(bom) + "---\nk: v\n---\nx", "k", "",
         std::string(bom) + "x"},
        {"unset keeps a remaining comment", Op::Unset, "---\nk: v\n# c\n---\nx", "k", "", "---\n# c\n---\nx"},
        {"unset keeps the block before a body block", Op::Unset, "---\nk: v\n---\n---\na: 1\n---\n", "k", "",
         "---\n---\n---\na: 1\n---\n"},
        {"unset a multi-line property", Op::Unset, "---\na: 1\nk:\n  - x\nb: 2\n---\n", "k", "",
         "---\na: 1\nb: 2\n---\n"},
        {"unset absent key", Op::Unset, "---\na: 1\n---\n", "k", "", "---\na: 1\n---\n"},
        {"unset without a block", Op::Unset, "text\n", "k", "", "text\n"},
        // add
        {"add creates a list", Op::Add, "---\na: 1\n# c\n---\n", "tags", "x",
         "---\na: 1\n# c\ntags:\n  - x\n---\n"},
        {"add creates a block", Op::Add, "body", "tags", "x", "---\ntags:\n  - x\n---\nbody"},
        {"add rewrites a flow list", Op::Add, "---\ntags: [a, 'b']\nz: 1\n---\n", "tags", "c d",
         "---\ntags:\n  - a\n  - b\n  - c d\nz: 1\n---\n"},
        {"add to an empty list", Op::Add, "---\ntags: []\n---\n", "tags", "#x",
         "---\ntags:\n  - \"#x\"\n---\n"},
        {"add present item keeps the text", Op::Add, "---\ntags: [a,  b]\n---\n", "tags", "b",
         "---\ntags: [a,  b]\n---\n"},
        {"add in a CR LF block", Op::Add, crlf, "t", "x", "---\r\na: 1\r\nt:\r\n  - x\r\n---\r\nbody\r\n"},
        {"add keeps flow form before an indented comment", Op::Add, "---\ntags: [a]\n# c\n  # d\nz: 1\n---\n",
         "tags", "b c", "---\ntags: [a, b c]\n# c\n  # d\nz: 1\n---\n"},
        {"add keeps flow form before a dash line", Op::Add, "---\nt: ['a']\n- x\n---\n", "t", "[b], \"c\"",
         "---\nt: [a, \"[b], \\\"c\\\"\"]\n- x\n---\n"},
        // remove
        {"remove keeps flow form before a dash line", Op::Remove, "---\nt: [a, '', b]\n-\n---\n", "t", "b",
         "---\nt: [a, \"\"]\n-\n---\n"},
        {"remove every copy", Op::Remove, "---\nt:\n- a\n- b\n- a\n---\n", "t", "a", "---\nt:\n  - b\n---\n"},
        {"remove the last item", Op::Remove, "---\nt: [a]\n---\n", "t", "a", "---\nt: []\n---\n"},
        {"remove absent item", Op::Remove, "---\nt: [ a ]\n---\n", "t", "b", "---\nt: [ a ]\n---\n"},
        {"remove from absent key", Op::Remove, "---\na: 1\n---\n", "t", "a", "---\na: 1\n---\n"},
        {"remove without a block", Op::Remove, "x", "t", "a", "x"},
        // refusals, in order
        {"key before value", Op::Set, "", "a:b", "x\ny",
         "error: invalid property key \"a:b\": it contains a colon"},
        {"value before the note", Op::Add, "---\n- a\n---\n", "k", "x\x01",
         "error: property values cannot hold unprintable characters, got \"x\\u{1}\""},
        {"set on a foreign block", Op::Set, "---\n- a\n---\n", "k", "v",
         "error: the frontmatter is a single value, not properties"},
        {"unset on a foreign block", Op::Unset, "---\nplain\n---\n", "k", "",
         "error: the frontmatter is a single value, not properties"},
        {"foreign before duplicate", Op::Remove, "---\n[x]: 1\nk: a\nk: b\n---\n", "k", "a",
         "error: the frontmatter is a single value, not properties"},
        {"set duplicate", Op::Set, "---\nk: a\nk: b\n---\n", "k", "v",
         "error: multiple properties named \"k\""},
        {"unset duplicate", Op::Unset, "---\nk: a\nk: b\n---\n", "k", "",
         "error: multiple properties named \"k\""},
        {"add to text", Op::Add, "---\nk: a\n---\n", "k", "v", "error: property \"k\" is not a list"},
        {"remove from text", Op::Remove, "---\nk: a\n---\n", "k", "v", "error: property \"k\" is not a list"},
        {"add to opaque", Op::Add, "---\nk: [a,]\n---\n", "k", "v",
         "error: property \"k\" is not a text or list value"},
        {"remove from opaque", Op::Remove, "---\nk:\n  a: 1\n---\n", "k", "v",
         "error: property \"k\" is not a text or list value"},
    };
    // EXPECT_EQ rather than ASSERT keeps later rows running after a mismatch, and the trace names
    // the failing row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.op, c.text, c.key, c.arg), c.expected);
    }
}

TEST(PropertyEdits, GetProperty) {
    using V = PropertyValue;
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        // Holds the value, nullopt for no block or no key, or the exact error; comparing whole
        // expected objects needs PropertyValue and FrontmatterError to support ==.
        std::expected<std::optional<PropertyValue>, FrontmatterError> expected;
    };
    const Case cases[] = {
        {"no block", "k: v\n", "k", std::nullopt},
        {"absent key", "---\na: 1\n---\n", "k", std::nullopt},
        {"text", "---\nk: \"v w\"\n---\n", "k", V{V::Text{"v w"}}},
        {"list", "---\nk:\n  - a\n---\n", "k", V{V::List{{"a"}}}},
        {"found in a foreign block", "---\n- x\nk: v\n---\n", "k", V{V::Text{"v"}}},
        {"duplicate", "---\nk: 1\nk: 2\n---\n", "k",
         std::unexpected(FrontmatterError{FrontmatterError::DuplicateKey{"k"}})},
        {"opaque", "---\nk: a\n  b\n---\n", "k",
         std::unexpected(FrontmatterError{FrontmatterError::Opaque{"k"}})},
        {"invalid key", "", " k",
         std::unexpected(
             FrontmatterError{FrontmatterError::InvalidKey{" k", "it has leading or trailing whitespace"}})},
    };
    // Reading is looser than editing: the "found in a foreign block" row finds k in a block that
    // set_property refuses as a single value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_property(c.text, c.key), c.expected);
    }
}

TEST(PropertyEdits, SetValuesReadBack) {
    // Values that would misread if written plain, such as leading dashes or hashes, colon-space,
    // quotes, brackets, braces, tabs, backslashes, block indicators and multi-byte UTF-8, each of
    // which must survive a write and a read.
    const std::string values[] = {
        "",
        " ",
        "plain",
        "a: b",
        "\"quoted\"",
        "'single'",
        "back\\slash",
        "- dash",
        "-",
        "#",
        "x #y",
        "tab\there",
        "trailing:",
        "[not, a, list]",
        "{map}",
        "caf\xC3\xA9",
        "\xC2\xA0nbsp",
        "\xE2\x80\x8B",
        "|",
        ">",
        "%",
        "@",
        "`",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The base note has a CR LF block, so each value is written as a new line in that block
        // and read back from it.
        const auto text = set_property("---\r\nz: 1\r\n---\r\n", "k", value);
        ASSERT_TRUE(text);
        EXPECT_EQ(get_property(*text, "k"), PropertyValue{PropertyValue::Text{value}});
        // The same value added as the only item of a new list l must read back as a one-item list,
        // which checks the list writer's quoting too.
        const auto listed = add_list_item(*text, "l", value);
        ASSERT_TRUE(listed);
        EXPECT_EQ(get_property(*listed, "l"), PropertyValue{PropertyValue::List{{value}}});
    }
}

}  // namespace
}  // namespace plonte
