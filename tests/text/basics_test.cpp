#include <gtest/gtest.h>

#include "text/text.hpp"

namespace plonte {
namespace {

TEST(Utf8, ValidityAndLossyDisplay) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        std::string lossy;
    };
    const Case cases[] = {
        {"ascii", "notes/a.md", true, "notes/a.md"},
        {"two-byte", "caf\xc3\xa9", true, "caf\xc3\xa9"},
        {"lone continuation", "a\x80z", false, "a\xef\xbf\xbdz"},
        {"overlong", "\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate", "\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"truncated at end", "x\xe2\x82", false, "x\xef\xbf\xbd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(display_lossy(c.bytes), c.lossy);
    }
}

TEST(Utf8, LongTextsAreCheckedAtEveryOffset) {
    // Long ASCII runs are tested many bytes at a time: a character or a
    // fault anywhere inside such a run must still be seen.
    for (std::size_t pos = 0; pos < 72; ++pos) {
        SCOPED_TRACE(pos);
        std::string text(80, 'a');
        text.replace(pos, 2, "\xc3\xa9");
        EXPECT_TRUE(is_valid_utf8(text));
        text[pos + 1] = 'a';
        EXPECT_FALSE(is_valid_utf8(text));
        EXPECT_FALSE(is_valid_utf8(std::string(pos, 'a') + "\xe2\x82"));
    }
}

}  // namespace
}  // namespace plonte
