// Line positions of one text, found in one pass, so that the per-item and
// per-block measures of the structure edits stay linear in the text's size
// however many items share a line or however many blocks end together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "structure/edit_memory.hpp"
#include "text/text.hpp"

namespace plonte {

// White characters end a line's content; blanks separate a marker from text.
constexpr bool is_white(char c) { return is_blank(c) || c == '\r' || c == '\n'; }

// `width` advanced over `text`: each character counts one column, a tab
// moves to the next multiple of 4.
std::size_t advance_columns(std::size_t width, std::string_view text);

// Offsets into one text, ascending, in 32 bits: every text indexed passed
// the parser's size check, and a large note's tables are kept through a
// whole edit.
class OffsetTable {
public:
    explicit OffsetTable(EditMemory& memory) : offsets_(edit_vector<std::uint32_t>(memory)) {}

    void reserve(std::size_t n) { offsets_.reserve(n); }
    void push_back(std::size_t offset) { offsets_.push_back(static_cast<std::uint32_t>(offset)); }
    std::size_t size() const { return offsets_.size(); }
    bool empty() const { return offsets_.empty(); }
    std::size_t operator[](std::size_t i) const { return offsets_[i]; }
    std::size_t back() const { return offsets_.back(); }

    // The index of the first offset at or after `offset` (size() when none is).
    std::size_t lower_bound(std::size_t offset) const {
        if (offset > UINT32_MAX) return offsets_.size();
        return static_cast<std::size_t>(
            std::ranges::lower_bound(offsets_, static_cast<std::uint32_t>(offset)) - offsets_.begin());
    }

private:
    EditVector<std::uint32_t> offsets_;
};

class LineIndex {
public:
    // Its tables come from `memory`; `text` is under 4 GiB (one the parser can
    // take).
    LineIndex(EditMemory& memory, std::string_view text);

    std::string_view text() const { return text_; }

    // The offset of every carriage return and line feed, in order.
    const OffsetTable& breaks() const { return breaks_; }

    // The offset after the last carriage return or line feed before `offset`
    // (0 when there is none).
    std::size_t line_start(std::size_t offset) const;

    // The offset of the first carriage return or line feed at or after
    // `offset` (the text's size when there is none).
    std::size_t line_end(std::size_t offset) const;

    // The text from `offset` to line_end(offset).
    std::string_view rest_of_line(std::size_t offset) const {
        return text_.substr(offset, line_end(offset) - offset);
    }

    // column_width of the text from line_start(offset) to `offset`. Counting
    // goes on from the previous call when it lay earlier on the same line.
    std::size_t column(std::size_t offset) const;

    // `end` moved back over white characters, never before `start`.
    std::size_t trimmed_end(std::size_t start, std::size_t end) const;

private:
    // breaks_.lower_bound(offset), starting from the last answer: the edits
    // ask about offsets in document order, mostly on the same or the next
    // line.
    std::size_t break_at_or_after(std::size_t offset) const;

    // Builds content_before_, which only a range ending after a blank line
    // needs.
    void find_content_before() const;

    std::string_view text_;
    OffsetTable breaks_;  // every carriage return and line feed
    // Per break: the end of the last non-white character before it; empty
    // until a range needs it.
    mutable OffsetTable content_before_;
    std::size_t content_end_ = 0;        // the same for the end of the text
    mutable std::size_t column_at_ = 0;  // the last column counted: offset and width
    mutable std::size_t column_width_ = 0;
    mutable std::size_t last_break_ = 0;  // the last answer of break_at_or_after
};

}  // namespace plonte
