// Shared by the files of the text module, not part of its interface: the
// pieces case folding and matching are built from, and the character
// properties the classes are read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.hpp"

namespace plonte {

// -----------------------------------------------------------------------------

// Appends the folded form of `text` to `out` (lets callers reuse a buffer).
void case_fold_into(std::string& out, std::string_view text);

// The length of the run of ASCII bytes that starts `text`.
std::size_t ascii_prefix_length(std::string_view text);
// Whether the processor runs AVX2, for the widest scanning loops.
bool cpu_has_avx2();
// Appends the run of ASCII bytes that starts `text` to `out` with A-Z
// lowered (folding and lower-casing agree on ASCII); returns its length.
std::size_t append_ascii_prefix_lowered(std::string& out, std::string_view text);

// -----------------------------------------------------------------------------

enum class GeneralCategory : std::uint8_t {
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
    Cn,
};
GeneralCategory general_category(char32_t code_point);
bool is_grapheme_extend(char32_t code_point);

}  // namespace plonte
