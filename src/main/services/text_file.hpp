// Plain, unlocked reads of a whole file as UTF-8 text, for the commands that
// only look at notes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "text/search.hpp"

namespace plonte {

struct FileReadError {
    int os_error = 0;  // 0: the bytes were read but are not valid UTF-8
    std::string message() const;
};

// Whether the note at `path` holds the query, reading it through `buffer` in
// windows of about `window` bytes (one window for a smaller note), so that a
// huge note costs no more memory than a window. Windows start and end on
// character boundaries and overlap by the search's reach, so the answer is
// the one of matching the whole note at once: NotUtf8 when any part is not
// UTF-8, else Yes when any window holds the query.
std::expected<NoteMatch, FileReadError> search_file(int dir_fd, const std::string& path, NoteSearch& search,
                                                    std::string& buffer, std::size_t window);

std::expected<std::string, FileReadError> read_text_file(const std::string& path);

// "cannot read {path}: {error}".
std::string cannot_read_message(std::string_view path, const FileReadError& error);

}  // namespace plonte
