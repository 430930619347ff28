// Full case folding, the full lower-case mapping and case-insensitive
// equality of names.
#include <algorithm>
#include <cstring>
#include <span>

#include "text/internal.hpp"
#include "text/unicode_tables.hpp"

namespace plonte {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Lower-cases A-Z in eight ASCII bytes at once: a byte gets bit 0x20 when it
// is at least 'A' and not above 'Z'. No byte carries into the next because
// every byte is below 0x80.
std::uint64_t ascii_lower_8(std::uint64_t x) {
    const std::uint64_t at_least_a = x + 0x3F3F3F3F3F3F3F3FULL;  // 0x80 - 'A'
    const std::uint64_t above_z = x + 0x2525252525252525ULL;     // 0x80 - 'Z' - 1
    return x | (((at_least_a & ~above_z) & kHighBits) >> 2);
}

const unicode::CaseMapping* find_mapping(std::span<const unicode::CaseMapping> table, char32_t cp) {
    const auto it = std::lower_bound(table.begin(), table.end(), cp,
                                     [](const unicode::CaseMapping& m, char32_t c) { return m.from < c; });
    return it != table.end() && it->from == cp ? &*it : nullptr;
}

// Appends `text` with every character replaced by its mapping in `table`
// (characters without one, and ill-formed bytes, unchanged). Runs of ASCII
// go eight bytes at a time; only other characters search the table.
void map_text_into(std::string& out, std::string_view text, std::span<const unicode::CaseMapping> table) {
    out.reserve(out.size() + text.size());
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        pos += append_ascii_prefix_lowered(out, text.substr(pos));
        if (pos >= size) break;
        const DecodedChar d = decode_utf8_at(text, pos);
        const unicode::CaseMapping* m = d.valid ? find_mapping(table, d.code_point) : nullptr;
        if (m == nullptr) {
            out.append(data + pos, d.length);
        } else {
            for (const char32_t to : m->to) {
                if (to == 0) break;
                append_utf8(out, to);
            }
        }
        pos += d.length;
    }
}

bool is_ascii(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::size_t append_ascii_prefix_lowered(std::string& out, std::string_view text) {
    const std::size_t used = out.size();
    std::size_t run = 0;
    // One pass: each word is tested for non-ASCII bytes and, if it has none,
    // lowered and stored straight into the grown string.
    out.resize_and_overwrite(used + text.size(), [&](char* dest, std::size_t) {
        const char* const src = text.data();
        const std::size_t size = text.size();
        char* const to = dest + used;
        std::size_t i = 0;
        while (i + 32 <= size) {
            std::uint64_t w[4];
            std::memcpy(w, src + i, 32);
            if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
            for (std::uint64_t& word : w) word = ascii_lower_8(word);
            std::memcpy(to + i, w, 32);
            i += 32;
        }
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, src + i, 8);
            if (word & kHighBits) break;
            word = ascii_lower_8(word);
            std::memcpy(to + i, &word, 8);
            i += 8;
        }
        for (; i < size && static_cast<unsigned char>(src[i]) < 0x80; ++i) to[i] = ascii_lower(src[i]);
        run = i;
        return used + i;
    });
    return run;
}

void case_fold_into(std::string& out, std::string_view text) {
    map_text_into(out, text, unicode::case_folding);
}

std::string case_fold(std::string_view text) {
    std::string out;
    case_fold_into(out, text);
    return out;
}

std::string to_lower_full(std::string_view text) {
    std::string out;
    map_text_into(out, text, unicode::lower_case);
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (is_ascii(a) && is_ascii(b)) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return ascii_lower(x) == ascii_lower(y);
               });
    }
    return case_fold(a) == case_fold(b);
}

}  // namespace plonte
