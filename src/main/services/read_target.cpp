// Target resolution shared by the commands that read, open or write a note.
#include "main/services/read_target.hpp"

#include <utility>

namespace plonte {

namespace {

// A path or a name makes the target a named note, and any date given with it is then not used.
bool names_a_note(const NoteTarget& target) { return target.path || target.name; }

}  // namespace

std::expected<Date, std::string> daily_note_date(const std::optional<std::string>& when) {
    // The clock is read even for a full date so that every form behaves alike.
    const Date today = today_local();
    if (!when) return today;
    // Today is passed to parse_day along with the text, so every form of WHEN is read against the
    // same clock reading.
    std::expected<Date, DayError> parsed = parse_day(*when, today);
    if (!parsed) return std::unexpected(parsed.error().message());
    return *parsed;
}

std::expected<NotePath, std::string> resolve_daily_note_in(const Notebook& notebook, const Config& config,
                                                           Date day) {
    // An unset daily-date-format falls back to the default format.
    const std::string format = config.daily_date_format.value_or(default_daily_date_format());
    auto note = resolve_daily_note(notebook, day, config.daily_folder, format);
    if (!note) return std::unexpected(note.error().message());
    return std::move(*note);
}

std::expected<NotePath, std::string> resolve_named_note_in(const Notebook& notebook,
                                                           const NoteTarget& target) {
    // The path wins over the name; the caller must have set at least one of them, or the name is
    // dereferenced empty.
    auto note = target.path ? resolve_note_path(notebook, *target.path)
                            : resolve_note_by_name(notebook, *target.name);
    if (!note) return std::unexpected(note.error().message());
    return std::move(*note);
}

std::expected<NotePath, std::string> resolve_target(const MergedConfig& merged, const NoteTarget& target) {
    if (names_a_note(target)) {
        auto notebook = chosen_notebook(merged);
        if (!notebook) return std::unexpected(std::move(notebook.error()));
        // A named note needs only the notebook, not the daily settings.
        return resolve_named_note_in(*notebook, target);
    }
    // The date is parsed before the notebook is checked, so a bad --date is reported even when no
    // notebook is chosen.
    auto day = daily_note_date(target.date);
    if (!day) return std::unexpected(std::move(day.error()));
    auto notebook = chosen_notebook(merged);
    if (!notebook) return std::unexpected(std::move(notebook.error()));
    return resolve_daily_note_in(*notebook, merged.config, *day);
}

std::expected<NotePath, std::string> resolve_read_target(const NoteTarget& target,
                                                         std::optional<std::string> notebook) {
    // A named note skips the merged settings: select_notebook reads at most the per-user file and
    // never the notebook's own one.
    if (names_a_note(target)) {
        auto selected = select_notebook(std::move(notebook));
        if (!selected) return std::unexpected(std::move(selected.error()));
        return resolve_named_note_in(*selected, target);
    }
    // The daily note needs the merged settings, for the daily folder and date format.
    auto merged = load_merged_config(std::move(notebook));
    if (!merged) return std::unexpected(std::move(merged.error()));
    return resolve_target(*merged, target);
}

}  // namespace plonte
