// Listing speed: list_notes on a generated notebook of 10,000 notes in 500
// folders, against `find DIR -name '*.md' | sort` on the same tree. Prints
// the median of several runs of each and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

template <class F>
double median_ms(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRATCH-DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "notebook";
    if (!std::filesystem::exists(root)) generate(root);
    const plonte::Notebook notebook = plonte::open_notebook(root.string()).value();

    std::size_t listed = 0;
    const double ours = median_ms([&] { listed = plonte::list_notes(notebook).value().size(); });
    const std::string command = "find '" + root.string() + "' -name '*.md' | LC_ALL=C sort > /dev/null";
    const double find_sort = median_ms([&] {
        if (std::system(command.c_str()) != 0) std::fputs("find | sort failed\n", stderr);
    });

    std::printf("notes listed:          %zu\n", listed);
    std::printf("list_notes (median):   %.2f ms\n", ours);
    std::printf("find | sort (median):  %.2f ms\n", find_sort);
    std::printf("ratio list_notes / find|sort: %.2f\n", ours / find_sort);
    return listed == static_cast<std::size_t>(folders * notes_per_folder) ? 0 : 1;
}
