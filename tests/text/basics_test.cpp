#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "text/text.hpp"

namespace plonte {
namespace {

TEST(Fnv1a, KnownVectors) {
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
}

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

// A huge-page mapping keeps exactly its pages: the over-mapping that found
// the boundary is given back, whatever the size. The page after the last one
// asked for was part of the over-mapping, so nothing else can hold it.
TEST(Pages, HugePageMappingKeepsOnlyItsPages) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto mapped = [&](std::uintptr_t at) {
        unsigned char resident = 0;
        return mincore(reinterpret_cast<void*>(at), page, &resident) == 0 || errno != ENOMEM;
    };
    for (const std::size_t bytes : {kHugePage, kHugePage + 1, 3 * kHugePage - page, 3 * kHugePage + 12'345}) {
        SCOPED_TRACE(bytes);
        void* p = map_huge_pages(bytes);
        ASSERT_NE(p, nullptr);
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t end = (at + bytes + page - 1) / page * page;
        const bool first = mapped(at), last = mapped(end - page), after = mapped(end);
        unmap_huge_pages(p, bytes);
        EXPECT_EQ(at % kHugePage, 0u);
        EXPECT_TRUE(first);
        EXPECT_TRUE(last);
        EXPECT_FALSE(after);
        EXPECT_FALSE(mapped(at));
    }
}

TEST(OsError, HasSystemTextAndNumber) {
    EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace plonte
