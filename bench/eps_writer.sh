#!/usr/bin/env bash
# Times our bitmap-to-EPS conversion (build/translate -t eps) on a SIZE x SIZE picture against
# two others on the same pixels, in one run:
#   floor    build/bench/hex-floor: the same hexadecimal digits and line breaks through a
#            256-entry table, nothing else (the least any such writer can do);
#   pnmtops  netpbm's pnmtops -nocenter -noturn on the same picture as a PPM.
# Each command is timed as a whole process tree (/usr/bin/time waits for it and its children),
# into a fresh file each run. The commands run in rounds, one right after another, each first
# in turn, $ORVENT_BENCH_RUNS rounds (9 unless set, at least 7): a busy moment of the machine
# falls on all of a round. Prints each command's median time with its spread (min to max) and
# its highest peak memory, and the median of the rounds' ratios with their spread.
# Targets: ours at most 1.3x the floor, under 16 MiB peak.
#   bench/eps_writer.sh [SIZE]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
size=${1:-4096}
runs=${ORVENT_BENCH_RUNS:-9}
[ "$runs" -ge 7 ] || { echo "eps_writer: at least 7 rounds (ORVENT_BENCH_RUNS=$runs)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in pnmtops /usr/bin/time "$build/bench/hex-floor" "$build/bench/make-test-image"; do
  command -v "$tool" >/dev/null || { echo "eps_writer: $tool is missing (scripts/setup.sh installs it; build first)"; exit 1; }
done
"$build/bench/make-test-image" "$size" "$size" "$work/in.bits" "$work/in.ppm"

sides=(ours floor pnmtops)

# One run of a side: its wall time in seconds and its peak memory in KiB, on one line.
measure() {
  local side=$1 start end
  rm -f "$work/out.$side"
  start=$EPOCHREALTIME
  case $side in
    ours) /usr/bin/time -f %M -o "$work/memory" "$build/translate" -t eps "$work/in.bits" "$work/out.ours" ;;
    floor) /usr/bin/time -f %M -o "$work/memory" "$build/bench/hex-floor" "$work/in.bits" "$work/out.floor" ;;
    pnmtops) /usr/bin/time -f %M -o "$work/memory" pnmtops -nocenter -noturn "$work/in.ppm" > "$work/out.pnmtops" ;;
  esac 2>"$work/err" || { cat "$work/err" "$work/memory"; exit 1; }
  end=$EPOCHREALTIME
  echo "$(awk "BEGIN{print $end - $start}") $(tail -1 "$work/memory")"
}

declare -A times memory this
ratio_floor=()
ratio_pnmtops=()
for ((round = 0; round < runs; round++)); do
  for ((i = 0; i < ${#sides[@]}; i++)); do
    side=${sides[(round + i) % ${#sides[@]}]}
    read -r seconds kilobytes < <(measure "$side")
    this[$side]=$seconds
    times[$side]="${times[$side]:-} $seconds"
    if [ "$kilobytes" -gt "${memory[$side]:-0}" ]; then memory[$side]=$kilobytes; fi
  done
  ratio_floor+=("$(awk "BEGIN{print ${this[ours]} / ${this[floor]}}")")
  ratio_pnmtops+=("$(awk "BEGIN{print ${this[ours]} / ${this[pnmtops]}}")")
done

# The text ours writes between the image operator and the trailer (from ASCIIHexDecode's ">"
# end marker on) is the floor's, exactly.
digits_agree=no
if tail -c +"$(( $(grep -b -m1 -a '^RorodIzev image$' "$work/out.ours" | cut -d: -f1) + 17 ))" "$work/out.ours" |
   head -c -"$(printf '>\nshowpage\n%%%%EOF\n' | wc -c)" | cmp -s - "$work/out.floor"; then
  digits_agree=yes
fi

# "median min max" of the numbers given.
spread() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END{printf "%s %s %s\n", (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2), a[1], a[NR]}'; }

printf 'picture: %s x %s pixels (%s MiB of bitmap stream), %s rounds, each command first in turn\n' \
  "$size" "$size" "$(( $(stat -c %s "$work/in.bits") / 1048576 ))" "$runs"
printf '%-34s %9s %19s %11s\n' command "median s" "spread s" "peak MiB"
label() { case $1 in ours) echo "translate -t eps";; floor) echo "floor (hex-floor)";; pnmtops) echo "pnmtops -nocenter -noturn";; esac; }
for side in "${sides[@]}"; do
  # shellcheck disable=SC2086
  read -r median low high < <(spread ${times[$side]})
  printf '%-34s %9.3f %9.3f to %6.3f %11.1f\n' "$(label "$side")" "$median" "$low" "$high" \
    "$(awk "BEGIN{print ${memory[$side]}/1024}")"
done
read -r median low high < <(spread "${ratio_floor[@]}")
printf 'ours / floor:   median %.2f (%.2f to %.2f)   target: at most 1.30\n' "$median" "$low" "$high"
read -r median low high < <(spread "${ratio_pnmtops[@]}")
printf 'ours / pnmtops: median %.2f (%.2f to %.2f)\n' "$median" "$low" "$high"
printf 'peak memory of ours: %.1f MiB   target: under 16 MiB\n' "$(awk "BEGIN{print ${memory[ours]}/1024}")"
printf 'image text of ours equals the floor'"'"'s: %s\n' "$digits_agree"
