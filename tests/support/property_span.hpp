// Where a property stands in a note's bytes, for checks that an edit changed
// nothing outside it. Shared by the frontmatter tests and the note fuzz
// target; without gtest, so that the fuzz build can use it.
#pragma once

#include <string>
#include <string_view>

#include "frontmatter/internal.hpp"

namespace plonte::test_support {

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Where the property `key` stands in the text, or where a new one would go.
inline Span property_span(std::string_view text, std::string_view key) {
    const NoteParts parts = parse_note(text);
    if (!parts.frontmatter) return {parts.prefix.size(), parts.prefix.size()};
    std::size_t offset = parts.prefix.size() + parts.frontmatter->open.size();
    for (const BlockEntry& entry : parts.frontmatter->entries) {
        std::size_t size = 0;
        if (const auto* line = entry.as_line()) {
            size = line->text.size();
        } else {
            for (const std::string& l : entry.as_property()->lines) size += l.size();
            if (entry.as_property()->key == key) return {offset, offset + size};
        }
        offset += size;
    }
    return {offset, offset};
}

}  // namespace plonte::test_support
