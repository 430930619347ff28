// Cost of one note write from the command line: `plonte append` on a
// ~100 KB note (plain, and placed under a heading) and `plonte new` of a
// missing note, each against the floor of the same durable replacement
// (read, temporary sibling, fsync, rename, folder fsync) made by FLOOR, the
// C program durable_write, started the way plonte is; the same write done
// in-process and `plonte path` (start-up and target, no write) are printed
// for reference. Every round runs each of them once, so load
// changes fall on all alike; medians are printed, with the peak memory of
// one more run of each under /usr/bin/time, and for a row with a floor the
// median and the quartiles of its ratio to the floor, round by round.
//   append_bench PLONTE FLOOR RUNS [NOTEBOOK]
// The notes are made in NOTEBOOK (default: a new temporary one) and removed
// afterwards. Output lines: NAME MS ms [KB KB-peak] [RATIO x FLOOR Q1 Q3].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "durable_write.h"
#include "spawn_timer.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const append_name = "plonte-bench-append.md";
const char* const new_name = "plonte-bench-new.md";

// A journal-like note: sections of bullets with nested children, ~100 KB.
std::string make_note() {
    std::string note = "---\ntags: bench\n---\n# Log\n\n";
    for (int section = 0; note.size() < 100 * 1024; ++section) {
        note += "## Section " + std::to_string(section) + "\n\n";
        for (int item = 0; item < 12; ++item) {
            note += "- item " + std::to_string(section) + "." + std::to_string(item) +
                    " with a few words of text to read\n";
            if (item % 3 == 0) note += "\t- a nested child line\n";
        }
        note += "\nA closing paragraph for the section.\n\n";
    }
    note += "## Inbox\n\n- today\n";
    return note;
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The floor's write made in this process, without its start: the note plus
// ENTRY lands under the note's name.
double floor_write(const fs::path& note, const std::string& entry) {
    const auto start = Clock::now();
    std::size_t size = 0;
    char* text = bench_read_note(note.c_str(), entry.size() + 1, &size);
    size = bench_add_entry(text, size, entry.c_str());
    bench_write_durably(note.c_str(), text, size);
    std::free(text);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    return took.count();
}

struct Row {
    const char* name;
    std::vector<std::string> args;  // empty for a floor
    const char* floor;              // the row this one is compared with
    bool creates;                   // makes the missing note, removed before each run
    std::vector<double> times;
    long peak = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: append_bench PLONTE FLOOR RUNS [NOTEBOOK]\n");
        return 2;
    }
    const std::string plonte = argv[1];
    const std::string floor = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));

    std::string pattern = bench::temp_template("plonte-bench");
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return 1;
    }
    const fs::path base = pattern;
    const fs::path notebook = argc > 4 ? fs::path(argv[4]) : base / "notebook";
    fs::create_directories(notebook);
    const fs::path append_path = notebook / append_name;
    const fs::path new_path = notebook / new_name;
    if (fs::exists(append_path) || fs::exists(new_path)) {
        std::fprintf(stderr, "append_bench: %s or %s is already in %s; it is not mine to replace\n",
                     append_name, new_name, notebook.c_str());
        fs::remove_all(base);
        return 1;
    }
    // Settings of our own: no stamps, locks in the scratch folder.
    fs::create_directories(base / "config" / "plonte");
    write_file(base / "config" / "plonte" / "config.toml", "stamp = false\n");
    setenv("HOME", base.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);

    const std::string note = make_note();
    const std::string nb = notebook.string();
    const std::string entry = "- an entry";
    std::vector<Row> rows = {
        {"floor-append-in-process", {}, nullptr, false, {}},
        {"floor-append", {floor, append_path.string(), entry}, nullptr, false, {}},
        {"append-plain", {plonte, "append", entry, append_name, "--notebook", nb}, "floor-append", false, {}},
        {"append-placed",
         {plonte, "append", entry, append_name, "--under", "Inbox", "--notebook", nb},
         "floor-append",
         false,
         {}},
        {"floor-new-in-process", {}, nullptr, true, {}},
        {"floor-new", {floor, new_path.string(), ""}, nullptr, true, {}},
        {"new", {plonte, "new", new_name, "--notebook", nb}, "floor-new", true, {}},
        {"path", {plonte, "path", append_name, "--notebook", nb}, nullptr, false, {}},
    };
    // One uncounted round first, then RUNS counted ones; one more round
    // under /usr/bin/time for the peak memory.
    for (int round = 0; round <= runs + 1; ++round) {
        // Keep the note near 100 KB.
        if (round % 10 == 0) write_file(append_path, note);
        for (Row& row : rows) {
            if (row.creates) fs::remove(new_path);
            const fs::path& target = row.creates ? new_path : append_path;
            if (round == runs + 1) {
                if (!row.args.empty()) row.peak = bench::peak_kb(row.args);
                continue;
            }
            const double ms =
                row.args.empty() ? floor_write(target, row.creates ? "" : entry) : bench::run_ms(row.args);
            if (round > 0) row.times.push_back(ms);
        }
    }
    std::printf("note: %zu bytes in %s, median of %d rounds\n", note.size(), nb.c_str(), runs);
    for (const Row& row : rows) {
        const double ms = bench::median(row.times);
        std::printf("%-23s %8.3f ms", row.name, ms);
        if (row.peak > 0) std::printf("  %7ld KB-peak", row.peak);
        for (const Row& floor : rows) {
            if (!row.floor || std::string(row.floor) != floor.name) continue;
            std::vector<double> ratios;
            for (std::size_t r = 0; r < row.times.size(); ++r)
                ratios.push_back(row.times[r] / floor.times[r]);
            std::printf("  %6.2f x %s %.2f %.2f", bench::median(ratios), floor.name,
                        bench::quantile(ratios, 0.25), bench::quantile(ratios, 0.75));
        }
        std::printf("\n");
    }
    fs::remove(append_path);
    fs::remove(new_path);
    fs::remove_all(base);
    return 0;
}
