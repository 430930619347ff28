// The structure edits of a note: appending an entry under a heading and
// bullet path, removing a bullet, and checking or unchecking a task.
// append_entry, remove_bullet and set_task_state are pure functions of the
// note's text: each gives the edited text or a refusal. The task edit also
// comes in place, set_task_state_in_place, which sets the one byte on the
// note itself; its refusal leaves the note as it was.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "structure/bullet_indent.hpp"

namespace plonte {

struct Scope {
    std::vector<std::string> under;
    std::vector<std::string> under_bullet;
    BulletIndent bullet_indent = BulletIndent::Tab;
};

struct StructureError {
    enum class Kind {
        InvalidHeading,
        InvalidBullet,
        NoHeading,
        MultipleHeadings,
        NoBullet,
        MultipleBullets,
        UnclosedFence,
        UnclosedHtml,
        BareCarriageReturn,
        EntryChangesStructure,
        NestedContent,
        RemovalChangesStructure,
        NoTask,
        MultipleTasks,
        SharedLine,
        TooLarge,
    };
    Kind kind;
    std::string prefix;  // the prefix or match text concerned, where the kind has one
    std::string reason;  // InvalidHeading and InvalidBullet only

    std::string message() const;
    bool operator==(const StructureError&) const = default;
};

std::expected<std::string, StructureError> append_entry(std::string_view note, std::string_view entry,
                                                        const Scope& scope);
std::expected<std::string, StructureError> remove_bullet(std::string_view note, std::string_view match,
                                                         const Scope& scope);
// Checks or unchecks the one task that `match` and `scope` name: the note
// with the task's box set (the same text when it already was so).
std::expected<std::string, StructureError> set_task_state(std::string_view note, std::string_view match,
                                                          const Scope& scope, bool checked);
// The same on `note` itself, which a large note is not copied for; whether
// the task's state changed (a refusal leaves `note` as it was).
std::expected<bool, StructureError> set_task_state_in_place(std::string& note, std::string_view match,
                                                            const Scope& scope, bool checked);

}  // namespace plonte
