#!/usr/bin/env bash
# What the worker's sandbox costs a single conversion in a fresh process.
#
# First build/bench/confinement-cost: each step of setting it up, timed inside fresh
# processes, and the whole life of such a process against a plain one, for a `--single`
# worker and for a copy of a template, 200 pairs.
#
# Then the same conversion, translate -t bits of each document of the corpus, with the
# installed worker, confined as it always is, and with the test build of the worker
# (build/tests/workers/orvent_gs_worker_confined, beside a copy of the adapter in the scratch
# folder that ORVENT_LIB_DIR names) told to refuse every layer (ORVENT_SANDBOX_REFUSE=all,
# which only the test builds read), in rounds, each first in turn, $ORVENT_BENCH_RUNS rounds
# (41 unless set: a few milliseconds are to be told from a run's own swing), every run a
# whole process tree timed by bench/tree-time. Per document: the median of the rounds'
# differences, with their spread, for the wall time and for the tree's CPU; over the corpus,
# the median of the documents'. Target: at most 5 ms.
#
#   bench/confinement.sh [CORPUS_DIR]            (build first: scripts/build.sh)
#   ORVENT_BENCH_BUILD=DIR                       the build to measure (build/ unless set)
set -euo pipefail
name=confinement
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
target_ms=5

make_scratch
require_build "$tools/confinement-cost"
list_corpus "$corpus"

"$tools/confinement-cost" 200
echo

runs=${ORVENT_BENCH_RUNS:-41}
make_unconfined_lib

plain() {
  rm -f "$work/plain.bits"
  ORVENT_LIB_DIR="$unconfined_lib" ORVENT_SANDBOX_REFUSE=all \
    time_tree "$build/translate" -t bits "$document" "$work/plain.bits"
}
confined() {
  rm -f "$work/confined.bits"
  time_tree "$build/translate" -t bits "$document" "$work/confined.bits"
}

# The confined run's time less the plain one's, round by round, in milliseconds, of the
# figures named (wall or cpu).
differences_ms() {
  local -n figures=$1
  paste -d ' ' <(printf '%s\n' ${figures[confined]}) <(printf '%s\n' ${figures[plain]}) |
    awk '{printf "%.2f ", ($1 - $2) * 1000}'
}

echo "translate -t bits, the installed worker, confined, against the test worker refusing every layer, $runs rounds a document"
printf '%-24s %-26s %-26s %-22s %s\n' document "plain (s)" "confined (s)" "added (ms)" \
  "added CPU (ms)"
medians=()
cpu_medians=()
for document in "${documents[@]}"; do
  run_rounds "$runs" plain confined
  cmp -s "$work/plain.bits" "$work/confined.bits" || die "the pictures of $document differ"
  added=$(differences_ms wall)
  added_cpu=$(differences_ms cpu)
  medians+=("$(median $added)")
  cpu_medians+=("$(median $added_cpu)")
  printf '%-24s %-26s %-26s %-22s %s\n' "$(basename "$document")" \
    "$(median ${wall[plain]}) $(spread_format=%.3f spread ${wall[plain]})" \
    "$(median ${wall[confined]}) $(spread_format=%.3f spread ${wall[confined]})" \
    "$(median $added) $(spread $added)" "$(median $added_cpu) $(spread $added_cpu)"
done
overall=$(median "${medians[@]}")
echo "over the corpus: the sandbox adds $overall ms to a conversion, $(median "${cpu_medians[@]}")" \
     "ms of CPU (medians of the documents' medians; target at most $target_ms ms:" \
     "$(meets "$overall" "$target_ms"))"
