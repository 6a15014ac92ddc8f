# Sourced by the rendering benchmarks, after they have made their scratch folder $work.
# Ghostscript's command line renders without anti-aliasing; so do we there, through settings of
# our own (ORVENT_BENCH_RESAMPLE=4 measures the 4x4 devices instead).
mkdir -p "$work/settings"
printf 'resample = %s\n' "${ORVENT_BENCH_RESAMPLE:-0}" > "$work/settings/Orvent_Settings"
export XDG_CONFIG_HOME="$work/settings"
