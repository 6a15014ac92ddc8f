#!/usr/bin/env bash
# Times the batch mode: the corpus (.ps, .eps, .pdf) converted to PNG by translate -j 1 -o DIR
# and by translate -j $(nproc) -o DIR, against a shell loop of Ghostscript's own command line
# writing a PNG of each page, in one run; prints the three wall times and the speed-ups.
#   bench/batch.sh [BUILD_DIR [CORPUS_DIR]]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
corpus=${2:-$root/../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/plain_settings.sh"
[ -d "$corpus" ] || { echo "batch: no corpus at $corpus"; exit 1; }
command -v gs >/dev/null || { echo "batch: gs is missing (apt-get install ghostscript)"; exit 1; }
[ -x "$build/translate" ] || { echo "batch: no $build/translate; build first"; exit 1; }
cores=$(nproc)

documents=()
for document in "$corpus"/*.ps "$corpus"/*.eps "$corpus"/*.pdf; do
  [ -f "$document" ] && documents+=("$document")
done

gs_loop() {
  local out=$1
  mkdir -p "$out"
  for document in "${documents[@]}"; do
    name=$(basename "${document%.*}")
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sPAPERSIZE=letter \
       -o "$out/$name.png" "$document" >/dev/null 2>&1 || echo "batch: gs failed on $document"
  done
}

translate_batch() {
  local jobs=$1 out=$2
  "$build/translate" -j "$jobs" -o "$out" "${documents[@]}" >"$work/translate.log" 2>&1 ||
    { echo "batch: translate -j $jobs failed:"; cat "$work/translate.log"; exit 1; }
}

# Best of three wall times, in seconds, each run into a fresh directory.
best_of_three() {
  local best="" run
  for run in 1 2 3; do
    rm -rf "$work/out"
    local start end took
    start=$(date +%s.%N)
    "$@" "$work/out"
    end=$(date +%s.%N)
    took=$(awk "BEGIN{print $end - $start}")
    if [ -z "$best" ] || awk "BEGIN{exit !($took < $best)}"; then best=$took; fi
  done
  echo "$best"
}

one=$(best_of_three translate_batch 1)
all=$(best_of_three translate_batch "$cores")
peer=$(best_of_three gs_loop)

printf 'corpus: %d documents; %d cores\n' "${#documents[@]}" "$cores"
printf '%-40s %8.3f s\n' "translate -j 1 -o DIR" "$one"
printf '%-40s %8.3f s\n' "translate -j $cores -o DIR" "$all"
printf '%-40s %8.3f s\n' "gs -sDEVICE=png16m -r72, one after another" "$peer"
printf 'speed-up of -j %d over -j 1: %.2f x\n' "$cores" "$(awk "BEGIN{print $one / $all}")"
printf 'speed-up of -j %d over the gs loop: %.2f x\n' "$cores" "$(awk "BEGIN{print $peer / $all}")"
printf 'speed-up of -j 1 over the gs loop: %.2f x\n' "$(awk "BEGIN{print $peer / $one}")"
