// Standard output and the failure report. Every byte a command prints goes
// through write_stdout, so a closed pipe ends every command the same way. The
// parser's help and version texts do not: the parser writes them itself
// (args::finish), and a failed write of them is ignored on purpose: the exit
// status stays 0, that of the text asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plonte {

// Writes all the bytes to standard output, unbuffered. A closed pipe ends the
// process at once with status 0 and nothing on standard error; any other
// failure ends it with status 1 and the report
// "plonte: failed to write to standard output: <os error>", or, when the
// command has replaced a file (`written`, its path), "plonte: wrote <path>,
// but cannot write to standard output: <os error>": a caller that retries a
// failed command must not take the write for undone.
void write_stdout(std::string_view bytes, std::optional<std::string_view> written = std::nullopt);

// The path's raw bytes and one line feed, in a single write.
void print_path_line(std::string_view path, std::optional<std::string_view> written = std::nullopt);

// "plonte: <message>\n" on standard error, with anything in the message that
// a terminal acts on escaped (line feeds aside); returns 1, the exit status
// of a failure, so that a command can end with `return report_error_message(...)`.
// A failure to write the report is ignored: the status already tells it.
int report_error_message(std::string_view message);

}  // namespace plonte
