// Standard output and the failure report. Every byte of standard output goes
// through write_stdout, so a closed pipe ends every command the same way.
#pragma once

#include <string>
#include <string_view>

namespace plonte {

// Writes all the bytes to standard output, unbuffered. A closed pipe ends the
// process at once with status 0 and nothing on standard error; any other
// failure ends it with status 1 and the report
// "plonte: failed to write to standard output: <os error>".
void write_stdout(std::string_view bytes);

// The path's raw bytes and one line feed, in a single write.
void print_path_line(std::string_view path);

// "plonte: <message>\n" on standard error. A failure to write it is ignored:
// the caller's non-zero status already tells the failure.
void report_failure(std::string_view message);

// The same for a message the caller owns and gives up.
void report_error_message(std::string message);

// Any error value with a message() function.
template <class Error>
void report_error(const Error& error) {
    report_failure(error.message());
}

}  // namespace plonte
