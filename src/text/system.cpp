// Operating-system error texts, the internal-error exit and FNV-1a.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/internal.hpp"

namespace plonte {

std::string os_error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

void internal_error(std::string_view what) {
    std::fprintf(stderr, "plonte: internal error: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace plonte
