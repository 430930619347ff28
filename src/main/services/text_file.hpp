// Plain, unlocked reads of a whole file as UTF-8 text, for the commands that
// only look at notes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace plonte {

struct FileReadError {
    int os_error = 0;  // 0: the bytes were read but are not valid UTF-8
    std::string message() const;
};

// Replaces `out` with the bytes of `path` (relative to the open folder
// `dir_fd`, or AT_FDCWD), unchecked. `out` keeps its capacity so a caller
// reading many files can reuse one buffer.
std::expected<void, FileReadError> read_file_bytes_into(int dir_fd, const std::string& path, std::string& out);

std::expected<std::string, FileReadError> read_text_file(const std::string& path);

// "cannot read {path}: {error}".
std::string cannot_read_message(std::string_view path, const FileReadError& error);

}  // namespace plonte
