#!/usr/bin/env bash
# Builds the fuzz targets with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/, and runs one of them (or all) for a while, with its seeds and dictionary.
#   fuzz/run.sh TARGET|all [SECONDS]       (default 600 seconds each)
# The targets' own messages are closed off (-close_fd_mask); a crash is kept in
# build-fuzz/crashes/TARGET/, where running the target on it shows the whole report. Copy it
# into fuzz/regressions/TARGET/ once it is fixed, and ctest replays it from then on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
target=${1:?usage: fuzz/run.sh TARGET|all [SECONDS]}
seconds=${2:-600}

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DORVENT_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVENT_SKIP_TEST_DIRS="$(ls "$root/tests" | tr '\n' ';')" >/dev/null
# The configure step writes the names of the targets there.
listed="$build/fuzz/targets.txt"
targets=$(cat "$listed" 2>/dev/null || true)
if [ -z "$targets" ]; then
  echo "fuzz/run.sh: no fuzz targets listed in $listed" >&2
  exit 1
fi
[ "$target" = all ] || targets=$target
for name in $targets; do
  cmake --build "$build" -j "$(nproc)" --target "${name}_fuzz" fake_gsdll >/dev/null
done

for name in $targets; do
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  echo "== $name for ${seconds}s"
  "$build/fuzz/${name}_fuzz" "$corpus" "$root/fuzz/seeds/$name" \
    -dict="$root/fuzz/dictionaries/$name.dict" -max_total_time="$seconds" \
    -artifact_prefix="$crashes/" -print_final_stats=1 -rss_limit_mb=4096 \
    -close_fd_mask=3 2>&1 |
    grep -E "^(stat::|#[0-9]+[[:space:]]+DONE|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Done|.*deadly signal)" || true
done
