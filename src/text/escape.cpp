// The escaped form of a user text shown inside a message, and the lighter
// form that only keeps a terminal from acting on a text.
#include "base/base.hpp"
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
        case GeneralCategory::Zp: return true;
        case GeneralCategory::Zs: return cp != U' ';
        default: return false;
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

// A control character in the notation of the escaped form.
void append_control_escape(std::string& out, char32_t cp) {
    switch (cp) {
        case U'\0': out += "\\0"; return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        default: append_code_point_escape(out, cp);
    }
}

enum class Mode { Escaped, Terminal, TerminalKeepingLineFeeds };

// Whether a character is written other than as itself.
bool is_replaced(const DecodedChar& d, bool first, Mode mode) {
    const char32_t cp = d.code_point;
    if (!d.valid) return true;
    if (mode == Mode::Escaped)
        return cp < 0x20 || cp == U'\\' || cp == U'"' || cp == U'\'' || escapes_as_code_point(cp) ||
               (first && is_grapheme_extend(cp));
    return acts_on_terminal(cp) && !(cp == U'\n' && mode == Mode::TerminalKeepingLineFeeds);
}

void append_replacement(std::string& out, const DecodedChar& d, Mode mode) {
    const char32_t cp = d.code_point;
    if (!d.valid) {
        // Plain text shows ill-formed bytes the way paths always show them.
        // The escaped form is given UTF-8; should a stray ill-formed sequence
        // get there anyway it shows as an escaped replacement character.
        if (mode == Mode::Escaped) append_code_point_escape(out, 0xFFFD);
        else append_utf8(out, 0xFFFD);
    } else if (cp == U'\\' || cp == U'"' || cp == U'\'') {
        out.push_back('\\');
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x20) {
        append_control_escape(out, cp);
    } else {
        append_code_point_escape(out, cp);
    }
}

// The one walk behind every form; without `out` it only tells whether the
// text would come out unchanged.
bool walk(std::string_view text, Mode mode, std::string* out) {
    bool unchanged = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        // Printable ASCII is itself in every form but for the escaped form's
        // quotes and backslash.
        const char byte = text[pos];
        const bool quoting = byte == '\\' || byte == '"' || byte == '\'';
        if (byte >= 0x20 && byte < 0x7F && !(quoting && mode == Mode::Escaped)) {
            ++pos;
        } else {
            const DecodedChar d = decode_utf8_at(text, pos);
            pos += d.length;
            if (is_replaced(d, at == 0, mode)) {
                if (!out) return false;
                unchanged = false;
                append_replacement(*out, d, mode);
                continue;
            }
        }
        if (out) out->append(text.substr(at, pos - at));
    }
    return unchanged;
}

std::string walked(std::string_view text, Mode mode) {
    std::string out;
    out.reserve(text.size() + 2);
    walk(text, mode, &out);
    return out;
}

Mode terminal_mode(bool keep_line_feeds) {
    return keep_line_feeds ? Mode::TerminalKeepingLineFeeds : Mode::Terminal;
}

}  // namespace

bool acts_on_terminal(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0xA0 && general_category(cp) == GeneralCategory::Cf);
}

std::string message_text(std::string_view text, std::string_view quote, TextForm form,
                         std::size_t whole_up_to) {
    // The cut keeps kMessageTextStart bytes: under a smaller bound, a text
    // between the two would be cut past its end.
    if (whole_up_to < kMessageTextStart)
        internal_error("message_text: a bound shorter than the start it keeps");
    const Mode mode = form == TextForm::Escaped ? Mode::Escaped : Mode::Terminal;
    std::string out(quote);
    if (text.size() <= whole_up_to) {
        walk(text, mode, &out);
        if (out.size() - quote.size() <= kMessageShownLimit) {
            out += quote;
            return out;
        }
        out.resize(quote.size());
    }
    // Cut at a character's start, so the start shown is whole characters.
    std::size_t cut = kMessageTextStart;
    while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
    walk(text.substr(0, cut), mode, &out);
    out += "...";
    out += quote;
    out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool is_terminal_safe(std::string_view message, bool keep_line_feeds) {
    return walk(message, terminal_mode(keep_line_feeds), nullptr);
}

std::string terminal_safe(std::string_view message, bool keep_line_feeds) {
    return walked(message, terminal_mode(keep_line_feeds));
}

}  // namespace plonte
