// The write order: everything a note write does before and after its runner,
// with the notebook lock taken before the target is resolved and held until
// the runner has printed its result.
#include "main/write_order.hpp"

#include <utility>

#include "day/day.hpp"
#include "main/output.hpp"
#include "main/settings_loading.hpp"

namespace plonte {

namespace {

struct Resolved {
    NotebookLock lock;
    NotePath note;
    DailySeed seed;
};

// TARGET or --name: the notebook, its lock, then the note under the lock.
std::expected<Resolved, std::string> resolve_named_target(const TargetArgs& target_args,
                                                          std::optional<std::string> folder,
                                                          const std::string& lock_dir) {
    std::expected<Notebook, std::string> notebook = select_notebook(std::move(folder));
    if (!notebook) return std::unexpected(std::move(notebook.error()));
    std::expected<NotebookLock, NotebookError> lock = lock_notebook(lock_dir, *notebook);
    if (!lock) return std::unexpected(lock.error().message());
    std::expected<NotePath, TargetError> note =
        target_args.target ? resolve_note_path(*notebook, *target_args.target)
                           : resolve_note_by_name(*notebook, *target_args.name);
    // Returning drops the lock, so a failed resolution releases it.
    if (!note) return std::unexpected(note.error().message());
    return Resolved{std::move(*lock), std::move(*note), DailySeed{DailySeed::None{}}};
}

// --date WHEN or no target: the daily note, with the daily settings of the
// notebook that the first settings load chose.
std::expected<Resolved, std::string> resolve_daily_target(const std::optional<std::string>& when,
                                                          std::optional<std::string> folder,
                                                          const std::string& lock_dir,
                                                          bool seed_wanted) {
    std::expected<MergedConfig, std::string> merged = load_merged_config(std::move(folder));
    if (!merged) return std::unexpected(std::move(merged.error()));
    Date date = today_local();
    if (when) {
        std::expected<Date, DayError> parsed = parse_day(*when, date);
        if (!parsed) return std::unexpected(parsed.error().message());
        date = *parsed;
    }
    if (!merged->notebook_folder) return std::unexpected(std::string(no_notebook_message));
    Config& config = merged->config;
    const std::string date_format = config.daily_date_format
                                        ? std::move(*config.daily_date_format)
                                        : default_daily_date_format();
    std::expected<Notebook, std::string> notebook =
        select_notebook(std::move(merged->notebook_folder));
    if (!notebook) return std::unexpected(std::move(notebook.error()));
    std::expected<NotebookLock, NotebookError> lock = lock_notebook(lock_dir, *notebook);
    if (!lock) return std::unexpected(lock.error().message());
    std::optional<std::string_view> daily_folder;
    if (config.daily_folder) daily_folder = *config.daily_folder;
    std::expected<NotePath, TargetError> note =
        resolve_daily_note(*notebook, date, daily_folder, date_format);
    if (!note) return std::unexpected(note.error().message());
    DailySeed seed = make_daily_seed(*notebook, config.daily_template, seed_wanted, date, *note);
    return Resolved{std::move(*lock), std::move(*note), std::move(seed)};
}

}  // namespace

int run_write_order(const TargetArgs& target_args, std::optional<std::string> notebook,
                    bool seed_wanted, const WriteRunner& runner) {
    std::expected<std::string, std::string> lock_dir = lock_dir_from_env();
    if (!lock_dir) return report_failed(lock_dir.error());

    std::expected<MergedConfig, std::string> merged = load_merged_config(std::move(notebook));
    if (!merged) return report_failed(merged.error());
    const BulletIndent bullet_indent = merged->config.bullet_indent.value_or(BulletIndent::Tab);
    const StampSettings stamp_settings = make_stamp_settings(std::move(merged->config));

    std::expected<Resolved, std::string> resolved =
        target_args.target || target_args.name
            ? resolve_named_target(target_args, std::move(merged->notebook_folder), *lock_dir)
            : resolve_daily_target(target_args.date, std::move(merged->notebook_folder), *lock_dir,
                                   seed_wanted);
    if (!resolved) return report_failed(resolved.error());

    const LockedNote locked(resolved->lock, resolved->note);
    WriteSession session{stamp_settings, bullet_indent, resolved->note, locked,
                         std::move(resolved->seed)};
    // The lock in `resolved` outlives the runner and ends with this scope.
    return runner(session);
}

int report_failed(std::string_view message) {
    report_failure(message);
    return 1;
}

int report_written(const NotePath& note) {
    print_path_line(note.path);
    return 0;
}

}  // namespace plonte
