#!/usr/bin/env bash
# Checks the formatting of every C++ file; builds everything in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs clang-tidy on the C++ files of the
# change; runs every test; builds every fuzz target with clang and runs each briefly on its
# seeds, so no target can rot. Installs missing packages first, all stages in one go.
# Prints the failures in full and a short summary; the whole ctest log stays in
# BUILD/ctest.log. With VELOMIND_WEB=1 it also builds the page for browsers and plays it in
# headless Chromium.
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
# VELOMIND_WEB=1: the page too (scripts/web-build.sh), which the browser test then plays. A
# machine that cannot get the toolchain (exit 3) runs the rest, the browser test skipping.
if [[ ${VELOMIND_WEB:-0} == 1 ]]; then
    export VELOMIND_WEB_SITE=$PWD/build-web-test/site
    web=0
    scripts/web-build.sh --test || web=$?
    if ((web == 3)); then
        echo "test.sh: no web toolchain here; the browser test skips"
        export VELOMIND_WEB_SITE=$PWD/build-web-test/no-site
    elif ((web != 0)); then
        exit "$web"
    fi
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "test.sh: running the tests (log: $build/ctest.log)"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" >"$build/ctest.log" 2>&1 || status=$?
scripts/ctest-summary.py "$build/ctest.log"
exit "$status"
