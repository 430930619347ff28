// Choosing the editor command line from the environment, and running it on
// a note.
#include "main/services/editor_choice.hpp"

#include "editor/editor.hpp"
#include "main/services/output.hpp"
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

}  // namespace plonte
