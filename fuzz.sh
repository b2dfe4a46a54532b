#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs every target for SECONDS (default 60), all at once, each from its seeds
# (fuzz/<target>/seeds), its dictionary (fuzz/<target>/<target>.dict) and a corpus kept in
# build-fuzz/corpus/<target>. Prints the executions
# of each target; exits 1 if any target found a crash, a leak, a hang or undefined behaviour
# (the reproducer is left in build-fuzz/artifacts/<target>/).
#   ./fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -lt 1 ]]; then
    echo "usage: ./fuzz.sh [SECONDS]" >&2
    exit 2
fi
scripts/setup.sh --fuzz
build=${VELOMIND_FUZZ_BUILD_DIR:-build-fuzz}
scripts/fresh-cache.sh "$build" .
cmake --preset fuzz -B "$build" >/dev/null

targets=()
for dir in fuzz/*/; do
    name=$(basename "$dir")
    [[ -f "$dir/CMakeLists.txt" ]] && targets+=("$name")
done
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    dict=()
    [[ -f "fuzz/$name/$name.dict" ]] && dict=(-dict="fuzz/$name/$name.dict")
    "$build/fuzz/$name/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$corpus" \
        "fuzz/$name/seeds" >"$build/$name.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    name=${targets[$i]}
    if wait "${pids[$i]}"; then
        status=ok
    else
        status="FAILED (see $build/$name.log)"
        failed=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log" | tail -1)
    corpus=$(find "$build/corpus/$name" -type f | wc -l)
    printf '%-10s %12s executions in %ss, corpus %s files: %s\n' "$name" "${runs:-?}" \
        "$seconds" "$corpus" "$status"
done
exit "$failed"
