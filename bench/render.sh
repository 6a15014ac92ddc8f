#!/usr/bin/env bash
# Times build/translate -t bits on each corpus document against Ghostscript's own command line
# rendering the same page to a raw PPM, in one run; prints each pair, the median ratio, and the
# share of each conversion spent outside Ghostscript's own calls.
#   bench/render.sh [CORPUS_DIR]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-$root/../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$corpus" ] || { echo "render: no corpus at $corpus"; exit 1; }

# Best of three wall times, in seconds.
best_of_three() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    local took
    took=$(awk "BEGIN{print $end - $start}")
    if [ -z "$best" ] || awk "BEGIN{exit !($took < $best)}"; then best=$took; fi
  done
  echo "$best"
}

printf '%-24s %10s %10s %7s %9s\n' document "ours (s)" "gs (s)" ratio "outside"
ratios=()
outside_shares=()
for document in "$corpus"/*.ps "$corpus"/*.eps "$corpus"/*.pdf; do
  [ -f "$document" ] || continue
  name=$(basename "$document")
  ours=$(best_of_three "$build/translate" -t bits "$document" "$work/ours.bits")
  peer=$(best_of_three gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=letter \
                          -o "$work/peer.ppm" "$document")
  ORVENT_GS_TIMER_OUT="$work/timer" LD_PRELOAD="$build/bench/libgs-call-timer.so" \
    "$build/translate" -t bits "$document" "$work/ours.bits" >/dev/null 2>&1 || true
  read -r total inside < "$work/timer"
  share=$(awk "BEGIN{printf \"%.1f\", 100 * ($total - $inside) / $total}")
  ratio=$(awk "BEGIN{printf \"%.2f\", $ours / $peer}")
  ratios+=("$ratio")
  outside_shares+=("$share")
  printf '%-24s %10.3f %10.3f %7s %8s%%\n' "$name" "$ours" "$peer" "$ratio" "$share"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
echo
echo "median ratio (ours / gs): $(median "${ratios[@]}")   (target: at most 1.0)"
echo "median share outside Ghostscript's calls: $(median "${outside_shares[@]}")%   (target: under 5%)"
