// Timing for the benchmark helpers: one run of a program with its standard
// output thrown away, its peak memory under /usr/bin/time, the median of a
// set of times, and the median time of a call made in the helper itself.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

// Exit statuses a timed run may end with; 1 is how the searchers say
// "nothing found".
enum class Accept { success, success_or_no_match };

inline std::vector<char*> c_argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Wall time of one run in milliseconds; ends the helper if the run fails.
inline double run_ms(const std::vector<std::string>& args, Accept accept = Accept::success) {
    std::vector<char*> argv = c_argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    const bool ok =
        WIFEXITED(status) &&
        (WEXITSTATUS(status) == 0 || (accept == Accept::success_or_no_match && WEXITSTATUS(status) == 1));
    if (!ok) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return took.count();
}

// A name for mkstemp or mkdtemp: NAME-XXXXXX in $TMPDIR, else in /tmp, so
// that runs given folders of their own never meet.
inline std::string temp_template(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-XXXXXX";
}

// Peak resident set in KB of one run, as /usr/bin/time -f %M reports it.
inline long peak_kb(const std::vector<std::string>& args, Accept accept = Accept::success) {
    std::string pattern = temp_template("plonte-bench-peak");
    char* report = pattern.data();
    const int fd = mkstemp(report);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    close(fd);
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), args.begin(), args.end());
    run_ms(timed, accept);
    // A failed run's report starts with a line of its own: the figure is last.
    std::ifstream in(report);
    std::string word, last;
    while (in >> word) last = word;
    unlink(report);
    return std::atol(last.c_str());
}

// The value at fraction Q of the sorted values, between neighbours.
inline double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (at - static_cast<double>(low)) * (values[high] - values[low]);
}

inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

// The median wall time, in Unit (std::milli: milliseconds), of RUNS calls of
// run(i) in this process, i counting from 0.
template <class Unit, class F>
double median_call_time(int runs, F&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run(i);
        const std::chrono::duration<double, Unit> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    return median(std::move(times));
}

// The one argument of an in-process benchmark, the folder it may fill; ends
// the helper with its usage and status 2 when it is not given.
inline std::string scratch_argument(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRATCH-DIR\n", argv[0]);
        std::exit(2);
    }
    return argv[1];
}

}  // namespace bench
