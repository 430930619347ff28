// How the TOML scanners step over comments, the space arrays allow, bare
// keys and strings.
#include "config/toml_scan.hpp"

#include <string>

namespace plonte {

std::size_t TomlText::skip_comment(std::size_t pos) const {
    if (at(pos) != '#') return pos;
    while (!at_line_end(pos)) ++pos;
    return pos;
}

std::size_t TomlText::skip_space(std::size_t pos) const {
    for (;;) {
        pos = skip_comment(skip_blanks(pos));
        if (at(pos) == '\n') ++pos;
        else if (starts_with(pos, "\r\n")) pos += 2;
        else return pos;
    }
}

std::size_t TomlText::skip_bare_key(std::size_t pos) const {
    while (pos < text.size() && is_toml_bare_key_char(text[pos])) ++pos;
    return pos;
}

// A multi-line string may have up to two quotes of the delimiter's kind
// right before the closing delimiter.
std::optional<std::size_t> TomlText::string_end(std::size_t pos) const {
    const char quote = at(pos);
    const std::string delimiter(3, quote);
    if (starts_with(pos, delimiter)) {
        pos += 3;
        for (;;) {
            if (pos >= text.size()) return std::nullopt;
            if (starts_with(pos, delimiter)) {
                pos += 3;
                for (int extra = 0; extra < 2 && at(pos) == quote; ++extra) ++pos;
                return pos;
            }
            pos += quote == '"' && at(pos) == '\\' ? 2U : 1U;
        }
    }
    ++pos;
    for (;;) {
        if (pos >= text.size() || at(pos) == '\n') return std::nullopt;
        if (at(pos) == quote) return pos + 1;
        pos += quote == '"' && at(pos) == '\\' ? 2U : 1U;
    }
}

}  // namespace plonte
