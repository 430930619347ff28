// The property key and value rules and the messages of FrontmatterError.
#include <gtest/gtest.h>

#include "frontmatter/internal.hpp"

namespace plonte {
namespace {

// Reduces the result of validate_property_key to one string, "ok" on success or the error's
// message. This lets each table row compare a single value.
std::string key_fault(std::string_view key) {
    const auto result = validate_property_key(key);
    return result ? "ok" : result.error().message();
}

// Same reduction as key_fault, for validate_property_value.
std::string value_fault(std::string_view value) {
    const auto result = validate_property_value(value);
    return result ? "ok" : result.error().message();
}

TEST(PropertyRules, KeyRuleReportsFirstFault) {
    struct Case {
        std::string key;
        std::string message;
    };
    // "\tkey" reports an unprintable character rather than leading whitespace, so the unprintable
    // check comes before the whitespace check. "k-[x]" passes because reserved YAML characters are
    // refused only as the first character.
    const Case cases[] = {
        {"title", "ok"},
        {"due date", "ok"},
        {"caf\xC3\xA9-n\xC3\xBCm_1.x", "ok"},
        {"", "invalid property key \"\": it is empty"},
        {"a:b#c", "invalid property key \"a:b#c\": it contains a colon"},
        {"#tag", "invalid property key \"#tag\": it contains a hash"},
        {"a\nb", "invalid property key \"a\\nb\": it contains a line break"},
        {"a\rb", "invalid property key \"a\\rb\": it contains a line break"},
        {"a\tb", "invalid property key \"a\\tb\": it contains an unprintable character"},
        {"\tkey", "invalid property key \"\\tkey\": it contains an unprintable character"},
        {"a\x01", "invalid property key \"a\\u{1}\": it contains an unprintable character"},
        {"a\xC2\x85", "invalid property key \"a\\u{85}\": it contains an unprintable character"},
        {"a\xE2\x80\xA8", "invalid property key \"a\\u{2028}\": it contains an unprintable character"},
        {" key", "invalid property key \" key\": it has leading or trailing whitespace"},
        {"key ", "invalid property key \"key \": it has leading or trailing whitespace"},
        {"\xC2\xA0key", "invalid property key \"\\u{a0}key\": it has leading or trailing whitespace"},
        {"key\xE3\x80\x80", "invalid property key \"key\\u{3000}\": it has leading or trailing whitespace"},
        {"-key", "invalid property key \"-key\": it starts with a character YAML reserves"},
        {"\"key", "invalid property key \"\\\"key\": it starts with a character YAML reserves"},
        {"'key", "invalid property key \"\\'key\": it starts with a character YAML reserves"},
        {"[k]", "invalid property key \"[k]\": it starts with a character YAML reserves"},
        {"|k", "invalid property key \"|k\": it starts with a character YAML reserves"},
        {"k-[x]", "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(key_fault(c.key), c.message);
    }
}

// An empty value and a tab are accepted. "\x01\n" reports the line break even though \x01 comes
// first, so the whole value is checked for line breaks before any unprintable check.
TEST(PropertyRules, ValueRuleRefusesLineBreaksThenUnprintables) {
    struct Case {
        std::string value;
        std::string message;
    };
    const Case cases[] = {
        {"", "ok"},
        {"a\tb", "ok"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "ok"},
        {"a\nb", "property values are single lines, got \"a\\nb\""},
        {"a\r", "property values are single lines, got \"a\\r\""},
        {"\x01\n", "property values are single lines, got \"\\u{1}\\n\""},
        {"a\x7f", "property values cannot hold unprintable characters, got \"a\\u{7f}\""},
        {"a\xEF\xBF\xBF", "property values cannot hold unprintable characters, got \"a\\u{ffff}\""},
        {"a\xE2\x80\xA9", "property values cannot hold unprintable characters, got \"a\\u{2029}\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(value_fault(c.value), c.message);
    }
}

// Unlike the rule messages, these quote keys as they are: the key a"b appears with a bare quote.
// message() and fmt_frontmatter_error must give identical text.
TEST(PropertyRules, OtherMessagesShowKeysUnescaped) {
    using E = FrontmatterError;
    struct Case {
        FrontmatterError error;
        std::string message;
    };
    const Case cases[] = {
        {E{E::ForeignBlock{}}, "the frontmatter is a single value, not properties"},
        {E{E::DuplicateKey{"a\"b"}}, "multiple properties named \"a\"b\""},
        {E{E::Opaque{"tags"}}, "property \"tags\" is not a text or list value"},
        {E{E::NotAList{"title"}}, "property \"title\" is not a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_EQ(fmt_frontmatter_error(c.error), c.message);
    }
}

}  // namespace
}  // namespace plonte
