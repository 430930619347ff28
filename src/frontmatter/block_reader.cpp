// Reading a frontmatter block: grouping its lines into properties and raw
// lines, reading each property's value (text, flow or block list, or opaque),
// and telling a block of properties from a single foreign YAML value.
#include "frontmatter/internal.hpp"

namespace plonte {

using namespace frontmatter_chars;

namespace {

// Removes one "\n" and then one "\r", so "a: b\r\n" and "a: b\n" both give "a: b".
std::string_view line_content(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// "- x" and "-" are items; "-x" is not.
bool is_dash_item(std::string_view content) {
    return content == "-" || (content.size() >= 2 && content[0] == '-' && is_blank(content[1]));
}

bool is_blank_or_empty(std::string_view content) { return trim_blanks(content).empty(); }

// Blank, empty, or a comment anywhere after the indent.
bool is_blank_or_comment(std::string_view content) {
    // The '#' may be indented. The trailing-run check in read_block_entries only takes column-0
    // comments.
    const std::string_view t = trim_leading_blanks(content);
    return t.empty() || t.front() == '#';
}

// The key and value part of a line that opens a property, if it does.
std::optional<KeyValueParts> property_head(std::string_view content) {
    // A property opens only at column 0. A quoted key goes through the quote parsers and must be
    // followed by a colon. A plain key has its trailing blanks cut, so "title  : x" gives the key
    // "title", while ": x" gives an empty key and is refused.
    if (content.empty()) return std::nullopt;
    const char c = content.front();
    if (c == '#' || c == '-' || is_white_space(first_char(content))) return std::nullopt;
    if (c == '\'' || c == '"') {
        const std::string_view rest = content.substr(1);
        auto key = c == '\'' ? parse_single_quoted(rest) : parse_double_quoted(rest);
        if (!key) return std::nullopt;
        return parse_quoted_key_rest(std::move(key->text), rest.substr(key->consumed));
    }
    auto parts = split_key_value(content);
    if (!parts) return std::nullopt;
    while (!parts->key.empty() && is_blank(parts->key.back())) parts->key.pop_back();
    if (parts->key.empty()) return std::nullopt;
    return parts;
}

// Whether a line after a property's first line extends the property.
bool continues(std::string_view content, bool empty_value) {
    // A dash line at column 0 continues only a property whose value part was empty, which is the
    // start of a block list. After "tags: x", it ends the property.
    if (content.empty() || is_blank(content.front()) || content.front() == '#') return true;
    return empty_value && is_dash_item(content);
}

PropertyValue opaque() { return PropertyValue{PropertyValue::Opaque{}}; }

// `value` is already trimmed and starts with '['. "[a, 'b c']" gives the items "a" and "b c", and
// "[ ]" gives an empty list. A plain item holding brackets, braces or quotes, or one that would
// need quoting, makes the whole value opaque, so nested YAML is never misread as items.
PropertyValue read_flow_list(std::string_view value) {
    if (value.size() < 2 || value.back() != ']') return opaque();
    std::string_view rest = trim_leading_blanks(value.substr(1, value.size() - 2));
    std::vector<std::string> items;
    if (trim_blanks(rest).empty()) return PropertyValue{PropertyValue::List{}};
    // On each pass, `rest` is non-empty and starts at an item's first non-blank byte.
    while (true) {
        if (rest.front() == '\'' || rest.front() == '"') {
            const std::string_view after = rest.substr(1);
            auto quoted = rest.front() == '\'' ? parse_single_quoted(after) : parse_double_quoted(after);
            if (!quoted) return opaque();
            items.push_back(std::move(quoted->text));
            rest = after.substr(quoted->consumed);
        } else {
            // A plain item runs up to the next comma, so it can never contain one.
            const std::size_t comma = rest.find(',');
            const std::string_view item = trim_blanks(rest.substr(0, comma));
            if (item.empty() || item.find_first_of("[]{}'\"") != std::string_view::npos ||
                value_needs_quoting(item) || has_value_unprintable(item))
                return opaque();
            items.emplace_back(item);
            // The comma is left in `rest` for the separator check below.
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
        }
        rest = trim_leading_blanks(rest);
        if (rest.empty()) return PropertyValue{PropertyValue::List{std::move(items)}};
        if (rest.front() != ',') return opaque();
        rest = trim_leading_blanks(rest.substr(1));
        if (rest.empty()) return opaque();  // a trailing comma
    }
}

// `contents` holds the continuation lines and is never empty when called. Every line must have the
// first line's indent exactly, with no tab, and must be "-" (an empty item) or a dash item. Lines
// "  - a" and "  - b" give the items a and b. A deeper indent on the second line, or an inner
// comment or blank line, makes the value opaque.
PropertyValue read_block_list(const std::vector<std::string_view>& contents) {
    // The indent is the leading-blank prefix of a line.
    const auto indent_of = [](std::string_view c) {
        return c.substr(0, c.size() - trim_leading_blanks(c).size());
    };
    const std::string_view indent = indent_of(contents.front());
    std::vector<std::string> items;
    for (const std::string_view content : contents) {
        const std::string_view own = indent_of(content);
        if (own.find('\t') != std::string_view::npos || own != indent) return opaque();
        const std::string_view rest = content.substr(own.size());
        if (rest == "-") {
            items.emplace_back();
            continue;
        }
        if (!is_dash_item(rest)) return opaque();
        auto item = parse_scalar(trim_blanks(rest.substr(2)));
        if (!item) return opaque();
        items.push_back(std::move(*item));
    }
    return PropertyValue{PropertyValue::List{std::move(items)}};
}

// A non-empty value followed by continuation lines, such as a multi-line scalar, is opaque. An
// empty value with no continuation reads as empty text.
PropertyValue read_value(std::string_view value_part, const std::vector<std::string_view>& continuation) {
    const std::string_view value = trim_blanks(value_part);
    if (!continuation.empty()) return value.empty() ? read_block_list(continuation) : opaque();
    if (value.empty()) return PropertyValue{PropertyValue::Text{}};
    if (value.front() == '[') return read_flow_list(value);
    if (auto text = parse_scalar(value)) return PropertyValue{PropertyValue::Text{std::move(*text)}};
    return opaque();
}

}  // namespace

// Splits at the first colon that is followed by a blank or ends the line. For "time: 10:30", the
// colon at index 4 is followed by a blank, giving the key "time" and the value "10:30". The value
// starts after the colon and one blank; any further blanks are trimmed later.
std::optional<KeyValueParts> split_key_value(std::string_view content) {
    for (std::size_t i = content.find(':'); i != std::string_view::npos; i = content.find(':', i + 1)) {
        if (i + 1 == content.size()) return KeyValueParts{std::string(content.substr(0, i)), std::string()};
        if (is_blank(content[i + 1]))
            return KeyValueParts{std::string(content.substr(0, i)), std::string(content.substr(i + 2))};
    }
    return std::nullopt;
}

// `rest` is the text after the closing quote. Blanks may come before the colon, and the colon must
// be followed by a blank or end the text. An empty quoted key is refused.
std::optional<KeyValueParts> parse_quoted_key_rest(std::string key, std::string_view rest) {
    if (key.empty()) return std::nullopt;
    rest = trim_leading_blanks(rest);
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    if (rest.size() > 1 && !is_blank(rest[1])) return std::nullopt;
    return KeyValueParts{std::move(key), std::string(rest.size() > 1 ? rest.substr(2) : "")};
}

// The views point into `lines`, so they are valid only while those strings live unchanged.
std::vector<std::string_view> strip_line_terminators(const std::vector<std::string>& lines) {
    std::vector<std::string_view> contents;
    contents.reserve(lines.size());
    for (const std::string& line : lines) contents.push_back(line_content(line));
    return contents;
}

// Each line either opens a property, which takes its continuation lines along, or becomes a raw
// line. The lines are moved into the entries in their original order.
std::vector<BlockEntry> read_block_entries(std::vector<std::string> lines) {
    std::vector<BlockEntry> entries;
    std::size_t i = 0;
    while (i < lines.size()) {
        auto head = property_head(line_content(lines[i]));
        if (!head) {
            entries.push_back(BlockEntry{BlockEntry::Line{std::move(lines[i])}});
            ++i;
            continue;
        }
        const bool empty_value = trim_blanks(head->value).empty();
        std::size_t end = i + 1;
        while (end < lines.size() && continues(line_content(lines[end]), empty_value)) ++end;
        // Blank lines and column-0 comments closing the run belong to what
        // follows, not to the property.
        std::size_t kept = end;
        // In the lines "tags:", "  - a", "", "# note", "other: x", the property keeps two lines,
        // and the empty line and "# note" become raw lines after it.
        while (kept > i + 1) {
            const std::string_view c = line_content(lines[kept - 1]);
            if (!is_blank_or_empty(c) && c.front() != '#') break;
            --kept;
        }
        // If only blanks and comments continue the property, they are handed back as raw lines.
        // That way "a: b" followed by "  # c" reads as the text "b" rather than as opaque.
        bool only_comments = true;
        for (std::size_t k = i + 1; k < kept; ++k)
            only_comments = only_comments && is_blank_or_comment(line_content(lines[k]));
        if (only_comments) kept = i + 1;

        BlockEntry::Property property;
        property.key = std::move(head->key);
        for (std::size_t k = i; k < kept; ++k) property.lines.push_back(std::move(lines[k]));
        // These views point into property.lines, so the value is read before `property` is moved
        // into `entries`.
        std::vector<std::string_view> continuation = strip_line_terminators(property.lines);
        // The head line's value part is already in head->value.
        continuation.erase(continuation.begin());
        property.value = read_value(head->value, continuation);
        entries.push_back(BlockEntry{std::move(property)});
        // Lines peeled off the run follow the property as raw lines.
        for (std::size_t k = kept; k < end; ++k)
            entries.push_back(BlockEntry{BlockEntry::Line{std::move(lines[k])}});
        i = end;
    }
    return entries;
}

// Only the first entry with content decides. A raw line of other content, or a first property
// whose line starts with a YAML indicator such as "{a: b}", marks the block as foreign. An empty
// block, or one holding only comments, is not foreign.
bool is_foreign_block(const std::vector<BlockEntry>& entries) {
    constexpr std::string_view foreign_first = "!%&*@?>,[]`{}|";
    for (const BlockEntry& entry : entries) {
        if (const auto* line = entry.as_line()) {
            const std::string_view t = trim_blanks(line_content(line->text));
            if (!t.empty() && t.front() != '#') return true;
            continue;
        }
        const std::string& first = entry.as_property()->lines.front();
        return foreign_first.find(first.front()) != std::string_view::npos;
    }
    return false;
}

}  // namespace plonte
