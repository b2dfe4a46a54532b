#!/usr/bin/env bash
# What a window costs when little moves: the CPU share of one core taken by the game on its
# menu (after the splash) and in a quick game left alone, against a bare SDL program that
# clears and presents at 60 Hz (bare/bare_loop), all in a real window on an X server (Xvfb
# unless DISPLAY is set), pinned to the same core and run in turns.
# Usage: bench/engine/backend/idle.sh [build-dir] [rounds] [seconds]   (build-bench, 3, 8)
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build-bench}
rounds=${2:-3}
seconds=${3:-8}
if [[ ! -x $build/app/main/velomind || ! -x $build/bench/engine/backend/bare/bare_loop ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELOMIND_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target velomind bare_loop >/dev/null
fi
tmp=$(mktemp -d)
xvfb=""
cleanup() {
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  command -v Xvfb >/dev/null || { echo "idle.sh: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
  for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then break; fi
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  sleep 1
fi
export SDL_AUDIODRIVER=dummy
core=$(( $(nproc) - 1 ))
python3 - "$build" "$rounds" "$seconds" "$core" "$tmp" <<'PY'
import os, signal, subprocess, sys, time

build, rounds, seconds, core, tmp = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
tick = os.sysconf("SC_CLK_TCK")
game = f"{build}/app/main/velomind"

def cpu(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime + stime

def share(cmd, settle):
    # The CPU share of one core over `seconds`, measured after `settle` seconds of start-up.
    p = subprocess.Popen(["taskset", "-c", core] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(settle)
    c0, t0 = cpu(p.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu(p.pid), time.monotonic()
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    return (c1 - c0) / (t1 - t0)

def run(extra, data):
    return [game, "--window", "540x960", "--no-ads", "--seed", "7", "--data-dir",
            f"{tmp}/{data}"] + extra

# The quick game is measured past its one-time help: a headless run taps through it first.
with open(f"{tmp}/help.script", "w") as f:
    f.write("wait 6\ntap Panel_Tutorial\ntap Panel_Tutorial\nwait 0.5\nquit\n")

def prepared(data):
    subprocess.run(run(["--headless", "--play", "quick", "--script", f"{tmp}/help.script"], data),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return data

results = {"bare": [], "menu": [], "quick": []}
for r in range(rounds):
    results["bare"].append(share([f"{build}/bench/engine/backend/bare/bare_loop",
                                  str(seconds + 4)], 2.0))
    # The menu once its splash is over; a quick game from its countdown on, left alone.
    results["menu"].append(share(run([], f"menu{r}"), 4.0))
    results["quick"].append(share(run(["--play", "quick"], prepared(f"quick{r}")), 1.0))

mean = {k: sum(v) / len(v) for k, v in results.items()}
for k in ("bare", "menu", "quick"):
    runs = ", ".join(f"{x * 100:.2f}" for x in results[k])
    print(f"{k:6s} {mean[k] * 100:6.2f} % of a core   (runs: {runs})")
print(f"idle menu / bare: {mean['menu'] / mean['bare']:.2f}x   "
      f"quick game / bare: {mean['quick'] / mean['bare']:.2f}x")
PY
