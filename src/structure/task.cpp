// Checking and unchecking a task: exactly one byte, the state between the
// box's brackets, changes.
#include <algorithm>

#include "structure/prepare.hpp"

namespace plonte {
namespace {

struct Task {
    std::size_t box = 0;  // body offset of the state character
    std::string_view text;
};

// "[ ]", "[x]" or "[X]" at the start of a bullet text, then the end of the
// line or a blank.
std::optional<Task> task_form(std::string_view body, std::string_view bullet) {
    if (bullet.size() < 3 || bullet[0] != '[' || bullet[2] != ']') return std::nullopt;
    if (bullet[1] != ' ' && bullet[1] != 'x' && bullet[1] != 'X') return std::nullopt;
    if (bullet.size() > 3 && !is_blank(bullet[3])) return std::nullopt;
    std::string_view text = bullet.substr(3);
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    return Task{static_cast<std::size_t>(bullet.data() - body.data()) + 1, text};
}

}  // namespace

namespace {

// The note offset of the state character of the one task that the edit
// names.
std::expected<std::size_t, StructureError> find_task_box(EditMemory& memory, std::string_view note,
                                                         std::string_view match, const Scope& scope) {
    auto prepared = prepare_edit(memory, note, scope, match, ItemContents::No, Signatures::CodeBlocksOnly);
    if (!prepared) return std::unexpected(prepared.error());
    const std::string_view body = prepared->body;
    const LineIndex& lines = *prepared->lines;
    auto range = locate_scope(lines, prepared->outline, scope);
    if (!range) return std::unexpected(range.error());
    // Code ranges come in start order; with the largest end so far beside each
    // one, a position is looked up in one search, not one pass per task.
    std::vector<Range>& code = prepared->code_blocks;
    for (std::size_t i = 1; i < code.size(); ++i) code[i].end = std::max(code[i].end, code[i - 1].end);
    const auto in_code = [&](std::size_t at) {
        const auto after = std::ranges::upper_bound(code, at, {}, &Range::start);
        return after != code.begin() && at < std::prev(after)->end;
    };

    std::optional<Task> found;
    for (const Range& item : prepared->outline.items) {
        if (!in_scope(body, item, *range)) continue;
        const std::optional<Task> task = task_form(body, bullet_text(lines, item));
        if (!task || !task->text.starts_with(match) || in_code(task->box)) continue;
        if (found)
            return std::unexpected(
                StructureError{StructureError::Kind::MultipleTasks, std::string(match), {}});
        found = task;
    }
    if (!found) return std::unexpected(StructureError{StructureError::Kind::NoTask, std::string(match), {}});
    return prepared->body_offset + found->box;
}

// Sets the state character at `box`; whether it changed.
bool set_state(std::string& note, std::size_t box, bool checked) {
    char& state = note[box];
    const bool is_checked = state == 'x' || state == 'X';
    if (is_checked == checked) return false;
    state = checked ? 'x' : ' ';
    return true;
}

}  // namespace

std::expected<std::string, StructureError> set_task_state(std::string_view note, std::string_view match,
                                                          const Scope& scope, bool checked) {
    EditMemory memory;
    auto box = find_task_box(memory, note, match, scope);
    if (!box) return std::unexpected(box.error());
    std::string edited(note);
    set_state(edited, *box, checked);
    return edited;
}

std::expected<bool, StructureError> set_task_state_in_place(std::string& note, std::string_view match,
                                                            const Scope& scope, bool checked) {
    EditMemory memory;
    auto box = find_task_box(memory, note, match, scope);
    if (!box) return std::unexpected(box.error());
    return set_state(note, *box, checked);
}

}  // namespace plonte
