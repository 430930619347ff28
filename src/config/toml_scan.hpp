// What the TOML scanners share inside the settings module: the layout
// scanner, the light pass that runs before the reader, and how both step
// through a text. Kept apart from internal.hpp, which needs the settings
// record and through it the document this serves.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plonte {

struct TomlItem;  // toml_document.hpp

// How deep a document may nest, counting each key part, array and inline
// table as one level; the reader's own cut for arrays and inline tables.
inline constexpr std::size_t toml_max_depth = 256;
// The offset of the first key, header or array element nested deeper than
// that, found without the reader (which would overflow its stack on it).
std::optional<std::size_t> find_toml_depth_fault(std::string_view text);
// The offset where the last key-value pair or table header that begins at
// or before `offset` begins (0 when none does), in any text.
std::size_t toml_statement_start(std::string_view text, std::size_t offset);

// The layout of a text the TOML reader has accepted.
std::vector<TomlItem> scan_toml_items(std::string_view text);
// The end (before the line ending) of every key-value line and table-header
// line of such a text, tables' own lines included, in file order.
std::vector<std::size_t> scan_toml_key_line_ends(std::string_view text);

inline bool is_toml_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// How both scanners step through a text. A position past the end reads as
// NUL; nothing here judges what it skips, so each scanner decides what a
// text it cannot follow means.
struct TomlText {
    std::string_view text;

    char at(std::size_t pos) const { return pos < text.size() ? text[pos] : '\0'; }
    bool starts_with(std::size_t pos, std::string_view s) const {
        return pos <= text.size() && text.substr(pos).starts_with(s);
    }
    bool at_line_end(std::size_t pos) const {
        return pos >= text.size() || at(pos) == '\n' || starts_with(pos, "\r\n");
    }
    std::size_t skip_blanks(std::size_t pos) const {
        while (at(pos) == ' ' || at(pos) == '\t') ++pos;
        return pos;
    }
    // A comment at `pos` up to its line ending.
    std::size_t skip_comment(std::size_t pos) const;
    // Blanks, comments and line breaks, as arrays allow.
    std::size_t skip_space(std::size_t pos) const;
    std::size_t skip_bare_key(std::size_t pos) const;
    // Past the string of any of the four kinds at `pos`; nothing when it
    // does not end (a single-line one at a line feed).
    std::optional<std::size_t> string_end(std::size_t pos) const;
};

}  // namespace plonte
