// Removing a bullet of any note, matched by a prefix of one of its own
// bullets: a refusal, or the note with whole lines cut out, one list item
// fewer and the headings kept.
#include "structure_input.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

void check_remove(std::string_view note, std::string_view match, const Scope& scope, const NoteView& view) {
    auto result = remove_bullet(note, match, scope);
    if (!result) return check_error(result.error());
    check_head_kept(note, *result);
    check(result->size() < note.size(), "removal cut nothing", *result);
    std::size_t start = common_prefix(note, *result);
    check(start + common_suffix(note, *result) >= result->size(), "removal is not one cut", *result);
    NoteView after = view_of(*result);
    check(after.outline.headings.size() == view.outline.headings.size(), "removal changed the headings",
          *result);
    check(after.outline.items.size() + 1 == view.outline.items.size(),
          "removal did not remove exactly one item", *result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StructureCase c(data, size);
    const Scope scope = pick_scope(c.view, c.controls);
    check_remove(c.note, c.match(&NoteView::bullet_prefix), scope, c.view);
    return 0;
}
