// Listing speed: list_notes on a generated notebook of 10,000 notes in 500
// folders, against `find DIR -name '*.md' | sort` on the same tree. Prints
// the median of several runs of each and their ratio.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ratio>
#include <string>

#include "../spawn_timer.hpp"
#include "notebook/notebook.hpp"

namespace {

constexpr int folders = 500;
constexpr int notes_per_folder = 20;
constexpr int runs = 21;

// 25 top folders of 20 subfolders each, 20 notes per subfolder, and a few
// files the listing must skip.
void generate(const std::filesystem::path& root) {
    for (int f = 0; f < folders; ++f) {
        const auto folder = root / ("area-" + std::to_string(f / 20)) / ("topic-" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int n = 0; n < notes_per_folder; ++n)
            std::ofstream(folder / ("note-" + std::to_string(n) + ".md")) << "# Note " << n << "\n";
        std::ofstream(folder / "attachment.png") << "x";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root =
        std::filesystem::path(bench::scratch_argument(argc, argv)) / "notebook";
    if (!std::filesystem::exists(root)) generate(root);
    const plonte::Notebook notebook = plonte::open_notebook(root.string()).value();

    std::size_t listed = 0;
    const double ours = bench::median_call_time<std::milli>(
        runs, [&](int) { listed = plonte::list_notes(notebook).value().size(); });
    const std::string command = "find '" + root.string() + "' -name '*.md' | LC_ALL=C sort > /dev/null";
    const double find_sort = bench::median_call_time<std::milli>(runs, [&](int) {
        if (std::system(command.c_str()) != 0) std::fputs("find | sort failed\n", stderr);
    });

    std::printf("notes listed:          %zu\n", listed);
    std::printf("list_notes (median):   %.2f ms\n", ours);
    std::printf("find | sort (median):  %.2f ms\n", find_sort);
    std::printf("ratio list_notes / find|sort: %.2f\n", ours / find_sort);
    return listed == static_cast<std::size_t>(folders * notes_per_folder) ? 0 : 1;
}
