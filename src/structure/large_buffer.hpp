// Memory for the large tables of a structure edit (line breaks, block
// signatures, items, item contents). From one huge page up they are mapped
// the way the parser's arena maps its chunks, on huge-page boundaries with
// huge pages advised: a table of a large note is written once from start to
// end, and faulting it in 4 KiB at a time costs more than writing it. Smaller
// ones, from 128 KiB, are cut from huge pages that the edit's tables share
// while a TableMemory lives.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace plonte {

// `bytes` of zeroed memory starting on a huge-page boundary, or null; given
// back with unmap_huge_pages(p, bytes).
void* map_huge_pages(std::size_t bytes);
void unmap_huge_pages(void* p, std::size_t bytes);

// While one lives, the tables of 128 KiB up to a huge page that this thread
// makes are cut one after another from huge pages mapped for them, which go
// when the last TableMemory ends. Every table made meanwhile must be gone by
// then: an edit makes one before anything else.
class TableMemory {
public:
    TableMemory();
    ~TableMemory();
    TableMemory(const TableMemory&) = delete;
    TableMemory& operator=(const TableMemory&) = delete;

    static constexpr std::size_t kSmallest = std::size_t{128} << 10;
    // Tables from a page up to kSmallest share the huge pages too, but only
    // where a larger table already made one: a small note maps none.
    static constexpr std::size_t kSharedFrom = std::size_t{4} << 10;

    // `bytes` (from kSmallest up to a huge page) of memory, or null
    // when no TableMemory lives or no huge page could be mapped.
    static void* take(std::size_t bytes) noexcept;
    // `bytes` (from kSharedFrom up to kSmallest) from the huge page mapped
    // last, or null when it has no room.
    static void* take_if_room(std::size_t bytes) noexcept;
    // Whether `p` came from take: the last block taken is taken back for
    // the next one, the others go with their pages.
    static bool give_back(void* p) noexcept;
};

template <class T>
class LargeBufferAllocator {
public:
    using value_type = T;
    // Smaller tables come from the heap, which reuses its memory.
    static constexpr std::size_t kMapped = std::size_t{2} << 20;

    LargeBufferAllocator() = default;
    template <class U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= TableMemory::kSmallest && bytes < kMapped)
            if (void* p = TableMemory::take(bytes)) return static_cast<T*>(p);
        if (bytes >= TableMemory::kSharedFrom && bytes < TableMemory::kSmallest)
            if (void* p = TableMemory::take_if_room(bytes)) return static_cast<T*>(p);
        if (bytes < kMapped) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        void* p = map_huge_pages(bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= TableMemory::kSharedFrom && bytes < kMapped && TableMemory::give_back(p)) return;
        if (bytes < kMapped) {
            ::operator delete(p, std::align_val_t{alignof(T)});
        } else {
            unmap_huge_pages(p, bytes);
        }
    }
    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;

}  // namespace plonte
