#!/usr/bin/env bash
# Set up, build, and run the whole test suite through ctest: once as built, then once more
# built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

# The test worker without SAFER too, which shows what the sandbox refuses on its own.
test_options=(-DORVENT_TEST_WITHOUT_SAFER=ON)
cmake -S "$root" -B "$root/build" "${test_options[@]}" >/dev/null
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-asan" -DORVENT_SANITIZE=ON "${test_options[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
