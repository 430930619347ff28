// Blocks of the parser's allocator, each filled with a byte of its own so
// that a block that loses its bytes shows. Shared by the arena test and the
// arena fuzz target; without gtest, so that the fuzz build can use it.
#pragma once

#include <cmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace plonte::test_support {

class FilledBlocks {
public:
    explicit FilledBlocks(cmark_mem* mem) : mem_(mem) {}

    std::size_t count() const { return live_.size(); }

    // A new block of `size`; false when it did not come zeroed.
    bool add(std::size_t size) {
        auto* data = static_cast<unsigned char*>(mem_->calloc(1, size));
        const bool zero = holds(data, size, 0);
        live_.push_back({data, size, next_fill_});
        next_fill_ = static_cast<unsigned char>(next_fill_ % 255 + 1);
        std::memset(data, live_.back().fill, size);
        return zero;
    }

    bool intact(std::size_t k) const { return holds(live_[k].data, live_[k].size, live_[k].fill); }
    bool all_intact() const {
        for (std::size_t k = 0; k < live_.size(); ++k)
            if (!intact(k)) return false;
        return true;
    }

    std::size_t size(std::size_t k) const { return live_[k].size; }

    // Block k grown or cut to `size`; false when the bytes it keeps changed.
    bool resize(std::size_t k, std::size_t size) {
        Block& b = live_[k];
        b.data = static_cast<unsigned char*>(mem_->realloc(b.data, size));
        const bool kept = holds(b.data, std::min(b.size, size), b.fill);
        b.size = size;
        std::memset(b.data, b.fill, size);
        return kept;
    }

    void free(std::size_t k) {
        mem_->free(live_[k].data);
        live_[k] = live_.back();
        live_.pop_back();
    }

private:
    struct Block {
        unsigned char* data;
        std::size_t size;
        unsigned char fill;
    };

    static bool holds(const unsigned char* data, std::size_t size, unsigned char fill) {
        return std::all_of(data, data + size, [fill](unsigned char c) { return c == fill; });
    }

    cmark_mem* mem_;
    std::vector<Block> live_;
    unsigned char next_fill_ = 1;
};

}  // namespace plonte::test_support
