// The property key rule, the property value rule, and the messages of
// FrontmatterError.
#include "base/overloaded.hpp"
#include "frontmatter/internal.hpp"

namespace plonte {

using namespace frontmatter_chars;

namespace {

// A key whose first byte is one of these is refused. The test looks at `key.front()` only, a
// single byte, so a key that starts with a multibyte character never matches. Colon and hash
// appear here too, but keys holding them anywhere are refused earlier.
constexpr std::string_view yaml_reserved_first = "-\"'&*!%@?|>[],`{}";

// Keys refuse tab too: a key with a tab would not read back as written.
bool is_key_unprintable(char32_t c) { return c == '\t' || is_unprintable(c); }

// Decodes every character from the start to reach the last one. Its only caller has already
// refused the empty key, so the 0 start value is never returned there.
char32_t last_char(std::string_view s) {
    char32_t last = 0;
    for (std::size_t i = 0; i < s.size();) {
        const DecodedChar d = decode_utf8_at(s, i);
        last = d.code_point;
        i += d.length;
    }
    return last;
}

FrontmatterError invalid_key(std::string_view key, std::string_view reason) {
    return FrontmatterError{FrontmatterError::InvalidKey{std::string(key), std::string(reason)}};
}

}  // namespace

// The checks run in a fixed order and the first one that fails gives the reason. For example,
// "a:#" is reported for its colon, not its hash. The empty check comes first because `first_char`,
// `last_char` and `key.front()` all need a non-empty key.
std::expected<void, FrontmatterError> validate_property_key(std::string_view key) {
    if (key.empty()) return std::unexpected(invalid_key(key, "it is empty"));
    if (key.find(':') != std::string_view::npos)
        return std::unexpected(invalid_key(key, "it contains a colon"));
    if (key.find('#') != std::string_view::npos)
        return std::unexpected(invalid_key(key, "it contains a hash"));
    if (key.find_first_of("\r\n") != std::string_view::npos)
        return std::unexpected(invalid_key(key, "it contains a line break"));
    if (any_char(key, is_key_unprintable))
        return std::unexpected(invalid_key(key, "it contains an unprintable character"));
    // Tab was already refused above, so this catches the other white space characters at either
    // end of the key.
    if (is_white_space(first_char(key)) || is_white_space(last_char(key)))
        return std::unexpected(invalid_key(key, "it has leading or trailing whitespace"));
    if (yaml_reserved_first.find(key.front()) != std::string_view::npos)
        return std::unexpected(invalid_key(key, "it starts with a character YAML reserves"));
    return {};
}

// Only line breaks and unprintable characters are refused. Ill-formed UTF-8 bytes pass, since
// `any_char` skips them.
std::expected<void, FrontmatterError> validate_property_value(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return std::unexpected(FrontmatterError::MultilineValue{std::string(value)});
    if (has_value_unprintable(value))
        return std::unexpected(FrontmatterError::UnprintableValue{std::string(value)});
    return {};
}

// The escaped form is used for invalid keys and refused values, because their text may hold
// exactly the line breaks or unprintable characters that caused the refusal. Keys of the other
// cases get the quoted form.
std::string fmt_frontmatter_error(const FrontmatterError& error) {
    using E = FrontmatterError;
    // Keys and values may come from a note, and be megabytes.
    const auto quoted = [](std::string_view text) { return message_text(text, "\""); };
    const auto escaped = [](std::string_view text) { return message_text(text, "\"", TextForm::Escaped); };
    return std::visit(
        Overloaded{
            [&](const E::InvalidKey& e) {
                return "invalid property key " + escaped(e.key) + ": " + e.reason;
            },
            [&](const E::MultilineValue& e) {
                return "property values are single lines, got " + escaped(e.value);
            },
            [](const E::ForeignBlock&) {
                return std::string("the frontmatter is a single value, not properties");
            },
            [&](const E::UnprintableValue& e) {
                return "property values cannot hold unprintable characters, got " + escaped(e.value);
            },
            [&](const E::DuplicateKey& e) { return "multiple properties named " + quoted(e.key); },
            [&](const E::Opaque& e) { return "property " + quoted(e.key) + " is not a text or list value"; },
            [&](const E::NotAList& e) { return "property " + quoted(e.key) + " is not a list"; },
        },
        error.value);
}

std::string FrontmatterError::message() const { return fmt_frontmatter_error(*this); }

}  // namespace plonte
