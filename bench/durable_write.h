/* The durable replacement every note write pays for, in plain C so that the
 * floor of bench/run costs nothing a C++ runtime would add: read the note,
 * write a temporary sibling, fsync it, rename it over the note, fsync the
 * folder. Shared by the floor program (durable_write.c) and the limit in
 * cmark_parse.cpp, which parses between the read and the write. */
#ifndef PLONTE_BENCH_DURABLE_WRITE_H
#define PLONTE_BENCH_DURABLE_WRITE_H

#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1 /* O_CLOEXEC and O_DIRECTORY under -std=c17 */
#endif

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The note at PATH in a buffer of its size plus ROOM bytes (for an entry);
 * its size in *SIZE. A missing note is empty (the floor of making one).
 * Exits on failure: the floor has no error to recover. */
static char* bench_read_note(const char* path, size_t room, size_t* size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 && errno == ENOENT) {
        *size = 0;
        return (char*)malloc(room + 1);
    }
    if (fd < 0 || fstat(fd, &st) != 0) {
        perror(path);
        exit(1);
    }
    const size_t want = (size_t)st.st_size;
    char* text = (char*)malloc(want + room + 1);
    size_t got = 0;
    while (text != NULL && got < want) {
        const ssize_t n = read(fd, text + got, want - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    if (text == NULL || got != want) {
        perror(path);
        exit(1);
    }
    close(fd);
    *size = got;
    return text;
}

/* TEXT lands under PATH's name durably. */
static void bench_write_durably(const char* path, const char* text, size_t size) {
    char temp[4096];
    char folder[4096];
    const char* slash = strrchr(path, '/');
    const size_t folder_len = slash == NULL ? 0 : (size_t)(slash - path);
    if (folder_len + 32 > sizeof folder) exit(1);
    memcpy(folder, path, folder_len);
    folder[folder_len] = '\0';
    snprintf(temp, sizeof temp, "%s/.plonte-bench.tmp", folder_len == 0 ? "." : folder);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = write(fd, text + done, size - done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    if (fd < 0 || done != size || fsync(fd) != 0 || close(fd) != 0 || rename(temp, path) != 0) {
        perror("durable write");
        unlink(temp);
        exit(1);
    }
    const int dir = open(folder_len == 0 ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) {
        perror("folder fsync");
        exit(1);
    }
    close(dir);
}

/* ENTRY (with a line end, when not empty) appended to the text of SIZE bytes
 * read with room for it; the new size. */
static size_t bench_add_entry(char* text, size_t size, const char* entry) {
    const size_t len = strlen(entry);
    if (len == 0) return size;
    memcpy(text + size, entry, len);
    text[size + len] = '\n';
    return size + len + 1;
}

#endif
