// The arena behind a CommonMark parse. Small blocks are cut from chunks,
// and a freed one goes on a list of its size for the parser's next block of
// that size; large ones (growing text buffers) get blocks of their own so
// that growing them reallocates instead of piling up copies. Chunks of 2 MiB
// and more are mapped on huge pages by the edit's memory: a parse touches
// many megabytes, and faulting them in 4 KiB at a time costs more than the
// parse itself.
#include "structure/cmark_arena.hpp"
#include "base/base.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/text.hpp"

namespace plonte {
namespace {

constexpr std::size_t kAlign = 16;
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kMaxChunk = std::size_t{4} << 20;
constexpr std::size_t kLarge = std::size_t{16} << 10;

// Every block is preceded by one word: the block's whole size (a multiple of
// kAlign, header included) for a small block, or the size asked for with the
// low bit set for a large one. The header sits just before an aligned
// address, so a small block's size is its asked size plus the header,
// rounded up.
using Header = std::size_t;
constexpr std::size_t kLargeBit = 1;

constexpr std::size_t round_up(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
constexpr std::size_t block_size(std::size_t size) { return round_up(size + sizeof(Header)); }

Header& header_of(void* p) { return *(static_cast<Header*>(p) - 1); }

thread_local CmarkArena* current = nullptr;

}  // namespace

// Both keep the space after them aligned.
struct CmarkArena::Chunk {
    Chunk* next;
    std::size_t size;  // of the space after this header
};
struct CmarkArena::Large {
    Large* prev;
    Large* next;
    std::size_t pad;  // so that the block after the header is aligned
};
static_assert(sizeof(CmarkArena::Large) + sizeof(Header) == 2 * kAlign);
static_assert(block_size(kLarge - 1) / kAlign < CmarkArena::kSizeClasses);

CmarkArena::CmarkArena(EditMemory& memory) : memory_(memory), chunk_size_(kFirstChunk), outer_(current) {
    current = this;
}

CmarkArena::~CmarkArena() {
    if (current != this) internal_error("a parser arena ended before a newer one");
    current = outer_;
    while (chunks_ != nullptr) {
        Chunk* next = chunks_->next;
        memory_.keep_chunk(chunks_, sizeof(Chunk) + chunks_->size);
        chunks_ = next;
    }
    while (large_ != nullptr) {
        Large* next = large_->next;
        std::free(large_);
        large_ = next;
    }
}

cmark_mem* CmarkArena::mem() {
    static cmark_mem mem{c_calloc, c_realloc, c_free};
    return &mem;
}

void CmarkArena::fail() {
    // Only a guarded call can reach the parser's allocator; without one the
    // process cannot go on safely.
    if (jump_ == nullptr) std::abort();
    std::longjmp(*jump_, 1);
}

void CmarkArena::new_chunk() {
    std::size_t bytes = 0;
    auto* chunk = static_cast<Chunk*>(memory_.kept_chunk(bytes));
    if (chunk == nullptr) {
        bytes = chunk_size_;
        chunk = static_cast<Chunk*>(memory_.new_chunk(bytes));
        if (chunk == nullptr) fail();
        chunk->size = bytes - sizeof(Chunk);
        // A small note's tree fits in the first chunk; past it, chunks are
        // at least a huge page.
        chunk_size_ = chunk_size_ < kHugePage ? kHugePage : kMaxChunk;
    }
    chunk->next = chunks_;
    chunks_ = chunk;
    // A block's header takes the word before an aligned address.
    next_ = reinterpret_cast<char*>(chunk + 1) + (kAlign - sizeof(Header));
    limit_ = reinterpret_cast<char*>(chunk + 1) + chunk->size;
}

void* CmarkArena::allocate(std::size_t size) {
    if (size > SIZE_MAX / 2) fail();
    if (size >= kLarge) {
        auto* block = static_cast<Large*>(std::malloc(sizeof(Large) + sizeof(Header) + size));
        if (block == nullptr) fail();
        block->prev = nullptr;
        block->next = large_;
        if (large_ != nullptr) large_->prev = block;
        large_ = block;
        auto* h = reinterpret_cast<Header*>(block + 1);
        *h = (size << 1) | kLargeBit;
        return h + 1;
    }
    const std::size_t bytes = block_size(size);
    if (void* p = take_freed(bytes)) return p;
    if (static_cast<std::size_t>(limit_ - next_) < bytes) new_chunk();
    auto* h = reinterpret_cast<Header*>(next_);
    next_ += bytes;
    *h = bytes;
    return h + 1;
}

// Freed blocks are kept by size, with a bitmap of the sizes that have any,
// and a request takes the smallest freed block that holds it, cut to size:
// the parser frees each paragraph's line buffer only once it parses the
// paragraph's inlines, whose own blocks are of other sizes.
void CmarkArena::keep_freed(void* p) {
    const std::size_t size_class = header_of(p) / kAlign;
    void*& list = free_[size_class];
    *static_cast<void**>(p) = list;
    list = p;
    freed_sizes_[size_class / 64] |= std::uint64_t{1} << (size_class % 64);
    freed_words_ |= std::uint32_t{1} << (size_class / 64);
}

void* CmarkArena::take_freed(std::size_t bytes) {
    std::size_t size_class = bytes / kAlign;
    std::size_t word = size_class / 64;
    std::uint64_t bits = freed_sizes_[word] & (~std::uint64_t{0} << (size_class % 64));
    if (bits == 0) {
        const std::uint32_t words = freed_words_ & (~std::uint32_t{0} << (word + 1));
        if (words == 0) return nullptr;
        word = static_cast<std::size_t>(std::countr_zero(words));
        bits = freed_sizes_[word];
    }
    size_class = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    void*& list = free_[size_class];
    void* p = list;
    list = *static_cast<void**>(p);
    if (list == nullptr) {
        freed_sizes_[word] &= ~(std::uint64_t{1} << (size_class % 64));
        if (freed_sizes_[word] == 0) freed_words_ &= ~(std::uint32_t{1} << word);
    }
    const std::size_t have = header_of(p);
    if (have > bytes) {
        // The rest becomes a freed block of its own.
        header_of(p) = bytes;
        void* rest = static_cast<char*>(p) + bytes;
        header_of(rest) = have - bytes;
        keep_freed(rest);
    }
    return p;
}

void* CmarkArena::reallocate(void* p, std::size_t size) {
    if (p == nullptr) return allocate(size);
    if (size > SIZE_MAX / 2) fail();
    const Header h = header_of(p);
    if ((h & kLargeBit) != 0 && size >= kLarge) {
        auto* block = reinterpret_cast<Large*>(static_cast<Header*>(p) - 1) - 1;
        Large* const prev = block->prev;
        Large* const next = block->next;
        auto* moved = static_cast<Large*>(std::realloc(block, sizeof(Large) + sizeof(Header) + size));
        if (moved == nullptr) fail();  // the old block is still linked and freed with the arena
        (prev != nullptr ? prev->next : large_) = moved;
        if (next != nullptr) next->prev = moved;
        auto* mh = reinterpret_cast<Header*>(moved + 1);
        *mh = (size << 1) | kLargeBit;
        return mh + 1;
    }
    const std::size_t room = (h & kLargeBit) != 0 ? h >> 1 : h - sizeof(Header);
    if ((h & kLargeBit) == 0) {
        if (size <= room) return p;
        // The newest block of the chunk grows where it is.
        char* const end = static_cast<char*>(p) - sizeof(Header) + h;
        const std::size_t bytes = block_size(size);
        if (size < kLarge && end == next_ && static_cast<std::size_t>(limit_ - next_) >= bytes - h) {
            next_ += bytes - h;
            header_of(p) = bytes;
            return p;
        }
    }
    void* q = allocate(size);
    std::memcpy(q, p, room < size ? room : size);
    release(p);
    return q;
}

void CmarkArena::release(void* p) {
    if (p == nullptr) return;
    const Header h = header_of(p);
    if ((h & kLargeBit) == 0) {
        keep_freed(p);
        return;
    }
    auto* block = reinterpret_cast<Large*>(static_cast<Header*>(p) - 1) - 1;
    (block->prev != nullptr ? block->prev->next : large_) = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    std::free(block);
}

void* CmarkArena::c_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / 2 / size) current->fail();
    void* p = current->allocate(count * size);
    std::memset(p, 0, count * size);
    return p;
}

void* CmarkArena::c_realloc(void* p, std::size_t size) { return current->reallocate(p, size); }

void CmarkArena::c_free(void* p) { current->release(p); }

}  // namespace plonte
