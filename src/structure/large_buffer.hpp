// Memory for the large tables of a structure edit (line breaks, block
// signatures, item contents). From one huge page up they are mapped the way
// the parser's arena maps its chunks, on huge-page boundaries with huge pages
// advised: a table of a large note is written once from start to end, and
// faulting it in 4 KiB at a time costs more than writing it.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace plonte {

// `bytes` of zeroed memory starting on a huge-page boundary, or null; given
// back with unmap_huge_pages(p, bytes).
void* map_huge_pages(std::size_t bytes);
void unmap_huge_pages(void* p, std::size_t bytes);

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
        if (bytes < kMapped) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        void* p = map_huge_pages(bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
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
