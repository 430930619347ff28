// The file-system plumbing every module shares: an owned descriptor, reads
// and writes of whole files, opening and making folders, canonical paths,
// textual path operations and the replacement of a file through a temporary
// sibling. What is here, the modules do through here. It is not the only way
// to the disk: calls that are a module's own stay with it (the notebook and
// settings locks' flock, the walk of a notebook's folders, checks by stat or
// lstat of what a path is, opening the file it reads below an open folder,
// following a settings file's link chain, pointing closed standard streams at
// /dev/null). Paths are raw bytes; failures are errno values for the caller
// to wrap in its own error.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plonte {

// ---- Descriptors, whole-file I/O, folders, canonical paths (file.cpp) -------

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

// Reads from `fd` onto the end of `buffer` until it holds `size` bytes,
// retrying interruptions; false when the file ended first, the errno on
// failure.
std::expected<bool, int> read_up_to(int fd, std::string& buffer, std::size_t size);

// Replaces `out` with everything left to read from `fd`; the errno on
// failure, with `out` then empty. `out` keeps its capacity, so one buffer
// can serve many files: the file's size is asked for only when the buffer
// fills, and then the buffer takes the whole file at once instead of growing
// by copies.
std::expected<void, int> read_all_into(int fd, std::string& out);

// Writes every byte, retrying partial writes and interruptions; 0 or errno.
int write_all(int fd, std::string_view bytes);

// The error of read_regular_file_into for a file that is neither a regular
// file nor a folder; never an errno value.
inline constexpr int not_a_regular_file = -1;

// Replaces `out` with the bytes of the file at `path`, read only when it is a
// regular file: a FIFO would block and a device such as /dev/zero would never
// end. The open itself does not block, whatever the file is. A folder is
// read all the same, so that it fails with the system's own error. The
// errno, or not_a_regular_file, on failure.
std::expected<void, int> read_regular_file_into(const std::string& path, std::string& out);

// The folder at `path`, opened for use as the base of *at calls; the errno on
// failure.
std::expected<FileDescriptor, int> open_folder(const std::string& path);

// The folder `name` inside the open folder `dir`, never through a link (ELOOP
// or ENOTDIR when `name` is one). With `create`, a missing folder is made
// first (mode 0777 less the umask). The errno on failure.
std::expected<FileDescriptor, int> open_child_folder(int dir, const std::string& name, bool create);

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

// Calls `visit` with each non-empty component of `path`, in order. Nothing
// is kept, however long the path.
template <class Visit>
void for_each_path_component(std::string_view path, Visit&& visit) {
    for (std::size_t pos = 0; pos < path.size();) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) visit(path.substr(pos, end - pos));
        pos = end + 1;
    }
}

// The same for the names of `path`: its components but ".", so ".." is one.
template <class Visit>
void for_each_path_name(std::string_view path, Visit&& visit) {
    for_each_path_component(path, [&](std::string_view part) {
        if (part != ".") visit(part);
    });
}

// The non-empty components of `path`, in order.
std::vector<std::string_view> path_components(std::string_view path);

// The components of `path` as written, for comparing and showing it: "/" for
// the root of an absolute path, "." when a relative path starts with it, then
// its names.
std::vector<std::string_view> written_components(std::string_view path);

// True when `path` is `root` or lies below it, compared component by
// component (so "/a/bc" is not below "/a/b").
bool is_within(std::string_view path, std::string_view root);

// The part of `path` below `root`, without a leading "/"; empty for the root
// itself. `path` must be within `root`.
std::string_view below(std::string_view path, std::string_view root);

// The 64-bit FNV-1a hash of `bytes`.
std::uint64_t fnv1a_64(std::string_view bytes);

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
