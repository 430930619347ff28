// The outline of a note body, block signatures, heading marks and parent
// links.
#include <algorithm>

#include "base/base.hpp"
#include "structure/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Narrows the level to 8 bits and a list start to 32 bits; a list counts as ordered exactly when
// it has a start, and a bullet list keeps start 0.
BlockKind kind_of(BlockKind::Tag tag, int level = 0, std::optional<std::int64_t> list_start = {}) {
    BlockKind kind;
    kind.tag = tag;
    kind.level = static_cast<std::uint8_t>(level);
    kind.ordered = list_start.has_value();
    kind.start = static_cast<std::int32_t>(list_start.value_or(0));
    return kind;
}

// The kind of a block's event (never an Inline leaf).
BlockKind block_kind(const MdEvent& e) {
    using Tag = BlockKind::Tag;
    // Every block tag returns its kind; only Inline falls out of the switch and ends in
    // internal_error.
    switch (e.tag) {
        case MdTag::Paragraph: return kind_of(Tag::Paragraph);
        case MdTag::Heading: return kind_of(Tag::Heading, e.level);
        case MdTag::List: return kind_of(Tag::List, 0, e.list_start);
        case MdTag::Item: return kind_of(Tag::Item);
        case MdTag::CodeBlock: return kind_of(Tag::CodeBlock);
        case MdTag::HtmlBlock: return kind_of(Tag::HtmlBlock);
        case MdTag::BlockQuote: return kind_of(Tag::BlockQuote);
        case MdTag::Rule: return kind_of(Tag::Rule);
        case MdTag::Inline: break;
    }
    internal_error("an inline leaf has no block kind");
}

// Offsets at or before the cut stay put; later ones move back by its length, never before
// cut.start. With cut {10, 20}: 25 becomes 15, and 15, which lay inside the cut, becomes 10.
std::size_t map_through_cut(std::size_t p, Range cut) {
    const std::size_t length = cut.end - cut.start;
    if (p <= cut.start) return p;
    return std::max(cut.start, length > p ? 0 : p - length);
}

}  // namespace

// Records only blocks outside every block quote, and headings only outside items as well.
// quote_depth_ and open_items_ follow Start and End events, so they need the walk's balanced,
// document-ordered events.
void OutlineBuilder::event(const MdEvent& e) {
    // An item's content column is worked out only when a block that needs
    // it (fenced code, HTML) is found inside the item.
    const auto innermost_column = [&] {
        if (open_items_.empty()) return std::size_t{0};
        OpenItem& item = open_items_.back();
        // SIZE_MAX marks an item whose column is not counted yet, so each item's column is counted
        // at most once, however many blocks inside it ask.
        if (item.column == SIZE_MAX) item.column = item_content_column(lines_, item.range);
        return item.column;
    };
    if (e.phase == MdPhase::Start) {
        switch (e.tag) {
            case MdTag::Heading:
                if (quote_depth_ == 0 && open_items_.empty())
                    outline_.headings.push_back({e.start, e.end, e.level});
                break;
            case MdTag::BlockQuote:
                if (quote_depth_ == 0) outline_.blockquotes.push_back({e.start, e.end});
                ++quote_depth_;
                break;
            case MdTag::CodeBlock:
                if (e.fenced && quote_depth_ == 0)
                    outline_.fenced_code.push_back({e.start, e.end, innermost_column()});
                break;
            case MdTag::HtmlBlock:
                if (quote_depth_ == 0) outline_.html_blocks.push_back({e.start, e.end, innermost_column()});
                break;
            case MdTag::Item:
                if (quote_depth_ == 0) outline_.items.push_back({e.start, e.end});
                // Pushed even inside a block quote, so that every Item End has an entry to pop.
                open_items_.push_back({{e.start, e.end}, SIZE_MAX});
                break;
            default: break;
        }
    } else if (e.phase == MdPhase::End) {
        // The checks keep an End without a matching Start from driving the depth below zero or
        // popping an empty stack.
        if (e.tag == MdTag::BlockQuote && quote_depth_ > 0) --quote_depth_;
        if (e.tag == MdTag::Item && !open_items_.empty()) open_items_.pop_back();
    }
}

// Start and Leaf events each give one signature at the current depth, and only Start deepens it.
// For a list holding an item holding a paragraph, the depths are 0, 1 and 2, and a rule after the
// list is back at 0.
void SignatureStream::event(const MdEvent& e) {
    if (e.tag == MdTag::Inline) return;
    if (e.phase == MdPhase::End) {
        if (depth_ > 0) --depth_;
        return;
    }
    signature({block_kind(e), depth_, narrow(e.start), narrow(e.end)});
    if (e.phase == MdPhase::Start) ++depth_;
}

std::vector<BlockSignature> collect_block_signatures(EditMemory& memory, std::string_view text) {
    std::vector<BlockSignature> signatures;
    SignatureBuilder builder(signatures);
    // The temporary LineIndex lives until the end of this statement, so it outlasts the whole
    // parse.
    parse_markdown(memory, LineIndex(memory, text), builder);
    return signatures;
}

std::size_t count_headings(std::span<const BlockSignature> signatures) {
    return static_cast<std::size_t>(std::ranges::count_if(
        signatures, [](const BlockSignature& s) { return s.kind.tag == BlockKind::Tag::Heading; }));
}

// Insertion at `point`: a heading starting at or after it moves by `length`, so start 30 with
// point 30 and length 5 becomes 35. One starting before it keeps its offset.
std::optional<HeadingMark> heading_shifted(const BlockSignature& signature, std::size_t point,
                                           std::size_t length) {
    if (signature.kind.tag != BlockKind::Tag::Heading) return std::nullopt;
    return HeadingMark{signature.kind.level,
                       narrow(signature.start >= point ? signature.start + length : signature.start)};
}

std::optional<HeadingMark> heading_after_cut(const BlockSignature& signature, std::string_view text,
                                             Range cut) {
    if (signature.kind.tag != BlockKind::Tag::Heading) return std::nullopt;
    const std::size_t m = marker_offset(text, signature.start, signature.end);
    const std::size_t e = trimmed_end(text, signature.start, signature.end);
    // The heading disappears only when the cut covers its marker through its last non-white
    // character; any other heading keeps its level and has its start mapped.
    if (m >= cut.start && e <= cut.end) return std::nullopt;
    return HeadingMark{signature.kind.level, narrow(map_through_cut(signature.start, cut))};
}

}  // namespace plonte
