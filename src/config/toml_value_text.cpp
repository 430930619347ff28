// How the settings writer spells a value: the string form is chosen by the
// text's content so that a value reads back unchanged and, where possible,
// without escapes.
#include <algorithm>
#include <cstdio>

#include "config/toml_document.hpp"
#include "config/toml_scan.hpp"

namespace plonte {
namespace {

// Characters no TOML string may hold unescaped (tab and line feed aside,
// which some forms allow).
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

bool has_control(std::string_view text) {
    for (const char c : text)
        if (is_control(static_cast<unsigned char>(c))) return true;
    return false;
}

bool has_run_of_three(std::string_view text, char quote) {
    return text.find(std::string(3, quote)) != std::string_view::npos;
}

std::string escaped(std::string_view text, bool multiline) {
    std::string out;
    int quote_run = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            // Multi-line: only the third quote of a run would close the string.
            ++quote_run;
            if (!multiline || quote_run == 3) {
                out += "\\\"";
                quote_run = 0;
            } else {
                out += '"';
            }
            continue;
        }
        quote_run = 0;
        switch (c) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += multiline ? "\n" : "\\n"; break;
            default:
                if (is_control(c)) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string multiline(std::string_view delimiter, std::string_view text, std::string_view body) {
    // A line feed right after the opening delimiter is dropped by readers.
    const bool has_line_feed = text.find('\n') != std::string_view::npos;
    return std::string(delimiter) + (has_line_feed ? "\n" : "") + std::string(body) + std::string(delimiter);
}

}  // namespace

std::string toml_string_text(std::string_view text) {
    const bool control = has_control(text);
    const bool line_feed = text.find('\n') != std::string_view::npos;
    const bool backslash = text.find('\\') != std::string_view::npos;
    if (!control && !backslash && !line_feed && text.find('"') == std::string_view::npos)
        return "\"" + escaped(text, false) + "\"";
    if (!control && !line_feed && text.find('\'') == std::string_view::npos)
        return "'" + std::string(text) + "'";
    if (!control && !backslash && !has_run_of_three(text, '"'))
        return multiline("\"\"\"", text, escaped(text, true));
    if (!control && !has_run_of_three(text, '\'')) return multiline("'''", text, text);
    if (!line_feed) return "\"" + escaped(text, false) + "\"";
    return multiline("\"\"\"", text, escaped(text, true));
}

std::string toml_key_text(std::string_view key) {
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), is_toml_bare_key_char);
    return bare ? std::string(key) : "\"" + escaped(key, false) + "\"";
}

std::string toml_bool_text(bool value) { return value ? "true" : "false"; }

std::string toml_string_array_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += toml_string_text(items[i]);
    }
    return out + "]";
}

}  // namespace plonte
