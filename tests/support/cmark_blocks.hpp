// The blocks of a text as cmark itself sees them, read straight from its tree:
// the independent view that tests hold the structure edits to.
#pragma once

#include <cmark.h>

#include <string>
#include <vector>

namespace plonte::test_support {

struct CmarkBlock {
    cmark_node_type type;
    int line = 0;  // where the block starts
    int column = 0;
    std::string content;  // the literal of code and HTML, the text of paragraphs and headings
    bool empty = false;   // holds no block (items)
    bool operator==(const CmarkBlock&) const = default;
};

inline std::string cmark_text_of(cmark_node* node) {
    std::string out;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) out += '\n';
        if (const char* literal = cmark_node_get_literal(child)) out += literal;
        out += cmark_text_of(child);
    }
    return out;
}

// Every block of the text in document order.
inline std::vector<CmarkBlock> cmark_blocks(const std::string& text) {
    std::vector<CmarkBlock> out;
    cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_SOURCEPOS);
    cmark_iter* iter = cmark_iter_new(doc);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (ev != CMARK_EVENT_ENTER || type == CMARK_NODE_DOCUMENT || type > CMARK_NODE_LAST_BLOCK) continue;
        CmarkBlock block{type, cmark_node_get_start_line(node), cmark_node_get_start_column(node), {}, false};
        if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
            block.content = cmark_node_get_literal(node);
        else if (type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING)
            block.content = cmark_text_of(node);
        block.empty = cmark_node_first_child(node) == nullptr;
        out.push_back(std::move(block));
    }
    cmark_iter_free(iter);
    cmark_node_free(doc);
    return out;
}

}  // namespace plonte::test_support
