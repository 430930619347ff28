// One pass over a text records its line breaks and, at each break, where the
// text before it last held a non-white character.
#include "structure/line_index.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plonte {
namespace {

// The carriage returns and line feeds of `text`, sixteen bytes at a time.
std::size_t count_breaks(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (i + 16 <= text.size()) {
        // A counter per byte lane, added up before it can pass 255.
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= text.size(); ++k, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < text.size(); ++i) count += static_cast<std::size_t>(text[i] == '\n' || text[i] == '\r');
    return count;
}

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

LineIndex::LineIndex(std::string_view text) : text_(text), breaks_(text.size()), content_before_(text.size()) {
    // Only the blanks at the end of each line are looked at twice.
    const auto content_before = [&](std::size_t at, std::size_t line_start) {
        std::size_t end = at;
        while (end > line_start && is_white(text[end - 1])) --end;
        return end > line_start || content_before_.empty() ? end : content_before_.back();
    };
    const auto find = [&](char c, std::size_t from, std::size_t to) {
        const void* hit = std::memchr(text.data() + from, c, to - from);
        return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : to;
    };
    // Sized once: the tables of a large note are kept through an edit.
    const std::size_t breaks = count_breaks(text);
    breaks_.reserve(breaks);
    content_before_.reserve(breaks);
    std::size_t line_start = 0;
    std::size_t lf = 0;  // the next line feed at or after i, once looked for
    bool lf_known = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!lf_known || lf < i) {
            lf = find('\n', i, text.size());
            lf_known = true;
        }
        i = find('\r', i, lf);
        if (i == text.size()) break;
        const std::size_t content = content_before(i, line_start);
        breaks_.push_back(i);
        content_before_.push_back(content);
        line_start = i + 1;
    }
    content_end_ = content_before(text.size(), line_start);
}

std::size_t LineIndex::line_start(std::size_t offset) const {
    const std::size_t i = breaks_.lower_bound(offset);
    return i == 0 ? 0 : breaks_[i - 1] + 1;
}

std::size_t LineIndex::line_end(std::size_t offset) const {
    const std::size_t i = breaks_.lower_bound(offset);
    return i == breaks_.size() ? text_.size() : breaks_[i];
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
    // Walk back over the blanks of the last line, then ask the break before
    // it; one search finds both the line's start and that break.
    const std::size_t after = breaks_.lower_bound(end);
    const std::size_t ls = after == 0 ? 0 : breaks_[after - 1] + 1;
    while (end > start && end > ls && is_white(text_[end - 1])) --end;
    if (end > ls || end <= start) return end;
    return std::max(start, content_before_[after - 1]);
}

}  // namespace plonte
