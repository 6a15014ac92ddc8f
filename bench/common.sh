# Sourced by the benchmark scripts: where things are, the scratch folder, timing a command's
# whole process tree, the statistics, and the peers' commands that do the work ours does.
# The sourcing script sets `name` (for its messages) first.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORVENT_BENCH_BUILD:-$root/build}
tools="$build/bench"

die() { echo "$name: $*" >&2; exit 1; }

# The scratch folder $work, removed at the end, with the anti-aliasing settings of both sides.
make_scratch() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  . "$root/bench/plain_settings.sh"
}

require_build() {
  local tool
  for tool in "$build/translate" "$tools/tree-time" "$tools/picture-size" "$@"; do
    [ -x "$tool" ] || die "no $tool; build first (scripts/build.sh)"
  done
}

# $unconfined_lib: a library directory for ORVENT_LIB_DIR whose worker is the test build
# (build/tests/workers/orvent_gs_worker_confined), to be run with ORVENT_SANDBOX_REFUSE=all,
# which only the test builds read: an interpreter without its sandbox, for measuring what the
# sandbox costs, or where a measurement must reach outside it (a log the worker writes).
make_unconfined_lib() {
  local test_worker="$build/tests/workers/orvent_gs_worker_confined"
  [ -x "$test_worker" ] || die "no $test_worker; build first (scripts/build.sh)"
  unconfined_lib="$work/unconfined-lib"
  mkdir "$unconfined_lib"
  # A copy, not a link: the adapter finds its worker beside the file it was loaded from.
  cp "$build/lib/libgs.so" "$unconfined_lib/libgs.so"
  ln -s "$test_worker" "$unconfined_lib/orvent_gs_worker"
}

require_commands() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || die "$command is missing (scripts/setup.sh installs it)"
  done
}

# The corpus documents, in a fixed order, into the array `documents`.
list_corpus() {
  local corpus=$1 document
  [ -d "$corpus" ] || die "no corpus at $corpus"
  documents=()
  for document in "$corpus"/*.ps "$corpus"/*.eps "$corpus"/*.pdf; do
    [ -f "$document" ] && documents+=("$document")
  done
  (( ${#documents[@]} > 0 )) || die "no .ps, .eps or .pdf file in $corpus"
}

# Runs a command under the tree timer and sets tree_wall, tree_cpu (user and system of the
# whole tree), tree_peak_kib, tree_start and tree_end; what it printed is in $work/tree-output.
# A command that fails stops the benchmark with its messages: a failing run has no time
# worth comparing.
time_tree() {
  local status=0
  "$tools/tree-time" -o "$work/tree" "$@" >"$work/tree-output" 2>"$work/tree-errors" || status=$?
  if (( status != 0 )); then
    cat "$work/tree-errors" >&2
    die "failed (exit status $status): $*"
  fi
  local user system
  read -r tree_wall user system tree_peak_kib tree_start tree_end _ < "$work/tree"
  tree_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN{print u + s}')
}

# Statistics over the numbers given: their median; "[lowest, highest]", their spread.
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}
spread() { printf '%s\n' "$@" | sort -g | awk -v f="${spread_format:-%.2f}" \
  'NR==1{low=$1} {high=$1} END{printf "[" f ", " f "]\n", low, high}'; }
quotient() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.4f\n", a / b}'; }
# "yes" when the value is at most the target, else "NO": beside every figure that has one.
meets() { awk -v v="$1" -v t="$2" 'BEGIN{print (v <= t ? "yes" : "NO")}'; }

# An EPS file, by the first line that gs itself looks at to crop to the bounding box.
is_eps() { head -n 1 "$1" 2>/dev/null | grep -q 'EPSF-'; }

# The gs command that renders what ours does: one page, at one resolution, with the
# anti-aliasing of our settings; -dEPSCrop for an EPS file, whose picture ours crops to its
# bounding box. No fixed paper: ours follows the document's own page size, as gs at its
# defaults does, and both take the system's paper (libpaper's: PAPERSIZE, /etc/papersize)
# for a document that sets none. set_gs_options sets the array gs_options, the part that is
# the same for every document; set_gs_command the array gs_command, the whole command.
#   set_gs_options DEVICE RESOLUTION PAGE
#   set_gs_command DEVICE RESOLUTION PAGE DOCUMENT OUT
set_gs_options() {
  gs_options=(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE="$1" -r"$2"
              -dFirstPage="$3" -dLastPage="$3" "${gs_antialias[@]}")
}
set_gs_command() {
  set_gs_options "$1" "$2" "$3"
  gs_command=("${gs_options[@]}")
  is_eps "$4" && gs_command+=(-dEPSCrop)
  gs_command+=(-sOutputFile="$5" "$4")
}

# pdftoppm on the same page of a PDF; OUT_BASE gets .ppm appended. Sets pdftoppm_command.
#   set_pdftoppm_command RESOLUTION PAGE DOCUMENT OUT_BASE
set_pdftoppm_command() {
  pdftoppm_command=(pdftoppm "${pdftoppm_antialias[@]}" -r "$1" -f "$2" -l "$2" -singlefile
                    "$3" "$4")
}

# "WIDTHxHEIGHT" of a picture ours or a peer wrote.
picture_size() { "$tools/picture-size" "$1" | tr ' ' x; }

# Whether translate takes OPTION (with VALUE) yet: it is tried once on DOCUMENT. An option
# it does not know stops the benchmark with a clear word instead of figures.
require_translate_option() {
  local option=$1 value=$2 document=$3 status=0
  "$build/translate" "$option" "$value" -t bits "$document" "$work/probe.bits" \
    >/dev/null 2>"$work/probe-errors" || status=$?
  if grep -q "unknown option" "$work/probe-errors"; then
    echo "$name: this build's translate has no $option option yet, so there are no figures." >&2
    echo "$name: (translate said: $(head -n 1 "$work/probe-errors"))" >&2
    exit 3
  fi
  if (( status != 0 )); then
    cat "$work/probe-errors" >&2
    die "translate $option $value failed on $document (exit status $status)"
  fi
  rm -f "$work/probe.bits"
}

# Runs the named commands (shell functions that time one run each through time_tree) in
# rounds, one right after another, the first of each round moving on by one from round to
# round: a busy moment of the machine falls on all of a round, and none is always first.
# Keeps each command's wall times, CPU times and peak resident sets, round by round, as
# lists of numbers in wall[COMMAND], cpu[COMMAND] and peak[COMMAND].
declare -A wall cpu peak
run_rounds() {
  local rounds=$1
  shift
  local commands=("$@") round i command
  for command in "${commands[@]}"; do wall[$command]=""; cpu[$command]=""; peak[$command]=""; done
  for (( round = 0; round < rounds; round++ )); do
    for (( i = 0; i < ${#commands[@]}; i++ )); do
      command=${commands[(round + i) % ${#commands[@]}]}
      "$command"
      wall[$command]+="$tree_wall "
      cpu[$command]+="$tree_cpu "
      peak[$command]+="$tree_peak_kib "
    done
  done
}

# The quotients of two commands' wall times, round by round.
round_ratios() {
  paste -d ' ' <(printf '%s\n' ${wall[$1]}) <(printf '%s\n' ${wall[$2]}) |
    awk '{printf "%.4f ", $1 / $2}'
}
