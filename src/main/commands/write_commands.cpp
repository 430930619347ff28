// The note write commands new, append, remove, check and uncheck: each runs
// the shared write order and then its runner, which stamps, calls the store
// runner and reports the note's path or the failure.
#include <utility>

#include "main/commands/commands.hpp"
#include "main/services/output.hpp"
#include "main/services/write_order.hpp"

namespace plonte {

namespace {

// The seed's text for a missing note, or nothing; a failed seed is handled
// by the caller before this.
std::optional<std::string_view> seed_text(const DailySeed& seed) {
    if (const auto* text = std::get_if<DailySeed::Text>(&seed.value)) return text->text;
    return std::nullopt;
}

// The end of every runner: the path on success, else the store's error.
int finish(const std::expected<NoteWrite, NotebookError>& result, const NotePath& note) {
    if (!result) return report_error_message(result.error().message());
    return report_written(note, *result);
}

int write_new_note(WriteSession& session) {
    if (const auto* failed = std::get_if<DailySeed::Failed>(&session.seed.value)) {
        return report_error_message(failed->message);
    }
    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return finish(create_note(session.locked, seed_text(session.seed), stamp), session.note);
}

int write_appended_text(WriteSession& session, std::string_view text, const Scope& scope) {
    if (const auto* failed = std::get_if<DailySeed::Failed>(&session.seed.value)) {
        return report_error_message(failed->message);
    }
    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return finish(append_to_note(session.locked, text, seed_text(session.seed), scope, stamp),
                  session.note);
}

int write_bullet_removal(WriteSession& session, std::string_view matched, const Scope& scope) {
    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return finish(remove_bullet_in_note(session.locked, matched, scope, stamp), session.note);
}

int write_task_state(WriteSession& session, std::string_view matched, const Scope& scope,
                     bool checked) {
    const std::optional<Stamp> stamp = stamp_for_note(session.stamp_settings, session.note);
    return finish(set_task_in_note(session.locked, matched, scope, checked, stamp), session.note);
}

// Only append nests an entry, so only it reads the bullet-indent setting.
Scope match_scope(const MatchArgs& args) {
    return Scope{args.under, args.under_bullet, BulletIndent::Tab};
}

}  // namespace

int run_new_command(const Command::New& command) {
    const NoteTarget target{command.target_args.target, std::nullopt, command.target_args.date};
    return run_write_order(target, command.notebook_arg.notebook, true,
                           [](WriteSession& session) { return write_new_note(session); });
}

int run_append_command(const Command::Append& command) {
    return run_write_order(note_target(command.target_args), command.notebook_arg.notebook, true,
                           [&](WriteSession& session) {
                               const Scope scope{command.under, command.under_bullet,
                                                 session.bullet_indent};
                               return write_appended_text(session, command.text, scope);
                           });
}

int run_remove_command(const Command::Remove& command) {
    const Scope scope = match_scope(command);
    return run_write_order(note_target(command.target_args), command.notebook_arg.notebook, false,
                           [&](WriteSession& session) {
                               return write_bullet_removal(session, command.matched, scope);
                           });
}

int run_check_command(const MatchArgs& args, bool checked) {
    const Scope scope = match_scope(args);
    return run_write_order(note_target(args.target_args), args.notebook_arg.notebook, false,
                           [&](WriteSession& session) {
                               return write_task_state(session, args.matched, scope, checked);
                           });
}

}  // namespace plonte
