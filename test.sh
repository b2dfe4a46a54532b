#!/usr/bin/env bash
# Checks the formatting of every C++ file; builds everything in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs clang-tidy on the C++ files of the
# change; runs every test; builds every fuzz target with clang and runs each briefly on its
# seeds, so no target can rot. Installs missing packages first, all stages in one go.
# Prints the failures in full and a short summary; the whole ctest log stays in
# BUILD/ctest.log.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --lint --fuzz --package
scripts/check-format.sh
build=${VELOMIND_TEST_BUILD_DIR:-build-test}
scripts/fresh-cache.sh "$build" .
cmake --preset test -B "$build" >/dev/null
cmake --build "$build"
scripts/check-tidy.sh "$build"
./fuzz.sh "${VELOMIND_TEST_FUZZ_SECONDS:-5}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "test.sh: running the tests (log: $build/ctest.log)"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" >"$build/ctest.log" 2>&1 || status=$?
scripts/ctest-summary.py "$build/ctest.log"
exit "$status"
