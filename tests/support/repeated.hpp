// A piece of text written n times over, for the long inputs and the
// expected texts built from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plonte::test_support {

inline std::string repeated(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace plonte::test_support
