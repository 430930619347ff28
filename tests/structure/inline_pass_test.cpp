// The edits' parses leave out cmark's inline pass (structure/inline_pass.hpp):
// their blocks must be those of a whole parse, field for field, and the pass
// must be left out only where the edits ask for it.
#include <gtest/gtest.h>

#include <cmark.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "structure/inline_pass.hpp"
#include "support/commonmark_examples.hpp"

namespace plonte {
namespace {

constexpr bool kWrapped =
#ifdef PLONTE_SKIP_INLINE_PASS
    true;
#else
    false;
#endif

// What the edits' walk reads of a block node, and where it sits in the tree.
struct BlockNode {
    int depth = 0;
    cmark_node_type type = CMARK_NODE_NONE;
    int start_line = 0, start_column = 0, end_line = 0, end_column = 0;
    int heading_level = 0;
    cmark_list_type list_type = CMARK_NO_LIST;
    cmark_delim_type list_delim = CMARK_NO_DELIM;
    int list_start = 0;
    bool list_tight = false;
    std::string fence_info;
    std::string literal;  // of code and HTML blocks
    bool operator==(const BlockNode&) const = default;
};

void PrintTo(const BlockNode& b, std::ostream* os) {
    *os << std::string(static_cast<std::size_t>(b.depth) * 2, ' ') << "type " << b.type << " " << b.start_line
        << ":" << b.start_column << "-" << b.end_line << ":" << b.end_column << " level " << b.heading_level
        << " list " << b.list_type << "/" << b.list_delim << "/" << b.list_start
        << (b.list_tight ? " tight" : "") << " info " << ::testing::PrintToString(b.fence_info) << " literal "
        << ::testing::PrintToString(b.literal) << "\n";
}

const char* literal_or_empty(const char* s) { return s != nullptr ? s : ""; }

struct Parse {
    std::vector<BlockNode> blocks;
    int inline_nodes = 0;
};

void collect(cmark_node* node, int depth, Parse& out) {
    const cmark_node_type type = cmark_node_get_type(node);
    if (type > CMARK_NODE_LAST_BLOCK) {
        ++out.inline_nodes;
    } else {
        BlockNode b;
        b.depth = depth;
        b.type = type;
        b.start_line = cmark_node_get_start_line(node);
        b.start_column = cmark_node_get_start_column(node);
        b.end_line = cmark_node_get_end_line(node);
        b.end_column = cmark_node_get_end_column(node);
        if (type == CMARK_NODE_HEADING) b.heading_level = cmark_node_get_heading_level(node);
        if (type == CMARK_NODE_LIST) {
            b.list_type = cmark_node_get_list_type(node);
            b.list_delim = cmark_node_get_list_delim(node);
            b.list_start = cmark_node_get_list_start(node);
            b.list_tight = cmark_node_get_list_tight(node) != 0;
        }
        if (type == CMARK_NODE_CODE_BLOCK) b.fence_info = literal_or_empty(cmark_node_get_fence_info(node));
        if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
            b.literal = literal_or_empty(cmark_node_get_literal(node));
        out.blocks.push_back(std::move(b));
    }
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child))
        collect(child, depth + 1, out);
}

// A parse with the options the edits give it.
Parse parse(const std::string& text) {
    cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_SOURCEPOS);
    Parse out;
    collect(doc, 0, out);
    cmark_node_free(doc);
    return out;
}

Parse blocks_only_parse(const std::string& text) {
    const BlocksOnlyParse blocks_only;
    return parse(text);
}

// `text` with `first` before its first line and `rest` before each other.
std::string set_in(const std::string& text, const std::string& first, const std::string& rest) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        out += (at == 0 ? first : rest) + text.substr(at, end - at);
        at = end;
    }
    return out;
}

// Blocks around the places where inline syntax meets block structure:
// reference definitions (taken out of paragraphs before the pass), setext
// underlines, code spans, links and HTML across lines, escapes and entities
// in info strings, set in lists and quotes.
std::string generated_note(std::mt19937& random) {
    static const char* const kBlocks[] = {
        "[ref]: /url \"title\"\n",
        "[ref]:\n/url\n'title'\n",
        "[ref]: <open\nnot a definition\n",
        "[a]: /a\n[b]: /b\nthen text [a][b]\n",
        "Title *em\nphasis*\n===\n",
        "a `code\n---\nspan`\n",
        "# heading `code` [link](/u) #\n",
        "###### six\n#seven\n",
        "text <span\ntitle=\"x\"> more\n",
        "link [t](/u\n\"title\") end\n",
        "hard  \nbreak\\\nline &copy; &#35; \\# \\[\n",
        "*a\n- b*\n",
        "```info `x` &amp; \\* \\`\ncode *not em*\n```\n",
        "~~~ ~~~\n- in code\n",
        "    indented [ref]\n",
        "<div>\n*x* [ref]\n</div>\n",
        "<!-- comment\n-->\n",
        "- a\n- [ ] b\n  more\n",
        "1. one\n2) two\n10. ten\n",
        "* x\n\n  y\n* z\n",
        "-\n  lazy\n",
        "> q *e\nlazy f*\n",
        "***\n",
        "\n",
        "plain words\n",
    };
    static const char* const kPrefixes[] = {"", "", "- ", "> ", "3. ", "\t- "};
    std::string note;
    for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
        const std::string block = kBlocks[random() % std::size(kBlocks)];
        const std::string prefix = kPrefixes[random() % std::size(kPrefixes)];
        // The lines after the first indented to stay inside the container,
        // or not, as lazy lines.
        const std::string rest = prefix == "> "      ? "> "
                                 : random() % 4 == 0 ? ""
                                                     : std::string(prefix.size(), ' ');
        note += set_in(block, prefix, rest);
        if (random() % 3 == 0) note += "\n";
    }
    if (random() % 8 == 0) {
        std::string crlf;
        for (char c : note) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        note = crlf;
    }
    return note;
}

// The pass is left out only while a BlocksOnlyParse lives on this thread, and
// only in a build whose link wraps it.
TEST(InlinePass, LeftOutOnlyWhileAsked) {
    const std::string text = "# H *a*\n\npara `x` [l](/u)\n";
    struct Case {
        const char* name;
        int guards;       // nested BlocksOnlyParse
        int guards_left;  // still alive at the parse
        bool skipped_when_wrapped;
    };
    const std::vector<Case> cases = {
        {"no guard", 0, 0, false},
        {"guarded", 1, 1, true},
        {"inner guard gone, outer alive", 2, 1, true},
        {"every guard gone", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::optional<BlocksOnlyParse>> guards(static_cast<std::size_t>(c.guards));
        for (auto& g : guards) g.emplace();
        for (int k = c.guards; k > c.guards_left; --k) guards[static_cast<std::size_t>(k - 1)].reset();
        const Parse p = parse(text);
        EXPECT_EQ(p.inline_nodes == 0, kWrapped && c.skipped_when_wrapped)
            << p.inline_nodes << " inline nodes";
    }
}

// Every block of a parse without the pass, over the CommonMark examples
// (alone, as an item's content, quoted) and generated notes, equals that of
// a whole parse, in the tree's shape and every field the edits read.
TEST(InlinePass, BlocksEqualThoseOfAWholeParse) {
    if (!kWrapped) GTEST_SKIP() << "this build links cmark without the wrap: every parse is whole";
    struct Input {
        std::string name;
        std::string text;
    };
    std::vector<Input> inputs;
    for (const auto& ex : test_support::read_commonmark_examples(test_support::commonmark_examples_path())) {
        const std::string name = "example " + std::to_string(ex.number);
        inputs.push_back({name, ex.markdown});
        inputs.push_back({name + " as an item", set_in(ex.markdown, "- ", "  ")});
        inputs.push_back({name + " quoted", set_in(ex.markdown, "> ", "> ")});
    }
    ASSERT_GT(inputs.size(), 1'500u);
    std::mt19937 random(32);
    for (int n = 0; n < 3'000; ++n)
        inputs.push_back({"generated " + std::to_string(n), generated_note(random)});

    int differing = 0;
    for (const Input& in : inputs) {
        const Parse whole = parse(in.text);
        const Parse blocks_only = blocks_only_parse(in.text);
        EXPECT_EQ(blocks_only.inline_nodes, 0) << in.name;
        if (blocks_only.blocks != whole.blocks) {
            ADD_FAILURE() << in.name << ": " << ::testing::PrintToString(in.text) << "\nwhole parse:\n"
                          << ::testing::PrintToString(whole.blocks) << "\nwithout the inline pass:\n"
                          << ::testing::PrintToString(blocks_only.blocks);
            if (++differing == 5) break;
        }
    }
}

}  // namespace
}  // namespace plonte
