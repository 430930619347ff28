// Structure edits on large notes stay linear in the note's size: many items
// on one line, many blocks ending together, many tasks in code. Each edit's
// CPU time is held against that of one parse of the same note, with a bound
// so generous that only cost growing with the square of the size can miss it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "structure/internal.hpp"
#include "support/cpu_cost.hpp"
#include "support/parsed.hpp"
#include "support/repeated.hpp"

namespace plonte {
namespace {

using test_support::repeated;

// The edit may parse the note a few times and walk the result a few times;
// quadratic work on these sizes costs forty parses or more.
void expect_linear(const std::string& note, const std::function<void()>& edit) {
    const test_support::CpuCosts cost =
        test_support::least_cpu_seconds([&] { (void)test_support::signatures_of(note); }, edit, 2);
    EXPECT_LT(cost.work, 10 * cost.baseline)
        << "the edit took " << cost.work << " s of CPU, one parse " << cost.baseline << " s";
}

Scope under_bullet(std::string prefix) { return Scope{{}, {std::move(prefix)}, BulletIndent::Tab}; }

TEST(LargeInput, NestedMarkersOnOneLine) {
    constexpr std::size_t n = 25'000;
    const std::string markers = repeated("- ", n);
    {
        SCOPED_TRACE("check the innermost task");
        const std::string note = markers + "[ ] x\n";
        expect_linear(note, [&] {
            auto r = set_task_state(note, "x", Scope{}, true);
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, markers + "[x] x\n");
        });
    }
    {
        SCOPED_TRACE("remove the bullet before them");
        const std::string note = "- a\n" + markers + "x\n";
        expect_linear(note, [&] {
            auto r = remove_bullet(note, "a", Scope{});
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, markers + "x\n");
        });
    }
    {
        SCOPED_TRACE("append under the innermost bullet");
        const std::string note = markers + "x\n";
        expect_linear(note, [&] {
            auto r = append_entry(note, "- y", under_bullet("x"));
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(r->substr(0, note.size()), note);
        });
    }
}

TEST(LargeInput, BlocksEndingTogether) {
    constexpr std::size_t n = 20'000;
    // Every nested item runs to the end of the note, over the same blanks.
    const std::string note = "- a\n" + repeated("- ", n) + "x" + std::string(100'000, ' ');
    expect_linear(note, [&] {
        auto r = remove_bullet(note, "a", Scope{});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->size(), note.size() - 4);
    });
}

TEST(LargeInput, ManyTasksInCode) {
    constexpr std::size_t n = 150'000;
    // Each item's box is indented code; only the last item is a task.
    const std::string note = repeated("-      [ ] t\n\n", n) + "- [ ] t\n";
    expect_linear(note, [&] {
        auto r = set_task_state(note, "t", Scope{}, true);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, note.substr(0, note.size() - 8) + "- [x] t\n");
    });
}

}  // namespace
}  // namespace plonte
