#!/usr/bin/env bash
# Times build/translate -t bits on each corpus document against Ghostscript's own command line
# rendering the same page to a raw PPM, in one run; prints each pair, the median ratio, and the
# share of each conversion spent outside Ghostscript's own calls: from the interpreter's first
# call to the end of the host ("conversion"), and over the host's whole life ("process", which
# adds starting the host and the interpreter's worker and loading the libraries).
#   bench/render.sh [CORPUS_DIR]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-$root/../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/plain_settings.sh"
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

printf '%-24s %9s %9s %6s %11s %9s\n' document "ours (s)" "gs (s)" ratio "conversion" "process"
ratios=()
conversion_shares=()
process_shares=()
for document in "$corpus"/*.ps "$corpus"/*.eps "$corpus"/*.pdf; do
  [ -f "$document" ] || continue
  name=$(basename "$document")
  ours=$(best_of_three "$build/translate" -t bits "$document" "$work/ours.bits")
  peer=$(best_of_three gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=letter \
                          -o "$work/peer.ppm" "$document")
  rm -f "$work/timer"
  ORVENT_GS_TIMER_OUT="$work/timer" LD_PRELOAD="$build/bench/libgs-call-timer.so" \
    "$build/translate" -t bits "$document" "$work/ours.bits" >/dev/null 2>&1 || true
  read -r conversion process < <(awk '
    $1 == "worker" { first = $2; inside = $3 }
    $1 == "host" { start = $2; end = $3 }
    END { printf "%.1f %.1f\n", 100 * (end - first - inside) / (end - first),
                                 100 * (end - start - inside) / (end - start) }' "$work/timer")
  ratio=$(awk "BEGIN{printf \"%.2f\", $ours / $peer}")
  ratios+=("$ratio")
  conversion_shares+=("$conversion")
  process_shares+=("$process")
  printf '%-24s %9.3f %9.3f %6s %10s%% %8s%%\n' "$name" "$ours" "$peer" "$ratio" "$conversion" "$process"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
echo
echo "median ratio (ours / gs): $(median "${ratios[@]}")   (target: at most 1.0)"
echo "median share outside Ghostscript's calls: $(median "${conversion_shares[@]}")% of the conversion, $(median "${process_shares[@]}")% of the process   (target: under 5%)"
