// What the structure edits share inside the module: the lines, markers and
// columns of a text, its outline and block signatures, heading marks and
// links, whether a fenced code or HTML block is closed, scope resolution and
// the steps of each edit, named as the edits describe them so that tests can
// check each one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structure/edit_memory.hpp"
#include "structure/line_index.hpp"
#include "structure/markdown.hpp"
#include "structure/structure.hpp"

namespace plonte {

// ---- Lines ------------------------------------------------------------------

// The lines of a text and the places in them that every edit measures: a
// line's start and length, a heading's or item's marker, a range's end before
// its white characters or blank lines, and widths in columns.

// The text from `start` to `end`.
inline std::string_view span_text(std::string_view text, std::size_t start, std::size_t end) {
    return text.substr(start, end - start);
}
// The text up to the first line break.
inline std::string_view first_line(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}
// The start of the line that holds `offset`.
std::size_t line_start_at(std::string_view text, std::size_t offset);
// The length of the first line, its terminator included.
std::size_t line_len_with_terminator(std::string_view text);

// The first non-white offset of a heading's or item's range: its marker.
std::size_t marker_offset(std::string_view text, std::size_t start, std::size_t end);

// The range's end moved back over white characters, never before its start.
inline std::size_t trimmed_end(std::string_view text, std::size_t start, std::size_t end) {
    end = std::min(end, text.size());
    while (end > start && is_white(text[end - 1])) --end;
    return end;
}

// The range's end moved back over its trailing blank lines: the end of its
// last line that holds a non-white character, terminator included (the
// range's start when there is none). A block's range may run over blank
// lines up to what follows it, so ends that must not move are compared here.
std::size_t end_before_blank_lines(const LineIndex& lines, std::size_t start, std::size_t end);

// The column where the content of an item starts.
std::size_t item_content_column(const LineIndex& body_lines, Range item);
// The width of `text` in columns, from column 0.
std::size_t column_width(std::string_view text);

// ---- Outline and block signatures -----------------------------------------

struct HeadingSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    int level = 1;
    bool operator==(const HeadingSpan&) const = default;
};

// An HTML block or fenced code block with the content column of the innermost
// list item around it (0 outside list items).
struct ContainedSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t item_column = 0;
    bool operator==(const ContainedSpan&) const = default;
};

// Headings, items, HTML blocks and fenced code outside block quotes, and the
// outermost block quotes, each in document order. The headings and items of
// a large note are large tables.
struct Outline {
    explicit Outline(EditMemory& memory)
        : headings(edit_vector<HeadingSpan>(memory)), items(edit_vector<Range>(memory)) {}
    EditVector<HeadingSpan> headings;
    EditVector<Range> items;
    std::vector<ContainedSpan> html_blocks;
    std::vector<ContainedSpan> fenced_code;
    std::vector<Range> blockquotes;
};

// Kept for every block of a note and of each candidate edit of it, so it is
// small: cmark's list start is an int, a heading level at most 6, and every
// offset of a text the parser takes (kParserBufferLimit) fits in 32 bits.
struct BlockKind {
    enum class Tag : std::uint8_t { Paragraph, Heading, List, Item, CodeBlock, HtmlBlock, BlockQuote, Rule };
    Tag tag = Tag::Paragraph;
    std::uint8_t level = 0;  // Heading only
    bool ordered = false;    // List only: an ordered list, which starts at `start`
    std::int32_t start = 0;
    bool operator==(const BlockKind&) const = default;
};

struct BlockSignature {
    BlockKind kind;
    std::uint32_t depth = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool operator==(const BlockSignature&) const = default;
};
static_assert(sizeof(BlockSignature) <= 20);
static_assert(kParserBufferLimit < UINT32_MAX);

// A heading's level and position; positions, like a signature's offsets,
// fit in 32 bits.
struct HeadingMark {
    int level = 1;
    std::uint32_t position = 0;
    bool operator==(const HeadingMark&) const = default;
};

// A heading and the heading it belongs under: the nearest one before it
// with a lower level.
struct HeadingLink {
    static constexpr std::uint32_t kNone = UINT32_MAX;  // a top heading's parent
    std::uint32_t position = 0;
    std::uint32_t parent = kNone;
    bool operator==(const HeadingLink&) const = default;
};

// Links headings given in document order to their parents, one by one.
class HeadingLinker {
public:
    HeadingLinker() { open_.reserve(8); }
    HeadingLink link(const HeadingMark& mark) {
        while (!open_.empty() && open_.back().level >= mark.level) open_.pop_back();
        const HeadingLink link{mark.position, open_.empty() ? HeadingLink::kNone : open_.back().position};
        open_.push_back(mark);
        return link;
    }

private:
    std::vector<HeadingMark> open_;  // levels rising
};

// Whether the old headings, handed over in document order, are each found
// again among the new ones at the same position and under the same parent.
// Neither side's links are kept: both are made as the check goes.
class HeadingHierarchyCheck {
public:
    explicit HeadingHierarchyCheck(std::span<const HeadingMark> new_marks) : new_(new_marks) {}
    // False once an old heading is not found again.
    bool old_heading(const HeadingMark& mark) {
        const HeadingLink old_link = old_linker_.link(mark);
        // Old positions never fall, so the first new link at or after one
        // is found by going on from the last.
        while (!current_ || current_->position < old_link.position) {
            if (next_ == new_.size()) return false;
            current_ = new_linker_.link(new_[next_++]);
        }
        return *current_ == old_link;
    }

private:
    std::span<const HeadingMark> new_;
    std::size_t next_ = 0;  // the next new mark to link
    HeadingLinker old_linker_;
    HeadingLinker new_linker_;
    std::optional<HeadingLink> current_;  // the last new link made
};

// The outline, built event by event from a parse of the body that `lines`
// indexes; the index must outlive the builder.
class OutlineBuilder final : public MdEventSink {
public:
    // Items mostly begin lines of their own: their table is sized once.
    OutlineBuilder(EditMemory& memory, const LineIndex& lines) : lines_(lines), outline_(memory) {
        outline_.items.reserve(lines.breaks().size() + 16);
    }
    void event(const MdEvent& e) override;
    Outline take() { return std::move(outline_); }

private:
    const LineIndex& lines_;
    Outline outline_;
    std::size_t quote_depth_ = 0;
    struct OpenItem {
        Range range;
        std::size_t column;  // SIZE_MAX until it is needed
    };
    std::vector<OpenItem> open_items_;  // innermost last
};

// The block signatures of a parse, handed to `signature` one by one in
// document order as the events come.
class SignatureStream : public MdEventSink {
public:
    void event(const MdEvent& e) final;
    bool wants_inlines() const final { return false; }
    virtual void signature(const BlockSignature& s) = 0;

protected:
    ~SignatureStream() = default;

private:
    std::uint32_t depth_ = 0;
};

// The block signatures, built event by event into `out` (a vector of them),
// which the caller may have reserved.
template <class Signatures>
class SignatureBuilder final : public SignatureStream {
public:
    explicit SignatureBuilder(Signatures& out) : out_(out) {}
    void signature(const BlockSignature& s) override { out_.push_back(s); }

private:
    Signatures& out_;
};

std::vector<BlockSignature> collect_block_signatures(EditMemory& memory, std::string_view text);
std::size_t count_headings(std::span<const BlockSignature> signatures);
// A heading's mark in the text after `length` bytes were put in at `point`.
std::optional<HeadingMark> heading_shifted(const BlockSignature& signature, std::size_t point,
                                           std::size_t length);
// A heading's mark in the text after `cut` was taken out, none when the
// heading went with it.
std::optional<HeadingMark> heading_after_cut(const BlockSignature& signature, std::string_view text,
                                             Range cut);
// Whether the old text's headings, marked by `mark_of` (heading_shifted or
// heading_after_cut), keep their places and parents among `new_marks`.
template <class MarkOf>
bool heading_hierarchy_kept(std::span<const BlockSignature> old_signatures, MarkOf mark_of,
                            std::span<const HeadingMark> new_marks) {
    HeadingHierarchyCheck check(new_marks);
    for (const BlockSignature& s : old_signatures) {
        if (s.kind.tag != BlockKind::Tag::Heading) continue;
        if (const std::optional<HeadingMark> mark = mark_of(s); mark && !check.old_heading(*mark))
            return false;
    }
    return true;
}

// ---- Block closure ----------------------------------------------------------

// A fenced code block or an HTML block of a kind that has a closer runs on
// to its container's end when its last line does not close it: blank lines
// in it are its content, and a line written after it goes into it.

// The closer that ends an HTML block of the kind its first line opens; none
// for a block that only a blank line ends.
std::optional<std::string_view> html_closer(std::string_view span);
// Whether the last line of a fenced code span is a closing fence.
bool fence_closed(std::string_view body, const ContainedSpan& fence);
// Whether an HTML span of a kind that has a closer lacks it on its last
// line: such a block runs on to its container's end.
bool html_unclosed(std::string_view span);

// ---- Scope ------------------------------------------------------------------

// The text behind StructureError::message().
std::string fmt_structure_error(const StructureError& error);

// Which refusal an invalid prefix gives.
enum class PrefixRole { Heading, Bullet };

std::expected<void, StructureError> validate_prefix(std::string_view prefix, PrefixRole role);
bool has_bare_carriage_return(std::string_view text);
std::string_view strip_list_marker(std::string_view line);
std::string_view heading_title(std::string_view body, const HeadingSpan& heading);
std::expected<Range, StructureError> find_heading_section(std::string_view body,
                                                          std::span<const HeadingSpan> headings,
                                                          const std::vector<std::string>& under);
std::expected<std::size_t, StructureError> find_unique_bullet(const LineIndex& body_lines,
                                                              std::span<const Range> items, Range range,
                                                              std::string_view prefix);
std::expected<std::size_t, StructureError> find_bullet_path(const LineIndex& body_lines,
                                                            std::span<const Range> items, Range range,
                                                            const std::vector<std::string>& under_bullet);
Range bullet_text_range(const LineIndex& body_lines, Range item);
std::expected<Range, StructureError> locate_scope(const LineIndex& body_lines, const Outline& outline,
                                                  const Scope& scope);

// ---- Append -----------------------------------------------------------------

// A placed append, step by step: the note prepared and the place found;
// then the layouts of blank lines around the entry, fewest first, each
// refused from the entry and the body alone or parsed, until one keeps the
// note's structure (append_entry). Its tables live on the edit's memory.
struct EntryLayout {
    bool blank_before = false;
    bool blank_after = false;
    bool operator==(const EntryLayout&) const = default;
};

class PlacedAppend {
public:
    // The note prepared for a placed append of `entry`, or why there is no
    // place for it.
    static std::expected<PlacedAppend, StructureError> prepare(EditMemory& memory, std::string_view note,
                                                               std::string_view entry, const Scope& scope);

    // The layouts to try, in order, each once.
    std::span<const EntryLayout> layouts() const { return layouts_; }
    // Whether `layout` would be refused, known without parsing it: plain
    // text written right after a paragraph that ends at the point goes on
    // with it, and no block starts at the entry.
    bool refused_unparsed(EntryLayout layout) const;
    // The note with the entry in `layout`, when its parse shows every other
    // block where it was, the heading hierarchy kept and the entry starting
    // a block of its own.
    std::optional<std::string> try_layout(EntryLayout layout) const;

private:
    PlacedAppend(EditMemory& memory, std::string_view note);

    EditMemory* memory_;
    std::string_view note_;
    std::size_t offset_ = 0;      // of the body
    std::size_t point_ = 0;       // where the entry goes, in the body
    std::size_t note_point_ = 0;  // the same in the note
    std::string_view newline_;
    std::size_t separator_ = 0;           // a line break for a last line without one
    std::string indented_;                // the entry, indented for the place
    std::size_t entry_count_ = 0;         // of the entry's own blocks
    std::size_t first_block_offset_ = 0;  // of the entry's first block in `indented_`
    bool joins_paragraph_ = false;
    std::vector<EntryLayout> layouts_;
    EditVector<BlockSignature> old_signatures_;
    std::vector<std::size_t> empty_items_;  // the starts of the old items around the point that hold nothing
};

std::size_t last_nonblank_line_end(std::string_view body, std::size_t start, std::size_t end);
std::string nested_entry_indent(const LineIndex& body_lines, std::span<const Range> items, std::size_t index,
                                BulletIndent unit);

struct BlankLineSkip {
    std::size_t point = 0;
    bool blank_needed = false;
};
BlankLineSkip skip_blank_line_after_block(std::string_view body, std::size_t block_end, std::size_t point);
std::string_view detect_newline(std::string_view note, std::size_t position);
std::string indent_entry_lines(std::string_view entry, std::string_view indent, std::string_view newline);

// ---- Remove -----------------------------------------------------------------

bool has_nested_item(std::span<const Range> items, std::size_t index, std::string_view body,
                     Range bullet_text);

// An offset into a text the parser took, which fits in 32 bits.
constexpr std::uint32_t narrow(std::size_t offset) { return static_cast<std::uint32_t>(offset); }

// What a removal needs to know of an item's content: where the inline text
// of its only paragraph lies, or none when the item holds anything else (a
// second paragraph, a nested list, code, a quote) or no text.
struct ItemContent {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t start = 0;  // the item's range
    std::uint32_t end = 0;
    std::uint32_t text_start = kNone;  // kNone: not a single paragraph
    std::uint32_t text_end = 0;
};

// Gathers an ItemContent for every item of a parse, in document order, into
// `out` (a vector of them).
template <class Contents>
class ItemContentBuilder final : public MdEventSink {
public:
    explicit ItemContentBuilder(Contents& out) : out_(out) {}

    // An item's content is read from its start to the first item end after
    // it; any other block (a nested item's start included) or a second
    // paragraph ends the reading with no single paragraph.
    void event(const MdEvent& e) override {
        if (e.tag == MdTag::Item && e.phase == MdPhase::End) {
            live_ = SIZE_MAX;
            return;
        }
        if (e.tag == MdTag::Item) {
            if (live_ != SIZE_MAX) give_up();
            out_.push_back({narrow(e.start), narrow(e.end), ItemContent::kNone, 0});
            live_ = out_.size() - 1;
            paragraphs_ = 0;
            return;
        }
        if (live_ == SIZE_MAX) return;
        ItemContent& c = out_[live_];
        if (e.tag == MdTag::Paragraph) {
            if (e.phase == MdPhase::Start && ++paragraphs_ > 1) give_up();
            return;
        }
        if (e.tag != MdTag::Inline) return give_up();
        c.text_start = std::min(c.text_start, narrow(e.start));
        c.text_end = std::max(c.text_end, narrow(e.end));
    }

private:
    void give_up() {
        out_[live_].text_start = ItemContent::kNone;
        live_ = SIZE_MAX;
    }

    Contents& out_;
    std::size_t live_ = SIZE_MAX;  // the item whose content is still being read
    std::size_t paragraphs_ = 0;   // in the live item
};

// Whether the item is one paragraph starting on its marker line; when it is,
// `cut_end` is the end of the lines to cut.
struct SingleParagraphEnd {
    bool single = false;
    std::size_t cut_end = 0;
};
// `contents` are the item contents of the body's parse.
SingleParagraphEnd single_paragraph_item_end(std::string_view body, std::span<const ItemContent> contents,
                                             Range item, std::size_t marker_line_start,
                                             std::size_t marker_line_end);
std::string cut_range(std::string_view text, std::size_t start, std::size_t end);
// `open_ended`: the sorted starts of the old fenced code and HTML blocks that
// no closing line ends, whose blank lines at the end are content.
bool removal_keeps_structure(EditMemory& memory, std::string_view new_note,
                             std::span<const BlockSignature> old_signatures, const LineIndex& old_lines,
                             std::size_t body_offset, Range cut, const std::vector<std::size_t>& open_ended);

}  // namespace plonte
