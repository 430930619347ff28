// Reading scalar values: plain, single-quoted and double-quoted texts with the
// escapes a double-quoted value may use.
#include "frontmatter/internal.hpp"

namespace plonte {

using namespace frontmatter_chars;

namespace {

// Builds the value one digit at a time in base 16. For example, "e9" gives 14*16+9 = 0xE9. Callers
// pass at most 8 digits, so the result always fits in `char32_t`. Any non-hex digit makes the
// whole result nullopt.
std::optional<char32_t> hex_code_point(std::string_view digits) {
    char32_t cp = 0;
    for (const char c : digits) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return std::nullopt;
        cp = cp * 16 + static_cast<char32_t>(v);
    }
    return cp;
}

// Maps each one-letter escape to the code point that `parse_double_quoted` appends. Letters not
// listed here return nullopt, and the caller then tries x, u and U.
std::optional<char32_t> simple_escape(char c) {
    switch (c) {
        case '0': return 0x00;
        case 'a': return 0x07;
        case 'b': return 0x08;
        case 't': return 0x09;
        case 'n': return 0x0A;
        case 'v': return 0x0B;
        case 'f': return 0x0C;
        case 'r': return 0x0D;
        case 'e': return 0x1B;
        case ' ': return 0x20;
        case '"': return 0x22;
        case '/': return 0x2F;
        case '\\': return 0x5C;
        case 'N': return 0x85;
        case '_': return 0xA0;
        case 'L': return 0x2028;
        case 'P': return 0x2029;
        default: return std::nullopt;
    }
}

// Surrogate code points are refused because they cannot be written as UTF-8 characters.
bool is_surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

// A doubled quote is the only escape. For example, for the rest "it''s' x" the text is "it's" and
// `consumed` is 6. Ill-formed bytes are copied unchanged, a raw unprintable character refuses the
// scalar, and a missing closing quote gives nullopt.
std::optional<QuotedScalar> parse_single_quoted(std::string_view rest) {
    std::string out;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == '\'') {
            if (i + 1 < rest.size() && rest[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            return QuotedScalar{std::move(out), i + 1};
        }
        const DecodedChar d = decode_utf8_at(rest, i);
        if (d.valid && is_unprintable(d.code_point)) return std::nullopt;
        out.append(rest.substr(i, d.length));
        i += d.length;
    }
    return std::nullopt;
}

std::optional<QuotedScalar> parse_double_quoted(std::string_view rest) {
    std::string out;
    std::size_t i = 0;
    while (i < rest.size()) {
        const char c = rest[i];
        if (c == '"') {
            // Escapes may produce characters a raw value may not hold.
            if (has_value_unprintable(out)) return std::nullopt;
            return QuotedScalar{std::move(out), i + 1};
        }
        if (c != '\\') {
            const DecodedChar d = decode_utf8_at(rest, i);
            if (d.valid && is_unprintable(d.code_point)) return std::nullopt;
            out.append(rest.substr(i, d.length));
            i += d.length;
            continue;
        }
        // A backslash at the very end leaves no escape letter to read.
        if (i + 1 >= rest.size()) return std::nullopt;
        const char e = rest[i + 1];
        // Moves past both the backslash and the letter, so any hex digits are read from the new
        // `i`.
        i += 2;
        if (const auto simple = simple_escape(e)) {
            append_utf8(out, *simple);
            continue;
        }
        std::size_t digits;
        switch (e) {
            case 'x': digits = 2; break;
            case 'u': digits = 4; break;
            case 'U': digits = 8; break;
            default: return std::nullopt;
        }
        if (rest.size() - i < digits) return std::nullopt;
        const auto cp = hex_code_point(rest.substr(i, digits));
        if (!cp || is_surrogate(*cp) || *cp > 0x10FFFF) return std::nullopt;
        append_utf8(out, *cp);
        i += digits;
    }
    return std::nullopt;
}

// A quoted scalar must end exactly at the end of the text. For example, "'a' b" has rest "a' b" (4
// bytes) but `consumed` is 2, so it is refused.
std::optional<std::string> parse_scalar(std::string_view text) {
    if (!text.empty() && (text.front() == '\'' || text.front() == '"')) {
        const std::string_view rest = text.substr(1);
        auto quoted = text.front() == '\'' ? parse_single_quoted(rest) : parse_double_quoted(rest);
        if (!quoted || quoted->consumed != rest.size()) return std::nullopt;
        return std::move(quoted->text);
    }
    // A plain value is accepted only when `format_property_value` would write it back plain, so a
    // plain scalar round-trips unchanged.
    if (text.empty() || value_needs_quoting(text) || has_value_unprintable(text)) return std::nullopt;
    return std::string(text);
}

}  // namespace plonte
