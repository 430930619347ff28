// Whole-file UTF-8 reads through a scoped file descriptor.
#include "main/services/text_file.hpp"
#include "base/base.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {

std::string FileReadError::message() const {
    if (os_error == 0) return "stream did not contain valid UTF-8";
    return os_error_text(os_error);
}

namespace {

// Replaces `out` with the bytes of `path` (relative to the open folder
// `dir_fd`, or AT_FDCWD), unchecked.
std::expected<void, FileReadError> read_file_bytes_into(int dir_fd, const std::string& path,
                                                        std::string& out) {
    out.clear();
    const FileDescriptor fd(::openat(dir_fd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected(FileReadError{errno});
    if (auto read = read_all_into(fd.get(), out); !read) return std::unexpected(FileReadError{read.error()});
    return {};
}

// `pos` moved back to the start of the character it lies in. A run of more
// continuation bytes than a character can hold is not UTF-8 wherever it is
// cut, so the search for a start gives up after three.
std::size_t character_start(std::string_view text, std::size_t pos) {
    for (int back = 0; back < 3 && pos > 0 && pos < text.size() && is_utf8_continuation(text[pos]); ++back)
        --pos;
    return pos;
}

}  // namespace

std::expected<NoteMatch, FileReadError> search_file(int dir_fd, const std::string& path, NoteSearch& search,
                                                    std::string& buffer, std::size_t window) {
    buffer.clear();
    const FileDescriptor fd(::openat(dir_fd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected(FileReadError{errno});
    const std::size_t overlap = search.match_reach() + 4;
    window = std::max(window, 4 * overlap);
    bool found = false;
    while (true) {
        auto more = read_up_to(fd.get(), buffer, window);
        if (!more) return std::unexpected(FileReadError{more.error()});
        if (!*more) break;
        // The last, possibly partial, character waits for the next window.
        const std::size_t end = character_start(buffer, buffer.size() - 1);
        const std::string_view part(buffer.data(), end);
        switch (search.match(part)) {
            case NoteMatch::NotUtf8: return NoteMatch::NotUtf8;
            case NoteMatch::Yes: found = true; break;
            case NoteMatch::No: break;
        }
        const std::size_t keep_from = character_start(buffer, end > overlap ? end - overlap : 0);
        buffer.erase(0, keep_from);
    }
    const NoteMatch last = search.match(buffer);
    if (last == NoteMatch::NotUtf8 || !found) return last;
    return NoteMatch::Yes;
}

std::expected<std::string, FileReadError> read_text_file(const std::string& path) {
    std::string text;
    if (auto read = read_file_bytes_into(AT_FDCWD, path, text); !read) return std::unexpected(read.error());
    if (!is_valid_utf8(text)) return std::unexpected(FileReadError{0});
    return text;
}

std::string cannot_read_message(std::string_view path, const FileReadError& error) {
    return "cannot read " + message_text(path) + ": " + error.message();
}

}  // namespace plonte
