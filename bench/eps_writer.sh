#!/usr/bin/env bash
# Times our bitmap-to-EPS conversion (build/translate -t eps, the default form) on a SIZE x SIZE
# picture against two others on the same pixels:
#   floor    build/bench/hex-floor: the same hexadecimal digits and line breaks through a
#            256-entry table, nothing else (the least any such writer can do);
#   pnmtops  netpbm's pnmtops -nocenter -noturn on the same picture as a PPM.
# Every run is a whole process tree timed by build/bench/tree-time into a fresh file (no
# interpreter runs here). The commands run in rounds, each first in turn, $ORVENT_BENCH_RUNS
# rounds (9 unless set, at least 7): a busy moment of the machine falls on all of a round.
# Prints each command's median time and peak with their spread, and the median of the rounds'
# ratios with their spread; and whether ours wrote exactly the floor's digits.
# Targets: ours at most 1.3x the floor, under 16 MiB peak.
#   bench/eps_writer.sh [SIZE]     (build first: scripts/build.sh)
set -euo pipefail
name=eps_writer
. "$(dirname "$0")/common.sh"
size=${1:-4096}
runs=${ORVENT_BENCH_RUNS:-9}
floor_target=1.3
memory_target_mib=16
(( runs >= 7 )) || die "at least 7 rounds (ORVENT_BENCH_RUNS=$runs)"

make_scratch
require_build "$tools/hex-floor" "$tools/make-test-image"
require_commands pnmtops
"$tools/make-test-image" "$size" "$size" "$work/in.bits" "$work/in.ppm"

# One timed run each, into a fresh file.
ours() { rm -f "$work/out.ours"; time_tree "$build/translate" -t eps "$work/in.bits" "$work/out.ours"; }
floor() { rm -f "$work/out.floor"; time_tree "$tools/hex-floor" "$work/in.bits" "$work/out.floor"; }
peer() {
  rm -f "$work/out.pnmtops"
  time_tree sh -c "pnmtops -nocenter -noturn '$work/in.ppm' > '$work/out.pnmtops'"
}

run_rounds "$runs" ours floor peer

# The text ours writes between the image operator and the trailer (from ASCIIHexDecode's ">"
# end marker on) is the floor's, exactly.
digits_agree=no
if tail -c +"$(( $(grep -b -m1 -a '^RorodIzev image$' "$work/out.ours" | cut -d: -f1) + 17 ))" "$work/out.ours" |
   head -c -"$(printf '>\nshowpage\n%%%%EOF\n' | wc -c)" | cmp -s - "$work/out.floor"; then
  digits_agree=yes
fi

mib() { awk -v k="$1" 'BEGIN{printf "%.1f", k / 1024}'; }
printf 'picture: %s x %s pixels (%s MiB of bitmap stream), %s rounds, each command first in turn\n' \
  "$size" "$size" "$(( $(stat -c %s "$work/in.bits") / 1048576 ))" "$runs"
echo "whole process trees: medians [lowest, highest]"
printf '%-28s %9s %-18s %9s %-14s\n' command "wall s" "(spread)" "peak MiB" "(spread KiB)"
row() {
  # shellcheck disable=SC2086
  printf '%-28s %9.3f %-18s %9s %-14s\n' "$1" "$(median ${wall[$2]})" \
    "$(spread_format=%.3f spread ${wall[$2]})" "$(mib "$(median ${peak[$2]})")" \
    "$(spread_format=%.0f spread ${peak[$2]})"
}
row "translate -t eps" ours
row "floor (hex-floor)" floor
row "pnmtops -nocenter -noturn" peer

floor_ratios=($(round_ratios ours floor))
peer_ratios=($(round_ratios ours peer))
floor_ratio=$(median "${floor_ratios[@]}")
# shellcheck disable=SC2086
peak_mib=$(mib "$(median ${peak[ours]})")
echo
printf 'ours / floor: %.2f %s   (target: at most %s: %s)\n' "$floor_ratio" \
  "$(spread "${floor_ratios[@]}")" "$floor_target" "$(meets "$floor_ratio" "$floor_target")"
printf 'ours / pnmtops: %.2f %s\n' "$(median "${peer_ratios[@]}")" "$(spread "${peer_ratios[@]}")"
printf 'peak memory of ours: %s MiB   (target: under %s MiB: %s)\n' "$peak_mib" \
  "$memory_target_mib" "$(awk -v m="$peak_mib" -v t="$memory_target_mib" 'BEGIN{print (m < t ? "yes" : "NO")}')"
printf 'image text of ours equals the floor'"'"'s: %s\n' "$digits_agree"
