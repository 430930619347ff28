// The output writer and the failure report.
#include "main/services/output.hpp"
#include "base/base.hpp"

#include <cerrno>
#include <cstdlib>

#include <sys/uio.h>
#include <unistd.h>

#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {
void write_stdout(std::string_view bytes, std::optional<std::string_view> written) {
    // Output goes straight to the descriptor: there is no buffer left to
    // flush, and a reader sees each line as soon as it is written.
    const int error = write_all(STDOUT_FILENO, bytes);
    if (error == 0) return;
    // A reader that has gone away (`plonte list | head -1`) wants no more;
    // that is not a failure. Anything held (the notebook lock) is released
    // by the kernel as the process ends, and notes are written before any
    // output, so nothing is left half done.
    if (error == EPIPE) std::_Exit(0);
    if (written)
        report_error_message("wrote " + message_text(*written) +
                             ", but cannot write to standard output: " + os_error_text(error));
    else report_error_message("failed to write to standard output: " + os_error_text(error));
    std::_Exit(1);
}

void print_path_line(std::string_view path, std::optional<std::string_view> written) {
    std::string line;
    line.reserve(path.size() + 1);
    line.append(path);
    line.push_back('\n');
    write_stdout(line, written);
}

int report_error_message(std::string_view message) {
    // The messages escape what they take from outside; this is the net under
    // them, so that no text reaches the terminal as a control or a line
    // separator. Line feeds stay: the invalid-TOML report is laid out on
    // lines, and no message lets one in from outside.
    if (!is_terminal_safe(message, true)) {
        const std::string safe = terminal_safe(message, true);
        return report_error_message(safe);
    }
    // Gathered in one call, so the line stays whole among other writers, and
    // without allocating, so that running out of memory can be reported.
    constexpr std::string_view prefix = "plonte: ";
    iovec parts[3] = {{const_cast<char*>(prefix.data()), prefix.size()},
                      {const_cast<char*>(message.data()), message.size()},
                      {const_cast<char*>("\n"), 1}};
    iovec* next = parts;
    int left = 3;
    while (left > 0) {
        const ssize_t n = ::writev(STDERR_FILENO, next, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 1;
        // A short write: go on from the first byte not written.
        auto written = static_cast<std::size_t>(n);
        while (left > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
    return 1;
}

}  // namespace plonte
