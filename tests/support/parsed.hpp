// A text parsed as the edits parse it, each view on memory of its own: the
// events, the block signatures, and a body's line index and outline (one
// parse into an OutlineBuilder). Shared by the unit tests and the structure
// fuzz targets.
#pragma once

#include <string_view>
#include <vector>

#include "structure/internal.hpp"

namespace plonte::test_support {

inline std::vector<MdEvent> events_of(std::string_view text) {
    struct Collect final : MdEventSink {
        std::vector<MdEvent> events;
        void event(const MdEvent& e) override { events.push_back(e); }
    } collect;
    EditMemory memory;
    parse_markdown(memory, LineIndex(memory, text), collect);
    return std::move(collect.events);
}

inline std::vector<BlockSignature> signatures_of(std::string_view text) {
    EditMemory memory;
    return collect_block_signatures(memory, text);
}

// The memory comes first: the index and the outline live on it.
struct ParsedBody {
    explicit ParsedBody(std::string_view body) : lines(memory, body), outline(memory) {
        OutlineBuilder builder(memory, lines);
        parse_markdown(memory, lines, builder);
        outline = builder.take();
    }
    EditMemory memory;
    LineIndex lines;
    Outline outline;
};

}  // namespace plonte::test_support
