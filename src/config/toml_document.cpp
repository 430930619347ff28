// The settings document: parsing through the TOML reader, the reader's fault
// report, and the in-place edits of one top-level key.
#include "config/toml_document.hpp"
#include "base/base.hpp"

#include <algorithm>
#include <toml++/toml.h>

#include "config/toml_scan.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

TomlValue to_value(const toml::node& node) {
    TomlValue value;
    switch (node.type()) {
        case toml::node_type::string:
            value.type = TomlValue::Type::String;
            value.string = node.as_string()->get();
            break;
        case toml::node_type::integer: value.type = TomlValue::Type::Integer; break;
        case toml::node_type::floating_point: value.type = TomlValue::Type::Float; break;
        case toml::node_type::boolean:
            value.type = TomlValue::Type::Boolean;
            value.boolean = node.as_boolean()->get();
            break;
        case toml::node_type::date: value.type = TomlValue::Type::LocalDate; break;
        case toml::node_type::time: value.type = TomlValue::Type::LocalTime; break;
        case toml::node_type::date_time:
            value.type = node.as_date_time()->get().offset ? TomlValue::Type::OffsetDateTime
                                                           : TomlValue::Type::LocalDateTime;
            break;
        case toml::node_type::array:
            value.type = TomlValue::Type::Array;
            for (const toml::node& element : *node.as_array()) value.elements.push_back(to_value(element));
            break;
        case toml::node_type::table: value.type = TomlValue::Type::Table; break;
        case toml::node_type::none: internal_error("TOML reader returned an empty node");
    }
    return value;
}

// What a terminal would act on in a quoted line (controls, format
// characters, line and paragraph separators) is shown as U+FFFD, one
// character for one, keeping the carets aligned; a tab stays, and the report
// shows it escaped with the carets moved along.
std::string without_controls(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const DecodedChar c = decode_utf8_at(text, pos);
        if (c.code_point != '\t' && acts_on_terminal(c.code_point)) append_utf8(out, U'\uFFFD');
        else out.append(text.substr(pos, c.length));
        pos += c.length;
    }
    return out;
}

// Where the line of a 1-based number lies, without its line ending; the
// text's end for a line past it.
struct LineBounds {
    std::size_t begin;
    std::size_t end;
};

LineBounds line_bounds(std::string_view text, std::size_t line_number) {
    std::size_t begin = 0;
    for (std::size_t n = 1; n < line_number; ++n) {
        const std::size_t lf = text.find('\n', begin);
        if (lf == std::string_view::npos) return {text.size(), text.size()};
        begin = lf + 1;
    }
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return {begin, end};
}

std::size_t characters_in(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8_at(text, pos).length) ++count;
    return count;
}

// The byte offset of a 1-based column, counted in characters.
std::size_t offset_of_column(std::string_view text, LineBounds line, std::size_t column) {
    std::size_t pos = line.begin;
    for (std::size_t n = 1; n < column && pos < text.size(); ++n) pos += decode_utf8_at(text, pos).length;
    return pos;
}

TomlParseError error_at(std::string_view text, std::size_t line, std::size_t column, std::size_t span,
                        std::string description) {
    const LineBounds bounds = line_bounds(text, line);
    const std::string_view line_text = text.substr(bounds.begin, bounds.end - bounds.begin);
    const std::size_t width = std::max<std::size_t>(characters_in(line_text), 1);
    TomlParseError out;
    out.description = std::move(description);
    out.line = line;
    out.column = std::clamp<std::size_t>(column, 1, width);
    out.span = std::clamp<std::size_t>(span, 1, width - *out.column + 1);
    out.line_text = without_controls(line_text);
    return out;
}

TomlParseError error_at_offset(std::string_view text, std::size_t offset, std::string description) {
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    const std::size_t line_begin = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t begin = line_begin == std::string_view::npos || offset == 0 ? 0 : line_begin + 1;
    return error_at(text, line, 1 + characters_in(text.substr(begin, offset - begin)), 1,
                    std::move(description));
}

// The reader quotes a key it refuses as written, cut only where its own
// 512-byte buffer ends (then without the closing quote), which escaped is
// well over a kilobyte: the key is cut like every text in a message, and
// the rest stays the reader's words.
std::string shown_description(std::string_view description) {
    std::size_t open = std::string_view::npos;
    for (const std::string_view before_key : {"cannot redefine existing ", "cannot insert '"}) {
        const std::size_t at = description.find(before_key);
        if (at == std::string_view::npos) continue;
        open = description.find('\'', at);
        break;
    }
    if (open == std::string_view::npos) return terminal_safe(description, false);
    std::size_t close = description.size();
    for (const std::string_view after_key :
         {"'", "' as table", "' as array-of-tables", "' into existing inline table"}) {
        if (description.size() - open > after_key.size() && description.ends_with(after_key)) {
            close = description.size() - after_key.size();
            break;
        }
    }
    std::string out = terminal_safe(description.substr(0, open), false);
    out +=
        message_text(description.substr(open + 1, close - open - 1), "'", TextForm::Plain, kMessageTextStart);
    if (close < description.size()) out += terminal_safe(description.substr(close + 1), false);
    return out;
}

TomlParseError to_parse_error(const toml::parse_error& error, std::string_view text) {
    std::string description = shown_description(error.description());
    toml::source_region where = error.source();
    if (where.begin.line == 0) {
        TomlParseError out;
        out.description = std::move(description);
        return out;
    }
    // A fault in a table header may be reported at the start of the line
    // after it: the same text cut before that line fails at its end instead
    // when the fault lies above, and parses when it is the header there.
    if (where.begin.column <= 1 && where.begin.line > 1 &&
        std::string_view(error.description()).starts_with("Error while parsing table header")) {
        try {
            (void)toml::parse(text.substr(0, line_bounds(text, where.begin.line).begin));
        } catch (const toml::parse_error& earlier) {
            where = earlier.source();
            where.end = where.begin;
        }
    }
    const std::size_t column = std::max<std::size_t>(where.begin.column, 1);
    const LineBounds line = line_bounds(text, where.begin.line);
    const bool past_line_end = column > characters_in(text.substr(line.begin, line.end - line.begin)) + 1;
    if (past_line_end || offset_of_column(text, line, column) >= text.size()) {
        // Ran off the end of the text: the fault is the definition that was
        // left open (or a header read to its end), so show where it begins.
        return error_at_offset(text, toml_statement_start(text, std::min(line.end, text.size())),
                               std::move(description));
    }
    std::size_t span = 1;
    if (where.end.line == where.begin.line && where.end.column > where.begin.column)
        span = where.end.column - where.begin.column;
    return error_at(text, where.begin.line, column, span, std::move(description));
}

struct Splice {
    std::size_t begin;
    std::size_t end;
    std::string replacement;
};

std::string apply_splices(std::string_view text, std::vector<Splice> splices) {
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    std::string out;
    std::size_t pos = 0;
    for (const Splice& s : splices) {
        if (s.begin < pos || s.end < s.begin) internal_error("overlapping settings edits");
        out.append(text.substr(pos, s.begin - pos));
        out += s.replacement;
        pos = s.end;
    }
    out.append(text.substr(pos));
    return out;
}

// An edited document ends each key-value and table-header line with a bare
// line feed, whatever the line had (CR LF or nothing at the end of the
// text); comment and blank lines, and the inside of multi-line values, stay
// as they are.
std::string with_key_lines_ending_in_lf(std::string_view text) {
    std::vector<Splice> splices;
    for (const std::size_t at : scan_toml_key_line_ends(text)) {
        if (at >= text.size()) splices.push_back({at, at, "\n"});
        else if (text[at] == '\r') splices.push_back({at, at + 2, "\n"});
    }
    return apply_splices(text, std::move(splices));
}

// The whole extent of an item: its comment lines above, its line(s), and
// for a table every line of the table.
Splice removal(const TomlItem& item) { return {item.decor_begin, item.section_end, {}}; }

// How the offending line stands in the report. A tab, shown as \t, takes
// two columns. A line too long to show whole (a key or value of megabytes)
// is shown around the fault: kAround characters on each side of the marked
// span, itself cut to as many, with "..." where the line goes on.
struct ShownLine {
    std::string text;
    std::size_t caret_from = 0;  // columns before the first caret
    std::size_t carets = 0;
};

ShownLine shown_line(std::string_view line, std::size_t column, std::size_t span) {
    constexpr std::size_t kAround = 40;
    const std::size_t first = column - 1;
    const std::size_t marked_end = first + std::max<std::size_t>(span, 1);
    std::size_t from = 0;
    std::size_t to = SIZE_MAX;
    if (line.size() > kMessageTextLimit) {
        from = first - std::min(first, kAround);
        to = std::min(marked_end, first + kAround) + kAround;
    }
    ShownLine out;
    std::size_t width = 0;
    if (from > 0) {
        out.text = "...";
        width = 3;
    }
    std::size_t pos = 0;
    std::size_t n = 0;
    for (; pos < line.size() && n < to; ++n) {
        const std::size_t length = decode_utf8_at(line, pos).length;
        if (n >= from) {
            const std::size_t columns = line[pos] == '\t' ? 2 : 1;
            if (n == first) out.caret_from = width;
            if (n >= first && n < marked_end) out.carets += columns;
            out.text += line[pos] == '\t' ? std::string_view("\\t") : line.substr(pos, length);
            width += columns;
        }
        pos += length;
    }
    if (pos < line.size()) out.text += "...";
    if (out.carets == 0) {
        // The fault at the line's end, or on an empty line.
        out.caret_from = width;
        out.carets = 1;
    }
    return out;
}

}  // namespace

std::string TomlParseError::message() const {
    if (!line) {
        std::string out = description + "\n";
        if (!key_path.empty()) out += "in " + message_text(key_path, "`") + "\n";
        return out;
    }
    const std::string number = std::to_string(*line);
    const std::string gutter(number.size() + 1, ' ');
    std::string out = "TOML parse error at line " + number + ", column " + std::to_string(*column) + "\n";
    out += gutter + "|\n";
    const ShownLine shown = shown_line(line_text, *column, span);
    out += number + " | " + shown.text + "\n";
    out += gutter + "|" + std::string(shown.caret_from + 1, ' ') + std::string(shown.carets, '^') + "\n";
    out += description + "\n";
    return out;
}

TomlDocument::TomlDocument() = default;

std::expected<TomlDocument, TomlParseError> TomlDocument::parse(std::string text) {
    TomlDocument document;
    if (const auto deep = find_toml_depth_fault(text))
        return std::unexpected(error_at_offset(text, *deep,
                                               "exceeded maximum nesting depth of " +
                                                   std::to_string(toml_max_depth) +
                                                   " (every key part, array and inline table is one level)"));
    toml::table root;
    try {
        root = toml::parse(std::string_view(text));
    } catch (const toml::parse_error& error) {
        return std::unexpected(to_parse_error(error, text));
    }
    document.items_ = scan_toml_items(text);
    for (const TomlItem& item : document.items_) {
        if (!document.index_.try_emplace(item.first_name, document.top_level_.size()).second) continue;
        const toml::node* node = root.get(item.first_name);
        if (node == nullptr) internal_error("settings layout names a key the reader did not see");
        document.top_level_.emplace_back(item.first_name, to_value(*node));
    }
    if (document.top_level_.size() != root.size()) internal_error("settings layout missed a top-level key");
    document.text_ = std::move(text);
    return document;
}

bool TomlDocument::contains(std::string_view key) const { return index_.find(key) != index_.end(); }

void TomlDocument::reload(std::string text) {
    auto reparsed = parse(std::move(text));
    if (!reparsed) internal_error("a settings edit produced an invalid document");
    *this = std::move(*reparsed);
}

void TomlDocument::set(std::string_view key, std::string_view value_text) {
    const std::string fresh_line = toml_key_text(key) + " = " + std::string(value_text);
    std::vector<Splice> splices;
    bool placed = false;
    const TomlItem* last_pair = nullptr;
    for (const TomlItem& item : items_) {
        const bool pair = item.kind == TomlItem::Kind::Pair;
        if (pair && item.first_name != key) last_pair = &item;
        if (item.first_name != key) continue;
        if (pair && !item.dotted) {
            // The key keeps its own text up to "="; the value and any comment
            // after it are written fresh.
            splices.push_back({item.after_equals, item.content_end, " " + std::string(value_text)});
            placed = true;
        } else if (pair && !placed) {
            // Dotted keys gave the key a table: the first of them becomes the key's line.
            splices.push_back({item.begin, item.content_end, fresh_line});
            placed = true;
        } else {
            splices.push_back(removal(item));
        }
    }
    if (!placed) {
        std::size_t at = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        std::string line = fresh_line + "\n";
        if (last_pair != nullptr) {
            at = last_pair->end;
            if (last_pair->end == last_pair->content_end) line = "\n" + line;
        }
        splices.push_back({at, at, std::move(line)});
    }
    reload(with_key_lines_ending_in_lf(apply_splices(text_, std::move(splices))));
}

bool TomlDocument::remove(std::string_view key) {
    std::vector<Splice> splices;
    for (const TomlItem& item : items_)
        if (item.first_name == key) splices.push_back(removal(item));
    if (splices.empty()) return false;
    reload(with_key_lines_ending_in_lf(apply_splices(text_, std::move(splices))));
    return true;
}

}  // namespace plonte
