// Resolving a relative-path target to a note path inside the notebook: links
// are followed only while the real path stays inside, and the notebook's
// settings file and temporary files are refused.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/base.hpp"
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {

using namespace notebook_internal;

namespace {

constexpr std::string_view temp_suffix = ".plonte-tmp";

bool is_config_name(std::string_view name) {
    return is_valid_utf8(name) && equal_ignoring_case(name, config_file_name);
}

// Catches a link that resolves to the settings file: only the first component
// below the root counts, a same-named file in a subfolder is a note.
bool starts_with_config_component(std::string_view path, std::string_view root) {
    const auto parts = path_components(below(path, root));
    return !parts.empty() && is_config_name(parts.front());
}

// True for a name whose full lower-case form ends with ".plonte-tmp".
bool is_temp_file_name(std::string_view name) {
    if (!is_valid_utf8(name)) return false;
    return to_lower_full(name).ends_with(temp_suffix);
}

}  // namespace

std::expected<NotePath, TargetError> resolve_note_path(const Notebook& notebook, std::string_view target) {
    const std::string written(target);
    if (target.starts_with('/')) return std::unexpected(TargetError::NotRelative{written});

    // One pass over the names, none kept: a target may be megabytes long.
    bool leaves = false;
    bool any_name = false;
    std::size_t longest = 0;
    std::size_t length = notebook.root.size();
    for_each_path_name(target, [&](std::string_view name) {
        // Refused even where the path would come back inside: a target names
        // a place in the notebook, it does not navigate.
        leaves = leaves || name == "..";
        any_name = true;
        longest = std::max(longest, name.size());
        length += 1 + name.size();
    });
    if (leaves) return std::unexpected(TargetError::LeavesNotebook{written});
    if (!any_name) return std::unexpected(TargetError::EmptyTarget{});
    // A note whose path the system cannot take could be written once, folder
    // by folder, and then never be reached again, and listing the notebook
    // would fail on it: such a target is refused before the disk is looked at.
    if (longest > NAME_MAX) return std::unexpected(TargetError::NameTooLong{written});
    if (length >= PATH_MAX) return std::unexpected(TargetError::PathTooLong{written, length});

    std::vector<std::string_view> names;
    for_each_path_name(target, [&](std::string_view name) { names.push_back(name); });

    const bool first_is_config = is_config_name(names.front());
    const bool last_is_temp = is_temp_file_name(names.back());

    // The longest existing part is made canonical; the names after it are
    // kept exactly as written, since nothing on disk can be followed there.
    std::string existing = notebook.root;
    std::string tail;
    for (const std::string_view name : names) {
        if (!tail.empty()) {
            tail = join_path(tail, name);
            continue;
        }
        std::string next = join_path(existing, name);
        auto probe = probe_path(next);
        if (!probe) return std::unexpected(std::move(probe.error()));
        if (probe->found) existing = std::move(next);
        else tail = name;
    }

    auto canonical = canonical_path(existing);
    if (!canonical) return std::unexpected(TargetError::CannotResolve{existing, canonical.error()});
    if (!is_within(*canonical, notebook.root)) return std::unexpected(TargetError::EscapesNotebook{written});

    struct stat st {};
    if (::stat(canonical->c_str(), &st) != 0)
        return std::unexpected(TargetError::CannotResolve{*canonical, errno});
    std::string path;
    if (!tail.empty()) {
        if (!S_ISDIR(st.st_mode)) return std::unexpected(TargetError::NotADirectory{*canonical});
        path = join_path(*canonical, tail);
    } else {
        if (!S_ISREG(st.st_mode)) return std::unexpected(TargetError::NotAFile{*canonical});
        path = std::move(*canonical);
    }

    // Links on the way may have made the path longer than the target.
    if (path.size() >= PATH_MAX) return std::unexpected(TargetError::PathTooLong{written, path.size()});
    if (first_is_config || starts_with_config_component(path, notebook.root) ||
        is_notebook_config_file(path, notebook.root))
        return std::unexpected(TargetError::NamesConfig{written});
    if (last_is_temp || is_temp_file_name(final_name(path)))
        return std::unexpected(TargetError::NamesTempFile{written});
    return NotePath{std::move(path), notebook.root};
}

std::string relative_note_path(const NotePath& note) {
    if (!is_within(note.path, note.root) || note.path.size() == note.root.size())
        internal_error("a note path lies outside its notebook root");
    return std::string(below(note.path, note.root));
}

}  // namespace plonte
