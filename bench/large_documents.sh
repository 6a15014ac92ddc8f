#!/usr/bin/env bash
# Cost that must not grow with the document. bench/make-test-document writes, into the
# scratch folder, a PostScript document of 100 pages of text and drawing (%%Pages: 100), a
# copy of it with only its first page, a one-page document of about 100 MB whose bulk is
# an inline hexadecimal image, and a one-page PDF of about 100 MB whose bulk is an image
# stored as it is. On each, build/translate -t bits (page 1, as always) runs
# against gs -dFirstPage=1 -dLastPage=1 doing the same work (ppmraw, -r72, the same
# anti-aliasing), in pairs, each first in turn, $ORVENT_BENCH_RUNS pairs (5 unless set), every
# run a whole process tree timed by bench/tree-time into a fresh file. Prints the medians of
# wall time, CPU and peak resident set of both trees (peak: the largest process of the tree)
# with their spread, and the median of the pairs' ratios.
# Targets: page 1 of 100 pages at most 1.1 times gs; the 100 MB document at most 1.1 times
# gs, with a peak resident set within 10 MiB of gs's; the 100 MB PDF, which the interpreter
# reads as the file it is, at most 1.05 times gs.
#   bench/large_documents.sh       (build first: scripts/build.sh)
# ORVENT_BENCH_RESAMPLE and ORVENT_BENCH_BUILD work as for bench/render.sh;
# ORVENT_BENCH_MEGABYTES sets the size of the large document (100 unless set).
set -euo pipefail
name=large_documents
. "$(dirname "$0")/common.sh"
runs=${ORVENT_BENCH_RUNS:-5}
megabytes=${ORVENT_BENCH_MEGABYTES:-100}
pages=100
time_target=1.1
pdf_time_target=1.05
memory_target_mib=10

make_scratch
require_build "$tools/make-test-document"
require_commands gs
"$tools/make-test-document" pages "$pages" "$work/pages.ps"
"$tools/make-test-document" pages 1 "$work/one-page.ps"
"$tools/make-test-document" large "$megabytes" "$work/large.ps"
"$tools/make-test-document" large-pdf "$megabytes" "$work/large.pdf"

ours() {
  rm -f "$work/ours.bits"
  time_tree "$build/translate" -t bits "$document" "$work/ours.bits"
}
ghostscript() {
  rm -f "$work/gs.ppm"
  set_gs_command ppmraw 72 1 "$document" "$work/gs.ppm"
  time_tree "${gs_command[@]}"
}
mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k / 1024}'; }

echo "large_documents: $runs pairs each; anti-aliasing: $antialias_label"
echo "whole process trees: medians [lowest, highest]; ratio: median of the pairs' ratios"
printf '%-34s %-6s %8s %-18s %8s %9s\n' document command "wall s" "(spread)" "cpu s" "peak MiB"
# Times one document and prints its two rows; sets ratio, ours_peak, gs_peak and ours_wall.
measure() {
  local label=$1
  document=$2
  run_rounds "$runs" ours ghostscript
  local command
  for command in ours ghostscript; do
    printf '%-34s %-6s %8.3f %-18s %8.3f %9s\n' "$label" "${command/ghostscript/gs}" \
           "$(median ${wall[$command]})" "$(spread_format=%.3f spread ${wall[$command]})" \
           "$(median ${cpu[$command]})" "$(mib "$(median ${peak[$command]})")"
    label=""
  done
  local pair_ratios=($(round_ratios ours ghostscript))
  ratio=$(median "${pair_ratios[@]}")
  ratio_spread=$(spread "${pair_ratios[@]}")
  ours_wall=$(median ${wall[ours]})
  ours_peak=$(median ${peak[ours]})
  gs_peak=$(median ${peak[ghostscript]})
  if [ "$(picture_size "$work/ours.bits")" != "$(picture_size "$work/gs.ppm")" ]; then
    echo "    not the same work: the pictures differ in size (ours $(picture_size "$work/ours.bits"), gs $(picture_size "$work/gs.ppm"))"
  fi
}

measure "page 1 of $pages pages ($(( $(stat -c %s "$work/pages.ps") / 1024 )) KiB)" "$work/pages.ps"
pages_ratio=$ratio pages_spread=$ratio_spread pages_wall=$ours_wall
measure "the same, its first page alone" "$work/one-page.ps"
one_page_wall=$ours_wall
measure "one page of $(awk -v b="$(stat -c %s "$work/large.ps")" 'BEGIN{printf "%.0f", b / 1e6}') MB" \
        "$work/large.ps"
large_ratio=$ratio large_spread=$ratio_spread
memory_over=$(awk -v o="$ours_peak" -v g="$gs_peak" 'BEGIN{printf "%.1f", (o - g) / 1024}')
measure "one PDF page of $(awk -v b="$(stat -c %s "$work/large.pdf")" 'BEGIN{printf "%.0f", b / 1e6}') MB" \
        "$work/large.pdf"
pdf_ratio=$ratio pdf_spread=$ratio_spread

echo
printf 'page 1 of %d pages, ours / gs: %.2f %s   (target: at most %s: %s)\n' "$pages" \
       "$pages_ratio" "$pages_spread" "$time_target" "$(meets "$pages_ratio" "$time_target")"
printf 'ours on %d pages / ours on the first page alone: %.2f\n' "$pages" \
       "$(quotient "$pages_wall" "$one_page_wall")"
printf '%d MB, ours / gs: %.2f %s   (target: at most %s: %s)\n' "$megabytes" "$large_ratio" \
       "$large_spread" "$time_target" "$(meets "$large_ratio" "$time_target")"
printf '%d MB, peak of ours - peak of gs: %s MiB   (target: at most %s: %s)\n' "$megabytes" \
       "$memory_over" "$memory_target_mib" "$(meets "$memory_over" "$memory_target_mib")"
printf '%d MB PDF, ours / gs: %.2f %s   (target: at most %s: %s)\n' "$megabytes" "$pdf_ratio" \
       "$pdf_spread" "$pdf_time_target" "$(meets "$pdf_ratio" "$pdf_time_target")"
