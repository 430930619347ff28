// UTF-8 validation, decoding and encoding, and the lossy display of raw bytes.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/internal.hpp"

namespace plonte {

// Reads the lead byte to learn how many continuation bytes follow and which range the first of
// them may take; the narrowed ranges after E0, ED, F0 and F4 reject overlong forms, surrogates and
// values past U+10FFFF, so every valid result is a Unicode scalar value. `pos` must be below the
// size, since the lead byte is read unchecked.
DecodedChar decode_utf8_at(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need;
    char32_t cp;
    // The range in lo..hi applies only to the first continuation byte; the loop resets it to
    // 80..BF after that byte.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // E0 9F BF would encode U+07FF, which fits in two bytes, so lo = A0 rejects it as
        // overlong; after ED, hi = 9F keeps out the surrogates U+D800-U+DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // C0 and C1 (which could only start overlong forms), F5-FF and a stray continuation byte
        // are each one ill-formed byte.
        return {0xFFFD, 1, false};
    }
    std::size_t i = pos + 1;
    for (std::size_t k = 0; k < need; ++k, ++i) {
        // The length counts the lead byte and the continuation bytes accepted so far, which is the
        // maximal ill-formed subpart: E2 82 followed by 'A' gives length 2, and the caller then
        // decodes 'A' on its own.
        if (i >= s.size()) return {0xFFFD, i - pos, false};
        const unsigned char b = byte(i);
        if (b < lo || b > hi) return {0xFFFD, i - pos, false};
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

#if defined(__x86_64__)
namespace {

// The whole 128-byte blocks of ASCII at the start of `data`, tested a block
// at a time on a processor with AVX2. (No lambdas here: they would not take
// the function's instruction set.)
__attribute__((target("avx2"))) std::size_t ascii_blocks_avx2(const char* data, std::size_t size) {
    // ORs four 32-byte loads so that one movemask shows whether any of the 128 bytes has its top
    // bit set; it stops at the start of such a block and leaves the finer loops to find the exact
    // byte.
    std::size_t n = 0;
    while (n + 128 <= size) {
        const auto* at = reinterpret_cast<const __m256i*>(data + n);
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
                            _mm256_or_si256(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
        if (_mm256_movemask_epi8(any) != 0) break;
        n += 128;
    }
    return n;
}

}  // namespace
#endif

// The CPU query runs once, when the function-local static is first initialized.
bool cpu_has_avx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// Returns the number of leading bytes below 0x80; 0 for an empty text or one that starts with a
// non-ASCII byte.
std::size_t ascii_prefix_length(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t n = 0;
    // Notes are mostly ASCII, so this runs over nearly every byte that
    // search reads: 128 bytes are tested at once (with AVX2), then 64, then
    // 16 (or 8), then 1.
#if defined(__x86_64__)
    if (cpu_has_avx2()) n = ascii_blocks_avx2(data, size);
#endif
#if defined(__SSE2__)
    const auto load = [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    };
    while (n + 64 <= size) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(load(n), load(n + 16)), _mm_or_si128(load(n + 32), load(n + 48)));
        // A break rather than a return: the 64-byte block holding a high byte is scanned again 16
        // bytes at a time to find that byte.
        if (_mm_movemask_epi8(any) != 0) break;
        n += 64;
    }
    while (n + 16 <= size) {
        const int high = _mm_movemask_epi8(load(n));
        // The mask has one bit per byte, so the count of trailing zeros is the index of the first
        // high byte: a mask of 0b1000 returns n + 3.
        if (high != 0) return n + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        n += 16;
    }
#else
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    while (n + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + n, 8);
        // Breaks without finding the byte; the byte-at-a-time loop below finds it within this
        // word.
        if (word & high_bits) break;
        n += 8;
    }
#endif
    while (n < size && static_cast<unsigned char>(data[n]) < 0x80) ++n;
    return n;
}

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Skips a whole ASCII run at once, then decodes one non-ASCII character; an ill-formed one
        // ends the check at once.
        i += ascii_prefix_length(s.substr(i));
        if (i >= s.size()) break;
        const DecodedChar d = decode_utf8_at(s, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    // Picks 1 to 4 bytes by the size of the value: U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string display_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const DecodedChar d = decode_utf8_at(s, i);
        // Valid sequences are copied as their own bytes; each ill-formed subpart becomes one
        // U+FFFD of three bytes, so "\xff\xfe" grows to six bytes, past the reserved size.
        if (d.valid) out.append(s.substr(i, d.length));
        else append_utf8(out, 0xFFFD);
        i += d.length;
    }
    return out;
}

}  // namespace plonte
