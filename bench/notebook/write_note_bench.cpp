// Write path: write_note_atomically of a 4 KiB note against the floor of the
// same durable replacement done by hand (write, fsync, rename, fsync of the
// folder). Prints the median time per write of each and their ratio.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "notebook/notebook.hpp"

namespace {

constexpr int runs = 201;

template <class F>
double median_us(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run(i);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool replace_by_hand(const std::string& folder, const std::string& text) {
    const std::string temp = folder + "/.floor.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temp.c_str(), (folder + "/floor.md").c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRATCH-DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "notebook";
    std::filesystem::create_directories(root / "folder");
    const plonte::Notebook notebook = plonte::open_notebook(root.string()).value();
    const plonte::NotebookLock lock =
        plonte::lock_notebook((std::filesystem::path(argv[1]) / "locks").string(), notebook).value();
    const plonte::NotePath note = plonte::resolve_note_path(notebook, "folder/note.md").value();
    const plonte::LockedNote locked(lock, note);

    std::string text(4096, 'x');
    bool ok = true;
    const double ours = median_us([&](int i) {
        text[0] = static_cast<char>('a' + i % 26);
        ok = plonte::write_note_atomically(locked, text).has_value() && ok;
    });
    const std::string folder = (root / "folder").string();
    const double floor = median_us([&](int i) {
        text[0] = static_cast<char>('a' + i % 26);
        ok = replace_by_hand(folder, text) && ok;
    });

    std::printf("write_note_atomically (median): %.1f us\n", ours);
    std::printf("write+fsync+rename+fsync dir:   %.1f us\n", floor);
    std::printf("ratio: %.2f\n", ours / floor);
    return ok ? 0 : 1;
}
