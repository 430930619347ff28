// The note matcher of search against the plain definition: fold the whole
// note, fold the query, look for one in the other. The input is the note
// (field 0) and the query (field 1, or a stretch of the note that the control
// bytes of field 2 cut out, so that most queries match).
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "text/search.hpp"
#include "text/text.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

NoteMatch expected_match(std::string_view text, std::string_view query) {
    if (!is_valid_utf8(text)) return NoteMatch::NotUtf8;
    return case_fold(text).find(case_fold(query)) != std::string::npos ? NoteMatch::Yes : NoteMatch::No;
}

// A whole number of characters of `source`, or nothing when it has none.
std::string_view cut_query(std::string_view source, Controls& controls) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i <= source.size(); ++i)
        if (i == source.size() || (static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() < 2) return {};
    const std::size_t a = controls.below(starts.size() - 1);
    const std::size_t b = a + 1 + controls.below(starts.size() - 1 - a);
    return source.substr(starts[a], starts[b] - starts[a]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::string_view text = input.field(0);
    Controls controls(input.field(2));
    const std::string_view query =
        input.has(1) && !input.field(1).empty()
            ? input.field(1)
            : (is_valid_utf8(text) ? cut_query(text, controls) : std::string_view{});
    if (query.empty() || !is_valid_utf8(query)) return 0;
    NoteSearch search(case_fold(query));
    const NoteMatch expected = expected_match(text, query);
    check(search.match(text) == expected, "the matcher disagrees with folding the whole note", query);
    // The matcher keeps state between notes; a second note must not see it.
    check(search.match(text) == expected, "a second match of the same note differs", query);
    return 0;
}
