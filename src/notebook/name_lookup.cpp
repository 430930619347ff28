// Looking a note up by name, the way a wiki link names it: the file stem,
// ignoring case, wherever the note lies in the notebook.
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {

using namespace notebook_internal;

namespace {

// The final name without its last extension; a name starting with its only
// dot has no extension.
std::string_view file_stem(std::string_view relative) {
    const std::string_view name = final_name(relative);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

bool note_name_matches(std::string_view relative, std::string_view name) {
    const std::string_view stem = file_stem(relative);
    return is_valid_utf8(stem) && equal_ignoring_case(stem, name);
}

std::vector<std::string> keep_notes_named(std::vector<std::string> notes, std::string_view name) {
    std::erase_if(notes, [&](const std::string& note) { return !note_name_matches(note, name); });
    return notes;
}

}  // namespace

std::expected<NotePath, TargetError> resolve_note_by_name(const Notebook& notebook, std::string_view name) {
    if (name.empty()) return std::unexpected(TargetError::EmptyTarget{});
    if (name.ends_with(".md")) {
        name.remove_suffix(3);
        if (name.empty()) return std::unexpected(TargetError::EmptyTarget{});
    }
    auto notes = list_notes(notebook);
    if (!notes) return std::unexpected(std::move(notes.error()));

    // A stem never holds "/", so a name with a folder in it matches nothing.
    std::vector<std::string> matches = keep_notes_named(std::move(*notes), name);
    if (matches.size() > 1)
        return std::unexpected(TargetError::MultipleNotesNamed{std::string(name), std::move(matches)});
    if (matches.empty()) return std::unexpected(TargetError::NoNoteNamed{std::string(name)});

    std::string path = join_path(notebook.root, matches.front());
    if (is_notebook_config_file(path, notebook.root))
        return std::unexpected(TargetError::NamesConfig{std::move(matches.front())});
    return NotePath{std::move(path), notebook.root};
}

}  // namespace plonte
