// The per-notebook write lock: one lock file per canonical root in the user's
// state folder, held with an exclusive flock for the length of a command.
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/base.hpp"
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {

using namespace notebook_internal;

NotebookLock& NotebookLock::operator=(NotebookLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        root_ = std::move(other.root_);
        lock_file_ = std::move(other.lock_file_);
    }
    return *this;
}

NotebookLock::~NotebookLock() { release(); }

void NotebookLock::release() noexcept {
    if (!file_) return;
    // Nothing useful can be done about a failed unlock; closing drops the
    // lock anyway.
    ::flock(file_.get(), LOCK_UN);
    file_.reset();
}

LockedNote::LockedNote(const NotebookLock& lock, const NotePath& path) : note(path) {
    if (!lock.held() || lock.root() != path.root)
        internal_error("a note handle was made without its notebook's lock");
}

std::optional<std::string> locate_lock_dir(std::optional<std::string_view> xdg_state_home,
                                           std::optional<std::string_view> home) {
    if (xdg_state_home && xdg_state_home->starts_with('/')) return join_path(*xdg_state_home, "plonte/locks");
    if (home && home->starts_with('/')) return join_path(*home, ".local/state/plonte/locks");
    return std::nullopt;
}

std::expected<NotebookLock, NotebookError> lock_notebook(std::string_view lock_dir,
                                                         const Notebook& notebook) {
    if (const int error = make_folders(std::string(lock_dir)); error != 0)
        return std::unexpected(NotebookError::CreateLockDir{std::string(lock_dir), error});

    std::string path = join_path(lock_dir, hash_name(notebook.root) + ".lock");
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!file) return std::unexpected(NotebookError::Lock{std::move(path), errno});
    if (::flock(file.get(), LOCK_EX) != 0)
        return std::unexpected(NotebookError::Lock{std::move(path), errno});
    return NotebookLock(std::move(file), notebook.root, std::move(path));
}

}  // namespace plonte
