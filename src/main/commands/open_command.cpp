// `open`: runs the user's editor on one note. Creates nothing: a missing note
// or folder is the editor's business, and no daily seed is made.
#include <utility>

#include "main/commands/commands.hpp"
#include "main/services/editor_choice.hpp"
#include "main/services/output.hpp"
#include "main/services/read_target.hpp"
#include "main/services/settings_loading.hpp"

namespace plonte {

int run_open_command(const Command::Open& command) {
    auto merged = load_merged_config(command.notebook_arg.notebook);
    if (!merged) {
        return report_error_message(merged.error());
    }
    std::optional<std::string> editor = merged->config.editor;
    if (!editor) editor = editor_from_env();

    auto note = resolve_target(*merged, note_target(command.target_args));
    if (!note) {
        return report_error_message(note.error());
    }
    return open_note_in_editor(std::move(editor), note->path);
}

}  // namespace plonte
