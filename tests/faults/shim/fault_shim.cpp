// A library preloaded into plonte by the fault tests: it makes the system
// calls of the file writers fail on demand, the way a full disk or a failing
// device would, so the tests can watch what the tool leaves behind.
//
// PLONTE_FAULT names the failing call: "open" (creating a file), "write",
// "short-write" (half of the bytes, then ENOSPC), "fsync", "rename" or
// "flock" (ENOLCK).
// Only files whose path contains PLONTE_FAULT_PATH (default ".plonte-tmp")
// are affected; for rename, the source path is the one compared.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool fault_is(const char* name) {
    const char* fault = getenv("PLONTE_FAULT");
    return fault != nullptr && strcmp(fault, name) == 0;
}

bool path_matches(const char* path) {
    const char* pattern = getenv("PLONTE_FAULT_PATH");
    if (pattern == nullptr || *pattern == '\0') pattern = ".plonte-tmp";
    return path != nullptr && strstr(path, pattern) != nullptr;
}

bool fd_matches(int fd) {
    if (fd < 3) return false;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0) return false;
    path[n] = '\0';
    return path_matches(path);
}

bool refuse_create(const char* path, int flags) {
    if (!(flags & O_CREAT) || !fault_is("open") || !path_matches(path)) return false;
    errno = EACCES;
    return true;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The mode argument is there only when the flags create a file.
#define PLONTE_MODE_ARG(flags, mode)                   \
    mode_t mode = 0;                                   \
    if ((flags) & (O_CREAT | O_TMPFILE)) {             \
        va_list args;                                  \
        va_start(args, flags);                         \
        mode = static_cast<mode_t>(va_arg(args, int)); \
        va_end(args);                                  \
    }

int open(const char* path, int flags, ...) {
    PLONTE_MODE_ARG(flags, mode)
    if (refuse_create(path, flags)) return -1;
    return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    PLONTE_MODE_ARG(flags, mode)
    if (refuse_create(path, flags)) return -1;
    return next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fault_is("write") && fd_matches(fd)) {
        errno = ENOSPC;
        return -1;
    }
    if (fault_is("short-write") && fd_matches(fd)) {
        // The first call writes half; every later one finds the disk full.
        if (size > 1 && lseek(fd, 0, SEEK_CUR) == 0) return real(fd, data, size / 2);
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

int fsync(int fd) {
    if (fault_is("fsync") && fd_matches(fd)) {
        errno = EIO;
        return -1;
    }
    return next<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
    if (fault_is("rename") && path_matches(from)) {
        errno = EXDEV;
        return -1;
    }
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (fault_is("rename") && path_matches(from)) {
        errno = EXDEV;
        return -1;
    }
    return next<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}

int flock(int fd, int operation) {
    if (fault_is("flock") && fd_matches(fd)) {
        errno = ENOLCK;
        return -1;
    }
    return next<int (*)(int, int)>("flock")(fd, operation);
}

}  // extern "C"
