// Opening a notebook and recognising its own settings file, which is never a
// note.
#include <sys/stat.h>

#include <cerrno>

#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

using namespace notebook_internal;

// The folder is made canonical first, so every later containment check compares canonical strings
// against notebook.root. If the folder cannot be resolved, the error keeps the folder as written.
// A later failure names the canonical path instead.
std::expected<Notebook, TargetError> open_notebook(std::string_view folder) {
    auto canonical = canonical_path(std::string(folder));
    if (!canonical)
        return std::unexpected(TargetError::CannotOpenNotebook{std::string(folder), canonical.error()});
    struct stat st {};
    // stat follows links, so a link to a directory opens as a notebook. A failing stat is reported
    // as NotADirectory too, and its errno is dropped.
    if (::stat(canonical->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::unexpected(TargetError::NotADirectory{*canonical});
    return Notebook{std::move(*canonical)};
}

// Returns the settings path whether or not the file exists. Only an entry that exists and is not a
// regular file is refused. Because probe_path uses lstat, a link in the settings file's place
// counts as not regular.
std::expected<std::string, TargetError> check_notebook_config_file(const Notebook& notebook) {
    std::string path = join_path(notebook.root, config_file_name);
    auto probe = probe_path(path);
    if (!probe) return std::unexpected(std::move(probe.error()));
    if (probe->found && !S_ISREG(probe->mode))
        return std::unexpected(TargetError::ConfigNotRegular{std::move(path)});
    return path;
}

namespace notebook_internal {

// Tells "nothing there" from "cannot tell". ENOENT, or ENOTDIR when a component on the way is a
// file, gives found == false. Any other errno is an error. lstat probes a link itself, not its
// target. A NUL byte would make c_str() name a shorter path, so it is refused with EINVAL.
std::expected<Probe, TargetError> probe_path(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return std::unexpected(TargetError::CannotResolve{path, EINVAL});
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return Probe{true, st.st_mode};
    if (errno == ENOENT || errno == ENOTDIR) return Probe{false, 0};
    return std::unexpected(TargetError::CannotResolve{path, errno});
}

// Compares device and inode numbers rather than names, so a path that reaches the settings file
// through a link or another spelling still matches. If the settings file is missing or is not a
// regular file itself (lstat), nothing matches. If path cannot be stat'ed, it does not match
// either.
bool is_notebook_config_file(const std::string& path, std::string_view root) {
    const std::string config = join_path(root, config_file_name);
    struct stat config_st {};
    if (::lstat(config.c_str(), &config_st) != 0 || !S_ISREG(config_st.st_mode)) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return st.st_dev == config_st.st_dev && st.st_ino == config_st.st_ino;
}

}  // namespace notebook_internal
}  // namespace plonte
