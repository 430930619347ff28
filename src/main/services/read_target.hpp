// The note a command works on: a relative path or a name in a notebook, or a
// daily note with the merged settings. Shared by the commands that read or
// open a note and by the write order, which takes the lock in between.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "day/day.hpp"
#include "main/cli/cli.hpp"
#include "main/services/settings_loading.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

// The day of --date WHEN, or today without one.
std::expected<Date, std::string> daily_note_date(const std::optional<std::string>& when);

// The daily note of `day` in `notebook`, with the daily settings of `config`.
std::expected<NotePath, std::string> resolve_daily_note_in(const Notebook& notebook,
                                                           const Config& config, Date day);

// TARGET, else --name (one of them is given), in `notebook`.
std::expected<NotePath, std::string> resolve_named_note_in(const Notebook& notebook,
                                                           const TargetArgs& target);

// TARGET or --name in the merged settings' notebook, else the daily note of
// --date WHEN (today without one) with the merged settings.
std::expected<NotePath, std::string> resolve_target(const MergedConfig& merged,
                                                    const TargetArgs& target);

// The target of path, read and frontmatter get: TARGET or --name in the
// --notebook notebook (no settings loaded beyond what selection reads), or
// the daily note with the merged settings.
std::expected<NotePath, std::string> resolve_read_target(const TargetArgs& target,
                                                         std::optional<std::string> notebook);

}  // namespace plonte
