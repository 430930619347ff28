// The parser's allocator driven by the input: each byte is one call (calloc,
// realloc or free) with a size picked from the next bytes, and a byte of 0xF0
// or above (or 0) drops the arena and starts another that reuses its chunks. Every
// live block keeps its own bytes, and a block handed out zeroed is zero.
#include "fuzz_input.hpp"
#include "structure/cmark_arena.hpp"
#include "support/arena_blocks.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

// Small and large, around the chunk size, with a spread that cuts freed
// blocks and grows blocks in place.
std::size_t any_size(Controls& controls) {
    constexpr std::size_t kinds[] = {1, 8, 24, 40, 120, 500, 4'000, 16'383, 16'384, 40'000};
    const std::size_t base = kinds[controls.below(std::size(kinds))];
    return base + controls.next() * (base / 2 + 1) / 256;
}

void run_arena(EditMemory& memory, Controls& controls) {
    CmarkArena arena(memory);
    test_support::FilledBlocks blocks(arena.mem());
    for (unsigned op = controls.next(); op != 0 && op < 0xF0; op = controls.next()) {
        if (op % 4 < 2 || blocks.count() == 0) {
            check(blocks.add(any_size(controls)), "a calloc'd block is not zero");
            continue;
        }
        const std::size_t k = controls.below(blocks.count());
        check(blocks.intact(k), "a live block lost its bytes");
        if (op % 4 == 2) {
            // Grow by a little (in place when it is the newest) or to any size.
            const std::size_t size =
                controls.flag() ? blocks.size(k) + 1 + controls.below(64) : any_size(controls);
            check(blocks.resize(k, size), "realloc lost the block's bytes");
        } else {
            blocks.free(k);
        }
    }
    check(blocks.all_intact(), "a live block lost its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Controls controls(std::string_view(reinterpret_cast<const char*>(data), size));
    EditMemory memory;  // later arenas reuse the chunks of earlier ones
    // An arena ends at a byte of 0xF0 or above, or at 0 (the end of the input).
    for (int round = 0; round < 4; ++round) run_arena(memory, controls);
    return 0;
}
