#!/usr/bin/env bash
# The compact EPS forms against the peers that write such files, on four pictures made in the
# scratch folder or read in place from the corpus: a photo (the corpus's grey photo with its
# colour channels taken from three views of it), a drawing (drawing-4x6-360dpi.png), a grey
# picture (photo-a6-gray-360dpi.png) and a two-level one (the drawing thresholded to black and
# white).
#   size:   translate --eps-level 3 against ImageMagick's convert eps3:, --eps-level 2 against
#           convert eps2: (binary RunLength data; ASCII85 alone costs 1.25 of that), and
#           pnmtops -psfilter -flate -ascii85 / -rle -ascii85 for scale;
#   speed:  --eps-level 3 against pnmtops -psfilter -flate -ascii85 and --eps-level 2 against
#           pnmtops -psfilter -rle -ascii85, from the PNG (pngtopnm | pnmtops, the pipe's whole
#           tree) and from a bitmap stream (pnmtops given the same pixels as a netpbm file,
#           PPM, PGM or PBM as the picture is);
#   memory: the peak resident set of each of our forms on a 4096 x 4096 photo from PNG.
# Every run is a whole process tree timed by build/bench/tree-time into a fresh file; the
# commands run in rounds, each first in turn, $ORVENT_BENCH_RUNS rounds (7 unless set); a time
# is a median with its spread, a ratio the median of the rounds' ratios with their spread.
# ImageMagick's policy in Debian refuses its PostScript coders: convert runs here with a policy
# file of the scratch folder's own (MAGICK_CONFIGURE_PATH) that lets it write EPS.
# Targets: Level 3 at most 1.1x convert eps3 and Level 2 at most 1.35x convert eps2 in size;
# each form at most 1.0x pnmtops's time; peak under 16 MiB.
#   bench/eps_forms.sh [CORPUS]      (build first: scripts/build.sh)
set -euo pipefail
name=eps_forms
. "$(dirname "$0")/common.sh"
corpus=${1:-$root/../shared/corpus}
runs=${ORVENT_BENCH_RUNS:-7}
size_target3=1.1
size_target2=1.35
time_target=1.0
memory_target_mib=16
big=4096

make_scratch
require_build
require_commands convert pngtopnm pnmtops pamtopnm
drawing="$corpus/drawing-4x6-360dpi.png"
grey="$corpus/photo-a6-gray-360dpi.png"
for picture in "$drawing" "$grey"; do [ -f "$picture" ] || die "no $picture"; done

cat > "$work/policy.xml" <<'EOF'
<policymap>
  <policy domain="coder" rights="read|write" pattern="{PS,PS2,PS3,EPS,EPS2,EPS3,EPSF}" />
</policymap>
EOF
export MAGICK_CONFIGURE_PATH="$work"

# The pictures, each as PNG, as the bitmap stream translate makes of it, and as the netpbm
# file of its kind.
convert "$grey" \( "$grey" -flop \) \( "$grey" -flip \) -colorspace sRGB -combine \
  "$work/photo.png"
convert "$drawing" -colorspace Gray -threshold 60% -type bilevel "$work/two-level.png"
convert "$work/photo.png" -resize "${big}x${big}!" "$work/big.png"
names=(photo drawing grey two-level)
declare -A png=([photo]="$work/photo.png" [drawing]="$drawing" [grey]="$grey"
                [two-level]="$work/two-level.png")
for picture in "${names[@]}"; do
  "$build/translate" -t bits "${png[$picture]}" "$work/$picture.bits"
  pngtopnm "${png[$picture]}" > "$work/$picture.pnm" 2>/dev/null
done

# One timed run each; $picture names the picture.
ours3_png() { rm -f "$work/o.eps"; time_tree "$build/translate" --eps-level 3 "${png[$picture]}" "$work/o.eps"; }
ours2_png() { rm -f "$work/o.eps"; time_tree "$build/translate" --eps-level 2 "${png[$picture]}" "$work/o.eps"; }
ours3_bits() { rm -f "$work/o.eps"; time_tree "$build/translate" --eps-level 3 "$work/$picture.bits" "$work/o.eps"; }
ours2_bits() { rm -f "$work/o.eps"; time_tree "$build/translate" --eps-level 2 "$work/$picture.bits" "$work/o.eps"; }
pnmtops_filter() {
  case $1 in 3) echo "-flate -ascii85" ;; 2) echo "-rle -ascii85" ;; esac
}
peer3_png() { rm -f "$work/p.eps"; time_tree sh -c "pngtopnm '${png[$picture]}' 2>/dev/null | pnmtops -psfilter $(pnmtops_filter 3) -nocenter -noturn 2>/dev/null > '$work/p.eps'"; }
peer2_png() { rm -f "$work/p.eps"; time_tree sh -c "pngtopnm '${png[$picture]}' 2>/dev/null | pnmtops -psfilter $(pnmtops_filter 2) -nocenter -noturn 2>/dev/null > '$work/p.eps'"; }
peer3_bits() { rm -f "$work/p.eps"; time_tree sh -c "pnmtops -psfilter $(pnmtops_filter 3) -nocenter -noturn '$work/$picture.pnm' 2>/dev/null > '$work/p.eps'"; }
peer2_bits() { rm -f "$work/p.eps"; time_tree sh -c "pnmtops -psfilter $(pnmtops_filter 2) -nocenter -noturn '$work/$picture.pnm' 2>/dev/null > '$work/p.eps'"; }

size_of() { stat -c %s "$1"; }
kib() { awk -v b="$1" 'BEGIN{printf "%.0f", b / 1024}'; }

echo "EPS forms: $runs rounds, each command first in turn; sizes in KiB"
printf '%-10s %9s %9s %6s %6s | %9s %9s %6s %6s | %9s %9s\n' picture "ours L3" eps3 ratio met \
  "ours L2" eps2 ratio met "pnm flate" "pnm rle"
for picture in "${names[@]}"; do
  in=${png[$picture]}
  "$build/translate" --eps-level 3 "$in" "$work/$picture.3.eps"
  "$build/translate" --eps-level 2 "$in" "$work/$picture.2.eps"
  convert "$in" "eps3:$work/$picture.im3.eps"
  convert "$in" "eps2:$work/$picture.im2.eps"
  pngtopnm "$in" 2>/dev/null | pnmtops -psfilter -flate -ascii85 -nocenter -noturn 2>/dev/null > "$work/$picture.pf.eps"
  pngtopnm "$in" 2>/dev/null | pnmtops -psfilter -rle -ascii85 -nocenter -noturn 2>/dev/null > "$work/$picture.pr.eps"
  r3=$(quotient "$(size_of "$work/$picture.3.eps")" "$(size_of "$work/$picture.im3.eps")")
  r2=$(quotient "$(size_of "$work/$picture.2.eps")" "$(size_of "$work/$picture.im2.eps")")
  printf '%-10s %9s %9s %6.2f %6s | %9s %9s %6.2f %6s | %9s %9s\n' "$picture" \
    "$(kib "$(size_of "$work/$picture.3.eps")")" "$(kib "$(size_of "$work/$picture.im3.eps")")" "$r3" \
    "$(meets "$r3" "$size_target3")" \
    "$(kib "$(size_of "$work/$picture.2.eps")")" "$(kib "$(size_of "$work/$picture.im2.eps")")" "$r2" \
    "$(meets "$r2" "$size_target2")" \
    "$(kib "$(size_of "$work/$picture.pf.eps")")" "$(kib "$(size_of "$work/$picture.pr.eps")")"
done
printf 'targets: Level 3 at most %s x eps3, Level 2 at most %s x eps2\n\n' "$size_target3" "$size_target2"

echo "speed: ours against pnmtops, median wall time in seconds [spread]; ratio: median of the rounds' [spread]"
printf '%-10s %-6s %-5s %20s %20s %20s %5s\n' picture from level ours pnmtops ratio met
spread_format=%.3f
for picture in "${names[@]}"; do
  run_rounds "$runs" ours3_png peer3_png ours2_png peer2_png ours3_bits peer3_bits ours2_bits peer2_bits
  for from in png bits; do
    for level in 3 2; do
      o=ours${level}_$from p=peer${level}_$from
      # shellcheck disable=SC2086
      ratios=($(round_ratios "$o" "$p"))
      ratio=$(median "${ratios[@]}")
      # shellcheck disable=SC2086
      printf '%-10s %-6s %-5s %7.3f %-12s %7.3f %-12s %5.2f %-14s %5s\n' "$picture" "$from" "$level" \
        "$(median ${wall[$o]})" "$(spread ${wall[$o]})" "$(median ${wall[$p]})" "$(spread ${wall[$p]})" \
        "$ratio" "$(spread_format=%.2f spread "${ratios[@]}")" "$(meets "$ratio" "$time_target")"
    done
  done
done
printf 'target: each form at most %s x pnmtops\n\n' "$time_target"

echo "memory: ${big} x ${big} photo from PNG, peak resident set of the largest process [spread]"
picture=big
png[big]="$work/big.png"
ours_hex_png() { rm -f "$work/o.eps"; time_tree "$build/translate" -t eps "${png[$picture]}" "$work/o.eps"; }
run_rounds 3 ours_hex_png ours2_png ours3_png
for command in ours_hex_png ours2_png ours3_png; do
  # shellcheck disable=SC2086
  peak_mib=$(awk -v k="$(median ${peak[$command]})" 'BEGIN{printf "%.1f", k / 1024}')
  spread_format=%.0f
  # shellcheck disable=SC2086
  printf '%-14s %6s MiB  (KiB %s)  time %.2f s   under %s MiB: %s\n' "$command" "$peak_mib" \
    "$(spread ${peak[$command]})" "$(median ${wall[$command]})" "$memory_target_mib" \
    "$(awk -v v="$peak_mib" -v t="$memory_target_mib" 'BEGIN{print (v < t ? "yes" : "NO")}')"
done
