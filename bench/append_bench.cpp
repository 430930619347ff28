// Cost of one note write from the command line: `plonte append` on a
// ~100 KB note (plain, and placed under a heading) and `plonte new` of a
// missing note, each against the floor of the same durable replacement
// (read, temporary sibling, fsync, rename, folder fsync) made by this
// program as a process of its own, started the way plonte is; the floor
// done in-process and `plonte path` (start-up and target, no write) are
// printed for reference. Every round runs each of them once, so load
// changes fall on all alike; medians are printed, with the peak memory of
// one more run of each under /usr/bin/time, and for a row with a floor the
// median and the quartiles of its ratio to the floor, round by round.
//   append_bench PLONTE RUNS [NOTEBOOK]
// The notes are made in NOTEBOOK (default: a new temporary one) and removed
// afterwards. Output lines: NAME MS ms [KB KB-peak] [RATIO x FLOOR Q1 Q3].
//   append_bench --write NOTE ENTRY   one floor write (ENTRY and a line end
//                                     appended; an empty ENTRY adds nothing)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The note's text, or nothing for a missing note.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The durable replacement every note write pays for, without process start
// or parsing: the note plus ENTRY lands under the note's name.
double floor_write(const fs::path& note, const std::string& entry) {
    const auto start = Clock::now();
    std::string text = read_file(note);
    text += entry;
    const fs::path temp = note.parent_path() / ".plonte-bench.tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), note.c_str()) != 0) {
        std::perror("floor write");
        unlink(temp.c_str());
        std::exit(1);
    }
    const int dir = open(note.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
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
    if (argc == 4 && std::string(argv[1]) == "--write") {
        const std::string entry = argv[3];
        floor_write(argv[2], entry.empty() ? entry : entry + "\n");
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: append_bench PLONTE RUNS [NOTEBOOK]\n");
        return 2;
    }
    const std::string plonte = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));

    char pattern[] = "/tmp/plonte-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path base = pattern;
    const fs::path notebook = argc > 3 ? fs::path(argv[3]) : base / "notebook";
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
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<Row> rows = {
        {"floor-append-in-process", {}, nullptr, false, {}},
        {"floor-append", {self, "--write", append_path.string(), entry}, nullptr, false, {}},
        {"append-plain", {plonte, "append", entry, append_name, "--notebook", nb}, "floor-append", false, {}},
        {"append-placed", {plonte, "append", entry, append_name, "--under", "Inbox", "--notebook", nb},
         "floor-append", false, {}},
        {"floor-new-in-process", {}, nullptr, true, {}},
        {"floor-new", {self, "--write", new_path.string(), ""}, nullptr, true, {}},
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
            const double ms = row.args.empty() ? floor_write(target, row.creates ? "" : entry + "\n")
                                               : bench::run_ms(row.args);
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
            for (std::size_t r = 0; r < row.times.size(); ++r) ratios.push_back(row.times[r] / floor.times[r]);
            std::printf("  %6.2f x %s %.2f %.2f", bench::median(ratios), floor.name, bench::quantile(ratios, 0.25),
                        bench::quantile(ratios, 0.75));
        }
        std::printf("\n");
    }
    fs::remove(append_path);
    fs::remove(new_path);
    fs::remove_all(base);
    return 0;
}
