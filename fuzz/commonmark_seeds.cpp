// Writes the Markdown input of every CommonMark example to a file of its own,
// example-NNNN.md in file order, for scripts/fuzz to seed the note targets
// with. The tests read the same examples through the same splitter.
//
//   commonmark_seeds EXAMPLES_FILE OUT_FOLDER
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/commonmark_split.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: commonmark_seeds EXAMPLES_FILE OUT_FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    if (!(in && text << in.rdbuf())) {
        std::fprintf(stderr, "commonmark_seeds: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const auto& example : plonte::test_support::parse_commonmark_examples(text.str())) {
        char name[32];
        std::snprintf(name, sizeof name, "/example-%04d.md", example.number);
        const std::string path = argv[2] + std::string(name);
        std::ofstream out(path, std::ios::binary);
        if (!(out << example.markdown) || !out.flush()) {
            std::fprintf(stderr, "commonmark_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
