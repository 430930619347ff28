// The note a command works on: a relative path or a name in a notebook, or a
// daily note with the merged settings. Shared by the commands that read or
// open a note and by the write order, which takes the lock in between.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "day/day.hpp"
#include "main/services/settings_loading.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

// The note a command names, as plain values: the path if set, else the name,
// else the daily note of the date.
struct NoteTarget {
    std::optional<std::string> path;  // relative to the notebook
    std::optional<std::string> name;  // looked up the way a wikilink is
    std::optional<std::string> date;  // of the daily note; today when unset
};

// The day of --date WHEN, or today without one.
std::expected<Date, std::string> daily_note_date(const std::optional<std::string>& when);

// The daily note of `day` in `notebook`, with the daily settings of `config`.
std::expected<NotePath, std::string> resolve_daily_note_in(const Notebook& notebook, const Config& config,
                                                           Date day);

// The path, else the name (one of them is given), in `notebook`.
std::expected<NotePath, std::string> resolve_named_note_in(const Notebook& notebook,
                                                           const NoteTarget& target);

// The path or name in the merged settings' notebook, else the daily note of
// the date (today without one) with the merged settings.
std::expected<NotePath, std::string> resolve_target(const MergedConfig& merged, const NoteTarget& target);

// The target of path, read and frontmatter get: the path or name in the
// given notebook (no settings loaded beyond what selection reads), or the
// daily note with the merged settings.
std::expected<NotePath, std::string> resolve_read_target(const NoteTarget& target,
                                                         std::optional<std::string> notebook);

}  // namespace plonte
