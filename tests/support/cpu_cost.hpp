// What a piece of work costs in CPU time of the calling thread, for tests
// that guard against work growing with the square of the input. Time spent
// waiting for a core does not count, so a busy machine barely moves the
// figure; a guard still compares it only with a baseline measured in the
// same run, never with a fixed number of seconds.
#pragma once

#include <time.h>

#include <algorithm>
#include <functional>

namespace plonte::test_support {

inline double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct CpuCosts {
    double baseline = 0;
    double work = 0;
};

// The least CPU time of `baseline` and of `work` over `rounds` rounds that
// run each in turn: the runs least disturbed by whatever shared the core.
inline CpuCosts least_cpu_seconds(const std::function<void()>& baseline, const std::function<void()>& work,
                                  int rounds = 3) {
    const auto cost = [](const std::function<void()>& f) {
        const double start = thread_cpu_seconds();
        f();
        return thread_cpu_seconds() - start;
    };
    CpuCosts least;
    for (int round = 0; round < rounds; ++round) {
        const double b = cost(baseline);
        const double w = cost(work);
        least.baseline = round == 0 ? b : std::min(least.baseline, b);
        least.work = round == 0 ? w : std::min(least.work, w);
    }
    return least;
}

}  // namespace plonte::test_support
