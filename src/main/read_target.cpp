// Target resolution shared by the commands that read a note or open it.
#include "main/read_target.hpp"

#include <utility>

#include "day/day.hpp"

namespace plonte {

// Reads --date against today's local date, then finds the daily note in the selected notebook
// using the configured date format, or the default format when none is set.
std::expected<NotePath, std::string> resolve_daily_target(const MergedConfig& merged,
                                                          const std::optional<std::string>& when) {
    // The clock is read even for a full date so that every form behaves alike.
    const auto today = today_local();
    // today stays separate from day because parse_day gets it as the reference date for WHEN.
    auto day = today;
    if (when) {
        auto parsed = parse_day(*when, today);
        if (!parsed) return std::unexpected(parsed.error().message());
        day = *parsed;
    }
    // This check comes after parsing, so a bad --date is reported first even when there is no
    // notebook folder.
    if (!merged.notebook_folder) return std::unexpected(std::string(no_notebook_message));
    const std::string format = merged.config.daily_date_format.value_or(default_daily_date_format());
    auto notebook = select_notebook(merged.notebook_folder);
    if (!notebook) return std::unexpected(std::move(notebook.error()));
    auto note = resolve_daily_note(*notebook, day, merged.config.daily_folder, format);
    if (!note) return std::unexpected(note.error().message());
    return std::move(*note);
}

// The outer nullopt means neither TARGET nor --name was given; an inner error means one was given
// but could not be resolved.
std::optional<std::expected<NotePath, std::string>> resolve_path_or_name_target(
    const TargetArgs& target, std::optional<std::string> notebook) {
    if (!target.target && !target.name) return std::nullopt;
    auto selected = select_notebook(std::move(notebook));
    if (!selected) return std::unexpected(std::move(selected.error()));
    // TARGET wins when both are set; --name is used only without it.
    auto note = target.target ? resolve_note_path(*selected, *target.target)
                              : resolve_note_by_name(*selected, *target.name);
    if (!note) return std::unexpected(note.error().message());
    return std::move(*note);
}

std::expected<NotePath, std::string> resolve_read_target(const TargetArgs& target,
                                                         std::optional<std::string> notebook) {
    // A path or name never loads the merged settings; only the daily fallback below does.
    if (auto resolved = resolve_path_or_name_target(target, notebook)) return std::move(*resolved);
    // notebook is moved only here, because the call above took its own copy by value.
    auto merged = load_merged_config(std::move(notebook));
    if (!merged) return std::unexpected(std::move(merged.error()));
    return resolve_daily_target(*merged, target.date);
}

}  // namespace plonte
