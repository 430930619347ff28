// A note's frontmatter: splitting a note into byte order mark, `---` fenced
// property block and body; reading the block's properties (a small line-based
// subset of YAML); writing property lines; the property edits behind the
// `frontmatter` commands; and stamping created/updated properties.
//
// Everything here is a pure function of its arguments. Reading never fails,
// and whatever an edit does not replace is written back byte for byte.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plonte {

// ---- Data model -------------------------------------------------------------

struct PropertyValue {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    struct List {
        std::vector<std::string> items;
        bool operator==(const List&) const = default;
    };
    // Any other shape; the property's lines are kept but not interpreted.
    struct Opaque {
        bool operator==(const Opaque&) const = default;
    };

    std::variant<Text, List, Opaque> shape;

    const Text* as_text() const { return std::get_if<Text>(&shape); }
    const List* as_list() const { return std::get_if<List>(&shape); }
    bool is_opaque() const { return std::holds_alternative<Opaque>(shape); }
    bool operator==(const PropertyValue&) const = default;
};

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
bool has_frontmatter(std::string_view text);
// Number of bytes before the body (byte order mark and block).
std::size_t body_offset(std::string_view text);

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
BlockEntry make_text_property(std::string_view key, std::string_view value,
                              std::string_view line_ending);
// "{key}:{eol}" and "  - {item}{eol}" per item; "{key}: []{eol}" when empty.
BlockEntry make_list_property(std::string_view key, const std::vector<std::string>& items,
                              std::string_view line_ending);

// ---- Errors -----------------------------------------------------------------

struct FrontmatterError {
    struct InvalidKey {
        std::string key;
        std::string reason;
        bool operator==(const InvalidKey&) const = default;
    };
    struct MultilineValue {
        std::string value;
        bool operator==(const MultilineValue&) const = default;
    };
    struct ForeignBlock {
        bool operator==(const ForeignBlock&) const = default;
    };
    struct UnprintableValue {
        std::string value;
        bool operator==(const UnprintableValue&) const = default;
    };
    struct DuplicateKey {
        std::string key;
        bool operator==(const DuplicateKey&) const = default;
    };
    struct Opaque {
        std::string key;
        bool operator==(const Opaque&) const = default;
    };
    struct NotAList {
        std::string key;
        bool operator==(const NotAList&) const = default;
    };

    std::variant<InvalidKey, MultilineValue, ForeignBlock, UnprintableValue, DuplicateKey, Opaque,
                 NotAList>
        kind;

    // The user-facing message.
    std::string message() const;
    // Variant and field names with their values, for internal-error reports.
    std::string debug() const;
    bool operator==(const FrontmatterError&) const = default;
};

std::string fmt_frontmatter_error(const FrontmatterError& error);

// ---- Property rules ---------------------------------------------------------

std::expected<void, FrontmatterError> validate_property_key(std::string_view key);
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
std::vector<BlockEntry> remove_properties_named(std::vector<BlockEntry> entries,
                                                std::string_view key);
std::vector<std::string> list_items_except(const std::vector<std::string>& items,
                                           std::string_view item);

// ---- Property edits ---------------------------------------------------------
// Each returns the new note text (the input unchanged when there is nothing to
// do) or the first refusal; a refusal leaves the caller's text untouched.

std::expected<std::optional<PropertyValue>, FrontmatterError> get_property(std::string_view text,
                                                                           std::string_view key);
std::expected<std::string, FrontmatterError> set_property(std::string_view text,
                                                          std::string_view key,
                                                          std::string_view value);
std::expected<std::string, FrontmatterError> unset_property(std::string_view text,
                                                            std::string_view key);
std::expected<std::string, FrontmatterError> add_list_item(std::string_view text,
                                                           std::string_view key,
                                                           std::string_view item);
std::expected<std::string, FrontmatterError> remove_list_item(std::string_view text,
                                                              std::string_view key,
                                                              std::string_view item);

// ---- Stamping ---------------------------------------------------------------

// The created key, the updated key and the stamp text of one write; only
// `validate_stamp` makes one, so all three have passed the property rules.
class Stamp {
public:
    const std::string& created_key() const { return created_key_; }
    const std::string& updated_key() const { return updated_key_; }
    const std::string& value() const { return value_; }

private:
    friend std::expected<Stamp, FrontmatterError> validate_stamp(std::string_view, std::string_view,
                                                                 std::string_view);
    Stamp(std::string created_key, std::string updated_key, std::string value)
        : created_key_(std::move(created_key)),
          updated_key_(std::move(updated_key)),
          value_(std::move(value)) {}

    std::string created_key_;
    std::string updated_key_;
    std::string value_;
};

std::expected<Stamp, FrontmatterError> validate_stamp(std::string_view created_key,
                                                      std::string_view updated_key,
                                                      std::string_view value);

// Applies the stamp to the text about to be written. `had_block`: the note
// existed and had a block before this write. Never fails: when the stamp
// cannot be applied cleanly the text comes back unchanged.
std::string stamp_note(std::string_view text, bool had_block, const Stamp& stamp);

}  // namespace plonte
