#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "base/base.hpp"

namespace plonte {
namespace {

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
