// Case-insensitive search of one note.
//
// Folding is context-free, every character folds to at least one byte, and a
// match of the folded (valid UTF-8) query in the folded note is made of whole
// characters. So a match that takes in part of the folding of some character
// c covers at most len(query) - 1 other characters on each side of c, and c's
// folding shares a character with the query. Most characters' foldings share
// none (for an ASCII query, all but a few such as U+00DF, folded to "ss"), so:
// - an ASCII query is first looked for in the raw bytes, with ASCII letters
//   compared without case: that finds every match made of ASCII text alone;
// - every other match lies in a short stretch around a non-ASCII character
//   whose folding shares a character with the query; those stretches alone
//   are folded and searched.
// Most of a note is then only checked for UTF-8, never copied.
#include "text/search.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/internal.hpp"

namespace plonte {
namespace {

// Longer ASCII queries fold the whole note instead: the direct search
// compares a candidate byte by byte, which would cost up to this many steps
// per byte of a note made for it.
constexpr std::size_t longest_direct_query = 64;

// A stretch folded around characters grows up to about this size before it
// is searched, so it stays in cache.
constexpr std::size_t stretch_limit = 16 * 1024;

bool contains_bytes(std::string_view haystack, std::string_view needle) {
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

unsigned char case_bit(char lowered) { return lowered >= 'a' && lowered <= 'z' ? 0x20 : 0; }

#if defined(__x86_64__)
// The candidate test below, 32 starts at once on a processor with AVX2: the
// first start it has not looked at, or `found` set at a match.
template <class MatchesAt>
__attribute__((target("avx2"))) std::size_t candidates_avx2(const unsigned char* bytes,
                                                            std::size_t last_start, std::string_view needle,
                                                            MatchesAt& matches_at, bool& found) {
    const std::size_t m = needle.size();
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i first_bit = _mm256_set1_epi8(static_cast<char>(case_bit(needle.front())));
    const __m256i last = _mm256_set1_epi8(needle.back());
    const __m256i last_bit = _mm256_set1_epi8(static_cast<char>(case_bit(needle.back())));
    std::size_t i = 0;
    for (; i + 31 <= last_start; i += 32) {
        const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i at_last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + m - 1));
        const __m256i head = _mm256_cmpeq_epi8(_mm256_or_si256(at_first, first_bit), first);
        const __m256i tail = _mm256_cmpeq_epi8(_mm256_or_si256(at_last, last_bit), last);
        auto candidates = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(head, tail)));
        for (; candidates != 0; candidates &= candidates - 1) {
            if (matches_at(i + static_cast<std::size_t>(__builtin_ctz(candidates)))) {
                found = true;
                return i;
            }
        }
    }
    return i;
}
#endif

// Whether `text` holds `needle` (ASCII, lowered) with ASCII letters compared
// without case. For a lowered letter L, (b | 0x20) == L holds exactly when
// the byte b is L or its capital; other needle bytes compare exactly.
bool contains_ascii_ignoring_case(std::string_view text, std::string_view needle) {
    const std::size_t m = needle.size();
    if (m > text.size()) return false;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto matches_at = [&](std::size_t at) {
        for (std::size_t k = 0; k < m; ++k)
            if ((bytes[at + k] | case_bit(needle[k])) != static_cast<unsigned char>(needle[k])) return false;
        return true;
    };
    const std::size_t last_start = text.size() - m;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (cpu_has_avx2()) {
        bool found = false;
        i = candidates_avx2(bytes, last_start, needle, matches_at, found);
        if (found) return true;
    }
#endif
#if defined(__SSE2__)
    // Sixteen starts at once: a start is a candidate when its first and its
    // last byte match; only candidates are compared in full.
    const auto load = [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    };
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i first_bit = _mm_set1_epi8(static_cast<char>(case_bit(needle.front())));
    const __m128i last = _mm_set1_epi8(needle.back());
    const __m128i last_bit = _mm_set1_epi8(static_cast<char>(case_bit(needle.back())));
    for (; i + 15 <= last_start; i += 16) {
        const __m128i head = _mm_cmpeq_epi8(_mm_or_si128(load(i), first_bit), first);
        const __m128i tail = _mm_cmpeq_epi8(_mm_or_si128(load(i + m - 1), last_bit), last);
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(head, tail)));
        for (; candidates != 0; candidates &= candidates - 1)
            if (matches_at(i + static_cast<std::size_t>(__builtin_ctz(candidates)))) return true;
    }
#endif
    for (; i <= last_start; ++i)
        if (matches_at(i)) return true;
    return false;
}

// A block boundary that falls on the start of a character, so that folding
// and validating block by block equal doing it to the whole text. Four
// continuation bytes in a row are invalid anyway: validation reports them.
std::size_t block_end(std::string_view text, std::size_t start, std::size_t block_size) {
    if (text.size() - start <= block_size) return text.size();
    std::size_t end = start + block_size;
    for (int back = 0; back < 3 && is_utf8_continuation(text[end]); ++back) --end;
    return end;
}

// Appends `block` case-folded to `out`, or returns false if it is not UTF-8.
// Runs of ASCII are valid by construction, so they are lowered a word at a
// time straight into `out` with no separate validating pass; only other
// characters are decoded, checked and folded one by one.
bool fold_valid_into(std::string& out, std::string_view block) {
    std::size_t pos = 0;
    while (pos < block.size()) {
        pos += append_ascii_prefix_lowered(out, block.substr(pos));
        if (pos >= block.size()) break;
        const DecodedChar decoded = decode_utf8_at(block, pos);
        if (!decoded.valid) return false;
        case_fold_into(out, block.substr(pos, decoded.length));
        pos += decoded.length;
    }
    return true;
}

// The character at `pos` (not ASCII), with the two-byte form that most
// non-ASCII text is made of decoded here.
DecodedChar decode_char(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < text.size() && is_utf8_continuation(text[pos + 1]))
        return {
            static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3F)),
            2, true};
    return decode_utf8_at(text, pos);
}

}  // namespace

NoteSearch::NoteSearch(std::string folded_query)
    : query_(std::move(folded_query)), ascii_query_(ascii_prefix_length(query_) == query_.size()) {
    for (std::size_t pos = 0; pos < query_.size();) {
        const DecodedChar decoded = decode_utf8_at(query_, pos);
        query_characters_.push_back(decoded.code_point);
        pos += decoded.length;
    }
    std::sort(query_characters_.begin(), query_characters_.end());
    query_characters_.erase(std::unique(query_characters_.begin(), query_characters_.end()),
                            query_characters_.end());
}

NoteMatch NoteSearch::match(std::string_view text) {
    if (ascii_query_) {
        if (query_.size() > longest_direct_query) return match_by_folding_all(text);
        if (contains_ascii_ignoring_case(text, query_))
            return is_valid_utf8(text) ? NoteMatch::Yes : NoteMatch::NotUtf8;
    }

    // One pass checks that the note is UTF-8 and gathers the characters a
    // match may take in, in stretches that are folded and searched as they
    // close. A stretch reaches `margin` bytes (characters of at most four
    // bytes) beyond its first and its last such character.
    const std::size_t margin = 4 * (query_.size() - 1);
    bool found = false;
    std::size_t stretch_start = 0, stretch_end = 0;
    bool open = false;
    std::size_t pos = 0;
    while (true) {
        pos += ascii_prefix_length(text.substr(pos));
        if (pos >= text.size()) break;
        const DecodedChar decoded = decode_char(text, pos);
        if (!decoded.valid) return NoteMatch::NotUtf8;
        if (!found && may_take_part(decoded.code_point)) {
            const std::size_t from = pos - std::min(pos, margin);
            const std::size_t to = std::min(text.size(), pos + decoded.length + margin);
            if (open && (from > stretch_end || stretch_end - stretch_start > stretch_limit)) {
                found = stretch_holds_query(text, stretch_start, stretch_end);
                open = false;
            }
            if (!open) {
                stretch_start = from;
                open = true;
            }
            stretch_end = to;
        }
        pos += decoded.length;
    }
    if (!found && open) found = stretch_holds_query(text, stretch_start, stretch_end);
    return found ? NoteMatch::Yes : NoteMatch::No;
}

bool NoteSearch::may_take_part(char32_t code_point) {
    if (code_point >= 0x10000) return folding_shares_query_character(code_point);
    if (seen_.empty()) seen_.assign(0x10000, 0);
    std::uint8_t& seen = seen_[code_point];
    if (seen == 0) seen = folding_shares_query_character(code_point) ? 1 : 2;
    return seen == 1;
}

bool NoteSearch::folding_shares_query_character(char32_t code_point) const {
    std::string character;
    append_utf8(character, code_point);
    const std::string folded = case_fold(character);
    for (std::size_t pos = 0; pos < folded.size();) {
        const DecodedChar decoded = decode_utf8_at(folded, pos);
        if (std::binary_search(query_characters_.begin(), query_characters_.end(), decoded.code_point))
            return true;
        pos += decoded.length;
    }
    return false;
}

// Folds text[start, end), widened to whole characters, and searches it. The
// text before `end` may not be checked yet: ill-formed bytes fold to
// themselves, and the caller reports them once it reaches them.
bool NoteSearch::stretch_holds_query(std::string_view text, std::size_t start, std::size_t end) {
    while (start > 0 && is_utf8_continuation(text[start])) --start;
    while (end < text.size() && is_utf8_continuation(text[end])) ++end;
    folded_.clear();
    case_fold_into(folded_, text.substr(start, end - start));
    return contains_bytes(folded_, query_);
}

// The note is validated and folded a block at a time while the block is still
// in cache; once the query is found the rest is only validated, in one pass.
// `folded_` holds the folded blocks, less what a match can no longer start in.
NoteMatch NoteSearch::match_by_folding_all(std::string_view text) {
    constexpr std::size_t block_size = 4 * 1024;
    folded_.clear();
    for (std::size_t start = 0, end = 0; start < text.size(); start = end) {
        end = block_end(text, start, block_size);
        folded_.erase(0, folded_.size() - std::min(folded_.size(), query_.size() - 1));
        if (!fold_valid_into(folded_, text.substr(start, end - start))) return NoteMatch::NotUtf8;
        if (contains_bytes(folded_, query_))
            return is_valid_utf8(text.substr(end)) ? NoteMatch::Yes : NoteMatch::NotUtf8;
    }
    return NoteMatch::No;
}

}  // namespace plonte
