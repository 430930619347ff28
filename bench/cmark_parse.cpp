// One cmark_parse_document of a note, the yardstick of the placed edits in
// bench/run: its instructions (less those of "read") and its peak memory.
//   cmark_parse parse FILE   read the note, parse it once, free the tree
//   cmark_parse read FILE    only read the note
#include <cmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cmark_parse parse|read FILE\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string note = std::move(buffer).str();
    if (!in) {
        std::perror(argv[2]);
        return 1;
    }
    if (std::string_view(argv[1]) == "parse") {
        cmark_node* doc = cmark_parse_document(note.data(), note.size(), CMARK_OPT_SOURCEPOS);
        if (!doc) return 1;
        cmark_node_free(doc);
    }
    return 0;
}
