// Removing a simple bullet: its whole lines are cut, and the cut is kept only
// when a second parse shows every other block and the heading hierarchy as
// they were.
#include <utility>

#include "frontmatter/frontmatter.hpp"
#include "structure/prepare.hpp"

namespace plonte {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first non-white offset of a block's range; its end when there is none
// (no block is all white, but nothing here may rely on it).
std::size_t first_non_white(std::string_view text, std::size_t start, std::size_t end) {
    while (start < end && is_white(text[start])) ++start;
    return start;
}

std::size_t map_through_cut(std::size_t p, Range cut) {
    const std::size_t length = cut.end - cut.start;
    if (p <= cut.start) return p;
    return std::max(cut.start, length > p ? 0 : p - length);
}

// A removed first item may leave an ordered list starting one higher.
bool kind_matches(const BlockKind& old_kind, const BlockKind& new_kind, bool marker_cut) {
    if (old_kind == new_kind) return true;
    return marker_cut && old_kind.tag == BlockKind::Tag::List && new_kind.tag == BlockKind::Tag::List &&
           old_kind.list_start && new_kind.list_start && *new_kind.list_start <= *old_kind.list_start + 1;
}

StructureError error(StructureError::Kind kind, std::string_view match = {}) {
    return StructureError{kind, std::string(match), {}};
}

}  // namespace

std::expected<std::string, StructureError> remove_bullet(std::string_view note, std::string_view match,
                                                         const Scope& scope) {
    auto prepared = prepare_edit(note, scope, match, KeepEvents::Yes);
    if (!prepared) return std::unexpected(prepared.error());
    const std::string_view body = prepared->body;
    const std::vector<Range>& items = prepared->outline.items;
    auto range = locate_scope(body, prepared->outline, scope);
    if (!range) return std::unexpected(range.error());
    auto index = find_unique_bullet(body, items, *range, match);
    if (!index) return std::unexpected(index.error());

    const Range item = items[*index];
    const std::size_t m = marker_offset(body, item.start, item.end);
    const std::size_t ls = line_start_at(body, m);
    const std::size_t le = ls + line_len_with_terminator(body.substr(ls));
    if (has_nested_item(items, *index, body, bullet_text_range(body, item)))
        return std::unexpected(error(StructureError::Kind::NestedContent, match));
    const std::vector<BlockSignature>& old_signatures = prepared->signatures;
    SingleParagraphEnd end;
    {
        // The events go before the candidate is parsed.
        const std::vector<MdEvent> events = std::move(prepared->events);
        end = single_paragraph_item_end(body, events, item, ls, le);
    }
    if (!end.single) return std::unexpected(error(StructureError::Kind::NestedContent, match));
    if (first_non_white(body, ls, le) != m) return std::unexpected(error(StructureError::Kind::SharedLine, match));

    const std::size_t offset = prepared->body_offset;
    std::string candidate = cut_range(note, offset + ls, offset + end.cut_end);
    if (!removal_keeps_structure(candidate, old_signatures, body, offset, Range{ls, end.cut_end}))
        return std::unexpected(error(StructureError::Kind::RemovalChangesStructure));
    return candidate;
}

bool has_nested_item(const std::vector<Range>& items, std::size_t index, std::string_view body,
                     Range bullet_text) {
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (j == index) continue;
        if (marker_offset(body, items[j].start, items[j].end) >= bullet_text.start &&
            items[j].end <= items[index].end)
            return true;
    }
    return false;
}

SingleParagraphEnd single_paragraph_item_end(std::string_view body, Range item, std::size_t marker_line_start,
                                             std::size_t marker_line_end) {
    const std::size_t te = trimmed_end(body, item.start, item.end);
    if (te <= marker_line_end) return {true, marker_line_end};
    return single_paragraph_item_end(body, parse_markdown(body), item, marker_line_start, marker_line_end);
}

SingleParagraphEnd single_paragraph_item_end(std::string_view body, const std::vector<MdEvent>& events, Range item,
                                             std::size_t marker_line_start, std::size_t marker_line_end) {
    const std::size_t te = trimmed_end(body, item.start, item.end);
    if (te <= marker_line_end) return {true, marker_line_end};
    std::size_t k = 0;
    while (k < events.size() && !(events[k].phase == MdPhase::Start && events[k].tag == MdTag::Item &&
                                  events[k].start == item.start && events[k].end == item.end))
        ++k;
    if (k == events.size()) return {};
    std::size_t paragraphs = 0;
    std::size_t s = SIZE_MAX;
    std::size_t x = 0;
    for (++k; k < events.size(); ++k) {
        const MdEvent& e = events[k];
        if (e.tag == MdTag::Item && e.phase == MdPhase::End) break;
        if (e.tag == MdTag::Paragraph) {
            if (e.phase == MdPhase::Start && ++paragraphs > 1) return {};
            continue;
        }
        if (e.tag != MdTag::Inline) return {};
        s = std::min(s, e.start);
        x = std::max(x, e.end);
    }
    if (s == SIZE_MAX) return {};
    if (line_start_at(body, s) != marker_line_start) return {};
    if (trimmed_end(body, s, x) != te) return {};
    const std::size_t last_line = line_start_at(body, te - 1);
    return {true, last_line + line_len_with_terminator(body.substr(last_line))};
}

std::string cut_range(std::string_view text, std::size_t start, std::size_t end) {
    std::string out(text.substr(0, start));
    out += text.substr(end);
    return out;
}

bool removal_keeps_structure(std::string_view new_note, const std::vector<BlockSignature>& old_signatures,
                             std::string_view old_body, std::size_t offset, Range cut) {
    if (body_offset(new_note) != offset) return false;
    const std::string_view new_body = new_note.substr(offset);
    const std::vector<BlockSignature> new_signatures = collect_block_signatures(new_body);
    const LineIndex old_lines(old_body);
    const LineIndex new_lines(new_body);

    std::size_t cursor = 0;
    std::size_t matched = 0;
    for (const BlockSignature& o : old_signatures) {
        const std::size_t mo = first_non_white(old_body, o.start, o.end);
        const std::size_t te = old_lines.trimmed_end(o.start, o.end);
        if (mo >= cut.start && te <= cut.end) continue;  // removed with the cut
        const bool marker_cut = mo >= cut.start && mo < cut.end;
        const std::size_t want_marker = marker_cut ? cut.start : map_through_cut(mo, cut);
        const bool compare_end = te <= cut.start || te > cut.end;
        const std::size_t want_trimmed = map_through_cut(te, cut);
        const std::size_t want_end = map_through_cut(end_before_blank_lines(old_lines, o.start, o.end), cut);
        const bool exact_end = o.kind.tag == BlockKind::Tag::CodeBlock || o.kind.tag == BlockKind::Tag::HtmlBlock;
        for (;;) {
            if (cursor >= new_signatures.size()) return false;
            const BlockSignature& s = new_signatures[cursor++];
            const std::size_t ms = first_non_white(new_body, s.start, s.end);
            if (ms > want_marker && (!marker_cut || ms >= want_trimmed)) return false;
            if (kind_matches(o.kind, s.kind, marker_cut) && (marker_cut || ms == want_marker) &&
                s.depth == o.depth && (!compare_end || new_lines.trimmed_end(s.start, s.end) == want_trimmed) &&
                (!exact_end || end_before_blank_lines(new_lines, s.start, s.end) == want_end)) {
                ++matched;
                break;
            }
        }
    }
    if (matched != new_signatures.size()) return false;
    return heading_hierarchy_kept(heading_parent_links(collect_headings_after_cut(old_signatures, old_body, cut)),
                                  heading_parent_links(collect_headings(new_signatures)));
}

}  // namespace plonte
