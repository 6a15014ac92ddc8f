#!/usr/bin/env bash
# Conversions on many threads of one host: bench/threaded-conversions loads the add-on once
# and converts the same eight corpus documents on each of 8 threads at once (64
# conversions), against one thread doing all 64 (8 rounds of the 8 documents) and against 8
# separate processes of the program, each converting the 8 documents once on one thread, all
# started at once. Every run is a whole process tree timed by bench/tree-time (every
# interpreter worker waited for to its end); the three run in rounds, each first in turn.
#
# Figures: the medians with their spread; one thread / 8 threads (target: at least 5) and
# 8 threads / 8 processes (target: at most 1.3); whether every conversion of a document gave
# the bytes of its first.
#   bench/threads.sh [CORPUS_DIR]     (build first: scripts/build.sh)
# ORVENT_BENCH_RUNS sets the rounds (5), ORVENT_BENCH_RESAMPLE and ORVENT_BENCH_BUILD work as
# for bench/render.sh.
set -euo pipefail
name=threads
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
rounds=${ORVENT_BENCH_RUNS:-5}
threads=8
speedup_target=5
process_target=1.3
documents=()
for leaf in golfer.eps colorcir.ps escher.ps snowflak.ps alphabet.ps ridt91.eps \
            gnuplot-sinc.eps text_graphic_image.pdf; do
  [ -f "$corpus/$leaf" ] || die "no $corpus/$leaf"
  documents+=("$corpus/$leaf")
done

make_scratch
require_build "$tools/threaded-conversions" "$build/Orvent"
program=("$tools/threaded-conversions" "$build/Orvent")

identical=yes
note_identical() {
  grep -q "identical yes" "$work/tree-output" || identical=no
}
one_thread() {
  time_tree "${program[@]}" 1 "$threads" "${documents[@]}"
  note_identical
}
many_threads() {
  time_tree "${program[@]}" "$threads" 1 "${documents[@]}"
  note_identical
}
many_processes() {
  time_tree bash -c 'for (( i = 0; i < $1; i++ )); do "${@:2}" & done; wait' _ "$threads" \
    "${program[@]}" 1 1 "${documents[@]}"
}

echo "threads: ${#documents[@]} documents, each on $threads threads of one process; anti-aliasing: $antialias_label; $rounds rounds"
run_rounds "$rounds" one_thread many_threads many_processes
for command in one_thread many_threads many_processes; do
  printf '%-16s %7.3f s %s\n' "$command" "$(median ${wall[$command]})" "$(spread ${wall[$command]})"
done
speedup=$(median $(round_ratios one_thread many_threads))
versus=$(median $(round_ratios many_threads many_processes))
echo "one thread / $threads threads: $speedup (target: at least $speedup_target: $(meets "$speedup_target" "$speedup"))"
echo "$threads threads / $threads processes: $versus (target: at most $process_target: $(meets "$versus" "$process_target"))"
echo "every conversion of a document gave its first's bytes: $identical"
