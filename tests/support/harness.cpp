// Child processes with captured streams, and the temporary-folder fixture.
#include "support/harness.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plonte::cli_test {
namespace {

// Used only in the forked child. It writes straight to descriptor 2 and leaves through _exit, so
// no atexit handler or stream flush copied from the test process runs. The test sees this failure
// as status 127.
[[noreturn]] void child_fail(const char* what) {
    const std::string text = std::string("harness: ") + what + " failed\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    ::_exit(127);
}

// Reads both pipes to their end without letting either fill up.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    // A descriptor of -1 is skipped by poll and not counted as open. So when close_stdout has
    // already closed the stdout end, only stderr is drained.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 0;
    for (const pollfd& p : fds) open_count += p.fd >= 0;
    char buffer[65536];
    // Reading both pipes together keeps the child from blocking on a full stderr pipe while the
    // parent waits on stdout.
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll failed";
            return;
        }
        for (int k = 0; k < 2; ++k) {
            // revents also reports POLLHUP, and the read that follows returns 0 and closes the
            // stream. Setting fd to -1 makes poll ignore that slot from then on.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open_count;
            }
        }
    }
}

// The pipes are made with O_CLOEXEC. dup2 clears that flag on the copies at 1 and 2, so only the
// streams survive exec and the original pipe ends close there.
RunResult spawn(const std::function<void()>& in_child, const RunOptions& options) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // Closing the read end before the child exists makes every write of the
    // child fail with EPIPE, with no race against the child's first write.
    if (options.close_stdout) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    // Child steps run in this order: stdin from /dev/null, the pipes as stdout and stderr, the
    // optional stdout file replacing the pipe, then chdir, limits, the alarm, and last the closing
    // of descriptors. Because the closing comes last, a descriptor closed with `>&-` stays closed
    // after the earlier redirections.
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd < 0 || ::dup2(null_fd, STDIN_FILENO) < 0) child_fail("stdin");
        if (::dup2(out_pipe[1], STDOUT_FILENO) < 0 || ::dup2(err_pipe[1], STDERR_FILENO) < 0)
            child_fail("dup2");
        if (!options.stdout_file.empty()) {
            const int out_fd =
                ::open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (out_fd < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0) child_fail("stdout file");
        }
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) child_fail("chdir");
        for (const auto& [resource, limit] : options.limits) {
            // Soft and hard limits are set to the same value. Once the hard limit is lowered, the
            // child cannot raise it again.
            const rlimit both{limit, limit};
            if (::setrlimit(resource, &both) != 0) child_fail("setrlimit");
        }
        // A pending alarm survives exec.
        if (options.alarm_seconds != 0) ::alarm(options.alarm_seconds);
        for (const int fd : options.closed_descriptors) ::close(fd);
        in_child();
        ::_exit(0);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    RunResult result;
    // drain ends only at end of file on both pipes, which needs every write end closed. That is
    // why the parent closed its copies first; the child's copies close when it exits.
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            return result;
        }
    }
    // A child ended by a signal keeps status -1; a normal exit keeps signal 0.
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

}  // namespace

// argv and envp point into `args` and `env_strings`. The forked child runs with a copy of this
// memory, so it needs nothing beyond execve. argv[0] is the binary's own path, and envp is the
// child's entire environment.
RunResult run_plonte(const std::vector<std::string>& args, const RunOptions& options) {
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : options.env) env_strings.push_back(name + "=" + value);
    std::vector<char*> argv = {const_cast<char*>(PLONTE_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    return spawn(
        [&] {
            ::execve(PLONTE_BINARY, argv.data(), envp.data());
            child_fail("execve");
        },
        options);
}

// `body` runs in a copy of the test process, so nothing it changes in memory reaches the caller.
RunResult run_in_child(const std::function<void()>& body, const RunOptions& options) {
    return spawn(body, options);
}

// gmtime_r does not share a static result between threads. The 16-byte buffer holds the 10
// characters of a four-digit-year date plus its terminator.
std::string today_utc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

// `root` is already canonical because it comes from the scratch folder. `env` is replaced as a
// whole, so a test changes it only after SetUp.
void CliTest::SetUp() {
    home = root + "/home";
    notebook = root + "/notebook";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(notebook);
    cwd = root;
    env = {{"HOME", home}, {"TZ", "UTC"}, {"PATH", "/usr/bin:/bin"}};
}

// The fields go into RunOptions by position, so their order here must match the declaration of
// RunOptions.
RunResult CliTest::run(const std::vector<std::string>& args) const {
    return run_plonte(
        args, RunOptions{env, cwd, close_stdout, closed_descriptors, limits, alarm_seconds, stdout_file});
}

// The result vector is sized first, so each thread writes only its own slots. The atomic counter
// gives each index to exactly one thread. For example, with 6 lists the four threads take 0 to 3,
// the first to finish takes 4 and then 5, and a thread that draws 6 or more stops.
std::vector<RunResult> CliTest::run_each(const std::vector<std::vector<std::string>>& arg_lists) const {
    std::vector<RunResult> results(arg_lists.size());
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i = next++; i < arg_lists.size(); i = next++) results[i] = run(arg_lists[i]);
    };
    // Each launch mostly waits on its child, so a few at once cut the wall
    // time on any machine without crowding a busy one.
    std::vector<std::thread> workers;
    for (int n = 0; n < 4; ++n) workers.emplace_back(worker);
    for (std::thread& w : workers) w.join();
    return results;
}

// The file is opened in binary mode with truncation, so the contents replace any old file byte for
// byte. The one check after writing catches a failed open as well as a failed write.
void CliTest::write_file(const std::string& path, const std::string& contents) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream file(p, std::ios::binary | std::ios::trunc);
    file << contents;
    if (!file) ADD_FAILURE() << "cannot write " << path;
}

// symlink_status counts a dangling symlink as existing. Any error is ignored and yields false
// instead of an exception.
bool CliTest::exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace plonte::cli_test
