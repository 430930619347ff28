// The messages of target errors: opening a notebook, resolving a target,
// listing notes.
#include <climits>

#include "base/base.hpp"
#include "base/overloaded.hpp"
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Targets are quoted with double quotes, while paths use message_text's default form.
std::string quoted(std::string_view text) { return message_text(text, "\""); }
std::string shown_path(std::string_view path) { return message_text(path); }

// A target too long for the file system may be megabytes: its start tells
// which one it is.
std::string quoted_start(std::string_view text) {
    // Shows only the first kMessageTextStart of the text, in plain form, so a huge target does not
    // flood the message.
    return message_text(text, "\"", TextForm::Plain, kMessageTextStart);
}

}  // namespace

// Each lambda builds one alternative's message; std::visit calls the one matching the held
// alternative. Messages about user targets quote the target as written, while system errors name
// the path that failed with os_error_text.
std::string fmt_target_error(const TargetError& error) {
    using E = TargetError;
    return std::visit(
        Overloaded{
            [](const E::CannotOpenNotebook& e) {
                return "cannot open notebook " + shown_path(e.folder) + ": " + os_error_text(e.os_error);
            },
            [](const E::NotADirectory& e) { return "not a directory: " + shown_path(e.path); },
            [](const E::NotRelative& e) {
                // Produced when the target starts with '/'.
                return "note targets are relative paths inside the notebook, got " + quoted(e.target);
            },
            [](const E::LeavesNotebook& e) {
                // Produced for any ".." name, even one whose path would come back inside.
                return "note targets cannot leave the notebook, got " + quoted(e.target);
            },
            [](const E::EmptyTarget&) { return std::string("note target is empty"); },
            [](const E::CannotResolve& e) {
                return "cannot resolve " + shown_path(e.path) + ": " + os_error_text(e.os_error);
            },
            [](const E::EscapesNotebook& e) { return quoted(e.target) + " escapes the notebook"; },
            [](const E::NamesConfig& e) {
                return quoted(e.target) + " names the notebook config, not a note";
            },
            [](const E::NamesTempFile& e) {
                return quoted(e.target) + " names a plonte temporary file, not a note";
            },
            [](const E::NotAFile& e) { return "not a file: " + shown_path(e.path); },
            [](const E::ConfigNotRegular& e) {
                return "the notebook config " + shown_path(e.path) + " is not a regular file";
            },
            [](const E::NoNoteNamed& e) { return "no note named " + quoted(e.name); },
            [](const E::MultipleNotesNamed& e) {
                // Joins every match with ", " in the order of e.matches. For example, matches x
                // and y give: multiple notes named "n": x, y.
                std::string out = "multiple notes named " + quoted(e.name) + ": ";
                for (std::size_t i = 0; i < e.matches.size(); ++i) {
                    if (i > 0) out += ", ";
                    out += shown_path(e.matches[i]);
                }
                return out;
            },
            [](const E::PathTooLong& e) {
                // The resolver refuses a length of PATH_MAX or more, so "under PATH_MAX" states
                // the limit exactly. The length counts the root plus one slash and the name for
                // each name. It can also be the length after links, which can make the path longer
                // than the target.
                return "note target " + quoted_start(e.target) + " is too long: its path would be " +
                       std::to_string(e.length) + " bytes, and the system takes paths under " +
                       std::to_string(PATH_MAX) + " bytes";
            },
            [](const E::NameTooLong& e) {
                // The limit holds for each single name of the target, checked before the disk is
                // looked at.
                return "note target " + quoted_start(e.target) + " has a name longer than the system's " +
                       std::to_string(NAME_MAX) + " bytes";
            },
        },
        error.value);
}

std::string TargetError::message() const { return fmt_target_error(*this); }

}  // namespace plonte
