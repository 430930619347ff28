// Removing a simple bullet: its whole lines are cut, and the cut is kept only
// when a second parse shows every other block and the heading hierarchy as
// they were.
#include <algorithm>
#include <utility>

#include "base/base.hpp"
#include "frontmatter/frontmatter.hpp"
#include "structure/prepare.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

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
           old_kind.ordered && new_kind.ordered &&
           new_kind.start <= static_cast<std::int64_t>(old_kind.start) + 1;
}

// The starts of the fenced code and HTML blocks that no closing line ends:
// they run to their container's end, and the blank lines they take in on the
// way are their content, unlike the trailing blank lines of indented code or
// of an HTML block that a blank line ends. Blocks in quotes are left out: a
// blank line ends the quote first.
std::vector<std::size_t> open_ended_blocks(const LineIndex& body_lines, const Outline& outline) {
    const std::string_view body = body_lines.text();
    std::vector<std::size_t> starts;
    for (ContainedSpan f : outline.fenced_code) {
        f.end = end_before_blank_lines(body_lines, f.start, f.end);
        if (!fence_closed(body, f)) starts.push_back(f.start);
    }
    for (const ContainedSpan& h : outline.html_blocks) {
        const std::size_t end = end_before_blank_lines(body_lines, h.start, h.end);
        if (html_unclosed(body.substr(h.start, end - h.start))) starts.push_back(h.start);
    }
    std::ranges::sort(starts);
    return starts;
}

StructureError error(StructureError::Kind kind, std::string_view match = {}) {
    return StructureError{kind, std::string(match), {}};
}

}  // namespace

std::expected<std::string, StructureError> remove_bullet(std::string_view note, std::string_view match,
                                                         const Scope& scope) {
    // The note's parse leaves its memory to the candidate's parse.
    EditMemory memory;
    auto prepared = prepare_edit(memory, note, scope, match, ItemContents::Yes);
    if (!prepared) return std::unexpected(prepared.error());
    const std::string_view body = prepared->body;
    std::span<const Range> items = prepared->outline.items;
    auto range = locate_scope(*prepared->lines, prepared->outline, scope);
    if (!range) return std::unexpected(range.error());
    auto index = find_unique_bullet(*prepared->lines, items, *range, match);
    if (!index) return std::unexpected(index.error());

    const Range item = items[*index];
    const std::size_t marker = marker_offset(body, item.start, item.end);
    const std::size_t marker_line_start = line_start_at(body, marker);
    const std::size_t marker_line_end =
        marker_line_start + line_len_with_terminator(body.substr(marker_line_start));
    if (has_nested_item(items, *index, body, bullet_text_range(*prepared->lines, item)))
        return std::unexpected(error(StructureError::Kind::NestedContent, match));
    const std::span<const BlockSignature> old_signatures = prepared->signatures;
    // The kept parse is walked again for the item's contents only when its
    // text goes on past its marker line.
    const bool one_line = trimmed_end(body, item.start, item.end) <= marker_line_end;
    const std::vector<ItemContent> contents =
        one_line ? std::vector<ItemContent>{} : prepared->item_contents_around(item);
    SingleParagraphEnd end =
        single_paragraph_item_end(body, contents, item, marker_line_start, marker_line_end);
    const LineIndex body_lines = std::move(*prepared->lines);
    const std::vector<std::size_t> open_ended = open_ended_blocks(body_lines, prepared->outline);
    prepared->keep_only_signatures();
    if (!end.single) return std::unexpected(error(StructureError::Kind::NestedContent, match));
    // Whole lines are cut: a block-quote marker or a parent's marker before
    // the bullet's own would go with them.
    if (first_non_white(body, marker_line_start, marker_line_end) != marker)
        return std::unexpected(error(StructureError::Kind::SharedLine, match));

    const std::size_t offset = prepared->body_offset;
    std::string candidate = cut_range(note, offset + marker_line_start, offset + end.cut_end);
    if (!removal_keeps_structure(memory, candidate, old_signatures, body_lines, offset,
                                 Range{marker_line_start, end.cut_end}, open_ended))
        return std::unexpected(error(StructureError::Kind::RemovalChangesStructure));
    return candidate;
}

bool has_nested_item(std::span<const Range> items, std::size_t index, std::string_view body,
                     Range bullet_text) {
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (j == index) continue;
        if (marker_offset(body, items[j].start, items[j].end) >= bullet_text.start &&
            items[j].end <= items[index].end)
            return true;
    }
    return false;
}

SingleParagraphEnd single_paragraph_item_end(std::string_view body, std::span<const ItemContent> contents,
                                             Range item, std::size_t marker_line_start,
                                             std::size_t marker_line_end) {
    // The item's text ends on its marker line: whatever it is, the line goes.
    const std::size_t item_text_end = trimmed_end(body, item.start, item.end);
    if (item_text_end <= marker_line_end) return {true, marker_line_end};

    // Otherwise the item may hold one paragraph and nothing else: a nested
    // list, code, a quote or a second paragraph would be cut with its lines.
    const auto content = std::ranges::find_if(
        contents, [&](const ItemContent& c) { return c.start == item.start && c.end == item.end; });
    if (content == contents.end() || content->text_start == ItemContent::kNone) return {};
    const std::size_t text_start = content->text_start;
    const std::size_t text_end = content->text_end;
    // The paragraph starts on the marker line: a marker alone on its line
    // leaves the text to lines that a cut of the marker line would orphan.
    if (line_start_at(body, text_start) != marker_line_start) return {};
    // And the paragraph is all of the item's text.
    if (trimmed_end(body, text_start, text_end) != item_text_end) return {};
    const std::size_t last_line = line_start_at(body, item_text_end - 1);
    return {true, last_line + line_len_with_terminator(body.substr(last_line))};
}

std::string cut_range(std::string_view text, std::size_t start, std::size_t end) {
    // Sized once: a large note is copied a single time.
    std::string out;
    out.reserve(text.size() - (end - start));
    populate_for_writing(out.data(), out.capacity());
    out += text.substr(0, start);
    out += text.substr(end);
    return out;
}

namespace {

// The check of a cut, made on the candidate's blocks as its parse gives
// them: every old block outside the cut has one counterpart, in order, with
// its kind, depth, marker and text end mapped through the cut, and every new
// block is such a counterpart. So nothing merged into a neighbour, split,
// changed its kind or appeared (a list turned tight loses its paragraphs,
// which shows as a missing counterpart).
class RemovalCheck final : public SignatureStream {
public:
    RemovalCheck(std::span<const BlockSignature> old_signatures, const LineIndex& old_lines,
                 const LineIndex& new_lines, Range cut, const std::vector<std::size_t>& open_ended)
        : old_(old_signatures),
          old_lines_(old_lines),
          new_lines_(new_lines),
          cut_(cut),
          open_ended_(open_ended) {
        // Sized once: the candidate has at most the note's headings.
        headings_.reserve(count_headings(old_signatures));
        find_next_old();
    }

    void signature(const BlockSignature& new_block) override {
        if (new_block.kind.tag == BlockKind::Tag::Heading)
            headings_.push_back({new_block.kind.level, new_block.start});
        if (failed_) return;
        // A new block with no old block left to stand for is one that appeared.
        if (next_old_ == old_.size() || !counterpart(old_[next_old_], want_, new_block)) {
            failed_ = true;
            return;
        }
        ++next_old_;
        find_next_old();
    }

    bool kept() const { return !failed_ && next_old_ == old_.size(); }
    const std::vector<HeadingMark>& headings() const { return headings_; }

private:
    // Where an old block that the cut leaves should be found again.
    struct Want {
        bool marker_cut = false;
        std::size_t marker = 0;
        bool compare_text_end = false;
        std::size_t text_end = 0;
        bool compare_end = false;
        bool whole_end = false;  // blank lines included
        std::size_t end = 0;
    };

    // Moves to the next old block that the cut leaves, and says where it
    // should be.
    void find_next_old() {
        const std::string_view old_body = old_lines_.text();
        for (; next_old_ < old_.size(); ++next_old_) {
            const BlockSignature& old_block = old_[next_old_];
            const std::size_t old_marker = first_non_white(old_body, old_block.start, old_block.end);
            const std::size_t old_text_end = old_lines_.trimmed_end(old_block.start, old_block.end);
            if (old_marker >= cut_.start && old_text_end <= cut_.end) continue;  // removed with the cut
            // A block whose marker was cut (the list of a removed first item)
            // now starts where the cut was; its marker is the next item's.
            want_.marker_cut = old_marker >= cut_.start && old_marker < cut_.end;
            want_.marker = want_.marker_cut ? cut_.start : map_through_cut(old_marker, cut_);
            // A text end inside the cut has no image to compare with.
            want_.compare_text_end = old_text_end <= cut_.start || old_text_end > cut_.end;
            want_.text_end = map_through_cut(old_text_end, cut_);
            // Code and HTML blocks must also keep their last line: the cut must
            // not have pulled the following lines into them. One that runs to
            // its container's end keeps its blank lines too.
            want_.compare_end = old_block.kind.tag == BlockKind::Tag::CodeBlock ||
                                old_block.kind.tag == BlockKind::Tag::HtmlBlock;
            want_.whole_end = want_.compare_end && std::ranges::binary_search(open_ended_, old_block.start);
            if (want_.compare_end)
                want_.end = map_through_cut(
                    want_.whole_end ? old_block.end
                                    : end_before_blank_lines(old_lines_, old_block.start, old_block.end),
                    cut_);
            return;
        }
    }

    bool counterpart(const BlockSignature& old_block, const Want& want,
                     const BlockSignature& new_block) const {
        const std::size_t new_marker = first_non_white(new_lines_.text(), new_block.start, new_block.end);
        return kind_matches(old_block.kind, new_block.kind, want.marker_cut) &&
               (want.marker_cut || new_marker == want.marker) && new_block.depth == old_block.depth &&
               (!want.compare_text_end ||
                new_lines_.trimmed_end(new_block.start, new_block.end) == want.text_end) &&
               (!want.compare_end || (want.whole_end ? new_block.end
                                                     : end_before_blank_lines(new_lines_, new_block.start,
                                                                              new_block.end)) == want.end);
    }

    std::span<const BlockSignature> old_;
    const LineIndex& old_lines_;
    const LineIndex& new_lines_;
    Range cut_;
    const std::vector<std::size_t>& open_ended_;  // sorted
    std::size_t next_old_ = 0;                    // the old block to find next
    Want want_;
    bool failed_ = false;
    std::vector<HeadingMark> headings_;
};

}  // namespace

bool removal_keeps_structure(EditMemory& memory, std::string_view new_note,
                             std::span<const BlockSignature> old_signatures, const LineIndex& old_lines,
                             std::size_t offset, Range cut, const std::vector<std::size_t>& open_ended) {
    if (body_offset(new_note) != offset) return false;
    const std::string_view old_body = old_lines.text();
    const LineIndex new_lines(memory, new_note.substr(offset));
    RemovalCheck check(old_signatures, old_lines, new_lines, cut, open_ended);
    parse_markdown(memory, new_lines, check);
    if (!check.kept()) return false;
    return heading_hierarchy_kept(
        old_signatures, [&](const BlockSignature& s) { return heading_after_cut(s, old_body, cut); },
        check.headings());
}

}  // namespace plonte
