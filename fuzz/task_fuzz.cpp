// Checking and unchecking a task of any note: a refusal, the note unchanged,
// or one box byte turned, which a second call leaves and the opposite call
// undoes.
#include "structure_input.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

void check_task(std::string_view note, std::string_view match, const Scope& scope, bool checked) {
    auto result = set_task_state(note, match, scope, checked);
    if (!result) return check_error(result.error());
    if (*result == note) return;
    check(result->size() == note.size(), "task edit changed the length", *result);
    std::size_t at = common_prefix(note, *result);
    check(std::string_view(*result).substr(at + 1) == note.substr(at + 1),
          "task edit changed more than one byte", *result);
    check(at >= body_offset(note), "task edit inside the frontmatter");
    if (checked) check(note[at] == ' ' && (*result)[at] == 'x', "check wrote the wrong byte", *result);
    else
        check((note[at] == 'x' || note[at] == 'X') && (*result)[at] == ' ', "uncheck wrote the wrong byte",
              *result);
    // A bullet path whose prefix runs over the box no longer matches once
    // the box turned; anything else must find the same task again.
    auto path_lost = [](const StructureError& error) {
        return error.kind == StructureError::Kind::NoBullet ||
               error.kind == StructureError::Kind::MultipleBullets;
    };
    auto again = set_task_state(*result, match, scope, checked);
    if (!again && path_lost(again.error())) return;
    check(again.has_value() && *again == *result, "task edit is not idempotent", *result);
    auto undone = set_task_state(*result, match, scope, !checked);
    check(undone.has_value(), "task edit cannot be undone", *result);
    if (checked || note[at] == 'x') check(*undone == note, "task edit undone differs", *undone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StructureCase c(data, size);
    const Scope scope = pick_scope(c.view, c.controls);
    const std::string match = c.match(&NoteView::task_prefix);
    check_task(c.note, match, scope, true);
    check_task(c.note, match, scope, false);
    return 0;
}
