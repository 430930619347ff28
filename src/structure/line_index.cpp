// One pass over a text records its line breaks; where the text before each
// break last held a non-white character is found when first needed.
#include "structure/line_index.hpp"
#include "base/base.hpp"

#include <algorithm>
#include <bit>

#include "text/text.hpp"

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

LineIndex::LineIndex(EditMemory& memory, std::string_view text)
    : text_(text), breaks_(memory), content_before_(memory) {
    if (text.size() > UINT32_MAX) internal_error("a text too large for its line index");
    // Sized once: the tables of a large note are kept through an edit.
    breaks_.reserve(count_breaks(text));
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
        for (; mask != 0; mask &= mask - 1)
            breaks_.push_back(i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
#endif
    for (; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r') breaks_.push_back(i);
    // One walk back, whatever the text's trailing blank lines.
    content_end_ = text.size();
    while (content_end_ > 0 && is_white(text[content_end_ - 1])) --content_end_;
}

void LineIndex::find_content_before() const {
    if (!content_before_.empty() || breaks_.empty()) return;
    // Only the blanks at the end of each line are looked at twice.
    content_before_.reserve(breaks_.size());
    std::size_t line_start = 0;
    for (std::size_t k = 0; k < breaks_.size(); ++k) {
        const std::size_t at = breaks_[k];
        std::size_t end = at;
        while (end > line_start && is_white(text_[end - 1])) --end;
        content_before_.push_back(end > line_start || k == 0 ? end : content_before_.back());
        line_start = at + 1;
    }
}

std::size_t LineIndex::break_at_or_after(std::size_t offset) const {
    // The answer is i when breaks_[i - 1] < offset <= breaks_[i] (with the
    // ends of the table open).
    const auto fits = [&](std::size_t i) {
        return (i == 0 || breaks_[i - 1] < offset) && (i == breaks_.size() || offset <= breaks_[i]);
    };
    std::size_t i = last_break_;
    if (!fits(i) && !(i < breaks_.size() && fits(++i))) i = breaks_.lower_bound(offset);
    last_break_ = i;
    return i;
}

std::size_t LineIndex::line_start(std::size_t offset) const {
    const std::size_t i = break_at_or_after(offset);
    return i == 0 ? 0 : breaks_[i - 1] + 1;
}

std::size_t LineIndex::line_end(std::size_t offset) const {
    const std::size_t i = break_at_or_after(offset);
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
    // Most ranges end just after a line that holds text: a few steps back
    // find it without a search.
    std::size_t near = end;
    for (int step = 0; step < 8 && near > start && is_white(text_[near - 1]); ++step) --near;
    if (near == start || !is_white(text_[near - 1])) return near;
    // Walk back over the blanks of the last line, then ask the break before
    // it; one search finds both the line's start and that break.
    const std::size_t after = break_at_or_after(end);
    const std::size_t ls = after == 0 ? 0 : breaks_[after - 1] + 1;
    while (end > start && end > ls && is_white(text_[end - 1])) --end;
    if (end > ls || end <= start) return end;
    find_content_before();
    return std::max(start, content_before_[after - 1]);
}

}  // namespace plonte
