// The order of steps shared by every command that writes a note: lock
// folder, merged settings, stamp settings, notebook, notebook lock, target,
// daily seed, then the command's own runner with the lock held.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "main/services/read_target.hpp"
#include "main/services/stamp_settings.hpp"
#include "notebook/notebook.hpp"
#include "structure/structure.hpp"

namespace plonte {

// The lock folder located from XDG_STATE_HOME and HOME, or the message that
// neither is set.
std::expected<std::string, std::string> lock_dir_from_env();

// What a write runner gets once the note is resolved under the lock.
struct WriteSession {
    const StampSettings& stamp_settings;
    // The `bullet-indent` setting, tab when unset.
    BulletIndent bullet_indent;
    const NotePath& note;
    const LockedNote& locked;
    // The rendered daily template, the text of a daily note that does not
    // exist yet; nothing when the note is not seeded.
    std::optional<std::string_view> seed_text;
};

using WriteRunner = std::function<int(WriteSession&)>;

// Runs the write order for the target's path, name or daily note and hands
// the locked note to `runner`; the lock is released after it returned.
// Returns the exit status: the runner's, or 1 after reporting the failing
// step. `seed_wanted`: a missing daily note starts from the daily template,
// and a template that cannot be used fails the command before the runner.
int run_write_order(const NoteTarget& target, std::optional<std::string> notebook, bool seed_wanted,
                    const WriteRunner& runner);

// The end of every write runner: the note's path when the write succeeded,
// whether it wrote the note or found nothing to do (status 0), else the
// store's error (status 1).
int report_write(const NotePath& note, const std::expected<NoteWrite, NotebookError>& result);

}  // namespace plonte
