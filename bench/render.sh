#!/usr/bin/env bash
# Times build/translate -t bits on each corpus document against Ghostscript's own command line
# doing the same work (page 1 only, the same resolution and anti-aliasing, -dEPSCrop for an
# EPS file, whose picture ours crops to its bounding box), and against pdftoppm on the PDFs.
# Every run is timed as a whole process tree by bench/tree-time: every process the command
# starts is waited for to its end, also the interpreter's worker that our host does not wait
# for, and the CPU is the whole tree's.
#
# The commands run in rounds, one right after another and each first in turn, $ORVENT_BENCH_RUNS
# rounds per document (9 unless set), each run into a fresh file: a busy moment of the
# machine falls on the whole round, and a document's ratio is the median of its rounds'
# ratios, shown with their spread (lowest and highest). Over the corpus: the median of the
# documents' ratios. Each document's pictures are compared in size; where they differ, the
# work was not the same, and the line says so.
#
# Then, in as many runs more with bench/libgs-call-timer.so preloaded into every process of
# the tree: the share of the wall time in which no process of the tree was inside a call into
# Ghostscript's library, for ours and for the gs command; for ours also the share from the
# first such call on (which leaves out starting the host). Ours runs those with the worker
# outside its sandbox (bench/common.sh, make_unconfined_lib), whose tmpfs and Landlock rules
# would keep the log from the scratch folder; bench/confinement.sh measures the sandbox.
#
#   bench/render.sh [CORPUS_DIR]                 (build first: scripts/build.sh)
#   ORVENT_BENCH_RESAMPLE=0|2|4                  anti-aliasing of both sides (4x4 unless set)
#   ORVENT_BENCH_RESOLUTION=DPI                  72 unless set; else translate --resolution DPI
#   ORVENT_BENCH_BUILD=DIR                       the build to measure (build/ unless set)
set -euo pipefail
name=render
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
runs=${ORVENT_BENCH_RUNS:-9}
resolution=${ORVENT_BENCH_RESOLUTION:-72}
target=1.0

make_scratch
require_build "$tools/libgs-call-timer.so"
make_unconfined_lib
require_commands gs pdftoppm
list_corpus "$corpus"
ours_options=()
if [ "$resolution" != 72 ]; then
  require_translate_option --resolution "$resolution" "${documents[0]}"
  ours_options=(--resolution "$resolution")
fi

ours() {
  rm -f "$work/ours.bits"
  time_tree "$build/translate" "${ours_options[@]}" -t bits "$document" "$work/ours.bits"
}
ghostscript() {
  rm -f "$work/gs.ppm"
  set_gs_command ppmraw "$resolution" 1 "$document" "$work/gs.ppm"
  time_tree "${gs_command[@]}"
}
poppler() {
  rm -f "$work/pdftoppm.ppm"
  set_pdftoppm_command "$resolution" 1 "$document" "$work/pdftoppm"
  time_tree "${pdftoppm_command[@]}"
}

# The shares outside Ghostscript's calls of the last run, from the calls its tree logged:
# "WHOLE_TREE FROM_FIRST_CALL", in per cent of the wall time.
outside_shares() {
  [ -s "$work/calls" ] || die "no call into Ghostscript was logged; is the preload working?"
  # A call that never returned ends where its process was killed; one of a process that was
  # not killed is left out (it counts as time outside, never as time inside).
  awk '$3 == "killed" { killed[$1] = $2; next }
       $3 == "open" { opened[$1 " " $2] = 1; next }
       { closed[$1 " " $2] = 1; print }
       END { for (call in opened) if (!(call in closed)) {
               split(call, part, " ")
               if (part[1] in killed) print part[1], part[2], killed[part[1]]
             } }' "$work/calls" |
  sort -k2,2g | awk -v start="$tree_start" -v end="$tree_end" '
    {
      begin = $2 < start ? start : $2
      finish = $3 > end ? end : $3
      if (finish <= begin) next
      if (!seen) first = begin
      if (seen && begin <= merged_end) {
        if (finish > merged_end) merged_end = finish
      } else {
        if (seen) inside += merged_end - merged_begin
        merged_begin = begin; merged_end = finish; seen = 1
      }
    }
    END {
      if (seen) inside += merged_end - merged_begin
      wall = end - start
      printf "%.2f %.2f\n", 100 * (wall - inside) / wall, 100 * (end - first - inside) / (end - first)
    }'
}
ours_share() {
  rm -f "$work/ours.bits" "$work/calls"
  ORVENT_LIB_DIR="$unconfined_lib" ORVENT_SANDBOX_REFUSE=all \
    ORVENT_GS_TIMER_OUT="$work/calls" LD_PRELOAD="$tools/libgs-call-timer.so" \
    time_tree "$build/translate" "${ours_options[@]}" -t bits "$document" "$work/ours.bits"
  read -r tree_share first_call_share < <(outside_shares)
  ours_tree_shares+=("$tree_share")
  ours_first_call_shares+=("$first_call_share")
}
ghostscript_share() {
  rm -f "$work/gs.ppm" "$work/calls"
  set_gs_command ppmraw "$resolution" 1 "$document" "$work/gs.ppm"
  ORVENT_GS_TIMER_OUT="$work/calls" LD_PRELOAD="$tools/libgs-call-timer.so" \
    time_tree "${gs_command[@]}"
  read -r tree_share _ < <(outside_shares)
  gs_tree_shares+=("$tree_share")
}

echo "render: $runs rounds per document at $resolution dpi; anti-aliasing: $antialias_label"
echo "times: medians of whole process trees; ratios: median of the rounds' ratios [lowest, highest]"
printf '%-24s %7s %7s %6s %-14s %8s %8s | %10s %6s %-14s\n' document "ours s" "gs s" "ratio" \
       "(spread)" "ours cpu" "gs cpu" "pdftoppm s" "ratio" "(spread)"
ratios=()
poppler_ratios=()
mismatched=()
all_ours_tree=() all_ours_first=() all_gs_tree=()
declare -A shares
for document in "${documents[@]}"; do
  commands=(ours ghostscript)
  [[ $document == *.pdf ]] && commands+=(poppler)
  run_rounds "$runs" "${commands[@]}"
  pair_ratios=($(round_ratios ours ghostscript))
  ratio=$(median "${pair_ratios[@]}")
  ratios+=("$ratio")
  line=$(printf '%-24s %7.3f %7.3f %6.2f %-14s %8.3f %8.3f' "$(basename "$document")" \
         "$(median ${wall[ours]})" "$(median ${wall[ghostscript]})" "$ratio" \
         "$(spread "${pair_ratios[@]}")" "$(median ${cpu[ours]})" "$(median ${cpu[ghostscript]})")
  sizes="ours $(picture_size "$work/ours.bits"), gs $(picture_size "$work/gs.ppm")"
  same=$([ "$(picture_size "$work/ours.bits")" = "$(picture_size "$work/gs.ppm")" ] && echo yes || echo no)
  if [[ $document == *.pdf ]]; then
    poppler_pair_ratios=($(round_ratios ours poppler))
    poppler_ratio=$(median "${poppler_pair_ratios[@]}")
    poppler_ratios+=("$poppler_ratio")
    line+=$(printf ' | %10.3f %6.2f %-14s' "$(median ${wall[poppler]})" "$poppler_ratio" \
            "$(spread "${poppler_pair_ratios[@]}")")
    sizes+=", pdftoppm $(picture_size "$work/pdftoppm.ppm")"
    [ "$(picture_size "$work/ours.bits")" = "$(picture_size "$work/pdftoppm.ppm")" ] || same=no
  fi
  echo "$line"
  if [ "$same" = no ]; then
    echo "    not the same work: the pictures differ in size ($sizes)"
    mismatched+=("$(basename "$document")")
  fi
  ours_tree_shares=() ours_first_call_shares=() gs_tree_shares=()
  run_rounds "$runs" ours_share ghostscript_share
  shares[$document]="$(median "${ours_tree_shares[@]}") $(median "${ours_first_call_shares[@]}") $(median "${gs_tree_shares[@]}")"
  all_ours_tree+=("$(median "${ours_tree_shares[@]}")")
  all_ours_first+=("$(median "${ours_first_call_shares[@]}")")
  all_gs_tree+=("$(median "${gs_tree_shares[@]}")")
done

echo
if (( ${#mismatched[@]} > 0 )); then
  echo "pictures of a different size from a peer's (not the same work): ${mismatched[*]}"
else
  echo "every picture has the size of the peers' pictures"
fi
corpus_ratio=$(median "${ratios[@]}")
printf 'median over the %d documents of ours / gs: %.2f %s   (target: at most %s: %s)\n' \
       "${#ratios[@]}" "$corpus_ratio" "$(spread "${ratios[@]}")" "$target" \
       "$(meets "$corpus_ratio" "$target")"
printf 'median over the %d PDFs of ours / pdftoppm: %.2f %s\n' "${#poppler_ratios[@]}" \
       "$(median "${poppler_ratios[@]}")" "$(spread "${poppler_ratios[@]}")"

echo
echo "time in which no process of the tree was inside a call into Ghostscript, median of $runs runs:"
printf '%-24s %12s %16s %12s\n' document "ours, tree" "ours, 1st call" "gs, tree"
for document in "${documents[@]}"; do
  read -r tree first gs_tree <<<"${shares[$document]}"
  printf '%-24s %11.1f%% %15.1f%% %11.1f%%\n' "$(basename "$document")" "$tree" "$first" "$gs_tree"
done
printf '%-24s %11.1f%% %15.1f%% %11.1f%%\n' "median" "$(median "${all_ours_tree[@]}")" \
       "$(median "${all_ours_first[@]}")" "$(median "${all_gs_tree[@]}")"
