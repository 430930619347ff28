// The layout scanner: finds the top-level items of a TOML text (root
// key-value pairs and table headers) with the byte ranges that edits need.
// It runs only on texts the TOML reader has accepted, so it skips values
// without judging them; a text it cannot follow is an internal fault.
#include <optional>
#include <string>

#include "base/base.hpp"
#include "config/toml_document.hpp"
#include "config/toml_scan.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Walks the text once, front to back, and turns each statement into a TomlItem. Pairs that follow
// a table header stay out of the items, but the end of their line is still recorded in
// key_line_ends.
class Scanner : TomlText {
public:
    explicit Scanner(std::string_view source) : TomlText{source} {}

    std::vector<TomlItem> scan();

    // Where each key-value line and table-header line ends (before its line
    // ending), tables' own lines included; filled by `scan`.
    std::vector<std::size_t> key_line_ends;

private:
    // The text has already passed the TOML reader, so any position the scanner cannot follow is
    // reported as an internal error rather than as a user error.
    [[noreturn]] void fail(std::size_t pos) const {
        internal_error("settings layout scanner lost its way at byte " + std::to_string(pos));
    }
    void expect(std::size_t pos, char c) const {
        if (at(pos) != c) fail(pos);
    }

    // Position just after the line ending at `pos` (or the end of the text).
    std::size_t after_line_end(std::size_t pos) const {
        // At the end of the text the end offset is the text size, so a last line without a line
        // ending is still an item. A carriage return not followed by a line feed fails.
        if (pos >= text.size()) return text.size();
        if (at(pos) == '\n') return pos + 1;
        if (starts_with(pos, "\r\n")) return pos + 2;
        fail(pos);
    }

    std::size_t parse_key(std::size_t pos, std::vector<std::string>& parts) const;
    std::size_t parse_basic_key(std::size_t pos, std::string& out) const;
    std::size_t skip_value(std::size_t pos) const;
    std::size_t skip_bare(std::size_t pos) const;
    // After a value or header: blanks, an optional comment, the line ending.
    std::size_t finish_line(std::size_t pos, std::size_t& content_end) const {
        // content_end is taken after the trailing comment, so for "a = 1 # x\n" it lies at the
        // line feed and the comment stays part of the item's content.
        pos = skip_comment(skip_blanks(pos));
        if (!at_line_end(pos)) fail(pos);
        content_end = pos;
        return after_line_end(pos);
    }
};

std::size_t Scanner::parse_basic_key(std::size_t pos, std::string& out) const {
    ++pos;  // opening quote
    while (pos < text.size() && at(pos) != '"') {
        if (at(pos) != '\\') {
            out += at(pos++);
            continue;
        }
        const char e = at(pos + 1);
        pos += 2;
        switch (e) {
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'u':
            case 'U': {
                const std::size_t digits = e == 'u' ? 4 : 8;
                if (pos + digits > text.size()) fail(pos);
                const std::string hex(text.substr(pos, digits));
                append_utf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
                pos += digits;
                break;
            }
            default: fail(pos);
        }
    }
    expect(pos, '"');
    return pos + 1;
}

// Collects every dotted part unescaped. Literal parts are copied verbatim, and blanks around dots
// are skipped, so `a . "b c"` gives {"a", "b c"}. The returned offset is after any blanks that
// follow the last part. A part of zero length fails, so `parts` always gains at least one entry.
std::size_t Scanner::parse_key(std::size_t pos, std::vector<std::string>& parts) const {
    for (;;) {
        pos = skip_blanks(pos);
        std::string part;
        if (at(pos) == '"') {
            pos = parse_basic_key(pos, part);
        } else if (at(pos) == '\'') {
            const std::size_t close = text.find('\'', pos + 1);
            if (close == std::string_view::npos) fail(pos);
            part = text.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            const std::size_t start = pos;
            pos = skip_bare_key(pos);
            if (pos == start) fail(pos);
            part = text.substr(start, pos - start);
        }
        parts.push_back(std::move(part));
        pos = skip_blanks(pos);
        if (at(pos) != '.') return pos;
        ++pos;
    }
}

// Numbers, booleans and dates; a local date may be followed by a blank and
// a time.
std::size_t Scanner::skip_bare(std::size_t pos) const {
    const std::size_t start = pos;
    auto is_end = [this](std::size_t p) {
        const char c = at(p);
        return p >= text.size() || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ']' ||
               c == '}' || c == '#';
    };
    auto is_digit = [this](std::size_t p) { return at(p) >= '0' && at(p) <= '9'; };
    while (!is_end(pos)) ++pos;
    // Joins a date and a time written with a blank between them. This applies when a ten-byte
    // token has dashes at offsets 4 and 7 and the blank is followed by two digits and a colon;
    // scanning then continues through the time part.
    if (pos - start == 10 && at(start + 4) == '-' && at(start + 7) == '-' && at(pos) == ' ' &&
        is_digit(pos + 1) && is_digit(pos + 2) && at(pos + 3) == ':') {
        ++pos;
        while (!is_end(pos)) ++pos;
    }
    // An empty token, as when nothing follows "=", means the scanner lost its way.
    if (pos == start) fail(pos);
    return pos;
}

// Chooses by the first byte. Arrays are skipped with skip_space between elements, while inline
// tables use skip_blanks. Nested values recurse, one call per bracket level.
std::size_t Scanner::skip_value(std::size_t pos) const {
    switch (at(pos)) {
        case '"':
        case '\'': {
            const auto end = string_end(pos);
            if (!end) fail(pos);
            return *end;
        }
        case '[': {
            pos = skip_space(pos + 1);
            while (at(pos) != ']') {
                pos = skip_space(skip_value(pos));
                if (at(pos) == ',') pos = skip_space(pos + 1);
                else expect(pos, ']');
            }
            return pos + 1;
        }
        case '{': {
            pos = skip_blanks(pos + 1);
            while (at(pos) != '}') {
                std::vector<std::string> parts;
                pos = parse_key(pos, parts);
                expect(pos, '=');
                pos = skip_blanks(skip_value(skip_blanks(pos + 1)));
                if (at(pos) == ',') pos = skip_blanks(pos + 1);
                else expect(pos, '}');
            }
            return pos + 1;
        }
        default: return skip_bare(pos);
    }
}

// decor_begin moves to the end of each statement, so the comment and blank lines before a
// statement become part of the next item. The optional byte-order mark is excluded from the first
// item.
std::vector<TomlItem> Scanner::scan() {
    std::vector<TomlItem> items;
    std::size_t pos = starts_with(0, "\xEF\xBB\xBF") ? 3 : 0;
    std::size_t decor_begin = pos;
    bool in_table = false;
    std::optional<std::size_t> open_header;

    while (pos < text.size()) {
        const std::size_t line_begin = pos;
        pos = skip_comment(skip_blanks(pos));
        if (at_line_end(pos)) {  // blank or comment line
            pos = after_line_end(pos);
            continue;
        }
        TomlItem item;
        item.decor_begin = decor_begin;
        item.begin = line_begin;
        std::vector<std::string> parts;
        if (at(pos) == '[') {
            const bool array_of_tables = starts_with(pos, "[[");
            pos = parse_key(pos + (array_of_tables ? 2 : 1), parts);
            expect(pos, ']');
            if (array_of_tables) expect(pos + 1, ']');
            pos = finish_line(pos + (array_of_tables ? 2 : 1), item.content_end);
            item.kind = TomlItem::Kind::Header;
            // A table ends where the next header's comment block begins, so comments above a
            // header move with that header, not with the table before it.
            if (open_header) items[*open_header].section_end = decor_begin;
            open_header = items.size();
            in_table = true;
        } else {
            pos = parse_key(pos, parts);
            expect(pos, '=');
            item.after_equals = pos + 1;
            pos = finish_line(skip_value(skip_blanks(pos + 1)), item.content_end);
            item.kind = TomlItem::Kind::Pair;
        }
        key_line_ends.push_back(item.content_end);
        item.end = pos;
        item.section_end = pos;
        decor_begin = pos;
        // Once any header has been seen, every later pair belongs to some table. Root pairs are
        // therefore only the ones before the first header.
        if (in_table && item.kind == TomlItem::Kind::Pair) continue;  // a table's own line
        item.first_name = std::move(parts.front());
        item.dotted = parts.size() > 1;
        items.push_back(std::move(item));
    }
    // The last table ends after its last statement, so comment lines trailing at the end of the
    // file fall outside it.
    if (open_header) items[*open_header].section_end = decor_begin;
    return items;
}

}  // namespace

std::vector<TomlItem> scan_toml_items(std::string_view text) { return Scanner(text).scan(); }

// key_line_ends covers every statement, including the pairs inside tables. It is moved out because
// the scanner is discarded right after.
std::vector<std::size_t> scan_toml_key_line_ends(std::string_view text) {
    Scanner scanner(text);
    scanner.scan();
    return std::move(scanner.key_line_ends);
}

}  // namespace plonte
