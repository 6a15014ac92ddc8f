#!/usr/bin/env bash
# Times our bitmap-to-EPS conversion against netpbm's pnmtops on the same 4096 x 4096 pixels,
# in one run, and prints wall times, their ratio and each one's peak memory.
#   bench/eps_writer.sh [SIZE]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
size=${1:-4096}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in pnmtops /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "eps_writer: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
"$build/bench/make-test-image" "$size" "$size" "$work/in.bits" "$work/in.ppm"

# Best of three runs each, so a busy moment of the machine does not decide.
measure() {
  local best_time="" best_memory=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    read -r seconds kilobytes < "$work/time"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($seconds < $best_time)}"; then best_time=$seconds; fi
    if [ -z "$best_memory" ] || [ "$kilobytes" -lt "$best_memory" ]; then best_memory=$kilobytes; fi
  done
  echo "$best_time $best_memory"
}

read -r ours_time ours_memory < <(measure "$build/translate" -t eps "$work/in.bits" "$work/ours.eps")
read -r peer_time peer_memory < <(measure sh -c "pnmtops -nocenter -noturn '$work/in.ppm' > '$work/peer.eps'")

printf 'picture: %s x %s pixels (%s MiB of bitmap stream)\n' "$size" "$size" "$(( $(stat -c %s "$work/in.bits") / 1048576 ))"
printf '%-28s %8s s %8.1f MiB peak\n' "translate -t eps" "$ours_time" "$(awk "BEGIN{print $ours_memory/1024}")"
printf '%-28s %8s s %8.1f MiB peak\n' "pnmtops -nocenter -noturn" "$peer_time" "$(awk "BEGIN{print $peer_memory/1024}")"
printf 'ratio (ours / pnmtops): %.2f   (target: at most 0.50; peak memory under 16 MiB)\n' \
  "$(awk "BEGIN{print $ours_time/$peer_time}")"
