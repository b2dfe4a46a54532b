#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs every program declared with
# velomind_benchmark() under bench/, writes all results as JSON to build-bench/results.json
# and prints the ratio of each benchmark to its baseline.
# Usage: ./bench.sh [--filter REGEX]   (REGEX goes to --benchmark_filter of every program)
set -euo pipefail
cd "$(dirname "$0")"

# Benchmark pairs: "numerator baseline". Every benchmark named numerator<suffix> is divided by
# baseline<suffix> (same suffix: /N arguments, _mean aggregates). Add a line for a new pair.
pairs=(
  "BM_EngineTick BM_FlatTick"
  "BM_RenderSprites_Engine BM_RenderSprites_RawSDL"
  "BM_SettingsSetFlush BM_FileRewriteFsync"
)
# Scaling checks: "name small large" prints the cost per item at /large over that at /small.
scaling=(
  "BM_EngineTick 100 10000"
  "BM_EngineTickMixed 100 10000"
  "BM_BrowserRebuild 6 60"
)

filter=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --filter) filter=${2:?--filter needs a regular expression}; shift 2 ;;
    *) echo "bench.sh: unknown option $1 (try --filter REGEX)" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
build=build-bench
cmake --preset bench -B "$build" >/dev/null

mapfile -t programs < <(grep -rhE '^[[:space:]]*velomind_benchmark\(' bench --include=CMakeLists.txt |
  sed -E 's/^[[:space:]]*velomind_benchmark\(([A-Za-z0-9_]+).*/\1/' | sort -u)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "bench.sh: no benchmark programs declared under bench/" >&2
  exit 1
fi
cmake --build "$build" --target "${programs[@]}"

results=$build/results.json
parts=()
for program in "${programs[@]}"; do
  exe=$(find "$build/bench" -type f -name "$program" -perm -u+x | head -n 1)
  if [[ -z $exe ]]; then
    echo "bench.sh: $program was not built" >&2
    exit 1
  fi
  out=$build/bench-$program.json
  echo "== $program"
  args=(--benchmark_out="$out" --benchmark_out_format=json)
  [[ -n $filter ]] && args+=(--benchmark_filter="$filter")
  rm -f "$out"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$exe" "${args[@]}"
  # A filter that matches nothing in a program leaves no report.
  if [[ -s $out ]]; then
    parts+=("$program" "$out")
  fi
done

# One JSON object holding each program's own report under its name.
{
  echo "{"
  for ((i = 0; i < ${#parts[@]}; i += 2)); do
    [[ $i -gt 0 ]] && echo ","
    printf '"%s": ' "${parts[i]}"
    cat "${parts[i + 1]}"
  done
  echo "}"
} >"$results"
echo "results: $results"

# One "name nanoseconds" line per benchmark (real time), from the JSON reports.
times=$(for ((i = 1; i < ${#parts[@]}; i += 2)); do
  awk '
    /"name":/ { gsub(/.*"name": "|",?$/, ""); name = $0 }
    /"real_time":/ { gsub(/.*"real_time": |,$/, ""); time = $0 + 0 }
    /"time_unit":/ {
      gsub(/.*"time_unit": "|",?$/, ""); f = 1
      if ($0 == "us") f = 1e3; else if ($0 == "ms") f = 1e6; else if ($0 == "s") f = 1e9
      printf "%s %.6g\n", name, time * f
    }' "${parts[i]}"
done)

echo
echo "ratios (numerator / baseline, real time):"
for pair in "${pairs[@]}"; do
  read -r num den <<<"$pair"
  awk -v num="$num" -v den="$den" '
    { t[$1] = $2; order[++n] = $1 }
    END {
      for (i = 1; i <= n; ++i) {
        name = order[i]
        if (index(name, num) != 1 || name ~ /_(stddev|cv)$/) continue
        suffix = substr(name, length(num) + 1)
        base = den suffix
        if (!(base in t) || t[base] <= 0) continue
        printf "  %-40s %8.2f  (%s / %s)\n", num suffix, t[name] / t[base], name, base
      }
    }' <<<"$times"
done
echo "scaling (cost per item at the large size / at the small size):"
for entry in "${scaling[@]}"; do
  read -r name small large <<<"$entry"
  awk -v name="$name" -v small="$small" -v large="$large" '
    { t[$1] = $2 }
    END {
      a = name "/" small; b = name "/" large
      if ((a in t) && (b in t) && t[a] > 0)
        printf "  %-40s %8.2f  (%s vs %s)\n", name, (t[b] / large) / (t[a] / small), b, a
    }' <<<"$times"
done
