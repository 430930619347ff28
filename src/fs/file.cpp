// Descriptors, whole-file reads and writes, folders and canonical paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/base.hpp"
#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int FileDescriptor::reset() noexcept {
    if (fd_ < 0) return 0;
    // Linux closes the descriptor even when close reports an error, so it is
    // never retried.
    const int result = ::close(release());
    return result == 0 ? 0 : errno;
}

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::expected<bool, int> read_up_to(int fd, std::string& buffer, std::size_t size) {
    while (buffer.size() < size) {
        const std::size_t used = buffer.size();
        const std::size_t had = buffer.capacity();
        ssize_t n = 0;
        buffer.resize_and_overwrite(size, [&](char* data, std::size_t capacity) {
            // Only a buffer that grew has fresh pages: one reused for many
            // files is not walked again.
            if (capacity != had) populate_for_writing(data + used, capacity - used);
            do n = ::read(fd, data + used, capacity - used);
            while (n < 0 && errno == EINTR);
            return used + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        });
        if (n < 0) return std::unexpected(errno);
        if (n == 0) return false;
    }
    return true;
}

std::expected<void, int> read_all_into(int fd, std::string& out) {
    out.clear();
    std::size_t want = std::max<std::size_t>(out.capacity(), 16 * 1024);
    bool asked_size = false;
    while (true) {
        const std::expected<bool, int> more = read_up_to(fd, out, want);
        if (!more) {
            out.clear();
            return std::unexpected(more.error());
        }
        if (!*more) return {};
        // Full, and the file goes on. One byte beyond its size shows the end
        // without growing again; a file that grows meanwhile, or one without
        // a size, is still read to its end.
        std::size_t size = 0;
        struct stat st {};
        if (!asked_size && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            size = static_cast<std::size_t>(st.st_size);
        asked_size = true;
        const std::size_t have = out.size();
        want = size >= have ? size + 1 : have + have / 2;
    }
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::expected<void, int> read_regular_file_into(const std::string& path, std::string& out) {
    out.clear();
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::unexpected(not_a_regular_file);
    return read_all_into(fd.get(), out);
}

std::expected<FileDescriptor, int> open_folder(const std::string& path) {
    FileDescriptor dir(::open(path.c_str(), folder_flags));
    if (!dir) return std::unexpected(errno);
    return dir;
}

std::expected<FileDescriptor, int> open_child_folder(int dir, const std::string& name, bool create) {
    int fd = ::openat(dir, name.c_str(), folder_flags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(errno);
        fd = ::openat(dir, name.c_str(), folder_flags | O_NOFOLLOW);
    }
    if (fd < 0) return std::unexpected(errno);
    return FileDescriptor(fd);
}

int make_folders(const std::string& folder) {
    // The missing folders, deepest first; found by walking up rather than by
    // recursion, so a deep path cannot exhaust the stack.
    std::vector<std::string_view> missing;
    std::string_view at = folder;
    while (!at.empty()) {
        if (::mkdir(std::string(at).c_str(), 0777) == 0) break;
        if (errno == EEXIST) {
            struct stat st {};
            if (::stat(std::string(at).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
            return ENOTDIR;
        }
        if (errno != ENOENT) return errno;
        missing.push_back(at);
        const std::string_view up = parent_path(at);
        if (up == at) return ENOENT;
        at = up;
    }
    if (at.empty() && !missing.empty()) return ENOENT;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(std::string(*it).c_str(), 0777) != 0 && errno != EEXIST) return errno;
    return 0;
}

std::expected<std::string, int> canonical_path(const std::string& path) {
    // The system would stop at a NUL byte and look at a shorter path.
    if (path.find('\0') != std::string::npos) return std::unexpected(EINVAL);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::unexpected(errno);
    return std::string(resolved.get());
}

}  // namespace plonte
