#!/usr/bin/env python3
"""Writes the large notes of bench/run, each in a notebook folder of its own:

  DIR/list-100kb/list.md  list-heavy: level-2 sections of four bullets, a task
  DIR/list-1mb/list.md    and a paragraph each, about 100 KB, 1 MB and 10 MB
  DIR/list-10mb/list.md
  DIR/nested-10mb/list.md deeply nested: level-2 sections, each one list of
                          bullets nested 16 deep ending in the same four
                          bullets and task, then a paragraph; about 10 MB
  DIR/prose-200mb/prose.md  about 200 MB of prose, mostly ASCII with some
                          non-ASCII words; the rare word only once, near the end

Deterministic for a seed.

usage: generate_large.py DIR [--seed S]
"""
import argparse
import os
import random

from generate_corpus import RARE_WORD, WORDS, paragraph


def section(s):
    lines = [f"## Section {s:05d}", ""]
    lines += [f"- item {s:05d}-{b} with a few words of text" for b in range(4)]
    lines += [f"- [ ] task {s:05d} to do", "", "A paragraph of prose after the list.", "", ""]
    return "\n".join(lines)


NESTING = 16


def nested_section(s):
    # The same bullets and task as section() at the bottom of the nesting,
    # so that the placed edits of bench/run find them alike.
    lines = [f"## Section {s:05d}", ""]
    lines += [f"{'  ' * d}- level {d} of section {s:05d}" for d in range(NESTING)]
    pad = "  " * NESTING
    lines += [f"{pad}- item {s:05d}-{b} with a few words of text" for b in range(4)]
    lines += [f"{pad}- [ ] task {s:05d} to do", "", "A paragraph of prose after the list.", "", ""]
    return "\n".join(lines)


def write_list(path, size, make_section=section):
    with open(path, "w", encoding="utf-8") as out:
        written, s = out.write("# Journal\n\n"), 0
        while written < size:
            written += out.write(make_section(s))
            s += 1


def write_prose(path, size, rng):
    # A few megabytes of distinct paragraphs, cycled: the scan cost does not
    # depend on text repeating, and the generation stays quick.
    chunks = []
    for _ in range(4):
        text, length = [], 0
        while length < 1 << 20:
            p = paragraph(rng, WORDS) + "\n\n"
            text.append(p)
            length += len(p.encode("utf-8"))
        chunks.append("".join(text).encode("utf-8"))
    assert RARE_WORD.encode() not in b"".join(chunks)
    with open(path, "wb") as out:
        written, k = out.write(b"# Prose\n\n"), 0
        while written < size:
            written += out.write(chunks[k % len(chunks)])
            k += 1
        out.write(f"The {RARE_WORD.capitalize()} came last.\n".encode())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--seed", type=int, default=18)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    for name, size in (("list-100kb", 100_000), ("list-1mb", 1_000_000), ("list-10mb", 10_000_000)):
        os.makedirs(os.path.join(args.dir, name), exist_ok=True)
        write_list(os.path.join(args.dir, name, "list.md"), size)
    os.makedirs(os.path.join(args.dir, "nested-10mb"), exist_ok=True)
    write_list(os.path.join(args.dir, "nested-10mb", "list.md"), 10_000_000, nested_section)
    os.makedirs(os.path.join(args.dir, "prose-200mb"), exist_ok=True)
    write_prose(os.path.join(args.dir, "prose-200mb", "prose.md"), 200_000_000, rng)


if __name__ == "__main__":
    main()
