#!/usr/bin/env bash
# Times `plonte search` against grep and ripgrep (both single-threaded) and
# `plonte list` against find | sort on a generated 10,000-note corpus, with
# peak memory. Best of several warm runs.
#
# usage: bench/search/run.sh [CORPUS_DIR]   (default: /tmp/plonte-bench-corpus)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
corpus=${1:-/tmp/plonte-bench-corpus}
runs=${RUNS:-5}

. "$root/scripts/setup.sh"
ensure_packages "${PLONTE_PACKAGES[@]}"
# ripgrep is only a point of comparison, never a build dependency.
command -v rg >/dev/null 2>&1 || ensure_packages ripgrep
build_tree "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DPLONTE_TESTS=OFF
plonte=$root/build/bench/plonte

[ -d "$corpus" ] || python3 "$here/generate_corpus.py" "$corpus"
echo "corpus: $(find "$corpus" -name '*.md' -type f | wc -l) notes, $(du -sh --apparent-size "$corpus" | cut -f1);" \
  "largest note $(find "$corpus" -name '*.md' -type f -printf '%s\n' | sort -n | tail -1) bytes"

# best_of LABEL CMD...: the fastest wall time and the peak resident set of that run.
best_of() {
  local label=$1 best_s="" best_kb="" out s kb
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$timing" -f '%e %M' "$@" >/dev/null 2>/dev/null || true
    out=$(tail -1 "$timing")
    s=${out% *}
    kb=${out#* }
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s best_kb=$kb; fi
  done
  printf '  %-28s %6.2f s  %8d KB peak\n' "$label" "$best_s" "$best_kb"
}

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

# Warm the page cache once so every tool reads from memory.
cat $(find "$corpus" -name '*.md' -type f) >/dev/null

for query in xylophonist the größe; do
  echo "search \"$query\" ($("$plonte" search --notebook "$corpus" -- "$query" | wc -l) matches)"
  best_of "plonte search" "$plonte" search --notebook "$corpus" -- "$query"
  best_of "grep -rilF" grep -rilF -- "$query" "$corpus"
  best_of "rg -i -l -F -j1" rg -i -l -F -j1 -- "$query" "$corpus"
done

echo "list"
best_of "plonte list" "$plonte" list --notebook "$corpus"
best_of "find | sort" sh -c 'find "$1" -name "*.md" -type f | sort' sh "$corpus"
