#!/usr/bin/env bash
# Warm conversions: what a long-lived host pays for each conversion after its first. For each
# corpus document, bench/warm-conversions loads the add-on as a host does and converts the
# document $ORVENT_BENCH_CONVERSIONS times (10 unless set) in its one process, into memory,
# timing each conversion; the gs command doing the same work (page 1, ppmraw, -r72, the same
# anti-aliasing, -dEPSCrop for EPS) runs as many times, half of them before the program and
# half after, each a whole process tree timed by bench/tree-time into a fresh file. The program
# itself runs under bench/tree-time too, so that its whole tree (every interpreter worker,
# waited for to its end) is set against the N gs runs added up.
#
# Per document: the median of conversions 2..N with their spread, the first conversion, the
# gs runs' median with their spread, and their ratio (target: at most 0.4); the whole tree of
# the program against the N gs trees; a line of its own where the two pictures differ in size.
# Over the corpus: the medians of those ratios.
#   bench/warm.sh [CORPUS_DIR]     (build first: scripts/build.sh)
# ORVENT_BENCH_RESAMPLE and ORVENT_BENCH_BUILD work as for bench/render.sh.
set -euo pipefail
name=warm
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
conversions=${ORVENT_BENCH_CONVERSIONS:-10}
target=0.4
(( conversions >= 2 )) || die "ORVENT_BENCH_CONVERSIONS must be at least 2"

make_scratch
require_build "$tools/warm-conversions" "$build/Orvent"
require_commands gs
list_corpus "$corpus"

ghostscript() {
  rm -f "$work/gs.ppm"
  set_gs_command ppmraw 72 1 "$document" "$work/gs.ppm"
  time_tree "${gs_command[@]}"
  gs_walls+=("$tree_wall")
  gs_cpus+=("$tree_cpu")
}

echo "warm: $conversions conversions of each document in one process, against as many gs runs; anti-aliasing: $antialias_label"
echo "times: medians [lowest, highest]; later = conversions 2..$conversions"
printf '%-24s %7s %-16s %7s %7s %-16s %6s | %9s %9s %6s\n' document "later s" "(spread)" \
       "first s" "gs s" "(spread)" "ratio" "program s" "N gs s" "ratio"
warm_ratios=()
tree_ratios=()
for document in "${documents[@]}"; do
  gs_walls=() gs_cpus=()
  for (( run = 0; run < conversions / 2; run++ )); do ghostscript; done
  rm -f "$work/ours.bits"
  time_tree "$tools/warm-conversions" "$build/Orvent" "$document" "$conversions" "$work/ours.bits"
  program_wall=$tree_wall
  program_cpu=$tree_cpu
  later=($(awk '$1 > 1 {print $2}' "$work/tree-output"))
  first=$(awk '$1 == 1 {print $2}' "$work/tree-output")
  (( ${#later[@]} == conversions - 1 )) || die "warm-conversions did not report every conversion"
  for (( ; run < conversions; run++ )); do ghostscript; done

  later_median=$(median "${later[@]}")
  gs_median=$(median "${gs_walls[@]}")
  warm_ratio=$(quotient "$later_median" "$gs_median")
  warm_ratios+=("$warm_ratio")
  gs_total=$(printf '%s\n' "${gs_walls[@]}" | awk '{t += $1} END{print t}')
  tree_ratio=$(quotient "$program_wall" "$gs_total")
  tree_ratios+=("$tree_ratio")
  printf '%-24s %7.4f %-16s %7.4f %7.4f %-16s %6.2f | %9.3f %9.3f %6.2f\n' \
         "$(basename "$document")" "$later_median" "$(spread_format=%.4f spread "${later[@]}")" \
         "$first" "$gs_median" "$(spread_format=%.4f spread "${gs_walls[@]}")" "$warm_ratio" \
         "$program_wall" "$gs_total" "$tree_ratio"
  printf '%-24s cpu: program %.3f s, %d gs runs %.3f s\n' "" "$program_cpu" "$conversions" \
         "$(printf '%s\n' "${gs_cpus[@]}" | awk '{t += $1} END{print t}')"
  if [ "$(picture_size "$work/ours.bits")" != "$(picture_size "$work/gs.ppm")" ]; then
    echo "    not the same work: the pictures differ in size (ours $(picture_size "$work/ours.bits"), gs $(picture_size "$work/gs.ppm"))"
  fi
done

echo
corpus_warm=$(median "${warm_ratios[@]}")
printf 'median over the %d documents of a later conversion / a gs run: %.2f %s   (target: at most %s: %s)\n' \
       "${#warm_ratios[@]}" "$corpus_warm" "$(spread "${warm_ratios[@]}")" "$target" \
       "$(meets "$corpus_warm" "$target")"
printf 'median over the %d documents of the program for %d conversions / %d gs runs: %.2f %s\n' \
       "${#tree_ratios[@]}" "$conversions" "$conversions" "$(median "${tree_ratios[@]}")" \
       "$(spread "${tree_ratios[@]}")"
