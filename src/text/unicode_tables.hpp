// The generated Unicode 16.0 tables, private to the text module. All of them
// are constant data sorted by code point; see tools/gen-unicode-tables.
#pragma once

#include <cstdint>
#include <span>

namespace plonte::unicode {

// Each entry is (first code point << 8) | GeneralCategory of a run that lasts
// until the next entry's first code point; the first run starts at U+0000.
extern const std::span<const std::uint32_t> category_runs;

struct CodePointRange {
    char32_t first;
    char32_t last;
};
extern const std::span<const CodePointRange> grapheme_extend;

// A character and the one to three characters it maps to (unused slots 0).
struct CaseMapping {
    char32_t from;
    char32_t to[3];
};
// Case folding, status C and F.
extern const std::span<const CaseMapping> case_folding;
// Full lower-case mapping: unconditional special casing, else simple.
extern const std::span<const CaseMapping> lower_case;

}  // namespace plonte::unicode
