// The escaped form of a user text shown inside a message.
#include "text/internal.hpp"

namespace plonte {
namespace {

// Characters that would be invisible, ambiguous or disruptive if shown as
// themselves.
bool escapes_as_code_point(char32_t cp) {
    switch (general_category(cp)) {
        case GeneralCategory::Cc:
        case GeneralCategory::Cf:
        case GeneralCategory::Cs:
        case GeneralCategory::Co:
        case GeneralCategory::Cn:
        case GeneralCategory::Zl:
        case GeneralCategory::Zp:
            return true;
        case GeneralCategory::Zs:
            return cp != U' ';
        default:
            return false;
    }
}

void append_code_point_escape(std::string& out, char32_t cp) {
    static constexpr char digits[] = "0123456789abcdef";
    char hex[8];
    int n = 0;
    do {
        hex[n++] = digits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0);
    out += "\\u{";
    while (n > 0) out.push_back(hex[--n]);
    out.push_back('}');
}

}  // namespace

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const DecodedChar d = decode_utf8_at(text, pos);
        const bool first = pos == 0;
        pos += d.length;
        // Callers pass UTF-8; should a stray ill-formed sequence get here
        // anyway it shows as an escaped replacement character.
        if (!d.valid) {
            append_code_point_escape(out, 0xFFFD);
            continue;
        }
        const char32_t cp = d.code_point;
        switch (cp) {
            case U'\0': out += "\\0"; continue;
            case U'\t': out += "\\t"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\\': out += "\\\\"; continue;
            case U'"': out += "\\\""; continue;
            case U'\'': out += "\\'"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out.push_back(static_cast<char>(cp));
        } else if (escapes_as_code_point(cp) || (first && is_grapheme_extend(cp))) {
            append_code_point_escape(out, cp);
        } else {
            out.append(text.substr(pos - d.length, d.length));
        }
    }
    return out;
}

}  // namespace plonte
