// The notebook store: opening a notebook, turning user targets into note
// paths, listing notes, the per-notebook write lock, note reads and atomic
// note writes, and the read-modify-write runners of the writing commands.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/variant_error.hpp"
#include "day/day.hpp"
#include "frontmatter/frontmatter.hpp"
#include "fs/fs.hpp"
#include "structure/structure.hpp"

namespace plonte {

// ---- Notebook and targets -------------------------------------------------

// An opened notebook: its folder as a canonical absolute path.
struct Notebook {
    std::string root;
};

// A resolved note target. `path` is absolute and lies below `root`; the note
// need not exist yet.
struct NotePath {
    std::string path;
    std::string root;
};

struct TargetErrorCases {
    struct CannotOpenNotebook {
        std::string folder;
        int os_error;
    };
    struct NotADirectory {
        std::string path;
    };
    struct NotRelative {
        std::string target;
    };
    struct LeavesNotebook {
        std::string target;
    };
    struct EmptyTarget {};
    struct CannotResolve {
        std::string path;
        int os_error;
    };
    struct EscapesNotebook {
        std::string target;
    };
    struct NamesConfig {
        std::string target;
    };
    struct NamesTempFile {
        std::string target;
    };
    struct NotAFile {
        std::string path;
    };
    struct ConfigNotRegular {
        std::string path;
    };
    struct NoNoteNamed {
        std::string name;
    };
    struct MultipleNotesNamed {
        std::string name;
        std::vector<std::string> matches;
    };
    // The note's full path, root included, would reach PATH_MAX.
    struct PathTooLong {
        std::string target;
        std::size_t length;
    };
    // A name in the target (or the name looked up) is longer than NAME_MAX.
    struct NameTooLong {
        std::string target;
    };

    using Variant = std::variant<CannotOpenNotebook, NotADirectory, NotRelative, LeavesNotebook, EmptyTarget,
                                 CannotResolve, EscapesNotebook, NamesConfig, NamesTempFile, NotAFile,
                                 ConfigNotRegular, NoNoteNamed, MultipleNotesNamed, PathTooLong, NameTooLong>;
};

struct TargetError : VariantError<TargetErrorCases> {
    using VariantError::VariantError;
    std::string message() const;
};

std::expected<Notebook, TargetError> open_notebook(std::string_view folder);

// The path of the notebook's own settings file (which need not exist), once
// it is known to be absent or a regular file.
std::expected<std::string, TargetError> check_notebook_config_file(const Notebook& notebook);

// A relative path exactly as the user gave it.
std::expected<NotePath, TargetError> resolve_note_path(const Notebook& notebook, std::string_view target);

// A note looked up by its file stem, ignoring case; ".md" may be given.
std::expected<NotePath, TargetError> resolve_note_by_name(const Notebook& notebook, std::string_view name);

// The daily note of `date`: [daily_folder/]<date in date_format>.md, resolved
// like any relative target. The format has been validated.
std::expected<NotePath, TargetError> resolve_daily_note(const Notebook& notebook, Date date,
                                                        std::optional<std::string_view> daily_folder,
                                                        std::string_view date_format);

// Every note as a path relative to the root, sorted component by component.
std::expected<std::vector<std::string>, TargetError> list_notes(const Notebook& notebook);

// `path` with `root` stripped from its front.
std::string relative_note_path(const NotePath& note);

// ---- Lock and note storage ------------------------------------------------

struct NotebookErrorCases {
    // A refusal of the structure edit, shown with its own message.
    struct Structure {
        StructureError error;
    };
    struct EmptyAppend {};
    struct CreateLockDir {
        std::string path;
        int os_error;
    };
    struct Lock {
        std::string path;
        int os_error;
    };
    // No OS error: the note is not valid UTF-8.
    struct Read {
        std::string path;
        std::optional<int> os_error;
    };
    struct EscapedNotebook {
        std::string folder;
    };
    struct Write {
        std::string path;
        int os_error;
    };

    using Variant = std::variant<Structure, EmptyAppend, CreateLockDir, Lock, Read, EscapedNotebook, Write>;
};

struct NotebookError : VariantError<NotebookErrorCases> {
    using VariantError::VariantError;
    std::string message() const;
};

// The held exclusive lock of one notebook; unlocked and closed when it ends.
class NotebookLock {
public:
    NotebookLock(NotebookLock&&) noexcept = default;
    NotebookLock& operator=(NotebookLock&&) noexcept;
    ~NotebookLock();

    bool held() const { return static_cast<bool>(file_); }
    const std::string& root() const { return root_; }
    const std::string& lock_file() const { return lock_file_; }

private:
    friend std::expected<NotebookLock, NotebookError> lock_notebook(std::string_view, const Notebook&);
    NotebookLock(FileDescriptor file, std::string root, std::string lock_file)
        : file_(std::move(file)), root_(std::move(root)), lock_file_(std::move(lock_file)) {}
    void release() noexcept;

    FileDescriptor file_;
    std::string root_;
    std::string lock_file_;
};

// A resolved note whose notebook is locked: the only handle through which a
// note is read or written. Made only after the lock was taken and the target
// resolved under it; it must not outlive either.
struct LockedNote {
    LockedNote(const NotebookLock& lock, const NotePath& note);
    const NotePath& note;
};

// The lock folder from the values of XDG_STATE_HOME and HOME; only absolute
// values count.
std::optional<std::string> locate_lock_dir(std::optional<std::string_view> xdg_state_home,
                                           std::optional<std::string_view> home);

// Blocks until the notebook's exclusive lock is granted.
std::expected<NotebookLock, NotebookError> lock_notebook(std::string_view lock_dir, const Notebook& notebook);

struct NoteText {
    std::string text;
    bool existed;
};

// The note's text; a missing note reads as `default_text`, or as empty text.
std::expected<NoteText, NotebookError> read_note_or_default(const LockedNote& note,
                                                            std::optional<std::string_view> default_text);

// Replaces the note through a temporary sibling, fsyncing file and folder.
std::expected<void, NotebookError> write_note_atomically(const LockedNote& note, std::string_view text);

// ---- Write runners ----------------------------------------------------------
// Every note write takes one path: `start_note_write` reads the locked note
// (a missing note reads as `default_text`, or as empty text), an edit makes
// the new text, and `finish_note_write` stamps it when given a stamp and
// replaces the note atomically, unless there is nothing to do; each runner
// says which. The runners below apply one structure edit each, except
// `create_note`, which applies none and never reads the note; the
// frontmatter commands run their own edit between the same start and finish.

enum class NoteWrite { Written, Unchanged };

// The text a note write starts from.
struct NoteStart {
    // The note's text, or the default text of a missing note.
    std::string text;
    bool existed;
    // The note existed and began with a frontmatter block: a stamp keeps to
    // that block rather than adding one.
    bool had_block;
};

std::expected<NoteStart, NotebookError> start_note_write(const LockedNote& note,
                                                         std::optional<std::string_view> default_text);

// Frees the start's text first, so that a large note is not held three times
// over, then stamps `text` when given a stamp and replaces the note.
std::expected<NoteWrite, NotebookError> finish_note_write(const LockedNote& note, NoteStart start,
                                                          std::string text,
                                                          const std::optional<Stamp>& stamp);

// Appends `entry` without its trailing line breaks; an entry of nothing but
// line breaks is refused before the note is read.
std::expected<NoteWrite, NotebookError> append_to_note(const LockedNote& note, std::string_view entry,
                                                       std::optional<std::string_view> default_text,
                                                       const Scope& scope, const std::optional<Stamp>& stamp);

// Writes `default_text` (or an empty note) unless the note exists already.
std::expected<NoteWrite, NotebookError> create_note(const LockedNote& note,
                                                    std::optional<std::string_view> default_text,
                                                    const std::optional<Stamp>& stamp);

std::expected<NoteWrite, NotebookError> remove_bullet_in_note(const LockedNote& note, std::string_view match,
                                                              const Scope& scope,
                                                              const std::optional<Stamp>& stamp);

// Writes nothing when the task already has the wanted state.
std::expected<NoteWrite, NotebookError> set_task_in_note(const LockedNote& note, std::string_view match,
                                                         const Scope& scope, bool checked,
                                                         const std::optional<Stamp>& stamp);

}  // namespace plonte
