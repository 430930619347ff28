// The read-modify-write runners of the writing commands: read the locked note,
// apply one edit, stamp, write atomically.
#include <sys/stat.h>

#include "frontmatter/frontmatter.hpp"
#include "notebook/notebook.hpp"
#include "structure/structure.hpp"

namespace plonte {
namespace {

using Edited = std::expected<std::string, StructureError>;

// Frees the old text once the edit has been made, before stamping and
// writing, so that a large note is not held three times over.
void release(std::string& text) { std::string().swap(text); }

// had_block: the note existed and began with a frontmatter block.
std::expected<NoteWrite, NotebookError> finish(const LockedNote& note, Edited edited, bool had_block,
                                               const std::optional<Stamp>& stamp) {
    if (!edited) return std::unexpected(NotebookError::Structure{std::move(edited.error())});
    auto written = stamp ? write_note_atomically(note, stamp_note(*edited, had_block, *stamp))
                         : write_note_atomically(note, *edited);
    if (!written) return std::unexpected(std::move(written.error()));
    return NoteWrite::Written;
}

}  // namespace

std::expected<NoteWrite, NotebookError> append_to_note(const LockedNote& note, std::string_view entry,
                                                  std::optional<std::string_view> default_text,
                                                  const Scope& scope,
                                                  const std::optional<Stamp>& stamp) {
    while (entry.ends_with('\n') || entry.ends_with('\r')) entry.remove_suffix(1);
    if (entry.empty()) return std::unexpected(NotebookError::EmptyAppend{});

    auto old = read_note_or_default(note, default_text);
    if (!old) return std::unexpected(std::move(old.error()));
    const bool had_block = old->existed && has_frontmatter(old->text);
    Edited edited = append_entry(old->text, entry, scope);
    release(old->text);
    return finish(note, std::move(edited), had_block, stamp);
}

std::expected<NoteWrite, NotebookError> create_note(const LockedNote& note,
                                               std::optional<std::string_view> default_text,
                                               const std::optional<Stamp>& stamp) {
    struct stat st {};
    if (::stat(note.note.path.c_str(), &st) == 0) return NoteWrite::Unchanged;
    // A created note always gets its created property, even when the
    // template brings a block of its own.
    return finish(note, std::string(default_text.value_or("")), false, stamp);
}

std::expected<NoteWrite, NotebookError> remove_bullet_in_note(const LockedNote& note,
                                                         std::string_view match, const Scope& scope,
                                                         const std::optional<Stamp>& stamp) {
    auto old = read_note_or_default(note, std::nullopt);
    if (!old) return std::unexpected(std::move(old.error()));
    const bool had_block = has_frontmatter(old->text);
    Edited edited = remove_bullet(old->text, match, scope);
    release(old->text);
    return finish(note, std::move(edited), had_block, stamp);
}

std::expected<NoteWrite, NotebookError> set_task_in_note(const LockedNote& note, std::string_view match,
                                                    const Scope& scope, bool checked,
                                                    const std::optional<Stamp>& stamp) {
    auto old = read_note_or_default(note, std::nullopt);
    if (!old) return std::unexpected(std::move(old.error()));
    const bool had_block = has_frontmatter(old->text);
    auto changed = set_task_state_in_place(old->text, match, scope, checked);
    if (!changed) return finish(note, std::unexpected(std::move(changed.error())), had_block, stamp);
    // The task already had that state: nothing to stamp or write.
    if (!*changed) return NoteWrite::Unchanged;
    return finish(note, std::move(old->text), had_block, stamp);
}

}  // namespace plonte
