// Memory for one CommonMark parse. The parser allocates from an arena that
// is dropped in one step when its nodes are no longer needed, and an
// allocation that fails ends the parser's call (it is C and would otherwise
// abort the process) so that the caller can report it as std::bad_alloc.
// The arena's chunks come from the edit's memory and go back to it.
#pragma once

#include <cmark.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "structure/edit_memory.hpp"

namespace plonte {

// The parser's allocator takes no context, so the arena it calls is the
// newest one of the thread: arenas end newest first (checked), and only the
// newest may be handed to the parser.
class CmarkArena {
public:
    explicit CmarkArena(EditMemory& memory);
    ~CmarkArena();
    CmarkArena(const CmarkArena&) = delete;
    CmarkArena& operator=(const CmarkArena&) = delete;

    // The allocator to hand to the parser; valid while this arena lives and
    // is the newest one on its thread.
    cmark_mem* mem();

    // Runs `call`, a call into the parser with no C++ objects of its own to
    // destroy, and returns false when an allocation failed inside it. What
    // the parser had allocated stays in the arena until it is dropped.
    template <class Call>
    bool guard(Call&& call) {
        std::jmp_buf target;
        std::jmp_buf* const outer = jump_;
        jump_ = &target;
        if (setjmp(target) != 0) {
            jump_ = outer;
            return false;
        }
        call();
        jump_ = outer;
        return true;
    }

    // The memory behind the blocks, defined with the allocator.
    struct Chunk;
    struct Large;

    // Small blocks come in multiples of 16 bytes below 16 KiB and a header.
    static constexpr std::size_t kSizeClasses = (std::size_t{16} << 10) / 16 + 2;

private:
    void* allocate(std::size_t size);
    void* reallocate(void* p, std::size_t size);
    void release(void* p);
    void new_chunk();
    void keep_freed(void* p);
    void* take_freed(std::size_t bytes);
    [[noreturn]] void fail();

    static void* c_calloc(std::size_t count, std::size_t size);
    static void* c_realloc(void* p, std::size_t size);
    static void c_free(void* p);

    EditMemory& memory_;
    Chunk* chunks_ = nullptr;  // small blocks, newest chunk first
    Large* large_ = nullptr;   // allocations with a block of their own
    char* next_ = nullptr;     // free space of the newest chunk
    char* limit_ = nullptr;
    std::size_t chunk_size_;
    // Freed small blocks, one list per block size, and which lists hold any.
    static constexpr std::size_t kFreedWords = (kSizeClasses + 63) / 64;
    std::unique_ptr<void* []> free_ { new void*[kSizeClasses]() };
    std::uint64_t freed_sizes_[kFreedWords] = {};
    std::uint32_t freed_words_ = 0;  // which words of freed_sizes_ have any bit set
    static_assert(kFreedWords < 32);
    std::jmp_buf* jump_ = nullptr;
    CmarkArena* outer_;
};

}  // namespace plonte
