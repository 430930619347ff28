// Choosing the editor command line from the environment, shared by `open`
// and `config open`.
#pragma once

#include <optional>
#include <string>

namespace plonte {

// The variable's text as an editor command line, or nullopt when it is
// missing, not valid UTF-8, or names no program (no words, or an empty first
// word). A text with an unclosed quote is returned: running it reports that.
std::optional<std::string> read_editor_env(const char* name);

// VISUAL, else EDITOR.
std::optional<std::string> editor_from_env();

// Runs the editor on the note and reports its failure; the exit status.
int open_note_in_editor(std::optional<std::string> editor, const std::string& note);

}  // namespace plonte
