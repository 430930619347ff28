// Reading a block's lines: property extent, value shapes, quoted scalars and
// keys, and the foreign-block test; and writing values back.
#include <gtest/gtest.h>

#include "frontmatter/internal.hpp"

namespace plonte {
namespace {

// One entry as "line", or key=value/number of lines with the value as
// "text", ["item",...] or ?.
std::string describe(const BlockEntry& entry) {
    // Parses inner block text between LF fences and renders each entry as a short string, so one
    // table can pin down which lines become properties, how many lines each spans and whether its
    // value is text, a list or opaque. Further tests check double-quoted escapes through
    // parse_scalar and parse_double_quoted, which first lines make a block foreign, and that
    // format_property_value quotes exactly the values that could not read back plain, with
    // make_text_property and make_list_property writing the expected lines.
    const auto* p = entry.as_property();
    if (!p) return "line";
    std::string value;
    if (const auto* text = p->value.as_text()) {
        value = "\"" + text->text + "\"";
    } else if (const auto* list = p->value.as_list()) {
        value = "[";
        for (std::size_t i = 0; i < list->items.size(); ++i)
            value += (i ? ",\"" : "\"") + list->items[i] + "\"";
        value += "]";
    } else {
        value = "?";
    }
    // The trailing count is lines.size(), so a key line with two block items shows /3; it shows
    // where the property's extent ends.
    return p->key + "=" + value + "/" + std::to_string(p->lines.size());
}

std::string describe_block(const std::string& inner) {
    // The fences are LF and inner must end its own last line; otherwise the closing fence would
    // join that line and no block would be found.
    const NoteParts parts = parse_note("---\n" + inner + "---\n");
    if (!parts.frontmatter) return "no block";
    std::string out;
    for (const BlockEntry& entry : parts.frontmatter->entries)
        out += (out.empty() ? "" : ", ") + describe(entry);
    return out;
}

TEST(ReadBlock, ValueShapesAndExtent) {
    struct Case {
        const char* name;
        std::string inner;
        std::string expected;
    };
    // "?" marks an opaque value, one read as present but neither text nor list, which edits_test
    // shows add and remove refuse.
    const Case cases[] = {
        // Text values.
        {"plain", "title: Hello world\n", R"(title="Hello world"/1)"},
        {"colon and nothing", "k:\n", R"(k=""/1)"},
        {"colon and blanks", "k: \t \n", R"(k=""/1)"},
        {"blanks around value", "k:   v \t\n", R"(k="v"/1)"},
        {"CR LF line", "k: v\r\n", R"(k="v"/1)"},
        {"blank and hash is opaque", "k: a #b\n", "k=?/1"},
        {"hash inside a word", "k: a#b\n", R"(k="a#b"/1)"},
        {"dash inside a word", "k: -x\n", R"(k="-x"/1)"},
        {"colon space inside is opaque", "k: a: b\n", "k=?/1"},
        {"single quotes doubled", "k: 'it''s'\n", R"(k="it's"/1)"},
        {"text after single quote", "k: 'a'b'\n", "k=?/1"},
        {"double-quoted tab escape", "k: \"a\\tb\"\n", "k=\"a\tb\"/1"},
        {"double-quoted unicode escapes", "k: \"\\u00e9\\x41\\U0001F600\\_\"\n",
         "k=\"\xC3\xA9"
         "A\xF0\x9F\x98\x80\xC2\xA0\"/1"},
        {"line feed escape is opaque", "k: \"a\\nb\"\n", "k=?/1"},
        {"hex control escape is opaque", "k: \"\\x01\"\n", "k=?/1"},
        {"lone surrogate escape is opaque", "k: \"\\ud800\"\n", "k=?/1"},
        {"escape outside the table is opaque", "k: \"\\q\"\n", "k=?/1"},
        {"short hex escape is opaque", "k: \"\\x4\"\n", "k=?/1"},
        {"comment after quoted value is opaque", "k: \"a\" # c\n", "k=?/1"},
        {"unclosed quote is opaque", "k: \"abc\n", "k=?/1"},
        {"raw control character is opaque", "k: a\x01z\n", "k=?/1"},
        {"lone CR inside is opaque", "k: a\r\r\n", "k=?/1"},
        {"non-ASCII plain", "k: caf\xC3\xA9\n", "k=\"caf\xC3\xA9\"/1"},
        // Flow lists.
        {"empty brackets", "k: []\n", "k=[]/1"},
        {"brackets with blanks", "k: [  ]\n", "k=[]/1"},
        {"three item kinds", "k: [a, 'b c', \"d\\te\"]\n", "k=[\"a\",\"b c\",\"d\te\"]/1"},
        {"blanks around items", "k: [ a ,b ]\n", R"(k=["a","b"]/1)"},
        {"trailing comma", "k: [a,]\n", "k=?/1"},
        {"empty item", "k: [a,,b]\n", "k=?/1"},
        {"nested bracket", "k: [[a]]\n", "k=?/1"},
        {"nested brace", "k: [{a}]\n", "k=?/1"},
        {"quote inside plain item", "k: [a'b]\n", "k=?/1"},
        {"text after quoted item", "k: ['a' b]\n", "k=?/1"},
        {"unclosed bracket", "k: [a\n", "k=?/1"},
        {"lone bracket", "k: [\n", "k=?/1"},
        {"text after bracket", "k: [a] b\n", "k=?/1"},
        // Block lists.
        {"indented items", "k:\n  - a\n  - 'b'\n", R"(k=["a","b"]/3)"},
        {"column 0 items", "k:\n- a\n- b\n", R"(k=["a","b"]/3)"},
        {"lone dash is an empty item", "k:\n  -\n", R"(k=[""]/2)"},
        {"dash and blanks is opaque", "k:\n  - \n", "k=?/2"},
        {"blank line inside list", "k:\n  - a\n\n  - b\n", "k=?/4"},
        {"comment inside list", "k:\n  - a\n  # c\n  - b\n", "k=?/4"},
        {"mixed indentation", "k:\n  - a\n    - b\n", "k=?/3"},
        {"tab indentation", "k:\n\t- a\n", "k=?/2"},
        {"CR LF list", "k:\r\n  - a\r\n  - b\r\n", R"(k=["a","b"]/3)"},
        {"item needing quotes is opaque", "k:\n  - a: b\n", "k=?/2"},
        {"indented mapping is opaque", "k:\n  a: b\n", "k=?/2"},
        // Extent.
        {"indented line makes text opaque", "k: v\n  more\n", "k=?/2"},
        {"column 0 comment after text", "k: v\n# c\n", R"(k="v"/1, line)"},
        {"indented comment after text", "k: v\n  # c\n", R"(k="v"/1, line)"},
        {"trailing blank and comment lines", "k:\n  - a\n\n# c\nn: w\n", R"(k=["a"]/2, line, line, n="w"/1)"},
        {"indented comment kept before item", "k: v\n# c\n  x\n", "k=?/3"},
        {"dash after text stops the run", "k: v\n- x\n", R"(k="v"/1, line)"},
        {"next key stops the run", "a: 1\nb: 2\n", R"(a="1"/1, b="2"/1)"},
        // Keys.
        {"double-quoted key", "\"a key\": v\n", R"(a key="v"/1)"},
        {"single-quoted key, blanks before colon", "'k' : v\n", R"(k="v"/1)"},
        {"empty quoted key is a line", "'': v\n", "line"},
        {"quoted key without colon is a line", "'k' v\n", "line"},
        {"key cut at colon and blank", "a:b: c\n", R"(a:b="c"/1)"},
        {"blanks before colon dropped", "key \t: v\n", R"(key="v"/1)"},
        {"no colon and blank", "a:b\n", "line"},
        {"comment line", "# k: v\n", "line"},
        {"dash line", "- k: v\n", "line"},
        {"indented key", "  k: v\n", "line"},
        {"no-break space first", "\xC2\xA0k: v\n", "line"},
        {"colon alone", ": v\n", "line"},
    };
    // The extent rows show trailing blank and comment lines as separate entries unless an indented
    // line follows them, which pulls them into the property and makes it opaque.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe_block(c.inner), c.expected);
    }
}

TEST(ReadBlock, DoubleQuotedEscapes) {
    struct Case {
        const char* escape;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"\\t", "\t"},
        {"\\ ", " "},
        {"\\\"", "\""},
        {"\\/", "/"},
        {"\\\\", "\\"},
        {"\\_", "\xC2\xA0"},
        {"\\x41", "A"},
        {"\\u00FF", "\xC3\xBF"},
        {"\\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"\\0", std::nullopt},
        {"\\a", std::nullopt},
        {"\\b", std::nullopt},
        {"\\n", std::nullopt},
        {"\\v", std::nullopt},
        {"\\f", std::nullopt},
        {"\\r", std::nullopt},
        {"\\e", std::nullopt},
        {"\\N", std::nullopt},
        {"\\L", std::nullopt},
        {"\\P", std::nullopt},
        {"\\x7f", std::nullopt},
        {"\\uFFFE", std::nullopt},
        {"\\U00110000", std::nullopt},
        {"\\UFFFFFFFF", std::nullopt},
        {"\\uDFFF", std::nullopt},
        {"\\u12", std::nullopt},
        {"\\xg1", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escape);
        // Each escape is wrapped in double quotes and parsed as a whole scalar; nullopt marks an
        // escape the reader refuses, and accepted ones decode to the UTF-8 bytes in the table.
        EXPECT_EQ(parse_scalar("\"" + std::string(c.escape) + "\""), c.decoded);
    }
    // The consumed count covers the closing quote only.
    const auto quoted = parse_double_quoted("a\\\"b\" rest");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->text, "a\"b");
    // 5 counts a, the two-byte escape, b and the closing quote, 1 + 2 + 1 + 1, leaving " rest" for
    // the caller.
    EXPECT_EQ(quoted->consumed, 5u);
}

TEST(ForeignBlock, SingleValuesAreForeign) {
    struct Case {
        const char* name;
        std::string inner;
        bool foreign;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"properties", "a: 1\nb: 2\n", false},
        {"comments and blanks only", "# c\n\n  \n", false},
        {"comment before property", "# c\n\nk: v\n", false},
        {"dash items", "- a\n- b\n", true},
        {"plain text", "hello\n", true},
        {"indented property", "  k: v\n", true},
        {"tag", "!tag k: v\n", true},
        {"anchor", "&a k: v\n", true},
        {"alias", "*a: v\n", true},
        {"bracket key", "[a]: v\n", true},
        {"flow mapping", "{a: b}\n", true},
        {"quoted key is not foreign", "\"[a]\": v\n", false},
        {"later lines not examined", "k: v\nhello\n- a\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteParts parts = parse_note("---\n" + c.inner + "---\n");
        ASSERT_TRUE(parts.frontmatter);
        // Only the first line that is neither comment nor blank decides, as the last row shows; a
        // quoted key is a property even when its text looks like a flow collection.
        EXPECT_EQ(is_foreign_block(parts.frontmatter->entries), c.foreign);
    }
}

TEST(WriteValue, QuotesOnlyWhatCannotStandPlain) {
    struct Case {
        std::string value;
        std::string written;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain words", "plain words"},
        {"a-b#c:d", "a-b#c:d"},
        {"2024-01-02T03:04:05", "2024-01-02T03:04:05"},
        {"-x", "-x"},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"#tag", "\"#tag\""},
        {"[a]", "\"[a]\""},
        {"'q'", "\"'q'\""},
        {"-", "\"-\""},
        {"- item", "\"- item\""},
        {"a: b", "\"a: b\""},
        {"ends:", "\"ends:\""},
        {"a #b", "\"a #b\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\": \\o/", "\"say \\\"hi\\\": \\\\o/\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // In these rows a value stays plain unless it is empty, has edge blanks, starts with #, [,
        // a quote or a dash item, contains colon-space, space-hash or a tab, or ends in a colon;
        // quoting escapes backslashes and double quotes.
        EXPECT_EQ(format_property_value(c.value), c.written);
        // What is written reads back as the same text.
        EXPECT_EQ(describe_block("k: " + c.written + "\n"), "k=\"" + c.value + "\"/1");
    }
}

TEST(WriteValue, PropertyLines) {
    const auto text = make_text_property("k", "a: b", "\r\n");
    // The given line ending goes on the written line, and the value is quoted as
    // format_property_value would quote it.
    EXPECT_EQ(text.as_property()->lines, std::vector<std::string>{"k: \"a: b\"\r\n"});

    const auto list = make_list_property("tags", {"a", "", "b c"}, "\n");
    EXPECT_EQ(list.as_property()->lines,
              (std::vector<std::string>{"tags:\n", "  - a\n", "  - \"\"\n", "  - b c\n"}));
    EXPECT_EQ(list.as_property()->value, (PropertyValue{PropertyValue::List{{"a", "", "b c"}}}));

    const auto empty = make_list_property("tags", {}, "\r\n");
    // An empty list is written on one line in flow form rather than as a key with no items.
    EXPECT_EQ(empty.as_property()->lines, std::vector<std::string>{"tags: []\r\n"});
}

}  // namespace
}  // namespace plonte
