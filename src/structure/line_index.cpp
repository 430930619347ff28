// One pass over a text records its line breaks and, at each break, where the
// text before it last held a non-white character.
#include "structure/line_index.hpp"

#include <algorithm>

namespace plonte {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::size_t advance_columns(std::size_t width, std::string_view text) {
    for (const char c : text) {
        if (c == '\t') {
            width = width / 4 * 4 + 4;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++width;
        }
    }
    return width;
}

LineIndex::LineIndex(std::string_view text) : text_(text) {
    std::size_t content = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            breaks_.push_back(i);
            content_before_.push_back(content);
        } else if (!is_white(c)) {
            content = i + 1;
        }
    }
    content_end_ = content;
}

std::size_t LineIndex::line_start(std::size_t offset) const {
    const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), offset);
    return it == breaks_.begin() ? 0 : *(it - 1) + 1;
}

std::size_t LineIndex::line_end(std::size_t offset) const {
    const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), offset);
    return it == breaks_.end() ? text_.size() : *it;
}

std::size_t LineIndex::column(std::size_t offset) const {
    const std::size_t start = line_start(offset);
    if (column_at_ < start || column_at_ > offset) {
        column_at_ = start;
        column_width_ = 0;
    }
    column_width_ = advance_columns(column_width_, text_.substr(column_at_, offset - column_at_));
    column_at_ = offset;
    return column_width_;
}

std::size_t LineIndex::trimmed_end(std::size_t start, std::size_t end) const {
    end = std::min(end, text_.size());
    if (end <= start) return end;
    if (end == text_.size()) return std::max(start, content_end_);
    // Walk back over the blanks of the last line, then ask the break before it.
    const std::size_t ls = line_start(end);
    while (end > start && end > ls && is_white(text_[end - 1])) --end;
    if (end > ls || end <= start) return end;
    const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), ls);  // the break at ls - 1
    return std::max(start, content_before_[static_cast<std::size_t>(it - breaks_.begin()) - 1]);
}

}  // namespace plonte
