// The one path of a note write (read the locked note, edit, stamp, write
// atomically) and the runners of the structure edits that take it.
#include <sys/stat.h>

#include "frontmatter/frontmatter.hpp"
#include "notebook/notebook.hpp"
#include "structure/structure.hpp"

namespace plonte {
namespace {

using Edited = std::expected<std::string, StructureError>;

// A failed structure edit becomes NotebookError::Structure, and the note is not written. A
// successful one takes the shared write path with the same start and stamp.
std::expected<NoteWrite, NotebookError> finish_structure_edit(const LockedNote& note, NoteStart start,
                                                              Edited edited,
                                                              const std::optional<Stamp>& stamp) {
    if (!edited) return std::unexpected(NotebookError::Structure{std::move(edited.error())});
    return finish_note_write(note, std::move(start), std::move(*edited), stamp);
}

}  // namespace

// Reads the locked note, or takes default_text when there is no note. had_block is true only when
// the note existed and its text has a frontmatter block, so a block brought in by the default text
// never counts. finish_note_write passes had_block to stamp_note.
std::expected<NoteStart, NotebookError> start_note_write(const LockedNote& note,
                                                         std::optional<std::string_view> default_text) {
    auto old = read_note_or_default(note, default_text);
    if (!old) return std::unexpected(std::move(old.error()));
    const bool had_block = old->existed && has_frontmatter(old->text);
    return NoteStart{std::move(old->text), old->existed, had_block};
}

std::expected<NoteWrite, NotebookError> finish_note_write(const LockedNote& note, NoteStart start,
                                                          std::string text,
                                                          const std::optional<Stamp>& stamp) {
    // Frees the old text's buffer before the new text is stamped and written. That way, for a
    // large note, the old text, the new one and its stamped copy are not all held at once.
    std::string().swap(start.text);
    // With a stamp, the text is stamped first, told whether the note had a block. Without one, it
    // is written as given. Both cases replace the whole note through write_note_atomically.
    auto written = stamp ? write_note_atomically(note, stamp_note(text, start.had_block, *stamp))
                         : write_note_atomically(note, text);
    if (!written) return std::unexpected(std::move(written.error()));
    // Reports Written on any successful write, even when the new text equals the old.
    return NoteWrite::Written;
}

// Trailing CR and LF are trimmed from the entry first. An entry of only line breaks, such as
// "\r\n", becomes empty and is refused before the note is read or locked text touched.
std::expected<NoteWrite, NotebookError> append_to_note(const LockedNote& note, std::string_view entry,
                                                       std::optional<std::string_view> default_text,
                                                       const Scope& scope,
                                                       const std::optional<Stamp>& stamp) {
    while (entry.ends_with('\n') || entry.ends_with('\r')) entry.remove_suffix(1);
    if (entry.empty()) return std::unexpected(NotebookError::EmptyAppend{});

    // Passes the default text, so appending to a note that does not exist yet starts from the
    // template.
    auto start = start_note_write(note, default_text);
    if (!start) return std::unexpected(std::move(start.error()));
    Edited edited = append_entry(start->text, entry, scope);
    return finish_structure_edit(note, std::move(*start), std::move(edited), stamp);
}

std::expected<NoteWrite, NotebookError> create_note(const LockedNote& note,
                                                    std::optional<std::string_view> default_text,
                                                    const std::optional<Stamp>& stamp) {
    struct stat st {};
    // Any path that stat succeeds on counts as existing, including through links. It is left alone
    // and not stamped. A stat failing for any reason goes on to write.
    if (::stat(note.note.path.c_str(), &st) == 0) return NoteWrite::Unchanged;
    // A created note always gets its created property, even when the
    // template brings a block of its own.
    return finish_note_write(note, NoteStart{{}, false, false}, std::string(default_text.value_or("")),
                             stamp);
}

std::expected<NoteWrite, NotebookError> remove_bullet_in_note(const LockedNote& note, std::string_view match,
                                                              const Scope& scope,
                                                              const std::optional<Stamp>& stamp) {
    auto start = start_note_write(note, std::nullopt);
    if (!start) return std::unexpected(std::move(start.error()));
    Edited edited = remove_bullet(start->text, match, scope);
    return finish_structure_edit(note, std::move(*start), std::move(edited), stamp);
}

std::expected<NoteWrite, NotebookError> set_task_in_note(const LockedNote& note, std::string_view match,
                                                         const Scope& scope, bool checked,
                                                         const std::optional<Stamp>& stamp) {
    auto start = start_note_write(note, std::nullopt);
    if (!start) return std::unexpected(std::move(start.error()));
    // Edits start->text in place and reports whether anything changed, or a structure error.
    auto changed = set_task_state_in_place(start->text, match, scope, checked);
    if (!changed) return std::unexpected(NotebookError::Structure{std::move(changed.error())});
    // The task already had that state: nothing to stamp or write.
    if (!*changed) return NoteWrite::Unchanged;
    // The edit was made in the start's own text, which so becomes the new one.
    std::string text = std::move(start->text);
    // start->text was moved out just above, so the buffer that finish_note_write frees holds
    // nothing.
    return finish_note_write(note, std::move(*start), std::move(text), stamp);
}

}  // namespace plonte
