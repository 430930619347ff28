// The outline of a body as the edits build it: one parse into an
// OutlineBuilder.
#pragma once

#include <string_view>

#include "structure/internal.hpp"

namespace plonte::test_support {

inline Outline outline_of(std::string_view body) {
    const LineIndex lines(body);
    OutlineBuilder builder(lines);
    parse_markdown(lines, builder);
    return builder.take();
}

}  // namespace plonte::test_support
