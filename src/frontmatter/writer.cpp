// Writing property lines: when a value must be quoted, how it is quoted, and
// the text and list property lines that edits put into a block.
#include "frontmatter/internal.hpp"

namespace plonte {

using namespace frontmatter_chars;

namespace {

// First bytes that force quoting. A leading '-' is handled separately, because a value like "-x"
// can stay plain.
constexpr std::string_view plain_unsafe_first = "!\"#%&'*,:>?@[]`{|}";

// Escapes only backslash and double quote; every other byte is copied raw. For example, a"b
// becomes "a\"b". Values that passed the value rule hold no line breaks to escape.
std::string double_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

// Example: "a: b" must be quoted, while "a:b" stays plain. Leading or trailing blanks force
// quoting, because plain reading trims them.
bool value_needs_quoting(std::string_view text) {
    if (text.empty()) return true;
    if (trim_blanks(text).size() != text.size()) return true;
    if (plain_unsafe_first.find(text.front()) != std::string_view::npos) return true;
    if (text == "-") return true;
    // A lone dash, or a dash followed by a blank, would read back as a list item.
    if (text.size() >= 2 && text[0] == '-' && is_blank(text[1])) return true;
    if (text.find(": ") != std::string_view::npos) return true;
    if (text.back() == ':') return true;
    // A blank followed by '#' would start a comment, and a trailing colon would read as a key.
    if (text.find(" #") != std::string_view::npos) return true;
    return text.find('\t') != std::string_view::npos;
}

std::string format_property_value(std::string_view text) {
    if (!value_needs_quoting(text)) return std::string(text);
    return double_quoted(text);
}

// The property keeps the unformatted value while its line holds the formatted one. The key is
// written as given, so callers validate it first.
BlockEntry make_text_property(std::string_view key, std::string_view value, std::string_view line_ending) {
    std::string line;
    line.append(key).append(": ").append(format_property_value(value)).append(line_ending);
    return BlockEntry{BlockEntry::Property{
        std::string(key), PropertyValue{PropertyValue::Text{std::string(value)}}, {line}}};
}

// An empty list is written on one line as "key: []". Otherwise the key line is followed by one
// indented dash line per item.
BlockEntry make_list_property(std::string_view key, const std::vector<std::string>& items,
                              std::string_view line_ending) {
    std::vector<std::string> lines;
    if (items.empty()) {
        lines.push_back(std::string(key) + ": []" + std::string(line_ending));
    } else {
        lines.push_back(std::string(key) + ":" + std::string(line_ending));
        for (const std::string& item : items)
            lines.push_back("  - " + format_property_value(item) + std::string(line_ending));
    }
    return BlockEntry{
        BlockEntry::Property{std::string(key), PropertyValue{PropertyValue::List{items}}, std::move(lines)}};
}

// Uses a stricter test for plain items, because commas, brackets and braces delimit flow items.
// For example, the items a, b,c and an empty item give `key: [a, "b,c", ""]`.
BlockEntry make_flow_list_property(std::string_view key, const std::vector<std::string>& items,
                                   std::string_view line_ending) {
    std::string line = std::string(key) + ": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        const bool plain = !item.empty() && !value_needs_quoting(item) &&
                           item.find_first_of(",[]{}'\"") == std::string::npos;
        // Every item except the first is preceded by ", ".
        line += (i ? ", " : "") + (plain ? item : double_quoted(item));
    }
    line += "]";
    line += line_ending;
    return BlockEntry{
        BlockEntry::Property{std::string(key), PropertyValue{PropertyValue::List{items}}, {line}}};
}

}  // namespace plonte
