// Date and time patterns of daily templates: runs of one letter are tokens
// (YYYY, MMM, dddd, hh, ...), [text] is literal, everything else is copied.
#include <string>

#include "base/base.hpp"
#include "template/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Tests ASCII letters only, so each byte of a multi-byte UTF-8 character falls through to the copy
// branch of render_date_pattern, never to a token.
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Pads only single-digit values, and only when asked. For example, month 3 gives "03" for MM and
// "3" for M. Values of 10 or more are never padded or cut.
void append_padded(std::string& out, int value, bool two_digits) {
    if (two_digits && value < 10) {
        out += '0';
    }
    out += std::to_string(value);
}

// Renders one run of `count` letters; false when the run is no token.
bool render_token(std::string& out, char letter, std::size_t count, Date date, const TimeOfDay& time) {
    // Maps hours 0 and 12 to 12 and every other hour to hour mod 12. For example, hour 0 gives 12
    // and hour 13 gives 1.
    const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    const bool two = count == 2;
    switch (letter) {
        case 'Y':
            if (count == 4) {
                out += format_date("%Y", date);
            } else if (count == 2) {
                out += format_date("%y", date);
            } else {
                return false;
            }
            return true;
        case 'M':
            // M and MM give the month number. A run always holds at least one letter, so count is
            // never 0 here.
            if (count <= 2) {
                append_padded(out, date.month, two);
            } else if (count == 3) {
                out += format_date_directive('b', date);
            } else if (count == 4) {
                out += format_date_directive('B', date);
            } else {
                return false;
            }
            return true;
        // Lower-case d only gives weekday names (ddd, dddd). Both d and dd are rejected; the day
        // of the month comes from D or DD.
        case 'd':
            if (count == 3) {
                out += format_date_directive('a', date);
            } else if (count == 4) {
                out += format_date_directive('A', date);
            } else {
                return false;
            }
            return true;
        case 'D':
        case 'H':
        case 'h':
        case 'm':
        case 's': {
            // One letter gives the number unpadded and two pad it. For example, minute 5 gives "5"
            // for m and "05" for mm.
            if (count > 2) {
                return false;
            }
            const int value = letter == 'D'   ? date.day
                              : letter == 'H' ? time.hour
                              : letter == 'h' ? hour12
                              : letter == 'm' ? time.minute
                                              : time.second;
            append_padded(out, value, two);
            return true;
        }
        case 'A':
            if (count != 1) {
                return false;
            }
            // The marker is AM for hours 0 to 11 and PM for hours 12 to 23.
            out += time.hour < 12 ? "AM" : "PM";
            return true;
        case 'a':
            if (count != 1) {
                return false;
            }
            out += time.hour < 12 ? "am" : "pm";
            return true;
        default: return false;
    }
}

}  // namespace

std::string fmt_template_error(const TemplateError& error) {
    using Kind = TemplateError::Kind;
    switch (error.kind) {
        case Kind::UnclosedBracket:
            return "the template format " + message_text(error.format, "\"", TextForm::Escaped) +
                   " has an unclosed '['";
        case Kind::UnsupportedToken:
            return "the template format " + message_text(error.format, "\"", TextForm::Escaped) +
                   " holds an unsupported token " + message_text(error.token, "\"");
    }
    // Reached only when kind holds a value that neither case lists.
    internal_error("unknown TemplateError kind");
}

std::string TemplateError::message() const { return fmt_template_error(*this); }

std::string format_date_directive(char directive, Date date) {
    // Only the four name directives pass through to format_date; any other directive is an
    // internal error.
    if (directive != 'a' && directive != 'A' && directive != 'b' && directive != 'B') {
        internal_error("format_date_directive takes only %a, %A, %b and %B");
    }
    return format_date(std::string("%") + directive, date);
}

std::expected<void, TemplateError> render_date_pattern(std::string_view pattern, Date date,
                                                       const TimeOfDay& time, std::string& out) {
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        if (c == '[') {
            // The first ']' after '[' closes the literal, so brackets don't nest: "[a[b]" gives
            // "a[b", and "[]" gives nothing.
            const std::size_t close = pattern.find(']', pos + 1);
            if (close == std::string_view::npos) {
                return std::unexpected(
                    TemplateError{TemplateError::Kind::UnclosedBracket, std::string(pattern), {}});
            }
            out.append(pattern.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else if (is_ascii_letter(c)) {
            // The whole run of one letter is one token. So "MMMMM" is rejected rather than split
            // into MMMM and M, while "YYYYMM" is two runs.
            std::size_t end = pos;
            while (end < pattern.size() && pattern[end] == c) {
                ++end;
            }
            // On failure, `out` keeps whatever earlier tokens and literals already appended.
            if (!render_token(out, c, end - pos, date, time)) {
                return std::unexpected(TemplateError{TemplateError::Kind::UnsupportedToken,
                                                     std::string(pattern),
                                                     std::string(pattern.substr(pos, end - pos))});
            }
            pos = end;
        } else {
            // Digits, punctuation, spaces and non-ASCII bytes are copied one byte at a time. For
            // example, the "-" in "YYYY-MM" is copied as is.
            out += c;
            ++pos;
        }
    }
    return {};
}

}  // namespace plonte
