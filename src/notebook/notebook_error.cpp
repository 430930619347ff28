// The messages of store errors: the lock, note reads and writes, and the
// write runners.
#include "base/base.hpp"
#include "base/overloaded.hpp"
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Builds the shared form "<what> <path>: <system error text>". The path goes through message_text,
// so it is shown the same way as paths in the other messages.
std::string path_failure(std::string_view what, std::string_view path, int os_error) {
    return std::string(what) + " " + message_text(path) + ": " + os_error_text(os_error);
}

}  // namespace

// std::visit picks the one lambda whose parameter matches the alternative held in error.value. So
// each alternative of NotebookError needs a lambda here for the call to compile.
std::string fmt_notebook_error(const NotebookError& error) {
    using E = NotebookError;
    return std::visit(
        Overloaded{
            [](const E::Structure& e) { return e.error.message(); },
            [](const E::EmptyAppend&) { return std::string("nothing to append: the text is empty"); },
            [](const E::CreateLockDir& e) {
                return path_failure("cannot create lock directory", e.path, e.os_error);
            },
            [](const E::Lock& e) { return path_failure("cannot lock", e.path, e.os_error); },
            [](const E::Read& e) {
                // A read error carries a system error number only when the system call failed.
                // Without one, the bytes were read but were not valid UTF-8, so the message says
                // so instead of giving a system error.
                if (e.os_error) return path_failure("cannot read", e.path, *e.os_error);
                return "cannot read " + message_text(e.path) + ": stream did not contain valid UTF-8";
            },
            [](const E::EscapedNotebook& e) { return message_text(e.folder) + " escaped the notebook"; },
            [](const E::Write& e) { return path_failure("cannot write", e.path, e.os_error); },
        },
        error.value);
}

std::string NotebookError::message() const { return fmt_notebook_error(*this); }

}  // namespace plonte
