# Sourced by the rendering benchmarks, after they have made their scratch folder $work: the
# anti-aliasing of both sides, so that they do the same work. By default the add-on's own
# default, 4x4, so that the headline figures are those a user gets: ours through settings of
# its own, gs with 4 alpha bits for text and graphics, pdftoppm with its own anti-aliasing.
# ORVENT_BENCH_RESAMPLE=2 measures our 2x2 devices against 2 alpha bits, and 0 none on
# either side (gs renders without it unless asked, and pdftoppm is told not to).
resample=${ORVENT_BENCH_RESAMPLE:-4}
case $resample in
  0) gs_antialias=()
     pdftoppm_antialias=(-aa no -aaVector no)
     antialias_label="none on either side" ;;
  2|4) gs_antialias=(-dTextAlphaBits="$resample" -dGraphicsAlphaBits="$resample")
     pdftoppm_antialias=(-aa yes -aaVector yes)
     antialias_label="ours ${resample}x${resample}, gs -dTextAlphaBits=$resample -dGraphicsAlphaBits=$resample, pdftoppm -aa yes -aaVector yes" ;;
  *) echo "ORVENT_BENCH_RESAMPLE takes 0, 2 or 4, not \"$resample\"" >&2
     exit 2 ;;
esac
mkdir -p "$work/settings"
printf 'resample = %s\n' "$resample" > "$work/settings/Orvent_Settings"
export XDG_CONFIG_HOME="$work/settings"
