// Descriptors, whole-file reads and writes, folder creation and canonical
// paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fs/fs.hpp"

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

std::expected<void, int> read_all_into(int fd, std::string& out) {
    out.clear();
    std::size_t want = std::max<std::size_t>(out.capacity(), 16 * 1024);
    bool asked_size = false;
    int error = 0;
    bool done = false;
    while (true) {
        const std::size_t used = out.size();
        // The buffer handed over may be larger than asked for; it is filled
        // to its end all the same.
        out.resize_and_overwrite(want, [&](char* data, std::size_t size) {
            std::size_t filled = used;
            while (filled < size) {
                const ssize_t n = ::read(fd, data + filled, size - filled);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    if (n < 0) error = errno;
                    done = true;
                    break;
                }
                filled += static_cast<std::size_t>(n);
            }
            return filled;
        });
        if (done) break;
        // Full, and the file goes on. One byte beyond its size shows the end
        // without growing again; a file that grows meanwhile, or one without
        // a size, is still read to its end.
        std::size_t size = 0;
        struct stat st {};
        if (!asked_size && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::size_t>(st.st_size);
        asked_size = true;
        const std::size_t have = out.size();
        want = size >= have ? size + 1 : have + have / 2;
    }
    if (error != 0) {
        out.clear();
        return std::unexpected(error);
    }
    return {};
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
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                                &std::free);
    if (!resolved) return std::unexpected(errno);
    return std::string(resolved.get());
}

}  // namespace plonte
