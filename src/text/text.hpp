// Byte and Unicode text helpers shared by every module: UTF-8 decoding, the
// escaped form used inside messages, the lossy display of paths, case
// folding and character classes.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace plonte {

// ---- UTF-8 ----------------------------------------------------------------

bool is_valid_utf8(std::string_view bytes);

// One decoded scalar value. `length` is the number of bytes consumed (at least
// 1 when `pos` < size); `valid` is false for an ill-formed sequence, in which
// case `code_point` is U+FFFD and `length` covers the maximal ill-formed
// subpart.
struct DecodedChar {
    char32_t code_point;
    std::size_t length;
    bool valid;
};
DecodedChar decode_utf8_at(std::string_view bytes, std::size_t pos);

void append_utf8(std::string& out, char32_t code_point);

// A byte that goes on a character rather than starting one (10xxxxxx).
constexpr bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The text with every ill-formed sequence replaced by U+FFFD, for showing a
// path (or any raw bytes) inside a message.
std::string display_lossy(std::string_view bytes);

// ---- Messages ---------------------------------------------------------------

// What a terminal acts on when shown: C0 and C1 controls, DEL (they move the
// cursor or start control sequences), format characters (they reorder or
// hide text), and the line and paragraph separators (log viewers and some
// terminals break the line there).
bool acts_on_terminal(char32_t code_point);

// How a text stands inside a message: as itself but for what a terminal acts
// on, or in the escaped form: backslash escapes for NUL, tab, CR, LF,
// backslash and quotes; \u{hex} for invisible or unassigned characters and
// for a grapheme-extending character at the start.
enum class TextForm { Plain, Escaped };

// A text longer than this (the longest path the system takes) is cut in a
// message to its first kMessageTextStart bytes.
inline constexpr std::size_t kMessageTextLimit = PATH_MAX;
inline constexpr std::size_t kMessageTextStart = 64;
// So is a shorter text that would take more than this once escaped (up to 6
// bytes a byte): a path with a few odd characters still shows whole, while
// the four texts the fullest message holds (the parser's error with its
// tips) stay under 32 KB together.
inline constexpr std::size_t kMessageShownLimit = kMessageTextLimit + kMessageTextLimit / 2;

// A key, value, path or argument inside a message, between `quote`s (none
// for a path). Plain: ill-formed sequences as U+FFFD, what a terminal acts
// on (acts_on_terminal) in the escaped form's notation, everything else as
// itself, so ordinary texts show unchanged. A text over `whole_up_to` bytes
// (at least kMessageTextStart), or shown in over kMessageShownLimit, shows
// its start and "..." and, after the closing quote, its length:
// "ddd..." (5029 bytes).
std::string message_text(std::string_view text, std::string_view quote = {}, TextForm form = TextForm::Plain,
                         std::size_t whole_up_to = kMessageTextLimit);

// A whole message made safe for a terminal the way message_text makes a
// plain text, line feeds kept when asked (the invalid-TOML report is laid
// out on lines of its own). is_terminal_safe tells that nothing would
// change, so that the common case costs no copy.
bool is_terminal_safe(std::string_view message, bool keep_line_feeds);
std::string terminal_safe(std::string_view message, bool keep_line_feeds);

// ---- Unicode ----------------------------------------------------------------

// Space or tab: the blanks that notes' lines are trimmed of and indented by.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A-Z lowered; every other byte unchanged.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Full case folding (C and F mappings, no normalization). Ill-formed bytes
// pass through unchanged. ASCII text takes a fast path.
std::string case_fold(std::string_view text);

// Full lower-case mapping (special casing included, no context-sensitive rules).
std::string to_lower_full(std::string_view text);

// Case-insensitive equality of names: ASCII texts compare with ASCII letters
// folded, anything else after full case folding.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// U+0000-U+0008, U+000A-U+001F, U+007F-U+009F, U+2028, U+2029, U+FFFE, U+FFFF.
// Tab is printable.
bool is_unprintable(char32_t code_point);

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace plonte
