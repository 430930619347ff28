// The messages of target errors: opening a notebook, resolving a target,
// listing notes.
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/overloaded.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

std::string quoted(std::string_view text) { return "\"" + display_lossy(text) + "\""; }

}  // namespace

std::string fmt_target_error(const TargetError& error) {
    using E = TargetError;
    return std::visit(
        Overloaded{
            [](const E::CannotOpenNotebook& e) {
                return "cannot open notebook " + display_lossy(e.folder) + ": " +
                       os_error_text(e.os_error);
            },
            [](const E::NotADirectory& e) { return "not a directory: " + display_lossy(e.path); },
            [](const E::NotRelative& e) {
                return "note targets are relative paths inside the notebook, got " +
                       quoted(e.target);
            },
            [](const E::LeavesNotebook& e) {
                return "note targets cannot leave the notebook, got " + quoted(e.target);
            },
            [](const E::EmptyTarget&) { return std::string("note target is empty"); },
            [](const E::CannotResolve& e) {
                return "cannot resolve " + display_lossy(e.path) + ": " + os_error_text(e.os_error);
            },
            [](const E::EscapesNotebook& e) { return quoted(e.target) + " escapes the notebook"; },
            [](const E::NamesConfig& e) {
                return quoted(e.target) + " names the notebook config, not a note";
            },
            [](const E::NamesTempFile& e) {
                return quoted(e.target) + " names a plonte temporary file, not a note";
            },
            [](const E::NotAFile& e) { return "not a file: " + display_lossy(e.path); },
            [](const E::ConfigNotRegular& e) {
                return "the notebook config " + display_lossy(e.path) + " is not a regular file";
            },
            [](const E::NoNoteNamed& e) { return "no note named " + quoted(e.name); },
            [](const E::MultipleNotesNamed& e) {
                std::string out = "multiple notes named " + quoted(e.name) + ": ";
                for (std::size_t i = 0; i < e.matches.size(); ++i) {
                    if (i > 0) out += ", ";
                    out += display_lossy(e.matches[i]);
                }
                return out;
            },
        },
        error.value);
}

std::string TargetError::message() const { return fmt_target_error(*this); }

}  // namespace plonte
