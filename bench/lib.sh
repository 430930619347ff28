# Shared set-up of the benchmark scripts: the packages, the Release tree in
# build/bench and the small C++ helpers under bench/. Sourced, not run.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
BENCH_TREE=$PLONTE_ROOT/build/bench

# bench_setup [PACKAGE...]: install what the build and the benchmark need
# (GNU time for peak memory), then bring the Release tree up to date.
bench_setup() {
  plonte_ensure_packages "${PLONTE_PACKAGES[@]}" time "$@"
  plonte_build_tree "$BENCH_TREE" -DCMAKE_BUILD_TYPE=Release -DPLONTE_TESTS=OFF
}

# The C++ yardsticks link their C++ runtime in, as plonte does
# (CMakeLists.txt), so that start-up costs both sides the same.
PLONTE_RUNTIME_FLAGS=(-static-libstdc++ -static-libgcc)

# bench_helper NAME SOURCE [FLAGS...]: compile bench/SOURCE, a program of its
# own (C for a .c file, C++ otherwise), into build/bench/NAME when the binary
# is missing, was built with other flags, or is older than the source, the
# shared headers, the generated version header or a file among the flags (an
# archive). The flags follow the source, so an archive given there resolves
# its symbols. The generated headers of the Release tree (the version) are on
# the path.
bench_helper() {
  local out=$BENCH_TREE/$1 src=$PLONTE_ROOT/bench/$2 generated=$BENCH_TREE/generated dep stale=0
  shift 2
  for dep in "$src" "$PLONTE_ROOT/bench/spawn_timer.hpp" "$PLONTE_ROOT/bench/durable_write.h" \
             "$generated/main/cli/version.hpp" "$@"; do
    [ -f "$dep" ] && [ "$dep" -nt "$out" ] && stale=1
  done
  [ "$(cat "$out.flags" 2>/dev/null)" = "$*" ] || stale=1
  [ -x "$out" ] && [ "$stale" = 0 ] && return
  case $src in
    *.c) gcc -std=c17 "$src" "${@:--O2}" -o "$out" >&2 ;;
    *) g++ -std=c++23 -I "$generated" "$src" "${@:--O2}" -o "$out" >&2 ;;
  esac
  printf '%s' "$*" >"$out.flags"
}

# bench_core_link [edits]: in bench_core, what a helper that calls
# plonte_core links after its source: the core of the Release tree, then
# cmark as that tree links it (its archive, or the shared library where the
# tree found none). A helper that runs the edits ("edits") takes the
# inline-pass wrap too, where the core carries it (cmake/cmark.cmake); a
# yardstick that only parses keeps cmark's own call.
bench_core_link() {
  local archive libs
  archive=$(plonte_cache_value "$BENCH_TREE/CMakeCache.txt" PLONTE_CMARK_ARCHIVE)
  bench_core=("$BENCH_TREE/libplonte_core.a")
  if [ -n "$archive" ]; then
    bench_core+=("$archive")
  else
    read -r -a libs <<<"$(pkg-config --libs libcmark)"
    bench_core+=("${libs[@]}")
  fi
  if [ "${1:-}" = edits ] &&
     [[ "$(nm "$BENCH_TREE/libplonte_core.a" 2>/dev/null)" == *" T __wrap_cmark_parse_inlines"* ]]; then
    bench_core+=(-Wl,--wrap=cmark_parse_inlines)
  fi
}

# bench_wrapper_rounds RUNS: scripts/plonte on a build that is up to date
# against the least it must do, a no-op ninja in its tree (build/release) and
# the binary, in RUNS interleaved rounds of `--version`; time_runs' lines
# (--spread --sum: the last is scripts/plonte over the sum of the other two).
# Needs bench_helper time_runs. The first call brings the tree up to date.
bench_wrapper_rounds() {
  local release=$PLONTE_ROOT/build/release
  "$PLONTE_ROOT/scripts/plonte" --version >/dev/null
  "$BENCH_TREE/time_runs" --spread --sum "$1" "$PLONTE_ROOT/scripts/plonte" --version :: \
    ninja -C "$release" :: "$release/plonte" --version
}
