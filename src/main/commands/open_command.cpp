// `open`: runs the user's editor on one note. Creates nothing: a missing note
// or folder is the editor's business, and no daily seed is made.
#include <utility>

#include "editor/editor.hpp"
#include "main/commands/commands.hpp"
#include "main/services/editor_choice.hpp"
#include "main/services/output.hpp"
#include "main/services/read_target.hpp"
#include "main/services/settings_loading.hpp"
#include "text/text.hpp"

namespace plonte {

std::optional<std::string> read_editor_env(const char* name) {
    auto value = env_bytes(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    const auto words = split_command_words(*value);
    // An unclosed quote still counts as set, so running it reports the
    // fault instead of silently falling back to another editor.
    if (!words) return value;
    if (words->empty() || words->front().empty()) return std::nullopt;
    return value;
}

std::optional<std::string> editor_from_env() {
    if (auto visual = read_editor_env("VISUAL")) return visual;
    return read_editor_env("EDITOR");
}

int open_note_in_editor(std::optional<std::string> editor, const std::string& note) {
    if (auto ran = run_editor(note, editor); !ran) {
        return report_error_message(ran.error().message());
    }
    return 0;
}

int run_open_command(const Command::Open& command) {
    auto merged = load_merged_config(command.notebook_arg.notebook);
    if (!merged) {
        return report_error_message(merged.error());
    }
    std::optional<std::string> editor = merged->config.editor;
    if (!editor) editor = editor_from_env();

    auto note = resolve_target(*merged, command.target_args);
    if (!note) {
        return report_error_message(note.error());
    }
    return open_note_in_editor(std::move(editor), note->path);
}

}  // namespace plonte
