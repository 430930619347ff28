// The format-preserving settings document: the text of a TOML file together
// with the layout of its top-level items, so that one top-level key can be
// replaced, added or removed while every other byte stays as it was.
// Validation and typing come from the TOML reader; this layer owns the text.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plonte {

// A value as far as the settings need to look into it: its type, and the
// content of strings, booleans and arrays.
struct TomlValue {
    enum class Type {
        String,
        Integer,
        Float,
        Boolean,
        OffsetDateTime,
        LocalDateTime,
        LocalDate,
        LocalTime,
        Array,
        Table,
    };
    Type type = Type::Table;
    std::string string;
    bool boolean = false;
    std::vector<TomlValue> elements;
};

// The reader's complaint about a text that is not a TOML document.
struct TomlParseError {
    std::string description;
    // 1-based; absent when the reader gave no position.
    std::optional<std::size_t> line;
    std::optional<std::size_t> column;
    std::size_t span = 1;
    // The offending line of the text, without its line ending.
    std::string line_text;
    // The dotted key path the fault concerns, when there is one and no position.
    std::string key_path;

    // The multi-line report: position, gutter with the line and carets, then
    // the description; every line ends with a line feed.
    std::string message() const;
};

// One top-level item of the text (a root key-value pair or a table header),
// as byte offsets into the text.
struct TomlItem {
    enum class Kind { Pair, Header };
    Kind kind = Kind::Pair;
    std::string first_name;        // the first part of the key, unescaped
    bool dotted = false;           // the pair's key or the header has further parts
    std::size_t decor_begin = 0;   // comment and blank lines directly above
    std::size_t begin = 0;         // start of the item's first line
    std::size_t after_equals = 0;  // pair: just after "="
    std::size_t content_end = 0;   // end of the item's last line, before its line ending
    std::size_t end = 0;           // after that line ending
    std::size_t section_end = 0;   // header: end of the table's own lines; pair: `end`
};

class TomlDocument {
public:
    // An empty document (a missing file).
    TomlDocument();

    static std::expected<TomlDocument, TomlParseError> parse(std::string text);

    const std::string& text() const { return text_; }

    // The top-level keys in the order of their first appearance, each with
    // its value.
    const std::vector<std::pair<std::string, TomlValue>>& top_level() const { return top_level_; }
    bool contains(std::string_view key) const;

    // Puts `value_text` (a TOML value as written) under the top-level key:
    // an existing value is replaced on its own line, a table of that name
    // goes and the key moves to the last top-level pair, a new key follows
    // the last top-level pair.
    // After `set` and a successful `remove`, every key-value and table-header
    // line ends with a single line feed, even in a CR LF file; comment and
    // blank lines keep their endings. An unedited document keeps its text.
    void set(std::string_view key, std::string_view value_text);

    // Removes the key, its line and the comment lines above it, or a table
    // of that name whole. False when the key is not in the document.
    bool remove(std::string_view key);

    const std::vector<TomlItem>& items() const { return items_; }

private:
    void reload(std::string text);

    std::string text_;
    std::vector<TomlItem> items_;
    std::vector<std::pair<std::string, TomlValue>> top_level_;
    // Each top-level key's place in `top_level_`, so that a file of many
    // keys is not searched once per key.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// How a value is written into a settings file.
std::string toml_string_text(std::string_view text);
// Bare when it can be, else a basic string.
std::string toml_key_text(std::string_view key);
std::string toml_bool_text(bool value);
std::string toml_string_array_text(const std::vector<std::string>& items);

}  // namespace plonte
