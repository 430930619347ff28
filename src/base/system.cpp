// Operating-system error texts and the internal-error exit.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/base.hpp"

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

}  // namespace plonte
