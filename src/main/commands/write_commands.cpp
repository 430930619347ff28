// The note write commands new, append, remove, check and uncheck: each runs
// the shared write order and then its runner, which stamps, calls the store
// runner and reports the note's path or the failure.
#include <functional>
#include <utility>

#include "main/commands/commands.hpp"
#include "main/services/write_order.hpp"

namespace plonte {

namespace {

using StoreRunner = std::function<std::expected<NoteWrite, NotebookError>(const std::optional<Stamp>& stamp)>;

// The steps every runner shares. The stamp is taken before the store runner
// reads the note, also when it ends up writing nothing.
int run_store_write(WriteSession& session, const StoreRunner& store) {
    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return report_write(session.note, store(stamp));
}

int write_new_note(WriteSession& session) {
    return run_store_write(session, [&](const std::optional<Stamp>& stamp) {
        return create_note(session.locked, session.seed_text, stamp);
    });
}

int write_appended_text(WriteSession& session, std::string_view text, const Scope& scope) {
    return run_store_write(session, [&](const std::optional<Stamp>& stamp) {
        return append_to_note(session.locked, text, session.seed_text, scope, stamp);
    });
}

int write_bullet_removal(WriteSession& session, std::string_view matched, const Scope& scope) {
    return run_store_write(session, [&](const std::optional<Stamp>& stamp) {
        return remove_bullet_in_note(session.locked, matched, scope, stamp);
    });
}

int write_task_state(WriteSession& session, std::string_view matched, const Scope& scope, bool checked) {
    return run_store_write(session, [&](const std::optional<Stamp>& stamp) {
        return set_task_in_note(session.locked, matched, scope, checked, stamp);
    });
}

// Only append nests an entry, so only it reads the bullet-indent setting.
Scope match_scope(const MatchArgs& args) { return Scope{args.under, args.under_bullet, BulletIndent::Tab}; }

}  // namespace

int run_new_command(const Command::New& command) {
    const NoteTarget target{command.target_args.target, std::nullopt, command.target_args.date};
    return run_write_order(target, command.notebook_arg.notebook, true,
                           [](WriteSession& session) { return write_new_note(session); });
}

int run_append_command(const Command::Append& command) {
    return run_write_order(note_target(command.target_args), command.notebook_arg.notebook, true,
                           [&](WriteSession& session) {
                               const Scope scope{command.under, command.under_bullet, session.bullet_indent};
                               return write_appended_text(session, command.text, scope);
                           });
}

int run_remove_command(const Command::Remove& command) {
    const Scope scope = match_scope(command);
    return run_write_order(
        note_target(command.target_args), command.notebook_arg.notebook, false,
        [&](WriteSession& session) { return write_bullet_removal(session, command.matched, scope); });
}

int run_check_command(const MatchArgs& args, bool checked) {
    const Scope scope = match_scope(args);
    return run_write_order(
        note_target(args.target_args), args.notebook_arg.notebook, false,
        [&](WriteSession& session) { return write_task_state(session, args.matched, scope, checked); });
}

}  // namespace plonte
