#!/usr/bin/env bash
# What a late page and every page of a document cost. The scratch folder gets the bash manual
# as groff sets it (`man -Tps bash`, 87 pages, made here at each run), and
# build/bench/make-test-document writes a PostScript document of 2000 pages of text and
# drawing and one of its first 1000 pages. Each measure runs its commands in rounds, each first
# in turn, $ORVENT_BENCH_RUNS rounds (5 unless set), every run a whole process tree timed by
# bench/tree-time into a fresh folder; times are medians with their spread [lowest, highest],
# ratios the median of the rounds' ratios with theirs.
#
#   late page    translate -p 87 -t bits of the manual against
#                gs -sDEVICE=ppmraw -dFirstPage=87 -dLastPage=87          target: at most 1.2
#   every page   translate --all-pages of the manual to PNG against gs -sDEVICE=png16m writing
#                every page (-o page%02d.png)                              target: at most 1.1
#                the same of the corpus's libtasn1-manual.pdf, against gs and against
#                pdftoppm -png                                   target: at most 1.0 of each
#   linear       translate --all-pages to PNG of the 2000 pages against its first 1000 pages
#                                                                          target: at most 2.2
#
#   bench/all_pages.sh [CORPUS_DIR]       (build first: scripts/build.sh)
# ORVENT_BENCH_RESAMPLE (4 for the headline figures) and ORVENT_BENCH_BUILD work as for
# bench/render.sh.
set -euo pipefail
name=all_pages
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
runs=${ORVENT_BENCH_RUNS:-5}
late=87

make_scratch
require_build "$tools/make-test-document"
require_commands gs pdftoppm man groff
manual="$work/bash.ps"
man -Tps bash > "$manual" 2>/dev/null ||
  die "man -Tps bash failed (scripts/setup.sh installs man-db and groff-base)"
(( $(grep -c '^%%Page:' "$manual") >= late )) ||
  die "the bash manual has fewer than $late pages here"
pdf="$corpus/libtasn1-manual.pdf"
[ -f "$pdf" ] || die "no $pdf"
"$tools/make-test-document" pages 2000 "$work/pages-2000.ps"
"$tools/make-test-document" pages 1000 "$work/pages-1000.ps"

fresh() { rm -rf "$work/$1"; mkdir -p "$work/$1"; }

ours_late() {
  rm -f "$work/ours-late.bits"
  time_tree "$build/translate" -p "$late" -t bits "$manual" "$work/ours-late.bits"
}
gs_late() {
  rm -f "$work/gs-late.ppm"
  set_gs_command ppmraw 72 "$late" "$manual" "$work/gs-late.ppm"
  time_tree "${gs_command[@]}"
}
# Every page of $document, as each side names them.
ours_every() {
  fresh ours-every
  time_tree "$build/translate" --all-pages "$document" "$work/ours-every/page.png"
}
gs_every() {
  fresh gs-every
  time_tree gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sPAPERSIZE=letter \
    "${gs_antialias[@]}" -o "$work/gs-every/page%02d.png" "$document"
}
poppler_every() {
  fresh pdftoppm-every
  time_tree pdftoppm "${pdftoppm_antialias[@]}" -r 72 -png "$document" "$work/pdftoppm-every/page"
}
ours_2000() {
  fresh ours-2000
  time_tree "$build/translate" --all-pages "$work/pages-2000.ps" "$work/ours-2000/page.png"
}
ours_1000() {
  fresh ours-1000
  time_tree "$build/translate" --all-pages "$work/pages-1000.ps" "$work/ours-1000/page.png"
}

files_in() { find "$work/$1" -type f | wc -l; }
ratio_line() {  # LABEL OURS PEER TARGET
  local ratios=($(round_ratios "$2" "$3")) r
  r=$(median "${ratios[@]}")
  printf '%-44s ours %7.3f s %-17s %-9s %7.3f s %-17s ratio %.2f %s   (target: at most %s: %s)\n' \
    "$1" "$(median ${wall[$2]})" "$(spread_format=%.3f spread ${wall[$2]})" "${3%%_*}" \
    "$(median ${wall[$3]})" "$(spread_format=%.3f spread ${wall[$3]})" "$r" \
    "$(spread "${ratios[@]}")" "$4" "$(meets "$r" "$4")"
}

echo "all_pages: $runs rounds each; anti-aliasing: $antialias_label"

run_rounds "$runs" ours_late gs_late
ratio_line "page $late of man bash (bits / ppmraw)" ours_late gs_late 1.2
[ "$(picture_size "$work/ours-late.bits")" = "$(picture_size "$work/gs-late.ppm")" ] ||
  echo "    not the same work: ours $(picture_size "$work/ours-late.bits")," \
       "gs $(picture_size "$work/gs-late.ppm")"

document=$manual
run_rounds "$runs" ours_every gs_every
ratio_line "every page of man bash (PNG)" ours_every gs_every 1.1
[ "$(files_in ours-every)" = "$(files_in gs-every)" ] ||
  echo "    not the same work: ours wrote $(files_in ours-every) files, gs $(files_in gs-every)"

document=$pdf
run_rounds "$runs" ours_every gs_every poppler_every
ratio_line "every page of $(basename "$pdf") (PNG)" ours_every gs_every 1.0
ratio_line "" ours_every poppler_every 1.0
[ "$(files_in ours-every)" = "$(files_in gs-every)" ] ||
  echo "    not the same work: ours wrote $(files_in ours-every) files, gs $(files_in gs-every)"

run_rounds "$runs" ours_2000 ours_1000
ratio_line "every page: 2000 pages against 1000 (PNG)" ours_2000 ours_1000 2.2
[ "$(files_in ours-2000)" = 2000 ] && [ "$(files_in ours-1000)" = 1000 ] ||
  echo "    not the same work: $(files_in ours-2000) and $(files_in ours-1000) files written"
