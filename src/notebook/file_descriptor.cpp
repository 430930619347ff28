// The owned file descriptor that every system call of the store goes through.
#include <unistd.h>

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

}  // namespace plonte
