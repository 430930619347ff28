// Lines, markers and columns of a text, as every structure edit measures
// them: where a line starts and how long it is with its terminator, where a
// heading's or item's marker is, where a range's text ends before its blank
// lines, and widths in columns. The smallest, called once per heading or
// block, are inline in internal.hpp.
#include <algorithm>

#include "base/base.hpp"
#include "structure/internal.hpp"

namespace plonte {

std::size_t line_start_at(std::string_view text, std::size_t offset) {
    if (offset == 0) return 0;
    const std::size_t i = text.find_last_of("\r\n", offset - 1);
    return i == std::string_view::npos ? 0 : i + 1;
}

std::size_t line_len_with_terminator(std::string_view text) {
    const std::size_t i = text.find_first_of("\r\n");
    if (i == std::string_view::npos) return text.size();
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
    return i + 1;
}

std::size_t marker_offset(std::string_view text, std::size_t start, std::size_t end) {
    end = std::min(end, text.size());
    for (std::size_t i = start; i < end; ++i)
        if (!is_white(text[i])) return i;
    internal_error("a heading or item span always holds its marker");
}

std::size_t end_before_blank_lines(const LineIndex& lines, std::size_t start, std::size_t end) {
    const std::string_view text = lines.text();
    end = std::min(end, text.size());
    const std::size_t te = lines.trimmed_end(start, end);
    if (te == start) return start;
    const std::size_t br = lines.line_end(te);
    if (br >= end) return end;
    return br + 1 < end && text[br] == '\r' && text[br + 1] == '\n' ? br + 2 : br + 1;
}

std::size_t item_content_column(const LineIndex& lines, Range item) {
    const std::string_view body = lines.text();
    const std::size_t m = marker_offset(body, item.start, item.end);
    std::size_t marker_end = m + 1;
    if (body[m] != '-' && body[m] != '*' && body[m] != '+') {
        marker_end = m;
        while (marker_end < body.size() && body[marker_end] >= '0' && body[marker_end] <= '9') ++marker_end;
        marker_end = std::min(marker_end + 1, body.size());
    }
    const std::size_t w1 = lines.column(marker_end);
    const std::string_view line = lines.rest_of_line(marker_end);
    const std::size_t blanks = std::min(line.find_first_not_of(" \t"), line.size());
    if (blanks == line.size()) return w1 + 1;
    const std::size_t w2 = lines.column(marker_end + blanks);
    return w2 - w1 < 5 ? w2 : w1 + 1;
}

std::size_t column_width(std::string_view text) { return advance_columns(0, text); }

}  // namespace plonte
