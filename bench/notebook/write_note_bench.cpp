// Write path: write_note_atomically of a 4 KiB note against the floor of the
// same durable replacement done by hand (write, fsync, rename, fsync of the
// folder). Prints the median time per write of each and their ratio.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ratio>
#include <string>

#include "../spawn_timer.hpp"
#include "notebook/notebook.hpp"

namespace {

// With an odd count the median is one measured time: of 201 sorted times, the 101st.
constexpr int runs = 201;

// Replaces folder/floor.md through folder/.floor.tmp and reports whether every step worked.
// O_TRUNC lets each call reuse the temporary name the last rename left free. A single write call
// that writes less than the whole text counts as a failure. Both descriptors are closed on every
// path.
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
    const std::filesystem::path scratch = bench::scratch_argument(argc, argv);
    const std::filesystem::path root = scratch / "notebook";
    std::filesystem::create_directories(root / "folder");
    const plonte::Notebook notebook = plonte::open_notebook(root.string()).value();
    // The lock and the locked note are made once, outside the timed calls, so each timed call
    // covers only the write.
    const plonte::NotebookLock lock = plonte::lock_notebook((scratch / "locks").string(), notebook).value();
    const plonte::NotePath note = plonte::resolve_note_path(notebook, "folder/note.md").value();
    const plonte::LockedNote locked(lock, note);

    std::string text(4096, 'x');
    bool ok = true;
    const double ours = bench::median_call_time<std::micro>(runs, [&](int i) {
        // The first byte cycles through a to z, so each write differs from the one before it.
        text[0] = static_cast<char>('a' + i % 26);
        // The call comes before "&& ok", so every run still writes after a failure. One failure
        // keeps ok false and makes the exit status 1.
        ok = plonte::write_note_atomically(locked, text).has_value() && ok;
    });
    const std::string folder = (root / "folder").string();
    const double floor = bench::median_call_time<std::micro>(runs, [&](int i) {
        text[0] = static_cast<char>('a' + i % 26);
        ok = replace_by_hand(folder, text) && ok;
    });

    std::printf("write_note_atomically (median): %.1f us\n", ours);
    std::printf("write+fsync+rename+fsync dir:   %.1f us\n", floor);
    // Above 1 means write_note_atomically is slower than the floor: 1200 us against 1000 us prints
    // 1.20.
    std::printf("ratio: %.2f\n", ours / floor);
    return ok ? 0 : 1;
}
