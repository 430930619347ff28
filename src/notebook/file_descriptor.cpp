// The owned file descriptor that every system call of the store goes
// through, and reading a whole file from one.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "notebook/notebook.hpp"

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
    std::size_t capacity = std::max<std::size_t>(out.capacity(), 16 * 1024);
    bool sized = false;
    int error = 0;
    bool done = false;
    while (!done && error == 0) {
        if (out.size() == capacity) {
            struct stat st {};
            const auto size = !sized && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                                  ? static_cast<std::size_t>(st.st_size)
                                  : 0;
            sized = true;
            // One byte beyond the size shows the end without growing again;
            // a file that grows meanwhile is still read to its end.
            capacity = size >= capacity ? size + 1 : capacity + capacity / 2;
        }
        const std::size_t used = out.size();
        out.resize_and_overwrite(capacity, [&](char* data, std::size_t size) {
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
    }
    if (error != 0) {
        out.clear();
        return std::unexpected(error);
    }
    return {};
}

}  // namespace plonte
