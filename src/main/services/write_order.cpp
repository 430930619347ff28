// The write order: everything a note write does before and after its runner,
// with the notebook lock taken before the target is resolved and held until
// the runner has printed its result.
#include "main/services/write_order.hpp"

#include <utility>
#include <variant>

#include "day/day.hpp"
#include "main/services/daily_seed.hpp"
#include "main/services/output.hpp"
#include "main/services/read_target.hpp"
#include "main/services/settings_loading.hpp"

namespace plonte {

namespace {

constexpr std::string_view no_state_dir_message =
    "cannot locate the state directory: neither XDG_STATE_HOME nor HOME is set";

struct Resolved {
    NotebookLock lock;
    NotePath note;
    DailySeed seed;
};

// The path, name or daily note, in the notebook of the merged settings: the
// notebook's lock, then the note under the lock, then the daily seed.
std::expected<Resolved, std::string> resolve_write_target(const NoteTarget& target,
                                                          const MergedConfig& merged,
                                                          const std::string& lock_dir, bool seed_wanted) {
    const bool daily = !target.path && !target.name;
    std::optional<Date> day;
    if (daily) {
        std::expected<Date, std::string> parsed = daily_note_date(target.date);
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        day = *parsed;
    }
    std::expected<Notebook, std::string> notebook = chosen_notebook(merged);
    if (!notebook) return std::unexpected(std::move(notebook.error()));
    std::expected<NotebookLock, NotebookError> lock = lock_notebook(lock_dir, *notebook);
    if (!lock) return std::unexpected(lock.error().message());
    // Returning drops the lock, so a failed resolution releases it.
    if (!daily) {
        std::expected<NotePath, std::string> note = resolve_named_note_in(*notebook, target);
        if (!note) return std::unexpected(std::move(note.error()));
        return Resolved{std::move(*lock), std::move(*note), DailySeed{DailySeed::None{}}};
    }
    std::expected<NotePath, std::string> note = resolve_daily_note_in(*notebook, merged.config, *day);
    if (!note) return std::unexpected(std::move(note.error()));
    DailySeed seed = make_daily_seed(*notebook, merged.config.daily_template, seed_wanted, *day, *note);
    return Resolved{std::move(*lock), std::move(*note), std::move(seed)};
}

}  // namespace

std::expected<std::string, std::string> lock_dir_from_env() {
    auto dir = locate_lock_dir(env_bytes("XDG_STATE_HOME"), env_bytes("HOME"));
    if (!dir) return std::unexpected(std::string(no_state_dir_message));
    return std::move(*dir);
}

int run_write_order(const NoteTarget& target, std::optional<std::string> notebook, bool seed_wanted,
                    const WriteRunner& runner) {
    std::expected<std::string, std::string> lock_dir = lock_dir_from_env();
    if (!lock_dir) return report_error_message(lock_dir.error());

    std::expected<MergedConfig, std::string> merged = load_merged_config(std::move(notebook));
    if (!merged) return report_error_message(merged.error());
    const BulletIndent bullet_indent = merged->config.bullet_indent.value_or(BulletIndent::Tab);
    const StampSettings stamp_settings = make_stamp_settings(merged->config);

    std::expected<Resolved, std::string> resolved =
        resolve_write_target(target, *merged, *lock_dir, seed_wanted);
    if (!resolved) return report_error_message(resolved.error());

    std::optional<std::string_view> seed_text;
    if (const auto* failed = std::get_if<DailySeed::Failed>(&resolved->seed.value)) {
        return report_error_message(failed->message);
    }
    if (const auto* text = std::get_if<DailySeed::Text>(&resolved->seed.value)) {
        seed_text = text->text;
    }
    const LockedNote locked(resolved->lock, resolved->note);
    WriteSession session{stamp_settings, bullet_indent, resolved->note, locked, seed_text};
    // The lock and the seed in `resolved` outlive the runner and end with
    // this scope.
    return runner(session);
}

int report_write(const NotePath& note, const std::expected<NoteWrite, NotebookError>& result) {
    if (!result) return report_error_message(result.error().message());
    const bool wrote = *result == NoteWrite::Written;
    print_path_line(note.path, wrote ? std::optional<std::string_view>(note.path) : std::nullopt);
    return 0;
}

}  // namespace plonte
