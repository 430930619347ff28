// Reading a locked note and replacing it atomically. Every file below the
// root is reached from an open root folder without following links, so a link
// that appears in the notebook after the target was resolved can never lead a
// read or a write outside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/base.hpp"
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {

using namespace notebook_internal;

namespace {

// The folder `relative` (components below the root), reached one component at
// a time; a link on the way fails with ELOOP. With `create`, missing folders
// are made (mode 0777 less the umask).
std::expected<FileDescriptor, int> open_folder_beneath(const std::string& root, std::string_view relative,
                                                       bool create) {
    auto dir = open_folder(root);
    if (!dir) return dir;
    for (const std::string_view part : path_components(relative)) {
        const std::string name(part);
        auto child = open_child_folder(dir->get(), name, create);
        if (!child) return child;
        dir = std::move(child);
    }
    return dir;
}

// The canonical form of the longest existing part of `path`, followed by the
// rest as written.
std::expected<std::string, int> canonicalize_existing(const std::string& path) {
    auto canonical = canonical_path(path);
    if (canonical || canonical.error() != ENOENT) return canonical;
    const std::string_view up = parent_path(path);
    if (up.empty() || up == path) return canonical;
    auto above = canonicalize_existing(std::string(up));
    if (!above) return above;
    return join_path(*above, final_name(path));
}

std::string note_folder(const NotePath& note) {
    const std::string_view folder = parent_path(note.path);
    if (folder.empty() || !is_within(note.path, note.root) || note.path.size() == note.root.size())
        internal_error("a note path has no folder inside its notebook");
    return std::string(folder);
}

}  // namespace

std::expected<NoteText, NotebookError> read_note_or_default(const LockedNote& locked,
                                                            std::optional<std::string_view> default_text) {
    const NotePath& note = locked.note;
    const std::string folder = note_folder(note);
    const auto missing = [&] { return NoteText{std::string(default_text.value_or("")), false}; };
    const auto failed = [&](int error) { return std::unexpected(NotebookError::Read{note.path, error}); };

    auto dir = open_folder_beneath(note.root, below(folder, note.root), false);
    if (!dir) {
        if (dir.error() == ENOENT) return missing();
        return failed(dir.error());
    }
    const std::string name(final_name(note.path));
    const FileDescriptor file(::openat(dir->get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) {
        if (errno == ENOENT) return missing();
        return failed(errno);
    }
    std::string text;
    if (auto read = read_all_into(file.get(), text); !read) return failed(read.error());
    if (!is_valid_utf8(text)) return std::unexpected(NotebookError::Read{note.path, std::nullopt});
    return NoteText{std::move(text), true};
}

std::expected<void, NotebookError> write_note_atomically(const LockedNote& locked, std::string_view text) {
    const NotePath& note = locked.note;
    const std::string folder = note_folder(note);
    const auto failed = [](std::string path, int error) {
        return std::unexpected(NotebookError::Write{std::move(path), error});
    };

    // Folders are walked and created only where they can be reached without
    // a link. A link in the way (it appeared after the target was resolved)
    // is followed only once its real path shows it inside the notebook.
    auto dir = open_folder_beneath(note.root, below(folder, note.root), true);
    if (!dir) {
        if (dir.error() != ELOOP && dir.error() != ENOTDIR) return failed(folder, dir.error());
        auto canonical = canonicalize_existing(folder);
        if (!canonical) return failed(folder, canonical.error());
        if (!is_within(*canonical, note.root))
            return std::unexpected(NotebookError::EscapedNotebook{*canonical});
        dir = open_folder_beneath(note.root, below(*canonical, note.root), true);
        if (!dir) return failed(folder, dir.error());
    }

    const std::string name(final_name(note.path));
    const std::string temp_name = "." + hash_name(relative_note_path(note)) + ".plonte-tmp";
    const std::string temp_path = join_path(folder, temp_name);

    auto replaced = replace_file({dir->get(), name, temp_name, true}, text);
    if (!replaced) {
        switch (replaced.error().step) {
            case ReplaceFailure::Step::Temp: return failed(temp_path, replaced.error().error);
            case ReplaceFailure::Step::Rename: return failed(note.path, replaced.error().error);
            case ReplaceFailure::Step::Folder: return failed(folder, replaced.error().error);
        }
    }
    return {};
}

}  // namespace plonte
