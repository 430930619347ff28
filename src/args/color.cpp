// Whether the parser's output is coloured, and printing a stop.
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

#include "args/internal.hpp"
#include "fs/fs.hpp"

namespace plonte::args {
namespace {

std::optional<std::string_view> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

// Precedence, strongest first:
// 1. NO_COLOR set and non-empty: never (the user's explicit refusal).
// 2. CLICOLOR_FORCE set, non-empty and not "0": always, even into a pipe.
// 3. CLICOLOR set to "0": never.
// 4. Otherwise only into a terminal, and only when TERM names one that is
//    not "dumb", or when CLICOLOR asks for colour, or under CI (whose log
//    viewers render colour although TERM is often unset).
bool use_color(int fd) {
    if (const auto no_color = env("NO_COLOR"); no_color && !no_color->empty()) return false;
    if (const auto force = env("CLICOLOR_FORCE"); force && !force->empty() && *force != "0") return true;
    const auto clicolor = env("CLICOLOR");
    if (clicolor && *clicolor == "0") return false;
    if (::isatty(fd) != 1) return false;
    const auto term = env("TERM");
    if (term && *term == "dumb") return false;
    const bool term_ok = term && !term->empty();
    const bool clicolor_on = clicolor && !clicolor->empty();
    return term_ok || clicolor_on || env("CI").has_value();
}

int stop_stream(const Stop& stop) {
    switch (stop.kind) {
        case Stop::Kind::ShortHelp:
        case Stop::Kind::LongHelp:
        case Stop::Kind::Version: return STDOUT_FILENO;
        case Stop::Kind::BareHelp:
        case Stop::Kind::UsageError: return STDERR_FILENO;
    }
    return STDERR_FILENO;
}

int exit_status(const Stop& stop) { return stop_stream(stop) == STDOUT_FILENO ? 0 : 2; }

int finish(const Stop& stop) {
    const int fd = stop_stream(stop);
    // The parser's texts are a courtesy: a failure to write them must not
    // change the exit status.
    (void)write_all(fd, render(stop, use_color(fd)));
    return exit_status(stop);
}

}  // namespace plonte::args
