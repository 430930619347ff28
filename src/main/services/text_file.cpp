// Whole-file UTF-8 reads through a scoped file descriptor.
#include "main/services/text_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {

std::string FileReadError::message() const {
    if (os_error == 0) return "stream did not contain valid UTF-8";
    return os_error_text(os_error);
}

std::expected<void, FileReadError> read_file_bytes_into(int dir_fd, const std::string& path, std::string& out) {
    out.clear();
    const FileDescriptor fd(::openat(dir_fd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected(FileReadError{errno});
    if (auto read = read_all_into(fd.get(), out); !read) return std::unexpected(FileReadError{read.error()});
    return {};
}

std::expected<std::string, FileReadError> read_text_file(const std::string& path) {
    std::string text;
    if (auto read = read_file_bytes_into(AT_FDCWD, path, text); !read) return std::unexpected(read.error());
    if (!is_valid_utf8(text)) return std::unexpected(FileReadError{0});
    return text;
}

std::string cannot_read_message(std::string_view path, const FileReadError& error) {
    return "cannot read " + display_lossy(path) + ": " + error.message();
}

}  // namespace plonte
