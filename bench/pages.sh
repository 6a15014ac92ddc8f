#!/usr/bin/env bash
# What a page other than the first, and a finer resolution, cost.
#
#   bench/pages.sh page [CORPUS_DIR]
#     Page $ORVENT_BENCH_PAGE (30 unless set) of the corpus's libtasn1-manual.pdf against its
#     page 1, through translate --page N, and the same two pages through gs (-dFirstPage,
#     -dLastPage) and pdftoppm (-f, -l) for scale; all six commands in rounds, each first in
#     turn, $ORVENT_BENCH_RUNS rounds (9 unless set), every run a whole process tree timed by
#     bench/tree-time into a fresh file. Ratios: medians of the rounds' ratios, with their
#     spread. Target: ours on the later page at most 1.3 times ours on page 1.
#   bench/pages.sh resolution [CORPUS_DIR]
#     bench/render.sh at $ORVENT_BENCH_RESOLUTION dpi (150 unless set), through
#     translate --resolution, gs -r and pdftoppm -r: the same rounds, ratios and shares as at
#     72 dpi. Target: median ratio against gs at most 1.0.
#
#   bench/pages.sh [all [CORPUS_DIR]]
#     Both of the above in one run, the page first.
#
# Both say so, and print no figures, when this build's translate lacks the option.
# ORVENT_BENCH_RESAMPLE and ORVENT_BENCH_BUILD work as for bench/render.sh.
set -euo pipefail
name=pages
. "$(dirname "$0")/common.sh"
mode=${1:-}
corpus=${2:-$root/../shared/corpus}

case $mode in
  ""|all) "$0" page "$corpus" && exec "$0" resolution "$corpus" ;;
  resolution) ORVENT_BENCH_RESOLUTION=${ORVENT_BENCH_RESOLUTION:-150} exec "$root/bench/render.sh" "$corpus" ;;
  page) ;;
  *) echo "usage: bench/pages.sh [page|resolution|all] [CORPUS_DIR]" >&2; exit 2 ;;
esac

runs=${ORVENT_BENCH_RUNS:-9}
page=${ORVENT_BENCH_PAGE:-30}
target=1.3
document="$corpus/libtasn1-manual.pdf"
make_scratch
require_build
require_commands gs pdftoppm
[ -f "$document" ] || die "no $document"
require_translate_option --page "$page" "$document"

ours_on() {
  rm -f "$work/ours-$1.bits"
  time_tree "$build/translate" --page "$1" -t bits "$document" "$work/ours-$1.bits"
}
gs_on() {
  rm -f "$work/gs-$1.ppm"
  set_gs_command ppmraw 72 "$1" "$document" "$work/gs-$1.ppm"
  time_tree "${gs_command[@]}"
}
poppler_on() {
  rm -f "$work/pdftoppm-$1.ppm"
  set_pdftoppm_command 72 "$1" "$document" "$work/pdftoppm-$1"
  time_tree "${pdftoppm_command[@]}"
}
ours_first() { ours_on 1; }
ours_later() { ours_on "$page"; }
gs_first() { gs_on 1; }
gs_later() { gs_on "$page"; }
poppler_first() { poppler_on 1; }
poppler_later() { poppler_on "$page"; }

run_rounds "$runs" ours_first ours_later gs_first gs_later poppler_first poppler_later
# The option must have done its work, or the figures would be page 1's.
if cmp -s "$work/ours-1.bits" "$work/ours-$page.bits"; then
  die "translate --page $page wrote the picture of page 1: the option had no effect, so there are no figures"
fi

echo "pages: page $page against page 1 of $(basename "$document"), $runs rounds; anti-aliasing: $antialias_label"
echo "times: medians of whole process trees [lowest, highest]; ratios: median of the rounds' ratios [lowest, highest]"
report() {
  local label=$1 first=$2 later=$3 ratios
  ratios=($(round_ratios "$later" "$first"))
  printf '%-10s page 1: %.3f s %s   page %s: %.3f s %s   ratio %.2f %s\n' "$label" \
    "$(median ${wall[$first]})" "$(spread_format=%.3f spread ${wall[$first]})" "$page" \
    "$(median ${wall[$later]})" "$(spread_format=%.3f spread ${wall[$later]})" \
    "$(median "${ratios[@]}")" "$(spread "${ratios[@]}")"
  later_ratio=$(median "${ratios[@]}")
}
report ours ours_first ours_later
ours_ratio=$later_ratio
report gs gs_first gs_later
report pdftoppm poppler_first poppler_later
against_gs=($(round_ratios ours_later gs_later))
printf 'ours / gs on page %s: %.2f %s\n' "$page" "$(median "${against_gs[@]}")" \
       "$(spread "${against_gs[@]}")"
printf 'ours, page %s / page 1: %.2f   (target: at most %s: %s)\n' "$page" "$ours_ratio" "$target" \
       "$(meets "$ours_ratio" "$target")"
if [ "$(picture_size "$work/ours-$page.bits")" != "$(picture_size "$work/gs-$page.ppm")" ]; then
  echo "not the same work: page $page is ours $(picture_size "$work/ours-$page.bits"), gs $(picture_size "$work/gs-$page.ppm")"
fi
