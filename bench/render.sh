#!/usr/bin/env bash
# Times build/translate -t bits on each corpus document against Ghostscript's own command line
# rendering the same page to a raw PPM, in one run; prints each pair, the median ratio, and the
# share of each conversion spent outside Ghostscript's own calls: from the interpreter's first
# call to the end of the host ("conversion"), and over the whole run as the shell sees it
# ("process", which adds starting the host and the interpreter's worker and loading the
# libraries); and, for scale, the gs command's run measured the same way ("gs process").
# The two commands run in pairs, one right after the other and each first in turn,
# $ORVENT_BENCH_RUNS pairs (9 unless set): a busy moment of the machine falls on both of a
# pair, and a document's ratio is the median of its pairs' ratios. The times shown are each
# command's fastest run. Every run writes a fresh file: the time to drop an earlier result
# belongs to neither. The shares are the median of as many timed runs.
#   bench/render.sh [CORPUS_DIR]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-$root/../shared/corpus}
runs=${ORVENT_BENCH_RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/plain_settings.sh"
[ -d "$corpus" ] || { echo "render: no corpus at $corpus"; exit 1; }

# The wall time of one run, in seconds, into a file that does not exist yet.
time_once() {
  local out=$1
  shift
  rm -f "$out"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk "BEGIN{print $end - $start}"
}

time_ours() { time_once "$work/ours.bits" "$build/translate" -t bits "$1" "$work/ours.bits"; }
time_peer() {
  time_once "$work/peer.ppm" gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 \
            -sPAPERSIZE=letter -o "$work/peer.ppm" "$1"
}

# One run with the timer preloaded, its wall time measured from here: the share of the
# process's life spent outside Ghostscript's calls, and with "conversion" for ours, also the
# share from the interpreter's first call to the end of the host.
timed_share_once() {
  local kind=$1
  shift
  rm -f "$work/timer"
  local start end
  start=$(date +%s.%N)
  ORVENT_GS_TIMER_OUT="$work/timer" LD_PRELOAD="$build/bench/libgs-call-timer.so" \
    "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v wall="$(awk "BEGIN{print $end - $start}")" -v kind="$kind" '
    $1 == "worker" { first = $2; inside = $3 }
    $1 == "host" { hostEnd = $3 }
    END {
      if (kind == "conversion") printf "%.1f ", 100 * (hostEnd - first - inside) / (hostEnd - first)
      printf "%.1f\n", 100 * (wall - inside) / wall
    }' "$work/timer"
}

shares_once() {
  rm -f "$work/ours.bits"
  timed_share_once conversion "$build/translate" -t bits "$1" "$work/ours.bits"
}
peer_share_once() {
  rm -f "$work/peer.ppm"
  timed_share_once process gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 \
                   -sPAPERSIZE=letter -o "$work/peer.ppm" "$1"
}

lowest() { printf '%s\n' "$@" | sort -g | head -1; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

printf '%-24s %9s %9s %6s %11s %9s %11s\n' document "ours (s)" "gs (s)" ratio "conversion" "process" \
       "gs process"
ratios=()
conversion_shares=()
process_shares=()
peer_shares=()
for document in "$corpus"/*.ps "$corpus"/*.eps "$corpus"/*.pdf; do
  [ -f "$document" ] || continue
  name=$(basename "$document")
  ours_times=()
  peer_times=()
  pair_ratios=()
  conversions=()
  processes=()
  peer_processes=()
  for pair in $(seq "$runs"); do
    # Which of the two goes first changes from pair to pair.
    if (( pair % 2 )); then
      ours_time=$(time_ours "$document")
      peer_time=$(time_peer "$document")
    else
      peer_time=$(time_peer "$document")
      ours_time=$(time_ours "$document")
    fi
    ours_times+=("$ours_time")
    peer_times+=("$peer_time")
    pair_ratios+=("$(awk "BEGIN{print $ours_time / $peer_time}")")
    read -r conversion process < <(shares_once "$document")
    conversions+=("$conversion")
    processes+=("$process")
    peer_processes+=("$(peer_share_once "$document")")
  done
  ours=$(lowest "${ours_times[@]}")
  peer=$(lowest "${peer_times[@]}")
  conversion=$(median "${conversions[@]}")
  process=$(median "${processes[@]}")
  peer_process=$(median "${peer_processes[@]}")
  ratio=$(awk "BEGIN{printf \"%.2f\", $(median "${pair_ratios[@]}")}")
  ratios+=("$ratio")
  conversion_shares+=("$conversion")
  process_shares+=("$process")
  peer_shares+=("$peer_process")
  printf '%-24s %9.3f %9.3f %6s %10s%% %8s%% %10s%%\n' "$name" "$ours" "$peer" "$ratio" \
         "$conversion" "$process" "$peer_process"
done

echo
echo "median ratio (ours / gs): $(median "${ratios[@]}")   (target: at most 1.0)"
echo "median share outside Ghostscript's calls: $(median "${conversion_shares[@]}")% of the conversion, $(median "${process_shares[@]}")% of the process   (target: under 5%)"
echo "the gs command's own process, measured the same way: $(median "${peer_shares[@]}")% outside its calls"
