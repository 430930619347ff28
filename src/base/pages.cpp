// Mapping memory and advising the system about its pages, in one place.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "base/base.hpp"

namespace plonte {
namespace {

// The system's page size, asked once: madvise and munmap take page-aligned
// starts, and pages of 16 or 64 KiB are not rare.
std::uintptr_t page_size() noexcept {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace

void populate_for_writing(void* p, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPopulated) return;
    const std::uintptr_t page = page_size();
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* map_huge_pages(std::size_t bytes) noexcept {
    // Over-map by a huge page and cut the ends off, so that the memory starts
    // on a huge-page boundary.
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // The end of each part is rounded up to a page by the system.
    const std::uintptr_t page = page_size();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + bytes + kHugePage;
    const std::uintptr_t tail = (aligned + bytes + page - 1) & ~(page - 1);
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* p = reinterpret_cast<void*>(aligned);
    (void)madvise(p, bytes, MADV_HUGEPAGE);  // only advice: without it the memory still works
    return p;
}

void unmap_huge_pages(void* p, std::size_t bytes) noexcept { munmap(p, bytes); }

}  // namespace plonte
