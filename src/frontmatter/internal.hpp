// Module-internal helpers of the frontmatter files: the character classes of
// the block format and the grouping of a block's lines into entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontmatter/frontmatter.hpp"
#include "text/text.hpp"

namespace plonte::frontmatter_chars {

// Space and tab: the only characters the format trims or counts as indent.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

constexpr std::string_view trim_leading_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

// The Unicode White_Space property.
constexpr bool is_unicode_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// True when some well-formed character of `s` satisfies `pred`; ill-formed
// bytes are skipped (the caller checks UTF-8 where it matters).
template <class Pred>
bool any_char(std::string_view s, Pred pred) {
    for (std::size_t i = 0; i < s.size();) {
        const DecodedChar d = decode_utf8_at(s, i);
        if (d.valid && pred(d.code_point)) return true;
        i += d.length;
    }
    return false;
}

inline bool has_value_unprintable(std::string_view s) { return any_char(s, is_unprintable); }

// The first character of `s` (U+FFFD for an ill-formed start); `s` non-empty.
inline char32_t first_char(std::string_view s) { return decode_utf8_at(s, 0).code_point; }

}  // namespace plonte::frontmatter_chars

namespace plonte {

// Groups the lines between the fences (each with its terminator) into
// properties and raw lines.
std::vector<BlockEntry> read_block_entries(std::vector<std::string> lines);

// "{key}: [{item}, ...]{eol}", items plain where a flow list can hold them.
BlockEntry make_flow_list_property(std::string_view key, const std::vector<std::string>& items,
                                   std::string_view line_ending);

// A note split at its body: the byte order mark and block parsed (`parts`
// with an empty body), the body left where it lies. Edits of the block work
// on this, so a large body is copied once, into the result, and never parsed.
struct NoteHead {
    NoteParts parts;
    std::string_view body;
};
NoteHead parse_note_head(std::string_view text);

// `head` rendered with `body` after it, in one allocation.
std::string render_note_head(const NoteParts& head, std::string_view body);

}  // namespace plonte
