// Cost of one `plonte append` on a 100 KB note: median wall time of the
// whole process (plain and placed), and the floor of the same rewrite done
// in-process (read, temporary sibling, fsync, rename, folder fsync), with
// the cost of a run that writes nothing (`plonte path`) for the start-up.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

double run_plonte(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "plonte failed\n");
        std::exit(1);
    }
    return took.count();
}

// The rewrite every note write pays for, without process start or parsing.
double floor_write(const fs::path& note, const std::string& entry) {
    const auto start = Clock::now();
    std::string text = read_file(note);
    text += entry;
    const fs::path temp = note.parent_path() / ".bench.plonte-tmp";
    // A fresh file each time, as the note writer makes one.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), note.c_str()) != 0) {
        std::perror("floor write");
        std::exit(1);
    }
    const int dir = open(note.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    return took.count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: append_bench PLONTE [RUNS]\n");
        return 2;
    }
    const std::string plonte = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    char pattern[] = "/tmp/plonte-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path base = pattern;
    const fs::path notebook = base / "notebook";
    fs::create_directories(notebook);
    fs::create_directories(base / "config" / "plonte");
    write_file(base / "config" / "plonte" / "config.toml", "stamp = false\n");
    setenv("HOME", base.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);

    const std::string note = make_note();
    const fs::path note_path = notebook / "log.md";
    struct Variant {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string nb = notebook.string();
    const Variant variants[] = {
        {"plain", {plonte, "append", "- an entry", "log.md", "--notebook", nb}},
        {"placed", {plonte, "append", "- an entry", "log.md", "--under", "Inbox",
                    "--under-bullet", "today", "--notebook", nb}},
    };

    std::vector<double> floor;
    for (int i = 0; i < runs; ++i) {
        if (i % 20 == 0) write_file(note_path, note);
        floor.push_back(floor_write(note_path, "- an entry\n"));
    }
    const double floor_ms = median(floor);
    std::printf("note size: %zu bytes, %d runs each\n", note.size(), runs);
    std::printf("floor (in-process rewrite, 2 fsyncs): %.3f ms\n", floor_ms);
    // What a run costs before any write: process start, settings, target.
    std::vector<double> start_up;
    for (int i = 0; i < runs; ++i) {
        start_up.push_back(run_plonte({plonte, "path", "log.md", "--notebook", notebook.string()}));
    }
    std::printf("plonte path (start-up, no write): %.3f ms\n", median(start_up));
    for (const Variant& variant : variants) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            // Keep the note near 100 KB: restore it every 20 appends.
            if (i % 20 == 0) write_file(note_path, note);
            times.push_back(run_plonte(variant.args));
        }
        const double ms = median(times);
        std::printf("plonte append %-6s: %.3f ms  (%.2fx the floor)\n", variant.name, ms,
                    ms / floor_ms);
    }
    fs::remove_all(base);
    return 0;
}
