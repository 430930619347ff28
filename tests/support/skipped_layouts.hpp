// Whether a placed append skips only layouts that their parse would refuse.
// The unit test and the fuzz target append_layouts share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "structure/internal.hpp"

namespace plonte::test_support {

struct SkippedLayouts {
    std::size_t count = 0;
    // The first one whose parse keeps it all the same, if any.
    std::optional<std::string> kept;
};

inline SkippedLayouts skipped_layouts(std::string_view note, std::string_view entry, const Scope& scope) {
    SkippedLayouts skipped;
    EditMemory memory;
    const auto append = PlacedAppend::prepare(memory, note, entry, scope);
    if (!append) return skipped;
    for (const EntryLayout layout : append->layouts()) {
        if (!append->refused_unparsed(layout)) continue;
        ++skipped.count;
        if (!skipped.kept) skipped.kept = append->try_layout(layout);
    }
    return skipped;
}

}  // namespace plonte::test_support
