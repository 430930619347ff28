// The user's editor: splitting a configured command line into words as a
// POSIX shell splits a simple command (nothing expanded), and running the
// editor on one file with the terminal inherited.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plonte {

// The text ended inside a quote.
struct SplitError {
    std::string message() const;  // "missing closing quote"
};

std::expected<std::vector<std::string>, SplitError> split_command_words(std::string_view text);

struct EditorError {
    enum class Kind {
        NotConfigured,  // no words, or an empty first word
        CannotParse,    // the command line did not split
        CannotRun,      // program, os_error
        Failed,         // program, wait_status
    };
    Kind kind;
    std::string program;
    int os_error = 0;     // errno of the failed start
    int wait_status = 0;  // as waitpid reported it

    std::string message() const;
};

// Runs the editor's words with `file_path` as the last argument (one
// argument, never split), inheriting the environment, the working folder and
// the standard streams, and waits for it. An absent command counts as empty.
std::expected<void, EditorError> run_editor(std::string_view file_path,
                                            std::optional<std::string_view> editor_command);

}  // namespace plonte
