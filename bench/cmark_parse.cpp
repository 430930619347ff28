// The yardsticks of the placed edits in bench/run: cmark parses of a note
// with the allocator plonte gives the parser (its arena, linked from
// plonte_core), and the limit of an edit, the parses it must make and the
// durable write.
//   cmark_parse read FILE                 only read the note
//   cmark_parse parse FILE                read it and parse it once
//   cmark_parse limit PARSES NOTE ENTRY   read the note, parse it, append ENTRY
//                                         and parse it again (PARSES in all,
//                                         1 or 2), write it back durably
// The parses of one run share the arena's memory as an edit's do.
#include <cmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "durable_write.h"
#include "structure/cmark_arena.hpp"

namespace {

void parse(plonte::EditMemory& memory, const char* text, std::size_t size) {
    plonte::CmarkArena arena(memory);
    cmark_node* doc = nullptr;
    // What cmark_parse_document does, with the arena; the arena drops the
    // tree and the parser as plonte's parse does.
    const bool ok = arena.guard([&] {
        cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS, arena.mem());
        cmark_parser_feed(parser, text, size);
        doc = cmark_parser_finish(parser);
    });
    if (!ok || doc == nullptr) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if ((mode == "read" || mode == "parse") && argc == 3) {
        std::size_t size = 0;
        char* text = bench_read_note(argv[2], 0, &size);
        if (mode == "parse") {
            plonte::EditMemory memory;
            parse(memory, text, size);
        }
        std::free(text);
        return 0;
    }
    if (mode == "limit" && argc == 5) {
        const int parses = std::atoi(argv[2]);
        const char* entry = argv[4];
        plonte::EditMemory shared;
        std::size_t size = 0;
        char* text = bench_read_note(argv[3], std::strlen(entry) + 1, &size);
        parse(shared, text, size);
        size = bench_add_entry(text, size, entry);
        if (parses > 1) parse(shared, text, size);
        bench_write_durably(argv[3], text, size);
        std::free(text);
        return 0;
    }
    std::fputs("usage: cmark_parse read|parse FILE | cmark_parse limit PARSES NOTE ENTRY\n", stderr);
    return 2;
}
