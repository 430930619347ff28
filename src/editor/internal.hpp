// Shared by the files of the editor module, not part of its interface.
#pragma once

#include <string>

#include "editor/editor.hpp"

namespace plonte {

// The texts behind SplitError::message() and EditorError::message().
std::string fmt_split_error(const SplitError& error);
std::string fmt_editor_error(const EditorError& error);

// "exit status: N", or "signal: N (SIGNAME)" with " (core dumped)" when the
// process dumped core; `wait_status` as waitpid reports it.
std::string exit_status_text(int wait_status);

}  // namespace plonte
