#!/usr/bin/env bash
# Start-up and memory of the game against a bare SDL program: the time from process start to
# the first presented frame of the gallery (a script that quits right after it) and the peak
# resident memory of each, both on SDL's offscreen driver with the software renderer, in two
# set-ups: the window surface in plain memory, and SDL's default of a GL texture behind it.
# Usage: bench/engine/backend/startup.sh [build-dir]   (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/../../.."
scripts/setup.sh --bench
build=${1:-build-bench}
if [[ ! -x $build/app/main/velomind || ! -x $build/bench/engine/backend/bare/bare_sdl ||
      ! -x $build/bench/engine/backend/bare/peak_rss ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELOMIND_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target velomind bare_sdl peak_rss >/dev/null
fi
game=$build/app/main/velomind
bare=$build/bench/engine/backend/bare/bare_sdl
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo quit >"$tmp/quit.txt"
gamecmd="$game --gallery --window 540x960 --data-dir $tmp/data --script $tmp/quit.txt"

# ru_maxrss of one run, in KiB.
peak() {
  "$build/bench/engine/backend/bare/peak_rss" "$@"
}

measure() {
  local label=$1
  hyperfine -N --warmup 3 --runs 40 --export-json "$tmp/startup.json" "$bare" "$gamecmd" >/dev/null
  python3 - "$tmp/startup.json" "$label" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
bare, game = r[0]["mean"], r[1]["mean"]
print(f"{sys.argv[2]}: bare {bare*1000:.1f} ms, gallery {game*1000:.1f} ms, "
      f"ratio {game/bare:.2f}x, extra {(game-bare)*1000:.1f} ms")
PY
  local bareKib gameKib
  bareKib=$(peak "$bare")
  gameKib=$(peak $gamecmd)
  echo "$label: peak resident memory bare $bareKib KiB, gallery $gameKib KiB," \
    "ratio $(python3 -c "print(f'{$gameKib / $bareKib:.2f}x')")"
}

SDL_FRAMEBUFFER_ACCELERATION=0 measure "memory framebuffer"
measure "GL-backed framebuffer (SDL default)"
