#!/usr/bin/env bash
# The main job: set up, build what it runs (not the test suite, which run-tests.sh builds),
# then show the add-on at work on the samples it ships.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The add-on, the host, the kit both link, and the Ghostscript adapter with its worker, which
# the add-on loads and starts when it renders.
"$root/scripts/build.sh" Orvent translate kit gsdll orvent_gs_worker

build="$root/build"
out="$build/main-job"
mkdir -p "$out"
step() { printf '\n== %s\n' "$*"; }

step "Orvent -i"
"$build/Orvent" -i

step "translate -l"
"$build/translate" -l

step "a bitmap stream into EPS"
"$build/translate" -t eps "$root/samples/sunrise.bits" "$out/sunrise.eps"
echo "wrote $out/sunrise.eps ($(wc -c < "$out/sunrise.eps") bytes) from samples/sunrise.bits"

step "identify the EPS file"
"$build/translate" -I "$out/sunrise.eps"

step "render a PostScript sample into a bitmap stream through Ghostscript"
"$build/translate" -t bits "$root/samples/badge.eps" "$out/badge.bits"
echo "wrote $out/badge.bits ($(wc -c < "$out/badge.bits") bytes: a 32-byte header and 160 x 80 pixels) from samples/badge.eps"
"$build/translate" -I "$out/badge.bits"

step "and into a PNG picture"
"$build/translate" "$root/samples/badge.eps" "$out/badge.png"
echo "wrote $out/badge.png ($(wc -c < "$out/badge.png") bytes) from samples/badge.eps"

echo
echo "main job done; its files are in $out"
