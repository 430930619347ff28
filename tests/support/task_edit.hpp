// The task edit made on a copy of the note, for the tests that compare
// notes: the note with the box set, or the refusal.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "structure/structure.hpp"

namespace plonte::test_support {

inline std::expected<std::string, StructureError> task_edited(std::string_view note, std::string_view match,
                                                              const Scope& scope, bool checked) {
    std::string edited(note);
    if (auto changed = set_task_state_in_place(edited, match, scope, checked); !changed)
        return std::unexpected(changed.error());
    return edited;
}

}  // namespace plonte::test_support
