// Shared by the frontmatter files, not part of the module's interface: the
// block model and its splitting, reading and writing, the character classes
// of the block format, and the lookups the edits are built from.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontmatter/frontmatter.hpp"
#include "text/text.hpp"

namespace plonte::frontmatter_chars {

// Space and tab (is_blank) are the only characters the format trims or
// counts as indent.
constexpr std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

constexpr std::string_view trim_leading_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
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

// ---- Block model ------------------------------------------------------------

struct BlockEntry {
    // A raw line (with its terminator) that belongs to no property.
    struct Line {
        std::string text;
        bool operator==(const Line&) const = default;
    };
    // One property: `lines` are its raw source lines, each with its
    // terminator (the first holds the key); rendering writes only `lines`.
    struct Property {
        std::string key;
        PropertyValue value;
        std::vector<std::string> lines;
        bool operator==(const Property&) const = default;
    };

    std::variant<Line, Property> unit;

    const Line* as_line() const { return std::get_if<Line>(&unit); }
    const Property* as_property() const { return std::get_if<Property>(&unit); }
    Property* as_property() { return std::get_if<Property>(&unit); }
    bool operator==(const BlockEntry&) const = default;
};

struct FrontmatterBlock {
    std::string open;  // "---\n" or "---\r\n"
    std::vector<BlockEntry> entries;
    std::string close;  // "---", "---\n", "---\r\n" or "---\r"
    bool operator==(const FrontmatterBlock&) const = default;
};

// prefix + block (open, entries, close) + body concatenate to the note.
struct NoteParts {
    std::string prefix;  // the UTF-8 byte order mark, or empty
    std::optional<FrontmatterBlock> frontmatter;
    std::string body;
    bool operator==(const NoteParts&) const = default;
};

// ---- Splitting and joining a note -------------------------------------------

NoteParts parse_note(std::string_view text);
std::string render_note(const NoteParts& parts);

// The note's block; a note without one first gets an empty block
// ("---\n", "---\n") between the prefix and the body.
FrontmatterBlock& get_or_insert_block(NoteParts& parts);

// True when the block holds a single YAML value (a sequence, a flow mapping,
// a tagged or anchored value, plain text) rather than properties.
bool is_foreign_block(const std::vector<BlockEntry>& entries);

// "\r\n" when the opening fence ends with CR LF, else "\n".
std::string_view block_line_ending(const FrontmatterBlock& block);

// ---- Reading values ---------------------------------------------------------

struct QuotedScalar {
    std::string text;
    std::size_t consumed;  // bytes read, closing quote included
};

// A plain, single-quoted or double-quoted scalar filling the whole text.
std::optional<std::string> parse_scalar(std::string_view text);
// `rest` starts just after the opening quote.
std::optional<QuotedScalar> parse_single_quoted(std::string_view rest);
std::optional<QuotedScalar> parse_double_quoted(std::string_view rest);

struct KeyValueParts {
    std::string key;
    std::string value;  // the text after the colon and one blank, unstripped
};
// Splits at the first colon followed by a blank or ending the content.
// The key part is returned as found (trailing blanks included).
std::optional<KeyValueParts> split_key_value(std::string_view content);
// For a quoted key: `rest` is the content after the closing quote.
std::optional<KeyValueParts> parse_quoted_key_rest(std::string key, std::string_view rest);

// Each raw line without one trailing LF, then without one trailing CR; the
// views point into `lines`.
std::vector<std::string_view> strip_line_terminators(const std::vector<std::string>& lines);

// ---- Writing values ---------------------------------------------------------

bool value_needs_quoting(std::string_view text);
// Plain when possible, else double-quoted with backslash and quote escaped.
std::string format_property_value(std::string_view text);
// "{key}: {value}{eol}".
BlockEntry make_text_property(std::string_view key, std::string_view value, std::string_view line_ending);
// "{key}:{eol}" and "  - {item}{eol}" per item; "{key}: []{eol}" when empty.
BlockEntry make_list_property(std::string_view key, const std::vector<std::string>& items,
                              std::string_view line_ending);

// ---- Errors and rules -------------------------------------------------------

// The text behind FrontmatterError::message().
std::string fmt_frontmatter_error(const FrontmatterError& error);

std::expected<void, FrontmatterError> validate_property_value(std::string_view value);

// ---- Lookup and placement ---------------------------------------------------

// The one property whose key equals `key` byte for byte, or nullptr.
std::expected<const BlockEntry::Property*, FrontmatterError> find_property(
    const std::vector<BlockEntry>& entries, std::string_view key);
// The items of a List property; nothing when absent.
std::expected<std::optional<std::vector<std::string>>, FrontmatterError> get_list_property(
    const std::vector<BlockEntry>& entries, std::string_view key);
// Replaces the first property with the entry's key in place, else appends
// the entry after the block's last entry.
void upsert_property(FrontmatterBlock& block, BlockEntry property);
std::vector<BlockEntry> remove_properties_named(std::vector<BlockEntry> entries, std::string_view key);
std::vector<std::string> list_items_except(const std::vector<std::string>& items, std::string_view item);

// ---- Block entries ----------------------------------------------------------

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
