// Character properties looked up in the generated tables: general category
// and Grapheme_Extend.
#include <algorithm>

#include "text/internal.hpp"
#include "text/unicode_tables.hpp"

namespace plonte {

GeneralCategory general_category(char32_t code_point) {
    if (code_point > 0x10FFFF) return GeneralCategory::Cn;
    const auto& runs = unicode::category_runs;
    // The last run whose first code point is at or below `code_point`; the
    // first run starts at U+0000, so there always is one.
    const std::uint32_t key = (static_cast<std::uint32_t>(code_point) << 8) | 0xFF;
    const auto after = std::upper_bound(runs.begin(), runs.end(), key);
    return static_cast<GeneralCategory>(*(after - 1) & 0xFF);
}

bool is_grapheme_extend(char32_t code_point) {
    const auto& ranges = unicode::grapheme_extend;
    const auto it =
        std::lower_bound(ranges.begin(), ranges.end(), code_point,
                         [](const unicode::CodePointRange& r, char32_t cp) { return r.last < cp; });
    return it != ranges.end() && it->first <= code_point;
}

bool is_unprintable(char32_t cp) {
    return (cp <= 0x08) || (cp >= 0x0A && cp <= 0x1F) || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0xFFFE || cp == 0xFFFF;
}

}  // namespace plonte
