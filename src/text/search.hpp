// Whether a note holds a query once both are case-folded, decided without
// folding the whole note where that can be avoided.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plonte {

enum class NoteMatch { Yes, No, NotUtf8 };

class NoteSearch {
public:
    // `folded_query` is the case-folded query; it is not empty.
    explicit NoteSearch(std::string folded_query);

    // Yes or No for a note that is UTF-8 throughout, NotUtf8 otherwise,
    // whether or not the query was found first.
    NoteMatch match(std::string_view text);

    // The most bytes of a note that one match can take in: every character
    // of the note folds to at least one byte of the query, and is at most
    // four bytes long. A note searched in overlapping windows misses no match
    // when the windows overlap by this much.
    std::size_t match_reach() const { return 4 * query_.size(); }

private:
    NoteMatch match_by_folding_all(std::string_view text);
    bool may_take_part(char32_t code_point);
    bool folding_shares_query_character(char32_t code_point) const;
    bool stretch_holds_query(std::string_view text, std::size_t start, std::size_t end);

    std::string query_;
    bool ascii_query_;
    std::vector<char32_t> query_characters_;  // sorted, distinct
    // Per code point below U+10000, once seen: 1 if its folding shares a
    // character with the query, 2 if not.
    std::vector<std::uint8_t> seen_;
    std::string folded_;  // reused between notes
};

}  // namespace plonte
