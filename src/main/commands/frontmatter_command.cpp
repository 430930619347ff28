// The frontmatter commands: get reads one property of a note without the
// lock; set, unset, add and remove edit it through the write order and one
// shared runner.
#include <cerrno>
#include <functional>
#include <utility>

#include "base/overloaded.hpp"
#include "frontmatter/frontmatter.hpp"
#include "main/commands/commands.hpp"
#include "main/services/output.hpp"
#include "main/services/read_target.hpp"
#include "main/services/text_file.hpp"
#include "main/services/write_order.hpp"
#include "text/text.hpp"

namespace plonte {

namespace {

using FrontmatterEdit = std::function<std::expected<std::string, FrontmatterError>(std::string_view)>;

int print_frontmatter_property(std::string_view key, const std::string& path) {
    // A plain read: writers replace notes by rename, so this sees a whole
    // note without the lock.
    std::expected<std::string, FileReadError> text = read_text_file(path);
    if (!text && text.error().os_error != ENOENT) {
        return report_error_message(cannot_read_message(path, text.error()));
    }
    std::expected<std::optional<PropertyValue>, FrontmatterError> value =
        get_property(text ? std::string_view(*text) : std::string_view(), key);
    if (!value) return report_error_message(value.error().message());
    if (!*value) return 1;
    if (const PropertyValue::Text* item = (*value)->as_text()) {
        write_stdout(item->text + '\n');
    } else if (const PropertyValue::List* list = (*value)->as_list()) {
        for (const std::string& entry : list->items) write_stdout(entry + '\n');
    }
    return 0;
}

// `creates`: the subcommand writes a note that did not exist even when the
// edit leaves the starting text as it was.
int write_frontmatter_edit(WriteSession& session, const FrontmatterEdit& edit, bool creates) {
    std::expected<NoteStart, NotebookError> start = start_note_write(session.locked, session.seed_text);
    if (!start) return report_error_message(start.error().message());
    std::expected<std::string, FrontmatterError> edited = edit(start->text);
    if (!edited) return report_error_message(edited.error().message());
    // Nothing to do: the note keeps its bytes and its updated stamp, and no
    // stamp is taken.
    if (*edited == start->text && (!creates || start->existed))
        return report_write(session.note, NoteWrite::Unchanged);

    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return report_write(session.note,
                        finish_note_write(session.locked, std::move(*start), std::move(*edited), stamp));
}

int run_frontmatter_write(const TargetArgs& target_args, const NotebookArg& notebook_arg,
                          const FrontmatterEdit& edit, bool creates) {
    return run_write_order(note_target(target_args), notebook_arg.notebook, true, [&](WriteSession& session) {
        return write_frontmatter_edit(session, edit, creates);
    });
}

int run_frontmatter_get(const FrontmatterCommand::Get& command) {
    std::expected<NotePath, std::string> note =
        resolve_read_target(note_target(command.target_args), command.notebook_arg.notebook);
    if (!note) return report_error_message(note.error());
    return print_frontmatter_property(command.key, note->path);
}

}  // namespace

int run_frontmatter_command(const FrontmatterCommand& command) {
    return std::visit(
        Overloaded{
            [](const FrontmatterCommand::Get& sub) { return run_frontmatter_get(sub); },
            [](const FrontmatterCommand::Set& sub) {
                return run_frontmatter_write(
                    sub.target_args, sub.notebook_arg,
                    [&](std::string_view text) { return set_property(text, sub.key, sub.value); }, true);
            },
            [](const FrontmatterCommand::Unset& sub) {
                return run_frontmatter_write(
                    sub.target_args, sub.notebook_arg,
                    [&](std::string_view text) { return unset_property(text, sub.key); }, false);
            },
            [](const FrontmatterCommand::Add& sub) {
                return run_frontmatter_write(
                    sub.target_args, sub.notebook_arg,
                    [&](std::string_view text) { return add_list_item(text, sub.key, sub.item); }, true);
            },
            [](const FrontmatterCommand::Remove& sub) {
                return run_frontmatter_write(
                    sub.target_args, sub.notebook_arg,
                    [&](std::string_view text) { return remove_list_item(text, sub.key, sub.item); }, false);
            },
            NoOtherArm<int>{},
        },
        command.value);
}

}  // namespace plonte
