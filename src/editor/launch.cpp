// Running the editor on one file: PATH lookup as execvp does it, inherited
// streams, the default SIGPIPE and SIGXFSZ dispositions in the child, and the
// wait for its end, which Ctrl-C does not cut short; also the texts of an
// editor's failures and of a wait status.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include "base/base.hpp"
#include "editor/internal.hpp"
#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

std::string_view signal_name(int signal_number) {
    static constexpr std::array<std::pair<int, std::string_view>, 31> names = {{
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},     {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
        {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"},     {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
        {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGSTKFLT, "SIGSTKFLT"},
        {SIGCHLD, "SIGCHLD"}, {SIGCONT, "SIGCONT"},     {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},
        {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},     {SIGURG, "SIGURG"},   {SIGXCPU, "SIGXCPU"},
        {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGWINCH, "SIGWINCH"},
        {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},       {SIGSYS, "SIGSYS"},
    }};
    for (const auto& [number, name] : names) {
        if (number == signal_number) {
            return name;
        }
    }
    return {};
}

// While the editor runs, the terminal's interrupt and quit keys reach both
// processes; they are the editor's to handle, and the tool must stay to wait
// for it rather than leave it orphaned. The dispositions held before are
// given back when this ends, and in the child before exec.
class InterruptsIgnored {
public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_int_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;
    ~InterruptsIgnored() { restore(); }

    // Async-signal-safe, for the child between fork and exec.
    void restore() const {
        sigaction(SIGINT, &saved_int_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
    }

private:
    struct sigaction saved_int_ {};
    struct sigaction saved_quit_ {};
};

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            internal_error("lost track of the editor process: " + os_error_text(errno));
        }
    }
    return status;
}

// The child's errno when exec failed, or 0 once the pipe closes on exec.
int read_exec_error(int fd) {
    int child_errno = 0;
    ssize_t n;
    do {
        n = read(fd, &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof child_errno) ? child_errno : 0;
}

}  // namespace

std::string exit_status_text(int wait_status) {
    if (WIFEXITED(wait_status)) {
        return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
    }
    if (WIFSIGNALED(wait_status)) {
        const int number = WTERMSIG(wait_status);
        std::string text = "signal: " + std::to_string(number);
        if (const std::string_view name = signal_name(number); !name.empty()) {
            text += " (" + std::string(name) + ")";
        }
        if (WCOREDUMP(wait_status)) {
            text += " (core dumped)";
        }
        return text;
    }
    return "wait status: " + std::to_string(wait_status);
}

std::string fmt_editor_error(const EditorError& error) {
    using Kind = EditorError::Kind;
    switch (error.kind) {
        case Kind::NotConfigured:
            return "no editor configured: set the `editor` config key or the VISUAL or EDITOR "
                   "environment variable";
        case Kind::CannotParse: return "cannot parse editor command: " + SplitError{}.message();
        case Kind::CannotRun:
            return "cannot run editor " + message_text(error.program, "`") + ": " +
                   os_error_text(error.os_error);
        case Kind::Failed:
            return "editor " + message_text(error.program, "`") +
                   " failed: " + exit_status_text(error.wait_status);
    }
    internal_error("unknown EditorError kind");
}

std::string EditorError::message() const { return fmt_editor_error(*this); }

std::expected<void, EditorError> run_editor(std::string_view file_path,
                                            std::optional<std::string_view> editor_command) {
    auto words = split_command_words(editor_command.value_or(std::string_view{}));
    if (!words) {
        return std::unexpected(EditorError{EditorError::Kind::CannotParse, {}});
    }
    if (words->empty() || words->front().empty()) {
        return std::unexpected(EditorError{EditorError::Kind::NotConfigured, {}});
    }
    const std::string program = words->front();
    words->emplace_back(file_path);
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.reserve(words->size() + 1);
    for (std::string& word : *words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::unexpected(EditorError{EditorError::Kind::CannotRun, program, errno});
    }
    FileDescriptor read_end(fds[0]);
    FileDescriptor write_end(fds[1]);

    const InterruptsIgnored interrupts;
    const pid_t pid = fork();
    if (pid < 0) {
        return std::unexpected(EditorError{EditorError::Kind::CannotRun, program, errno});
    }
    if (pid == 0) {
        // The tool ignores SIGPIPE and SIGXFSZ; an editor expects the
        // defaults, and an ignored disposition would survive exec.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        interrupts.restore();
        execvp(argv[0], argv.data());
        const int exec_errno = errno;
        ssize_t ignored = write(write_end.get(), &exec_errno, sizeof exec_errno);
        (void)ignored;
        _exit(127);
    }
    write_end.reset();
    const int exec_errno = read_exec_error(read_end.get());
    const int status = wait_for(pid);
    if (exec_errno != 0) {
        return std::unexpected(EditorError{EditorError::Kind::CannotRun, program, exec_errno});
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected(EditorError{EditorError::Kind::Failed, program, 0, status});
    }
    return {};
}

}  // namespace plonte
