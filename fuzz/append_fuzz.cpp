// Appending an entry to any note, at its end or placed under a heading and
// bullet path taken from the note: a refusal, or the note with the entry
// inserted and nothing else changed.
#include "structure_input.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

void check_append(std::string_view note, std::string_view entry, const Scope& scope) {
    auto result = append_entry(note, entry, scope);
    if (!result) return check_error(result.error());
    if (scope.under.empty() && scope.under_bullet.empty()) {
        std::string expected(note);
        if (!note.empty() && note.back() != '\n') expected += '\n';
        expected += entry;
        expected += '\n';
        check(*result == expected, "plain append", *result);
        return;
    }
    check_head_kept(note, *result);
    // Nothing of the note is lost: it is the result with one insertion cut out.
    check(result->size() > note.size(), "placed append inserted nothing", *result);
    check(common_prefix(note, *result) + common_suffix(note, *result) >= note.size(),
          "placed append changed the note outside the entry", *result);
    check(!has_bare_carriage_return(*result), "placed append left a bare carriage return", *result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StructureCase c(data, size);
    std::string_view entry =
        c.input.has(2) ? c.input.field(2) : sample_entries[c.controls.below(std::size(sample_entries))];
    // The append runner trims the line breaks at the end and refuses an
    // entry that is empty after that; the edit is never called with one.
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.remove_suffix(1);
    if (entry.empty()) return 0;
    check_append(c.note, entry, pick_scope(c.view, c.controls));
    return 0;
}
