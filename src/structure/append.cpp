// Appending an entry: at the end of the note, or placed at the end of a
// heading's section or a bullet's thread and verified by parsing the result.
#include <algorithm>

#include "base/base.hpp"
#include "frontmatter/frontmatter.hpp"
#include "structure/prepare.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

bool all_white(std::string_view s) { return std::ranges::all_of(s, is_white); }

struct Placement {
    std::size_t point = 0;
    std::string indent;
    bool blank_needed = false;
};

// Where a placed entry goes, or why it cannot go there.
std::expected<Placement, StructureError> place(const PreparedNote& note, const Scope& scope) {
    const std::string_view body = note.body;
    const Outline& outline = note.outline;
    auto section = find_heading_section(body, outline.headings, scope.under);
    if (!section) return std::unexpected(section.error());

    Placement p;
    if (scope.under_bullet.empty()) {
        p.point = last_nonblank_line_end(body, section->start, section->end);
    } else {
        auto index = find_bullet_path(*note.lines, outline.items, *section, scope.under_bullet);
        if (!index) return std::unexpected(index.error());
        const Range item = outline.items[*index];
        p.point = last_nonblank_line_end(body, item.start, item.end);
        p.indent = nested_entry_indent(*note.lines, outline.items, *index, scope.bullet_indent);
    }
    const std::size_t width = column_width(p.indent);
    const auto around = [&](const ContainedSpan& s) {
        return s.start < p.point && p.point <= s.end && s.item_column <= width;
    };

    for (const ContainedSpan& f : outline.fenced_code)
        if (around(f) && !fence_closed(body, f))
            return std::unexpected(StructureError{StructureError::Kind::UnclosedFence, {}, {}});

    if (auto h = std::ranges::find_if(outline.html_blocks, around); h != outline.html_blocks.end()) {
        const std::string_view span = span_text(body, h->start, h->end);
        if (html_closer(span)) {
            if (html_unclosed(span))
                return std::unexpected(StructureError{StructureError::Kind::UnclosedHtml, {}, {}});
        } else {
            const BlankLineSkip skip = skip_blank_line_after_block(body, h->end, p.point);
            p.point = skip.point;
            p.blank_needed = skip.blank_needed;
        }
        return p;
    }

    const auto quote = std::ranges::find_if(
        outline.blockquotes, [&](const Range& q) { return q.start < p.point && p.point <= q.end; });
    if (quote != outline.blockquotes.end()) {
        const BlankLineSkip skip = skip_blank_line_after_block(body, quote->end, p.point);
        p.point = skip.point;
        p.blank_needed = skip.blank_needed;
    }
    return p;
}

// An item that holds nothing but its marker.
bool item_holds_nothing(std::string_view body, std::size_t start, std::size_t end) {
    const std::size_t text_end = trimmed_end(body, start, end);
    return std::none_of(body.begin() + static_cast<std::ptrdiff_t>(start),
                        body.begin() + static_cast<std::ptrdiff_t>(text_end), is_white);
}

// The starts of the items around the point that hold nothing: an entry led
// by blanks could become their content, which must stay empty.
std::vector<std::size_t> empty_items_around(std::string_view body, std::span<const BlockSignature> signatures,
                                            std::size_t point) {
    std::vector<std::size_t> starts;
    for (const BlockSignature& s : signatures) {
        if (s.start >= point) break;
        if (s.kind.tag == BlockKind::Tag::Item && s.end >= point && item_holds_nothing(body, s.start, s.end))
            starts.push_back(s.start);
    }
    return starts;
}

// The checks of one candidate, made on its blocks as its parse gives them,
// so that the candidate's blocks are never all held at once.
class CandidateCheck final : public SignatureStream {
public:
    // `entry_from` to `entry_to`: where a block that starts the entry may start.
    // `empty_items`: the sorted starts of the old items around the point
    // that hold nothing but their marker; `body` is the candidate's body.
    CandidateCheck(std::span<const BlockSignature> old_signatures,
                   const std::vector<std::size_t>& empty_items, std::string_view body, std::size_t point,
                   std::size_t growth, std::size_t newline_size, std::size_t entry_from, std::size_t entry_to)
        : old_(old_signatures),
          empty_items_(empty_items),
          body_(body),
          point_(point),
          growth_(growth),
          newline_size_(newline_size),
          entry_from_(entry_from),
          entry_to_(entry_to) {
        // Sized once: the candidate has the note's headings, and the entry's.
        headings_.reserve(count_headings(old_signatures) + 1);
    }

    void signature(const BlockSignature& block) override {
        if (block.kind.tag == BlockKind::Tag::Heading) headings_.push_back({block.kind.level, block.start});
        if (block.start + newline_size_ >= entry_from_ && block.start <= entry_to_) entry_block_ = true;
        if (gone_ || next_old_ == old_.size()) return;
        const Place want = place_of(old_[next_old_]);
        if (block.kind == old_[next_old_].kind && block.depth == old_[next_old_].depth &&
            block.start == want.start && block.end >= want.end_min && block.end <= want.end_max &&
            (!was_empty_item(old_[next_old_]) || item_holds_nothing(body_, block.start, block.end))) {
            ++next_old_;
            return;
        }
        // A new block starting no later than the expected one is the
        // entry's own or a paragraph of a list the entry made loose; one
        // starting later means the old block is gone.
        if (block.start > want.start) gone_ = true;
    }

    // Every old block was found again, in order, where it should be: the
    // inserted text did not merge into, split or move any of them.
    bool blocks_kept() const { return !gone_ && next_old_ == old_.size(); }
    // Some block starts where the entry's first block is (or on the line
    // break just before it).
    bool entry_block_seen() const { return entry_block_; }
    const std::vector<HeadingMark>& headings() const { return headings_; }

private:
    struct Place {
        std::size_t start;
        std::size_t end_min;
        std::size_t end_max;
    };

    bool was_empty_item(const BlockSignature& old_block) const {
        return old_block.kind.tag == BlockKind::Tag::Item &&
               std::ranges::binary_search(empty_items_, old_block.start);
    }

    Place place_of(const BlockSignature& old_block) const {
        // A block before the point stays as it was.
        if (old_block.start >= point_) {
            // A block after the point moves by the inserted text and is otherwise unchanged.
            return {old_block.start + growth_, old_block.end + growth_, old_block.end + growth_};
        }
        if (old_block.end < point_) return {old_block.start, old_block.end, old_block.end};
        // A paragraph ending at the point may gain the line break that ends
        // an unterminated last line, never the entry's text.
        if (old_block.kind.tag == BlockKind::Tag::Paragraph && old_block.end == point_)
            return {old_block.start, point_, point_ + newline_size_};
        // A container around the point (a list, an item, a block quote)
        // keeps its start and may grow to hold the entry.
        return {old_block.start, 0, SIZE_MAX};
    }

    std::span<const BlockSignature> old_;
    const std::vector<std::size_t>& empty_items_;
    std::string_view body_;
    std::size_t point_;
    std::size_t growth_;
    std::size_t newline_size_;
    std::size_t entry_from_;
    std::size_t entry_to_;
    std::size_t next_old_ = 0;  // the old block to find next
    bool gone_ = false;
    bool entry_block_ = false;
    std::vector<HeadingMark> headings_;
};

// Whether a line written right after the point would go on with a paragraph
// that ends there: the line before the point holds text, and a paragraph of
// the body ends at the point or the innermost block around the point is an
// item whose last line holds text, a paragraph of a tight list that has no
// block of its own.
bool paragraph_open_at(std::string_view body, std::span<const BlockSignature> signatures, std::size_t point) {
    std::size_t content_end = point;
    if (content_end > 0 && body[content_end - 1] == '\n') --content_end;
    if (content_end > 0 && body[content_end - 1] == '\r') --content_end;
    const std::size_t last_line = line_start_at(body, content_end);
    // The point may lie after a blank line (past an HTML block or a quote).
    if (all_white(body.substr(last_line, content_end - last_line))) return false;
    const BlockSignature* innermost = nullptr;
    for (const BlockSignature& s : signatures) {
        if (s.start >= point) break;
        if (s.kind.tag == BlockKind::Tag::Paragraph && s.end == point) return true;
        if (s.end >= point && (innermost == nullptr || s.depth > innermost->depth)) innermost = &s;
    }
    if (innermost == nullptr || innermost->kind.tag != BlockKind::Tag::Item) return false;
    // An item whose last line is only its marker holds no paragraph.
    std::size_t text = marker_offset(body, innermost->start, innermost->end);
    if (text < last_line) return true;
    while (text < point && body[text] != ' ' && body[text] != '\t' && body[text] != '\r' &&
           body[text] != '\n')
        ++text;
    return !all_white(body.substr(text, point - text));
}

// Where offset `pos` of the entry lies in indent_entry_lines of it; `pos` is
// on a line that holds more than its terminator.
std::size_t indented_offset(std::string_view entry, std::size_t pos, std::string_view indent,
                            std::string_view newline) {
    const std::size_t ls = line_start_at(entry, pos);
    return indent_entry_lines(entry.substr(0, ls), indent, newline).size() + indent.size() + (pos - ls);
}

}  // namespace

std::expected<std::string, StructureError> append_entry(std::string_view note, std::string_view entry,
                                                        const Scope& scope) {
    if (scope.under.empty() && scope.under_bullet.empty()) {
        // Sized once: a large note is copied a single time.
        std::string out;
        out.reserve(note.size() + entry.size() + 2);
        populate_for_writing(out.data(), out.capacity());
        out += note;
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += entry;
        out += '\n';
        return out;
    }

    EditMemory memory;
    auto append = PlacedAppend::prepare(memory, note, entry, scope);
    if (!append) return std::unexpected(append.error());
    for (const EntryLayout layout : append->layouts()) {
        if (append->refused_unparsed(layout)) continue;
        if (std::optional<std::string> candidate = append->try_layout(layout)) return std::move(*candidate);
    }
    return std::unexpected(StructureError{StructureError::Kind::EntryChangesStructure, {}, {}});
}

PlacedAppend::PlacedAppend(EditMemory& memory, std::string_view note)
    : memory_(&memory), note_(note), old_signatures_(edit_vector<BlockSignature>(memory)) {}

std::expected<PlacedAppend, StructureError> PlacedAppend::prepare(EditMemory& memory, std::string_view note,
                                                                  std::string_view entry,
                                                                  const Scope& scope) {
    auto prepared = prepare_edit(memory, note, scope, std::nullopt);
    if (!prepared) return std::unexpected(prepared.error());
    auto placement = place(*prepared, scope);
    if (!placement) return std::unexpected(placement.error());

    PlacedAppend a(memory, note);
    a.offset_ = prepared->body_offset;
    a.point_ = placement->point;  // in the body
    a.note_point_ = a.offset_ + a.point_;
    a.newline_ = detect_newline(note, a.note_point_);
    // The entry starts a line: a last line without its terminator gets one first.
    a.separator_ = a.note_point_ == 0 || note[a.note_point_ - 1] != '\n' ? a.newline_.size() : 0;

    const std::span<const BlockSignature> old_signatures = prepared->signatures;
    a.indented_ = indent_entry_lines(entry, placement->indent, a.newline_);
    // Every candidate is the body with the indented entry and up to three
    // line breaks put in at a line start.
    if (!parser_can_take(prepared->body, parser_buffer_need(a.indented_) + 3 * a.newline_.size()))
        return std::unexpected(StructureError{StructureError::Kind::TooLarge, {}, {}});
    const std::vector<BlockSignature> entry_signatures = collect_block_signatures(memory, entry);
    a.entry_count_ = entry_signatures.size();
    // An entry that begins with blanks or empty lines has its first block
    // that far into the inserted text.
    a.first_block_offset_ = entry_signatures.empty() ? 0
                                                     : indented_offset(entry, entry_signatures.front().start,
                                                                       placement->indent, a.newline_);
    // An entry that alone is a paragraph from its first character starts no
    // block on its first line, so written right after an open paragraph it
    // goes on with it and no block starts at the entry: such a layout is
    // refused without parsing it.
    const bool entry_is_paragraph_text =
        !entry_signatures.empty() && entry_signatures.front().kind.tag == BlockKind::Tag::Paragraph &&
        entry_signatures.front().depth == 0 && entry_signatures.front().start == 0;
    a.joins_paragraph_ =
        entry_is_paragraph_text && paragraph_open_at(prepared->body, old_signatures, a.point_);

    // The fewest blank lines first. Without one before it the entry may
    // continue the paragraph or item before the point; without one after it
    // it may run into the block after the point. When the block before the
    // point needs a blank line anyway, layouts 1 and 2 are the same, and so
    // are 3 and 4.
    const bool needed = placement->blank_needed;
    for (const EntryLayout layout : {EntryLayout{needed, false}, EntryLayout{true, false},
                                     EntryLayout{needed, true}, EntryLayout{true, true}})
        if (a.layouts_.empty() || !(layout == a.layouts_.back())) a.layouts_.push_back(layout);
    a.empty_items_ = empty_items_around(prepared->body, old_signatures, a.point_);
    // Only the signatures are kept for the candidates' parses.
    a.old_signatures_ = std::move(prepared->signatures);
    return a;
}

bool PlacedAppend::refused_unparsed(EntryLayout layout) const {
    return joins_paragraph_ && !layout.blank_before;
}

std::optional<std::string> PlacedAppend::try_layout(EntryLayout layout) const {
    const std::string_view note = note_;
    const std::size_t newline_size = newline_.size();
    std::string candidate;
    candidate.reserve(note.size() + indented_.size() + 3 * newline_size);
    populate_for_writing(candidate.data(), candidate.capacity());
    candidate += note.substr(0, note_point_);
    if (separator_ > 0) candidate += newline_;
    if (layout.blank_before) candidate += newline_;
    candidate += indented_;
    if (layout.blank_after) candidate += newline_;
    candidate += note.substr(note_point_);

    // The entry must not close or move the frontmatter block: the body
    // starts where it did.
    if (body_offset(candidate) != offset_) return std::nullopt;
    const std::size_t growth = candidate.size() - note.size();
    const std::size_t entry_start = point_ + separator_ + (layout.blank_before ? newline_size : 0);
    const std::string_view candidate_body = std::string_view(candidate).substr(offset_);
    const std::span<const BlockSignature> old_signatures = old_signatures_;
    CandidateCheck check(old_signatures, empty_items_, candidate_body, point_, growth, newline_size,
                         entry_start, entry_start + first_block_offset_);
    parse_markdown(*memory_, LineIndex(*memory_, candidate_body), check);
    if (!check.blocks_kept()) return std::nullopt;
    // An entry heading must not adopt the headings after it.
    if (!heading_hierarchy_kept(
            old_signatures, [&](const BlockSignature& s) { return heading_shifted(s, point_, growth); },
            check.headings()))
        return std::nullopt;
    // The entry starts a block of its own rather than continuing the block
    // before it.
    if (entry_count_ == 0 || check.entry_block_seen()) return candidate;
    return std::nullopt;
}

std::size_t last_nonblank_line_end(std::string_view body, std::size_t start, std::size_t end) {
    std::size_t result = start;
    std::size_t pos = start;
    while (pos < end) {
        const std::size_t len = std::min(line_len_with_terminator(body.substr(pos)), end - pos);
        if (!all_white(body.substr(pos, len))) result = pos + len;
        pos += len;
    }
    return result;
}

std::string nested_entry_indent(const LineIndex& lines, std::span<const Range> items, std::size_t index,
                                BulletIndent unit) {
    const std::string_view body = lines.text();
    const Range item = items[index];
    const std::size_t t = bullet_text_range(lines, item).start;
    std::optional<std::size_t> child;
    for (std::size_t j = index + 1; j < items.size(); ++j) {
        const Range d = items[j];
        const std::size_t m = marker_offset(body, d.start, d.end);
        if (d.end > item.end || m < t) continue;
        if (child && d.end <= items[*child].end && m >= bullet_text_range(lines, items[*child]).start)
            continue;
        child = j;
    }
    if (child) {
        const std::size_t m = marker_offset(body, items[*child].start, items[*child].end);
        const std::string_view before = body.substr(line_start_at(body, m), m - line_start_at(body, m));
        if (std::ranges::all_of(before, is_blank)) return std::string(before);
        return std::string(column_width(before), ' ');
    }
    const std::size_t c = item_content_column(lines, item);
    if (unit == BulletIndent::Spaces) return std::string(c, ' ');
    const std::size_t m = marker_offset(body, item.start, item.end);
    const std::size_t line_start = line_start_at(body, m);
    std::string_view lead = body.substr(line_start, m - line_start);
    lead = lead.substr(0, std::min(lead.find_first_not_of(" \t"), lead.size()));
    std::string indent(lead);
    std::size_t w = column_width(lead);
    do {
        indent += '\t';
        w = w / 4 * 4 + 4;
    } while (w < c);
    return indent;
}

BlankLineSkip skip_blank_line_after_block(std::string_view body, std::size_t block_end, std::size_t point) {
    if (block_end >= body.size()) return {point, true};
    const std::size_t len = line_len_with_terminator(body.substr(block_end));
    if (all_white(body.substr(block_end, len))) return {block_end + len, false};
    return {point, true};
}

std::string_view detect_newline(std::string_view note, std::size_t position) {
    if (position == 0) return "\n";
    const std::size_t i = note.rfind('\n', position - 1);
    if (i != std::string_view::npos && i > 0 && note[i - 1] == '\r') return "\r\n";
    return "\n";
}

std::string indent_entry_lines(std::string_view entry, std::string_view indent, std::string_view newline) {
    std::string out;
    while (!entry.empty()) {
        const std::size_t len = line_len_with_terminator(entry);
        const std::string_view line = first_line(entry);
        if (!line.empty()) {
            out += indent;
            out += line;
        }
        out += newline;
        entry.remove_prefix(len);
    }
    return out;
}

}  // namespace plonte
