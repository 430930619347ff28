// Whole-file UTF-8 reads through a scoped file descriptor.
#include "main/text_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {

// An os_error of 0 marks text that is not valid UTF-8, as read_text_file sets it; any other value
// is shown as the system's error text.
std::string FileReadError::message() const {
    if (os_error == 0) return "stream did not contain valid UTF-8";
    return os_error_text(os_error);
}

// Leaves `out` holding every byte up to end of file, or cleared on failure; `dir_fd` may be
// AT_FDCWD so that a relative `path` is taken from the working folder.
std::expected<void, FileReadError> read_file_bytes_into(int dir_fd, const std::string& path, std::string& out) {
    out.clear();
    const FileDescriptor fd(::openat(dir_fd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected(FileReadError{errno});
    // No size is asked for: a buffer that a caller reuses is usually large
    // enough already, and the file could change size while it is read anyway.
    std::size_t want = std::max<std::size_t>(out.capacity(), 16 * 1024);
    int error = 0;
    bool done = false;
    while (!done && error == 0) {
        const std::size_t used = out.size();
        // The buffer is grown by `want`, then cut back to the bytes actually filled. The inner
        // loop stops short only at end of file or on an error, and an interrupted read is simply
        // retried.
        out.resize_and_overwrite(used + want, [&](char* data, std::size_t size) {
            std::size_t filled = used;
            while (filled < size) {
                const ssize_t n = ::read(fd.get(), data + filled, size - filled);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    error = errno;
                    break;
                }
                if (n == 0) {
                    done = true;
                    break;
                }
                filled += static_cast<std::size_t>(n);
            }
            return filled;
        });
        // Doubles the buffer when it filled up: a 16 KiB round that fills leads to the next round
        // asking for 32 KiB in all.
        want = out.size();
    }
    if (error != 0) {
        out.clear();
        return std::unexpected(FileReadError{error});
    }
    return {};
}

std::expected<std::string, FileReadError> read_text_file(const std::string& path) {
    std::string text;
    if (auto read = read_file_bytes_into(AT_FDCWD, path, text); !read) return std::unexpected(read.error());
    // Reported with os_error 0, so message() gives the UTF-8 text rather than a system error.
    if (!is_valid_utf8(text)) return std::unexpected(FileReadError{0});
    return text;
}

std::string cannot_read_message(std::string_view path, const FileReadError& error) {
    return "cannot read " + display_lossy(path) + ": " + error.message();
}

}  // namespace plonte
