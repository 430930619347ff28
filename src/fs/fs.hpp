// The one layer through which the modules reach the file system: an owned
// descriptor, whole-file reads and writes, folder creation, canonical paths,
// textual path operations and the replacement of a file through a temporary
// sibling. Paths are raw bytes; failures are errno values for the caller to
// wrap in its own error.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plonte {

// ---- Descriptors and whole-file I/O (file.cpp) ------------------------------

// An owned file descriptor, closed when it ends.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() noexcept;
    // Closes the descriptor; the errno of close, or 0.
    int reset() noexcept;

private:
    int fd_ = -1;
};

// Replaces `out` with everything left to read from `fd`; the errno on
// failure, with `out` then empty. `out` keeps its capacity, so one buffer
// can serve many files: the file's size is asked for only when the buffer
// fills, and then the buffer takes the whole file at once instead of growing
// by copies.
std::expected<void, int> read_all_into(int fd, std::string& out);

// Writes every byte, retrying partial writes and interruptions; 0 or errno.
int write_all(int fd, std::string_view bytes);

// Makes `folder` and the missing folders above it, following links; 0, or the
// errno of the first folder that could not be made (ENOTDIR when a file is in
// the way).
int make_folders(const std::string& folder);

// Every link followed, every part must exist; the errno on failure. A path
// holding a NUL byte is refused with EINVAL rather than cut short.
std::expected<std::string, int> canonical_path(const std::string& path);

// ---- Paths as text (path.cpp) -----------------------------------------------

// `base` and `name` joined by one "/" (none added after a trailing "/");
// `name` alone when `base` is empty.
std::string join_path(std::string_view base, std::string_view name);

// The folder that holds `path`, trailing slashes ignored: "" for a bare name,
// "/" for a name at the top.
std::string_view parent_path(std::string_view path);

// The text after the final "/".
std::string_view final_name(std::string_view path);

// The non-empty components of `path`, in order.
std::vector<std::string_view> path_components(std::string_view path);

// True when `path` is `root` or lies below it, compared component by
// component (so "/a/bc" is not below "/a/b").
bool is_within(std::string_view path, std::string_view root);

// The part of `path` below `root`, without a leading "/"; empty for the root
// itself. `path` must be within `root`.
std::string_view below(std::string_view path, std::string_view root);

// 16 lower-case hex digits naming `bytes` (FNV-1a of their lossy text): the
// stable name of a lock or temporary file derived from a path.
std::string hash_name(std::string_view bytes);

// ---- Replacing a file (replace.cpp) -----------------------------------------

// How one file is replaced inside an open folder.
struct Replacement {
    int folder;                  // descriptor of the folder holding both names
    std::string_view name;       // the file replaced
    std::string_view temp_name;  // its temporary sibling, made afresh
    bool sync_folder;            // fsync the folder after the rename
};

// The step that failed and its errno: the temporary file (made, filled,
// flushed, closed), the rename, or the folder's flush.
struct ReplaceFailure {
    enum class Step { Temp, Rename, Folder } step;
    int error;
};

// Writes `bytes` to the temporary sibling (with the replaced file's
// permission bits when it exists), fsyncs it and renames it over the file.
// A leftover temporary file of an interrupted run is removed first, and the
// temporary file is removed again when a step fails.
std::expected<void, ReplaceFailure> replace_file(const Replacement& how, std::string_view bytes);

}  // namespace plonte
