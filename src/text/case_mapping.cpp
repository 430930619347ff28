// Full case folding, the full lower-case mapping and case-insensitive
// equality of names.
#include <algorithm>
#include <cstring>
#include <span>

#include "text/text.hpp"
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

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

const unicode::CaseMapping* find_mapping(std::span<const unicode::CaseMapping> table, char32_t cp) {
    const auto it = std::lower_bound(
        table.begin(), table.end(), cp,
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
        const std::size_t run = ascii_prefix_length(text.substr(pos));
        append_ascii_lowered(out, text.substr(pos, run));
        pos += run;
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

std::size_t ascii_prefix_length(std::string_view text) {
    const char* const data = text.data();
    std::size_t n = 0;
    while (n + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, data + n, 8);
        if (word & kHighBits) break;
        n += 8;
    }
    while (n < text.size() && static_cast<unsigned char>(data[n]) < 0x80) ++n;
    return n;
}

void append_ascii_lowered(std::string& out, std::string_view ascii) {
    const std::size_t used = out.size();
    // Written straight into the grown string, eight bytes at a time.
    out.resize_and_overwrite(used + ascii.size(), [&](char* dest, std::size_t n) {
        const char* src = ascii.data();
        std::size_t i = used;
        for (; i + 8 <= n; i += 8, src += 8) {
            std::uint64_t word;
            std::memcpy(&word, src, 8);
            word = ascii_lower_8(word);
            std::memcpy(dest + i, &word, 8);
        }
        for (; i < n; ++i, ++src) dest[i] = ascii_lower(*src);
        return n;
    });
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
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
    }
    return case_fold(a) == case_fold(b);
}

}  // namespace plonte
