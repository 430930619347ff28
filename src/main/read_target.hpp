// The note of a command that only reads: a relative path, a name, or a daily
// note, each resolved without the notebook lock and without a daily seed.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "main/cli.hpp"
#include "main/settings_loading.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

// The daily note of --date WHEN (today without one) in the notebook folder
// and with the daily settings of `merged`.
std::expected<NotePath, std::string> resolve_daily_target(const MergedConfig& merged,
                                                          const std::optional<std::string>& when);

// TARGET, else --name, each in the notebook of `notebook` (the --notebook
// value, or a folder the caller chose); nullopt when neither form was given.
std::optional<std::expected<NotePath, std::string>> resolve_path_or_name_target(
    const TargetArgs& target, std::optional<std::string> notebook);

// The target of path, read and frontmatter get: TARGET or --name in the
// --notebook notebook (no settings loaded beyond what selection reads), or
// the daily note with the merged settings.
std::expected<NotePath, std::string> resolve_read_target(const TargetArgs& target,
                                                         std::optional<std::string> notebook);

}  // namespace plonte
