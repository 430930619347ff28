#!/usr/bin/env python3
"""Writes a benchmark notebook: 10,000 notes, about 100 MB, mostly ASCII with
some non-ASCII text, spread over nested folders. Deterministic for a seed.

usage: generate_corpus.py DIR [--notes N] [--seed S]
"""
import argparse
import os
import random

WORDS = (
    "the of and to in is that it was for on are as with his they at be this from have or by one "
    "had not but what all were when we there can an your which their said if do will each about "
    "how up out them then she many some so these would other into has more her two like him see "
    "time could no make than first been its who now people my made over did down only way find "
    "use may water long little very after words called just where most know get through back "
    "garden project meeting notes idea draft review plan budget travel recipe book chapter "
    "kernel compiler parser buffer socket thread memory cache index query folder template"
).split()
NON_ASCII = "Größe Straße café naïve Ærøskøbing Œuvre İstanbul ﬁnance Ελλάδα Москва 東京 ½ déjà vu".split()
RARE_WORD = "xylophonist"
SENTENCE_ENDS = ".!?"


def paragraph(rng, words):
    out = []
    for _ in range(rng.randint(3, 8)):
        n = rng.randint(6, 18)
        sentence = [rng.choice(words) for _ in range(n)]
        if rng.random() < 0.15:
            sentence[rng.randrange(n)] = rng.choice(NON_ASCII)
        sentence[0] = sentence[0].capitalize()
        out.append(" ".join(sentence) + rng.choice(SENTENCE_ENDS))
    return " ".join(out)


def note_text(rng, index, target_size, rare):
    parts = ["---", f"title: Note {index}", f"tags: [bench, n{index % 97}]", "---", "", f"# Note {index}", ""]
    size = sum(len(p) + 1 for p in parts)
    while size < target_size:
        kind = rng.random()
        if kind < 0.15:
            block = f"## {paragraph(rng, WORDS)[:40]}\n"
        elif kind < 0.45:
            block = "\n".join(f"- {paragraph(rng, WORDS)[:rng.randint(20, 120)]}" for _ in range(rng.randint(2, 6))) + "\n"
        else:
            block = paragraph(rng, WORDS) + "\n"
        parts.append(block)
        size += len(block.encode()) + 1
    if rare:
        parts.insert(rng.randint(7, len(parts)), f"A line about the {RARE_WORD.capitalize()} concert.")
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--notes", type=int, default=10_000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    folders = [""] + [f"area{a}" for a in range(8)] + [f"area{a}/sub{b}" for a in range(8) for b in range(6)]
    rare_notes = set(rng.sample(range(args.notes), 5))
    total = 0
    for i in range(args.notes):
        # Mostly ~10 KB, a few large notes so the memory bound is exercised.
        target = rng.randint(3_500, 15_000)
        if i % 1000 == 7:
            target = 1_000_000
        folder = folders[i % len(folders)]
        path = os.path.join(args.dir, folder, f"note-{i:05d}.md")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = note_text(rng, i, target, i in rare_notes).encode()
        with open(path, "wb") as f:
            f.write(data)
        total += len(data)
    print(f"{args.notes} notes, {total / 1e6:.1f} MB in {args.dir}")


if __name__ == "__main__":
    main()
