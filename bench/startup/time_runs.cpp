// Runs commands many times with their output thrown away and prints, a line
// per command, the median and the minimum wall time of one run in
// microseconds. Commands separated by "::" run in interleaved rounds, after
// one round that is not counted, so a change in the machine's load falls on
// all of them alike.
//   time_runs [--no-match-ok] [--peak] [--spread] [--sum] [--restore PRISTINE TARGET]
//             RUNS PROGRAM [ARGS...] [:: PROGRAM [ARGS...]]...
// --no-match-ok accepts exit status 1, the searchers' "found nothing";
// --peak adds a third figure, the peak memory in KB of one more run;
// --spread adds the quartiles and the maximum of the times, then the median
// and the quartiles of the ratio of the first command's time to this one's,
// round by round (a round is an interleaved pair, or more);
// --sum adds a last line: the median and the quartiles of the ratio of the
// first command's time to the sum of the others' times, round by round (one
// command against what two others take one after the other);
// --restore copies PRISTINE over TARGET before every run, outside the timed
// part, so that an edit meets the same note each time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../spawn_timer.hpp"

int main(int argc, char** argv) {
    int first = 1;
    bench::Accept accept = bench::Accept::success;
    bool peak = false;
    bool spread = false;
    bool sum = false;
    std::string pristine, target;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--no-match-ok") == 0) {
            accept = bench::Accept::success_or_no_match;
        } else if (std::strcmp(argv[first], "--peak") == 0) {
            peak = true;
        } else if (std::strcmp(argv[first], "--spread") == 0) {
            spread = true;
        } else if (std::strcmp(argv[first], "--sum") == 0) {
            sum = true;
        } else if (std::strcmp(argv[first], "--restore") == 0 && first + 2 < argc) {
            pristine = argv[++first];
            target = argv[++first];
        } else {
            break;
        }
    }
    if (argc < first + 2) {
        std::fprintf(
            stderr,
            "usage: time_runs [--no-match-ok] [--peak] [--spread] [--sum] [--restore PRISTINE TARGET] RUNS "
            "PROGRAM [ARGS...] [:: PROGRAM [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[first]));
    std::vector<std::vector<std::string>> commands(1);
    for (int k = first + 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "::") == 0) {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[k]);
        }
    }
    for (const auto& command : commands) {
        if (command.empty()) {
            std::fprintf(stderr, "time_runs: an empty command\n");
            return 2;
        }
    }
    const auto restore = [&] {
        if (!pristine.empty())
            std::filesystem::copy_file(pristine, target, std::filesystem::copy_options::overwrite_existing);
    };
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round <= runs; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            restore();
            const double ms = bench::run_ms(commands[c], accept);
            if (round > 0) times[c].push_back(ms);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const std::vector<double>& t = times[c];
        std::printf("%.0f %.0f", bench::median(t) * 1000, *std::min_element(t.begin(), t.end()) * 1000);
        if (peak) {
            restore();
            std::printf(" %ld", bench::peak_kb(commands[c], accept));
        }
        if (spread) {
            std::vector<double> ratios;
            for (std::size_t r = 0; r < t.size(); ++r) ratios.push_back(times[0][r] / t[r]);
            std::printf(" %.0f %.0f %.0f %.4f %.4f %.4f", bench::quantile(t, 0.25) * 1000,
                        bench::quantile(t, 0.75) * 1000, *std::max_element(t.begin(), t.end()) * 1000,
                        bench::median(ratios), bench::quantile(ratios, 0.25), bench::quantile(ratios, 0.75));
        }
        std::printf("\n");
    }
    if (sum && commands.size() > 1) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < times[0].size(); ++r) {
            double others = 0;
            for (std::size_t c = 1; c < commands.size(); ++c) others += times[c][r];
            ratios.push_back(times[0][r] / others);
        }
        std::printf("%.4f %.4f %.4f\n", bench::median(ratios), bench::quantile(ratios, 0.25),
                    bench::quantile(ratios, 0.75));
    }
    restore();
    return 0;
}
