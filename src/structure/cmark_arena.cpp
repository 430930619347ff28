// The arena behind a CommonMark parse: small allocations are cut from chunks
// and never freed one by one; large ones (growing text buffers) get blocks of
// their own so that growing them reallocates instead of piling up copies.
#include "structure/cmark_arena.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plonte {
namespace {

constexpr std::size_t kAlign = 16;
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kMaxChunk = std::size_t{4} << 20;
constexpr std::size_t kLarge = std::size_t{16} << 10;

// Every allocation is preceded by its size, and by whether it is large.
struct Header {
    std::size_t size;
    std::size_t large;
};
static_assert(sizeof(Header) == kAlign);

Header* header_of(void* p) { return static_cast<Header*>(p) - 1; }

std::size_t round_up(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

thread_local CmarkArena* current = nullptr;

}  // namespace

// Both keep what follows them aligned.
struct CmarkArena::Chunk {
    Chunk* next;
    std::size_t pad;
};
struct CmarkArena::Large {
    Large* prev;
    Large* next;
};

CmarkArena::CmarkArena() : chunk_size_(kFirstChunk), outer_(current) { current = this; }

CmarkArena::~CmarkArena() {
    current = outer_;
    while (chunks_ != nullptr) {
        Chunk* next = chunks_->next;
        std::free(chunks_);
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

void* CmarkArena::allocate(std::size_t size) {
    if (size > SIZE_MAX / 2) fail();
    const std::size_t need = sizeof(Header) + round_up(size);
    if (size >= kLarge) {
        auto* block = static_cast<Large*>(std::malloc(sizeof(Large) + need));
        if (block == nullptr) fail();
        block->prev = nullptr;
        block->next = large_;
        if (large_ != nullptr) large_->prev = block;
        large_ = block;
        auto* h = reinterpret_cast<Header*>(block + 1);
        *h = Header{size, 1};
        return h + 1;
    }
    if (static_cast<std::size_t>(limit_ - next_) < need) {
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_size_));
        if (chunk == nullptr) fail();
        chunk->next = chunks_;
        chunks_ = chunk;
        next_ = reinterpret_cast<char*>(chunk + 1);
        limit_ = next_ + chunk_size_;
        if (chunk_size_ < kMaxChunk) chunk_size_ *= 2;
    }
    auto* h = reinterpret_cast<Header*>(next_);
    next_ += need;
    *h = Header{size, 0};
    return h + 1;
}

void* CmarkArena::reallocate(void* p, std::size_t size) {
    if (p == nullptr) return allocate(size);
    Header* h = header_of(p);
    if (h->large != 0 && size >= kLarge) {
        if (size > SIZE_MAX / 2) fail();
        auto* block = reinterpret_cast<Large*>(h) - 1;
        Large* const prev = block->prev;
        Large* const next = block->next;
        auto* moved = static_cast<Large*>(std::realloc(block, sizeof(Large) + sizeof(Header) + round_up(size)));
        if (moved == nullptr) fail();  // the old block is still linked and freed with the arena
        (prev != nullptr ? prev->next : large_) = moved;
        if (next != nullptr) next->prev = moved;
        auto* mh = reinterpret_cast<Header*>(moved + 1);
        mh->size = size;
        return mh + 1;
    }
    if (h->large == 0 && size <= h->size) return p;
    void* q = allocate(size);
    std::memcpy(q, p, h->size < size ? h->size : size);
    release(p);
    return q;
}

void CmarkArena::release(void* p) {
    if (p == nullptr) return;
    Header* h = header_of(p);
    if (h->large == 0) return;  // dropped with its chunk
    auto* block = reinterpret_cast<Large*>(h) - 1;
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
