// Running out of memory inside the Markdown parser is an ordinary
// std::bad_alloc for the caller, not an abort of the process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "structure/markdown.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define PLONTE_ADDRESS_LIMIT_WORKS 0  // the sanitizer reserves address space of its own
#else
#define PLONTE_ADDRESS_LIMIT_WORKS 1
#endif

namespace plonte {
namespace {

std::size_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// In a child process: a paragraph of one 64 MB line, parsed with little more
// than that left to allocate, so that the parser's own buffers run out.
[[noreturn]] void parse_under_a_limit() {
    const std::string text(std::size_t{64} << 20, 'a');
    const rlim_t limit = address_space_in_use() + (std::size_t{96} << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(3);
    try {
        (void)parse_markdown(text);
    } catch (const std::bad_alloc&) {
        std::_Exit(0);
    }
    std::_Exit(2);  // the limit was not reached: the test proves nothing
}

TEST(ParserMemory, AllocationFailureIsBadAlloc) {
    if (!PLONTE_ADDRESS_LIMIT_WORKS) GTEST_SKIP() << "address space limits do not apply under the sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(parse_under_a_limit(), ::testing::ExitedWithCode(0), "");
}

// Buffers grown past the arena's chunks keep their content.
TEST(ParserMemory, LargeAndSmallBuffers) {
    const std::string big = std::string(100'000, 'x') + "\n\n```\n" + std::string(50'000, 'y') + "\n```\n- a\n";
    const auto events = parse_markdown(big);
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events[0].tag, MdTag::Paragraph);
    EXPECT_EQ(events[1].end, 100'000u);
    EXPECT_EQ(events[3].tag, MdTag::CodeBlock);
    EXPECT_TRUE(events[3].fenced);
    EXPECT_EQ(events[3].end, 100'002u + 4 + 50'001 + 4);
}

}  // namespace
}  // namespace plonte
