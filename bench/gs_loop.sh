#!/usr/bin/env bash
# The shell loop that bench/batch.sh sets against translate -j 1: COMMAND run once for each
# record of LIST, one after another, with the record's three fields as its last arguments,
# as xargs -0 -n 3 -P 1 would run it. Goes on past a failing run; exit status 1 if any failed.
#   bench/gs_loop.sh LIST COMMAND [ARGUMENT...]     LIST: NUL-separated fields
set -uo pipefail
list=$1
shift
failed=0
while IFS= read -r -d '' first && IFS= read -r -d '' second && IFS= read -r -d '' third; do
  "$@" "$first" "$second" "$third" || { echo "gs_loop: failed on $third" >&2; failed=1; }
done < "$list"
exit "$failed"
