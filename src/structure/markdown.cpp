// The cmark adapter: one parse turned into MdEvents, and the conversion of
// cmark's line/column positions into byte offsets.
#include "structure/markdown.hpp"
#include "base/base.hpp"

#include <cmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "structure/cmark_arena.hpp"
#include "structure/inline_pass.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Maps cmark positions to byte offsets. cmark numbers lines from 1, splitting
// at LF, CR LF and lone CR; its columns count bytes from 1 in the line as it
// saw it: a leading byte order mark is dropped and every NUL became U+FFFD.
class LineMap {
public:
    // Without a carriage return the index's breaks are cmark's line ends, so
    // a second table is built only for a text that has one.
    LineMap(EditMemory& memory, const LineIndex& index)
        : text_(index.text()), ends_(&index.breaks()), own_ends_(memory) {
        if (text_.find('\r') != std::string_view::npos) {
            for (std::size_t i = 0; i < text_.size(); ++i) {
                if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
                if (text_[i] == '\n' || text_[i] == '\r') own_ends_.push_back(i);
            }
            ends_ = &own_ends_;
        }
        has_nul_ = text_.find('\0') != std::string_view::npos;
    }
    LineMap(const LineMap&) = delete;
    LineMap& operator=(const LineMap&) = delete;

    // Offset of the first byte of line `line` (1-based); the text's end past
    // the last line.
    std::size_t line_start(int line) const {
        if (line <= 1) return 0;
        const auto k = static_cast<std::size_t>(line - 2);
        return k < ends_->size() ? (*ends_)[k] + 1 : text_.size();
    }

    // Offset just after line `line`'s terminator (the text's end for the last).
    std::size_t line_end(int line) const {
        if (line < 1) return 0;
        const auto k = static_cast<std::size_t>(line - 1);
        return k < ends_->size() ? (*ends_)[k] + 1 : text_.size();
    }

    // Offset of 1-based byte column `column` of line `line`, clamped to the
    // line's content and moved back onto a character boundary.
    std::size_t offset(int line, int column) const {
        std::size_t pos = line_start(line);
        const std::size_t content_end = content_end_of(line);
        if (line == 1 && text_.starts_with(kBom)) pos = std::min(pos + kBom.size(), content_end);
        if (column <= 1) return pos;
        const auto want = static_cast<std::size_t>(column - 1);
        if (!has_nul_) {
            pos = std::min(pos + want, content_end);
        } else {
            // Nodes come in document order: go on from the last column found
            // on this line rather than walking it again.
            std::size_t done = 0;
            if (walked_line_ == line && walked_ <= want) {
                pos = walked_pos_;
                done = walked_;
            }
            while (pos < content_end && done < want) {
                const std::size_t w = text_[pos] == '\0' ? 3 : 1;
                if (w > want - done) break;
                done += w;
                ++pos;
            }
            walked_line_ = line;
            walked_ = done;
            walked_pos_ = pos;
        }
        const std::size_t first = line_start(line);
        while (pos > first && pos < text_.size() && is_utf8_continuation(text_[pos])) --pos;
        return pos;
    }

private:
    std::size_t content_end_of(int line) const {
        std::size_t end = line_end(line);
        const std::size_t start = line_start(line);
        if (end > start && text_[end - 1] == '\n') --end;
        if (end > start && text_[end - 1] == '\r') --end;
        return end;
    }

    std::string_view text_;
    const OffsetTable* ends_;  // the last byte of each line's terminator
    OffsetTable own_ends_;
    bool has_nul_ = false;
    mutable int walked_line_ = 0;  // the last line walked for NULs: columns done and where
    mutable std::size_t walked_ = 0;
    mutable std::size_t walked_pos_ = 0;
};

MdEvent make_event(MdPhase phase, MdTag tag, std::size_t start, std::size_t end) {
    MdEvent e{phase, tag, start, end, 0, false, std::nullopt};
    return e;
}

// The offset after the terminator of the line that holds the byte before `pos`.
std::size_t end_of_line(const LineIndex& lines, std::size_t pos) {
    if (pos == 0) return 0;
    const std::string_view text = lines.text();
    const std::size_t i = lines.line_end(pos);
    if (i == text.size()) return text.size();
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

// A parser call that may allocate, made so that running out of memory
// inside it ends in std::bad_alloc here.
template <class Call>
void guarded(CmarkArena& arena, Call&& call) {
    if (!arena.guard(std::forward<Call>(call))) throw std::bad_alloc();
}

// cmark does not say whether a code block is fenced. A fenced block's range
// starts with its fence and its content starts on the next line; an indented
// block's range starts with its first content line (or the indentation left
// over from a tab). The two agree only when the first content line repeats an
// opening fence that has an info string, which cmark does keep.
bool is_fenced(CmarkArena& arena, cmark_node* node, std::string_view from_start) {
    if (!from_start.starts_with("```") && !from_start.starts_with("~~~")) return false;
    const char* info = nullptr;
    guarded(arena, [&] { info = cmark_node_get_fence_info(node); });
    if (info != nullptr && *info != '\0') return true;
    const char* literal = nullptr;
    guarded(arena, [&] { literal = cmark_node_get_literal(node); });
    const std::string_view content = literal != nullptr ? std::string_view(literal) : std::string_view();
    const auto line = [](std::string_view s) { return s.substr(0, s.find_first_of("\r\n")); };
    return line(content) != line(from_start) || content.empty();
}

}  // namespace

std::size_t parser_buffer_need(std::string_view text) {
    std::size_t need = text.size() + 1;
    bool tab = false;
    for (const char c : text) {
        if (c == '\0') {
            need += 2;
        } else if (c == '\t') {
            tab = true;
        } else if (c == '\n' || c == '\r') {
            if (tab) need += 3;
            tab = false;
        }
    }
    return tab ? need + 3 : need;
}

bool parser_can_take(std::string_view text, std::size_t more) {
    if (more > kParserBufferLimit) return false;
    const std::size_t room = kParserBufferLimit - more;
    // A NUL widens to 3 bytes and a line's tab by 3 with the line break
    // beside it, so no text needs more than 3 bytes a byte and 3 more:
    // most texts need no count.
    if (room >= 3 && text.size() <= (room - 3) / 3) return true;
    return parser_buffer_need(text) <= room;
}

namespace {

// The walk of a parsed tree: its block nodes in document order, as events.
class TreeWalk {
public:
    TreeWalk(CmarkArena& arena, const LineIndex& breaks, const LineMap& lines, MdEventSink& sink)
        : arena_(arena),
          breaks_(breaks),
          lines_(lines),
          text_(breaks.text()),
          sink_(sink),
          inlines_(sink.wants_inlines()),
          open_{Open{Range{0, breaks.text().size()}}} {}

    // Every block of the document.
    void walk_all(cmark_node* doc) { walk(doc, cmark_node_first_child(doc), false); }

    // Each top-level block whose range holds start to end, and the blocks
    // inside it, as the walk of the whole document gives them.
    void walk_holding(cmark_node* doc, std::size_t start, std::size_t end) {
        for (cmark_node* top = cmark_node_first_child(doc); top != nullptr; top = cmark_node_next(top)) {
            const cmark_node_type type = cmark_node_get_type(top);
            if (!tag_of(type)) continue;
            const Range r = range_of(top, type);
            if (r.start <= start && end <= r.end) walk(doc, top, true);
        }
    }

private:
    // An open block element, innermost last: its range, for a child never
    // runs past its parent (cmark ends a fenced code block that its
    // container's end closes one line too late, on the line that closed the
    // container), and whether a list is tight or an item is in a tight list,
    // whose paragraphs are hidden.
    struct Open {
        Range range;
        bool tight = false;
    };

    static std::optional<MdTag> tag_of(cmark_node_type type) {
        switch (type) {
            case CMARK_NODE_PARAGRAPH: return MdTag::Paragraph;
            case CMARK_NODE_HEADING: return MdTag::Heading;
            case CMARK_NODE_BLOCK_QUOTE: return MdTag::BlockQuote;
            case CMARK_NODE_LIST: return MdTag::List;
            case CMARK_NODE_ITEM: return MdTag::Item;
            case CMARK_NODE_CODE_BLOCK: return MdTag::CodeBlock;
            case CMARK_NODE_HTML_BLOCK: return MdTag::HtmlBlock;
            case CMARK_NODE_THEMATIC_BREAK: return MdTag::Rule;
            default: return std::nullopt;  // inlines, and block kinds the parser never makes
        }
    }

    static bool is_container(MdTag tag) {
        return tag == MdTag::BlockQuote || tag == MdTag::List || tag == MdTag::Item;
    }

    static MdEvent with_details(MdEvent e, cmark_node* node) {
        if (e.tag == MdTag::Heading) e.level = cmark_node_get_heading_level(node);
        if (e.tag == MdTag::List && cmark_node_get_list_type(node) == CMARK_ORDERED_LIST)
            e.list_start = cmark_node_get_list_start(node);
        return e;
    }

    // cmark ends a setext heading, and a fenced code block that its
    // container's end closes, on the line that closed it rather than on its
    // own last line, and it lets every block still open at the end of the
    // text run over trailing blank lines. A block never runs into its
    // parent's end or its next sibling's line, and neither a heading nor a
    // block quote holds a blank line.
    Range range_of(cmark_node* node, cmark_node_type type) const {
        const Range& parent = open_.back().range;
        const int first = cmark_node_get_start_line(node);
        std::size_t start = lines_.offset(first, cmark_node_get_start_column(node));
        std::size_t end = std::max(lines_.line_end(cmark_node_get_end_line(node)), lines_.line_end(first));
        if (cmark_node* next = cmark_node_next(node); next != nullptr) {
            const int next_line = cmark_node_get_start_line(next);
            if (next_line > first) end = std::min(end, lines_.line_start(next_line));
        }
        start = std::clamp(start, parent.start, parent.end);
        end = std::clamp(end, start, parent.end);
        if (type == CMARK_NODE_HEADING || type == CMARK_NODE_BLOCK_QUOTE)
            end = std::min(end, end_of_line(breaks_, breaks_.trimmed_end(start, end)));
        return Range{start, end};
    }

    // Only block nodes are visited: the inlines of a paragraph or heading
    // are never looked at, so the walk does not descend into them.
    void enter(cmark_node* node, cmark_node_type type, MdTag tag) {
        // A hidden paragraph has nothing but its inline leaf to give.
        if (tag == MdTag::Paragraph && open_.back().tight && !inlines_) return;
        const Range r = range_of(node, type);
        if (tag == MdTag::Rule) {
            sink_.event(make_event(MdPhase::Leaf, MdTag::Rule, r.start, r.end));
            return;
        }
        if (tag == MdTag::CodeBlock || tag == MdTag::HtmlBlock) {
            MdEvent e = make_event(MdPhase::Start, tag, r.start, r.end);
            e.fenced = tag == MdTag::CodeBlock && is_fenced(arena_, node, text_.substr(r.start));
            sink_.event(e);
            e.phase = MdPhase::End;
            sink_.event(e);
            return;
        }
        if (tag == MdTag::Paragraph || tag == MdTag::Heading) {
            const bool hidden = tag == MdTag::Paragraph && open_.back().tight;
            const MdEvent e = with_details(make_event(MdPhase::Start, tag, r.start, r.end), node);
            if (!hidden) sink_.event(e);
            if (inlines_)
                sink_.event(
                    make_event(MdPhase::Leaf, MdTag::Inline, r.start, breaks_.trimmed_end(r.start, r.end)));
            if (!hidden) {
                MdEvent end = e;
                end.phase = MdPhase::End;
                sink_.event(end);
            }
            return;
        }
        const bool tight = tag == MdTag::List ? cmark_node_get_list_tight(node) != 0
                                              : tag == MdTag::Item && open_.back().tight;
        open_.push_back({r, tight});
        sink_.event(with_details(make_event(MdPhase::Start, tag, r.start, r.end), node));
    }

    // The end of a block quote, list or item whose children are done.
    void leave(cmark_node* node, MdTag tag) {
        if (open_.size() <= 1) internal_error("unbalanced Markdown events");
        const Range r = open_.back().range;
        open_.pop_back();
        sink_.event(with_details(make_event(MdPhase::End, tag, r.start, r.end), node));
    }

    // From `node`, a top-level block of `doc`, on through its next siblings
    // unless `alone`, each with everything inside it.
    void walk(cmark_node* doc, cmark_node* node, bool alone) {
        while (node != nullptr) {
            const cmark_node_type type = cmark_node_get_type(node);
            const std::optional<MdTag> tag = tag_of(type);
            if (tag) enter(node, type, *tag);
            if (tag && is_container(*tag)) {
                if (cmark_node* child = cmark_node_first_child(node); child != nullptr) {
                    node = child;
                    continue;
                }
                leave(node, *tag);
            }
            // On to the next sibling, ending every container left on the way
            // up; a top-level block is left with only the document open.
            while (node != nullptr) {
                if (alone && open_.size() == 1) return;
                if (cmark_node* next = cmark_node_next(node); next != nullptr) {
                    node = next;
                    break;
                }
                node = cmark_node_parent(node);
                if (node == doc || node == nullptr) return;
                if (const std::optional<MdTag> up = tag_of(cmark_node_get_type(node));
                    up && is_container(*up))
                    leave(node, *up);
            }
        }
    }

    CmarkArena& arena_;
    const LineIndex& breaks_;
    const LineMap& lines_;
    std::string_view text_;
    MdEventSink& sink_;
    bool inlines_;
    std::vector<Open> open_;
};

// Parses the text that `breaks` indexes into `arena`: its blocks alone,
// without the inline nodes that nothing here reads.
cmark_node* parse_into(CmarkArena& arena, const LineIndex& breaks) {
    const std::string_view text = breaks.text();
    if (!parser_can_take(text)) internal_error("a text too large for the Markdown parser reached it");
    cmark_node* doc = nullptr;
    const BlocksOnlyParse blocks_only;
    guarded(arena, [&] {
        cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS, arena.mem());
        cmark_parser_feed(parser, text.data(), text.size());
        doc = cmark_parser_finish(parser);
    });
    if (doc == nullptr) internal_error("the Markdown parser gave no document");
    return doc;
}

}  // namespace

void parse_markdown(EditMemory& memory, const LineIndex& breaks, MdEventSink& sink) {
    // The parser's nodes and the parser itself live in the arena and go
    // with it; nothing is freed one by one.
    CmarkArena arena(memory);
    cmark_node* doc = parse_into(arena, breaks);
    const LineMap lines(memory, breaks);
    TreeWalk(arena, breaks, lines, sink).walk_all(doc);
}

struct KeptParse::Tree {
    explicit Tree(EditMemory& m) : memory(m), arena(m) {}
    EditMemory& memory;
    CmarkArena arena;
    cmark_node* doc = nullptr;
};

KeptParse::KeptParse(EditMemory& memory, const LineIndex& breaks, MdEventSink& sink)
    : tree_(std::make_unique<Tree>(memory)) {
    tree_->doc = parse_into(tree_->arena, breaks);
    const LineMap lines(memory, breaks);
    TreeWalk(tree_->arena, breaks, lines, sink).walk_all(tree_->doc);
}

KeptParse::~KeptParse() = default;
KeptParse::KeptParse(KeptParse&&) noexcept = default;

void KeptParse::walk_blocks_holding(const LineIndex& breaks, std::size_t start, std::size_t end,
                                    MdEventSink& sink) const {
    const LineMap lines(tree_->memory, breaks);
    TreeWalk(tree_->arena, breaks, lines, sink).walk_holding(tree_->doc, start, end);
}

}  // namespace plonte
