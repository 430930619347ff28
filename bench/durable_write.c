/* The floor of bench/run: the durable replacement of a note and nothing else.
 *   durable_write NOTE ENTRY   the note with ENTRY and a line end appended
 *                              (an empty ENTRY adds nothing) */
#include "durable_write.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: durable_write NOTE ENTRY\n", stderr);
        return 2;
    }
    size_t size = 0;
    char* text = bench_read_note(argv[1], strlen(argv[2]) + 1, &size);
    size = bench_add_entry(text, size, argv[2]);
    bench_write_durably(argv[1], text, size);
    free(text);
    return 0;
}
