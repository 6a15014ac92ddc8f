#!/usr/bin/env bash
# Times the batch mode on the corpus (.ps, .eps, .pdf) to PNG: translate -j 1 -o DIR against a
# shell loop of Ghostscript's command line doing the same work (png16m, -r72, page 1 only,
# the same anti-aliasing, -dEPSCrop for an EPS file), and translate -j N -o DIR against
# xargs -P N running the very same gs commands, N the number of cores, in the order given and
# in the order translate hands them out (the largest files first), so that the part of the
# figure that comes of the order alone can be seen. Each side is timed as a
# whole process tree by bench/tree-time (every conversion and every interpreter worker waited
# for to its end; CPU and peak resident set of the whole tree). The commands of a round run
# one right after the other, each first in turn, $ORVENT_BENCH_RUNS rounds (5 unless set),
# each run into a fresh directory; figures are medians with their spread (lowest and
# highest), and a ratio is the median of the rounds' ratios. Each document is taken $ORVENT_BENCH_COPIES times
# (8 unless set: 104 files from the corpus's 13 documents), under names of its own, so that a
# batch holds more files than there are cores, as a batch worth running in parallel does. The
# pictures of -j 1 and of the loop are compared in size; where they differ, the work was not
# the same, and a line says so.
#   bench/batch.sh [CORPUS_DIR]     (build first: scripts/build.sh)
# The figures are taken at the default settings, 4x4 anti-aliasing (ORVENT_BENCH_RESAMPLE=4
# unless set); ORVENT_BENCH_RESAMPLE and ORVENT_BENCH_BUILD work as for bench/render.sh.
set -euo pipefail
name=batch
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
runs=${ORVENT_BENCH_RUNS:-5}
copies=${ORVENT_BENCH_COPIES:-8}
cores=$(nproc)
one_target=0.45
all_target=0.5

make_scratch
require_build
require_commands gs xargs
list_corpus "$corpus"

# The batch: links to the documents, each under $copies names (NAME-K.EXT).
mkdir "$work/batch"
batch=()
for document in "${documents[@]}"; do
  base=$(basename "$document")
  for (( copy = 1; copy <= copies; copy++ )); do
    ln -s "$document" "$work/batch/${base%.*}-$copy.${base##*.}"
    batch+=("$work/batch/${base%.*}-$copy.${base##*.}")
  done
done
documents=("${batch[@]}")

# One record of three fields for each document, the same for the loop and for xargs but for
# the directory; a second -q, which changes nothing, stands where an EPS file has -dEPSCrop.
set_gs_options png16m 72 1
write_gs_list() {
  local list=$1 directory=$2 document crop base
  shift 2
  : > "$list"
  for document in "$@"; do
    crop=-q
    is_eps "$document" && crop=-dEPSCrop
    base=$(basename "$document")
    printf '%s\0' "$crop" "-sOutputFile=$directory/${base%.*}.png" "$document" >> "$list"
  done
}
write_gs_list "$work/gs_one.list" "$work/gs_one" "${documents[@]}"
write_gs_list "$work/gs_all.list" "$work/gs_all" "${documents[@]}"
# translate -j N hands out the largest files first; the peer gets that order too, so that the
# ratio is not that of the order alone.
mapfile -t largest_first < <(for document in "${documents[@]}"; do
                               printf '%s %s\n' "$(stat -L -c %s "$document")" "$document"
                             done | sort -s -k1,1nr | cut -d' ' -f2-)
write_gs_list "$work/gs_largest.list" "$work/gs_largest" "${largest_first[@]}"

# Each command writes into a directory of its own, made afresh before each of its runs.
fresh_output() { rm -rf "$work/${FUNCNAME[1]}"; mkdir "$work/${FUNCNAME[1]}"; }
translate_one() {
  fresh_output
  time_tree "$build/translate" -j 1 -o "$work/translate_one" "${documents[@]}"
}
translate_all() {
  fresh_output
  time_tree "$build/translate" -j "$cores" -o "$work/translate_all" "${documents[@]}"
}
gs_one() {
  fresh_output
  time_tree "$root/bench/gs_loop.sh" "$work/gs_one.list" "${gs_options[@]}"
}
gs_all() {
  fresh_output
  time_tree xargs -0 -n 3 -P "$cores" -a "$work/gs_all.list" "${gs_options[@]}"
}
gs_largest() {
  fresh_output
  time_tree xargs -0 -n 3 -P "$cores" -a "$work/gs_largest.list" "${gs_options[@]}"
}

# The pictures a command wrote, name by name with their sizes.
sizes_of() {
  local png
  for png in "$work/$1"/*.png; do echo "$(basename "$png") $(picture_size "$png")"; done
}

run_rounds "$runs" translate_one gs_one
run_rounds "$runs" translate_all gs_all gs_largest

echo "batch: ${#documents[@]} documents to PNG, $cores cores (N = $cores); $runs rounds each; anti-aliasing: $antialias_label"
echo "whole process trees: medians [lowest, highest]"
printf '%-44s %8s %-18s %8s %10s\n' command "wall s" "(spread)" "cpu s" "peak MiB"
row() {
  printf '%-44s %8.3f %-18s %8.3f %10.1f\n' "$1" "$(median ${wall[$2]})" \
         "$(spread_format=%.3f spread ${wall[$2]})" "$(median ${cpu[$2]})" \
         "$(awk -v k="$(median ${peak[$2]})" 'BEGIN{print k / 1024}')"
}
row "translate -j 1 -o DIR" translate_one
row "gs, one after another in a shell loop" gs_one
row "translate -j $cores -o DIR" translate_all
row "the same gs commands through xargs -P $cores" gs_all
row "the same, the largest files first" gs_largest

one_ratios=($(round_ratios translate_one gs_one))
all_ratios=($(round_ratios translate_all gs_all))
largest_ratios=($(round_ratios translate_all gs_largest))
one_ratio=$(median "${one_ratios[@]}")
all_ratio=$(median "${all_ratios[@]}")
largest_ratio=$(median "${largest_ratios[@]}")
echo
printf 'translate -j 1 / the gs loop: %.2f %s   (target: at most %s: %s)\n' "$one_ratio" \
       "$(spread "${one_ratios[@]}")" "$one_target" "$(meets "$one_ratio" "$one_target")"
printf 'translate -j %d / xargs -P %d: %.2f %s   (target: at most %s: %s)\n' "$cores" "$cores" \
       "$all_ratio" "$(spread "${all_ratios[@]}")" "$all_target" "$(meets "$all_ratio" "$all_target")"
printf 'translate -j %d / xargs -P %d, the largest first: %.2f %s   (the same target: %s)\n' \
       "$cores" "$cores" "$largest_ratio" "$(spread "${largest_ratios[@]}")" \
       "$(meets "$largest_ratio" "$all_target")"
sizes_of translate_one > "$work/sizes-ours"
sizes_of gs_one > "$work/sizes-gs"
if ! diff -q "$work/sizes-ours" "$work/sizes-gs" >/dev/null; then
  echo "not the same work: pictures of a different size (name, ours, gs):"
  join -a 1 -a 2 "$work/sizes-ours" "$work/sizes-gs" | awk '$2 != $3 {print "    " $0}'
fi
