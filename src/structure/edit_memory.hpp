// The memory of one structure edit, in one owner: the chunks its parses
// allocate from and its large tables (line breaks, block signatures, items),
// which a note of megabytes makes in megabytes. The edit makes one before
// anything else and hands it down; every table is a vector whose allocator
// refers to it, so a table gives its memory back where it got it, and the
// edit's memory ends after all of them (checked when it ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace plonte {

class EditMemory {
public:
    EditMemory() = default;
    // Ends the program when a table or a parser's chunk is still out.
    ~EditMemory();
    EditMemory(const EditMemory&) = delete;
    EditMemory& operator=(const EditMemory&) = delete;

    // ---- Tables: from the heap while small; from 128 KiB up to a huge page
    // cut one after another from huge pages that the edit's tables share
    // (from a page up too, where a larger table already mapped one: a small
    // note maps none); from a huge page up each mapped on its own, on
    // huge-page boundaries with huge pages advised: a table of a large note
    // is written once from start to end, and faulting it in 4 KiB at a time
    // costs more than writing it.
    static constexpr std::size_t kShared = std::size_t{128} << 10;
    static constexpr std::size_t kSharedFrom = std::size_t{4} << 10;
    static constexpr std::size_t kMapped = std::size_t{2} << 20;

    void* allocate(std::size_t bytes, std::size_t align);
    void deallocate(void* p, std::size_t bytes, std::size_t align) noexcept;

    // ---- Parser chunks: a parse's arena takes them and gives them back when
    // it is dropped, so that the edit's next parse (the candidate's after
    // the note's) reuses memory that is already mapped instead of faulting
    // in fresh pages. They go when the edit's memory does.

    // A chunk that a dropped arena gave back (its size in `bytes`), or null.
    void* kept_chunk(std::size_t& bytes) noexcept;
    // A fresh chunk of `bytes`, mapped on huge pages from a huge page up; null
    // when there is no memory for it.
    void* new_chunk(std::size_t bytes) noexcept;
    void keep_chunk(void* p, std::size_t bytes) noexcept;

private:
    void* take_shared(std::size_t bytes) noexcept;
    void* take_if_room(std::size_t bytes) noexcept;
    bool give_back_shared(void* p) noexcept;
    static void free_chunk(void* p, std::size_t bytes) noexcept;

    struct Chunk {
        void* p;
        std::size_t bytes;
    };
    std::vector<Chunk> chunks_;  // kept for the next parse
    std::vector<char*> pages_;   // the shared huge pages, newest last
    char* next_ = nullptr;       // the free space of the newest
    char* limit_ = nullptr;
    char* last_ = nullptr;  // the block taken last, while it is the newest
    std::size_t out_ = 0;   // tables and chunks not yet given back
};

// A table's allocator: the edit's memory, which it must not outlive.
template <class T>
class EditAllocator {
public:
    using value_type = T;
    // A table moved or swapped into another takes its memory along.
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit EditAllocator(EditMemory& memory) noexcept : memory_(&memory) {}
    template <class U>
    EditAllocator(const EditAllocator<U>& other) noexcept : memory_(other.memory_) {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(memory_->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { memory_->deallocate(p, n * sizeof(T), alignof(T)); }

    EditMemory& memory() const noexcept { return *memory_; }
    template <class U>
    bool operator==(const EditAllocator<U>& other) const noexcept {
        return memory_ == other.memory_;
    }

private:
    template <class U>
    friend class EditAllocator;
    EditMemory* memory_;
};

template <class T>
using EditVector = std::vector<T, EditAllocator<T>>;

// An empty table on `memory`.
template <class T>
EditVector<T> edit_vector(EditMemory& memory) {
    return EditVector<T>(EditAllocator<T>(memory));
}

}  // namespace plonte
