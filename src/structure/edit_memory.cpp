// An edit's tables and parser chunks, and where each goes back.
#include "structure/edit_memory.hpp"
#include "base/base.hpp"

#include <algorithm>
#include <cstdlib>

#include "text/text.hpp"

namespace plonte {
namespace {

constexpr std::size_t kTableAlign = 64;
static_assert(EditMemory::kMapped == kHugePage);

}  // namespace

// out_ counts the tables and chunks handed out and not yet given back; a nonzero count means one
// of them would outlive the memory it points into.
EditMemory::~EditMemory() {
    if (out_ != 0) internal_error("a table or a parser arena outlived its edit's memory");
    for (const Chunk& chunk : chunks_) free_chunk(chunk.p, chunk.bytes);
    for (char* page : pages_) unmap_huge_pages(page, kHugePage);
}

// Blocks from kShared up to kMapped come from shared huge pages, mapping a new page when needed.
// Blocks from kSharedFrom up to kShared use only the current page's leftover room. Other blocks
// below kMapped go to aligned operator new, which throws on failure, so only blocks of kMapped and
// more reach the mapping at 437.
void* EditMemory::allocate(std::size_t bytes, std::size_t align) {
    void* p = nullptr;
    if (bytes >= kShared && bytes < kMapped) {
        p = take_shared(bytes);
    } else if (bytes >= kSharedFrom && bytes < kShared) {
        p = take_if_room(bytes);
    }
    if (p == nullptr && bytes < kMapped) p = ::operator new (bytes, std::align_val_t{align});
    if (p == nullptr) {
        p = map_huge_pages(bytes);
        if (p == nullptr) throw std::bad_alloc();
    }
    ++out_;
    return p;
}

// bytes must equal what was passed to allocate so the same route is taken. A shared block is
// recognised by its address.
void EditMemory::deallocate(void* p, std::size_t bytes, std::size_t align) noexcept {
    --out_;
    if (bytes >= kSharedFrom && bytes < kMapped && give_back_shared(p)) return;
    if (bytes < kMapped) {
        ::operator delete (p, std::align_val_t{align});
    } else {
        unmap_huge_pages(p, bytes);
    }
}

// A new page replaces the current one, and the old page's leftover stays unused until destruction.
// If the page cannot be recorded it is unmapped, and allocate falls back to operator new.
void* EditMemory::take_shared(std::size_t bytes) noexcept {
    if (void* p = take_if_room(bytes)) return p;
    void* page = map_huge_pages(kHugePage);
    if (page == nullptr) return nullptr;
    try {
        pages_.push_back(static_cast<char*>(page));
    } catch (const std::bad_alloc&) {
        unmap_huge_pages(page, kHugePage);
        return nullptr;
    }
    next_ = static_cast<char*>(page);
    limit_ = next_ + kHugePage;
    return take_if_room(bytes);
}

void* EditMemory::take_if_room(std::size_t bytes) noexcept {
    // Rounds up to 64 bytes; for example, 100 becomes 128.
    bytes = (bytes + kTableAlign - 1) & ~(kTableAlign - 1);
    if (static_cast<std::size_t>(limit_ - next_) < bytes) return nullptr;
    last_ = next_;
    next_ += bytes;
    return last_;
}

// The last block taken is taken back for the next one; the others go with
// their pages.
bool EditMemory::give_back_shared(void* p) noexcept {
    char* const block = static_cast<char*>(p);
    const bool ours =
        std::ranges::any_of(pages_, [&](char* page) { return block >= page && block < page + kHugePage; });
    if (!ours) return false;
    // Only the newest block rewinds: after taking A and then B, freeing B moves next_ back to B,
    // and freeing A afterwards changes nothing.
    if (block == last_) {
        next_ = block;
        last_ = nullptr;
    }
    return true;
}

// Hands back the most recently kept chunk and reports its size through bytes.
void* EditMemory::kept_chunk(std::size_t& bytes) noexcept {
    if (chunks_.empty()) return nullptr;
    const Chunk chunk = chunks_.back();
    chunks_.pop_back();
    bytes = chunk.bytes;
    ++out_;
    return chunk.p;
}

// free_chunk applies the same kHugePage test, so a chunk must be given back with the size it was
// made with.
void* EditMemory::new_chunk(std::size_t bytes) noexcept {
    void* p = bytes >= kHugePage ? map_huge_pages(bytes) : std::malloc(bytes);
    if (p != nullptr) ++out_;
    return p;
}

// If the list cannot grow, the chunk is freed at once instead of being kept.
void EditMemory::keep_chunk(void* p, std::size_t bytes) noexcept {
    --out_;
    try {
        chunks_.push_back({p, bytes});
    } catch (const std::bad_alloc&) {
        free_chunk(p, bytes);
    }
}

void EditMemory::free_chunk(void* p, std::size_t bytes) noexcept {
    if (bytes >= kHugePage) {
        unmap_huge_pages(p, bytes);
    } else {
        std::free(p);
    }
}

}  // namespace plonte
