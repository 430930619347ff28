// Running out of memory inside the Markdown parser is an ordinary
// std::bad_alloc for the caller, not an abort of the process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "structure/cmark_arena.hpp"
#include "structure/edit_memory.hpp"
#include "structure/markdown.hpp"
#include "support/arena_blocks.hpp"
#include "support/parsed.hpp"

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
        (void)test_support::events_of(text);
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
    const std::string big =
        std::string(100'000, 'x') + "\n\n```\n" + std::string(50'000, 'y') + "\n```\n- a\n";
    const auto events = test_support::events_of(big);
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events[0].tag, MdTag::Paragraph);
    EXPECT_EQ(events[1].end, 100'000u);
    EXPECT_EQ(events[3].tag, MdTag::CodeBlock);
    EXPECT_TRUE(events[3].fenced);
    EXPECT_EQ(events[3].end, 100'002u + 4 + 50'001 + 4);
}

// The parser's calls in a random order, small and large, with sizes that
// cut freed blocks and grow blocks in place: every live block keeps its own
// bytes, and a block handed out zeroed is zero, also in a later arena that
// reuses the chunks of this one. A fixed sample; the arena fuzz target
// (fuzz/arena_fuzz.cpp) tries any order.
TEST(ParserMemory, BlocksKeepTheirBytes) {
    std::mt19937 random(7);
    const auto any_size = [&] {
        const std::size_t kinds[] = {1, 8, 24, 40, 120, 500, 4'000, 16'383, 16'384, 40'000};
        const std::size_t base = kinds[random() % std::size(kinds)];
        return base + random() % (base / 2 + 1);
    };
    EditMemory memory;  // later rounds reuse the chunks of earlier ones
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CmarkArena arena(memory);
        test_support::FilledBlocks blocks(arena.mem());
        for (int step = 0; step < 1'000; ++step) {
            const unsigned op = random() % 4;
            if (op < 2 || blocks.count() == 0) {
                ASSERT_TRUE(blocks.add(any_size()));
                continue;
            }
            const std::size_t k = random() % blocks.count();
            ASSERT_TRUE(blocks.intact(k));
            if (op == 2) {
                // Grow by a little (in place when it is the newest) or a lot.
                const std::size_t size = random() % 2 ? blocks.size(k) + 1 + random() % 64 : any_size();
                ASSERT_TRUE(blocks.resize(k, size));
            } else {
                blocks.free(k);
            }
        }
        ASSERT_TRUE(blocks.all_intact());
    }
}

// Tables share the huge pages of their edit's memory and keep their values,
// however many pages they take, small ones cut between the large ones
// included; a table past a huge page has a mapping of its own; another
// edit's memory has pages of its own; the last table given back leaves its
// place to the next.
TEST(EditMemory, TablesKeepTheirValues) {
    using Table = EditVector<std::uint32_t>;
    constexpr std::size_t kEntries = 100'000;  // 400 KB: shared pages
    EditMemory memory;
    const auto table = [&](std::size_t n, std::uint32_t value) {
        return Table(n, value, EditAllocator<std::uint32_t>(memory));
    };
    std::vector<Table> tables;
    tables.push_back(table(3'000, 0));  // small, before any page: from the heap
    for (std::uint32_t k = 1; k < 60; ++k) {
        tables.push_back(table(k % 5 == 0 ? kEntries + k : 1'000 * k, k));  // more than two pages
        if (k % 7 == 0) table(2'001, 99).swap(tables[k - 1]);               // a small one given back
    }
    Table growing = table(0, 0);  // through shared pages into a mapping of its own
    for (std::uint32_t i = 0; i < 1'000'000; ++i) growing.push_back(i);
    {
        EditMemory other;
        const Table inner(kEntries, 9, EditAllocator<std::uint32_t>(other));
        EXPECT_EQ(std::count(inner.begin(), inner.end(), 9u), static_cast<std::ptrdiff_t>(kEntries));
    }
    Table last = table(kEntries, 1);
    const std::uint32_t* place = last.data();
    table(0, 0).swap(last);
    const Table next = table(kEntries, 2);
    EXPECT_EQ(next.data(), place);
    for (std::uint32_t k = 0; k < tables.size(); ++k) {
        const std::uint32_t value = tables[k].size() == 2'001 ? 99 : k;
        EXPECT_EQ(std::count(tables[k].begin(), tables[k].end(), value),
                  static_cast<std::ptrdiff_t>(tables[k].size()));
    }
    for (std::uint32_t i = 0; i < growing.size(); ++i) ASSERT_EQ(growing[i], i);
}

// A table or a parse that outlives its edit's memory, or parses that end out
// of order, would give memory back to the wrong place: the program ends
// instead.
TEST(EditMemoryDeathTest, OwnersEndInOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::optional<EditMemory> memory(std::in_place);
            const EditVector<int> table(10, 0, EditAllocator<int>(*memory));
            memory.reset();
        },
        "internal error: a table or a parser arena outlived");
    EXPECT_DEATH(
        {
            std::optional<EditMemory> memory(std::in_place);
            CmarkArena arena(*memory);
            arena.mem()->calloc(1, 16);  // the arena's first chunk
            memory.reset();
        },
        "internal error: a table or a parser arena outlived");
    EXPECT_DEATH(
        {
            EditMemory memory;
            auto* older = new CmarkArena(memory);
            const CmarkArena newer(memory);
            delete older;
        },
        "internal error: a parser arena ended before a newer one");
}

}  // namespace
}  // namespace plonte
