#!/usr/bin/env python3
"""The tick's figures: engine time over flat time, with the spread of the runs.

    scripts/tick-figures.py [--rounds R] [--shape mixed|own] ENGINE_BENCH [ENGINE_BENCH ...]

Each benchmark of a pair (BM_EngineTickMixed/N and BM_FlatTickMixed/N, or the own shape's
BM_EngineTick/N and BM_FlatTick/N) runs alone in its own process, so that no scene is built
from the heap blocks an earlier one gave back, and the programs named run in turns, round after
round, so that a change in the machine's load falls on all of them alike. Prints, per program
and size, the minimum and the median of the rounds for both sides and their ratios, and how
much more a node costs at 10,000 than at 100. On a shared machine the minimum is the run least
disturbed by the neighbours; the median shows what their load does.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

SIZES = [100, 1000, 10000, 100000]


def run_once(exe, name):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    try:
        out = subprocess.run(
            [exe, f"--benchmark_filter=^{name}$", "--benchmark_min_time=0.2",
             "--benchmark_format=json"],
            capture_output=True, text=True, env=env, check=False)
    except OSError as error:
        sys.exit(f"tick-figures: cannot run {exe}: {error.strerror}")
    if out.returncode != 0:
        sys.exit(f"tick-figures: {exe} failed on {name}: {out.stderr.strip()}")
    try:
        runs = [b for b in json.loads(out.stdout)["benchmarks"] if b["name"] == name]
    except (ValueError, KeyError):
        sys.exit(f"tick-figures: {exe} printed no benchmark report (is it engine_bench?)")
    if not runs:
        sys.exit(f"tick-figures: {exe} has no benchmark {name}")
    unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[runs[0]["time_unit"]]
    return runs[0]["real_time"] * unit  # microseconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("programs", nargs="+", metavar="ENGINE_BENCH")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--shape", choices=["mixed", "own"], default="mixed")
    args = parser.parse_args()
    suffix = "Mixed" if args.shape == "mixed" else ""
    names = [f"BM_{side}Tick{suffix}/{n}" for n in SIZES for side in ("Engine", "Flat")]
    times = {exe: {name: [] for name in names} for exe in args.programs}
    for round_ in range(args.rounds):
        for exe in args.programs:
            for name in names:
                times[exe][name].append(run_once(exe, name))
        print(f"round {round_ + 1} of {args.rounds}", file=sys.stderr)

    for exe in args.programs:
        print(f"{exe} ({args.shape} shape, {args.rounds} rounds; microseconds a tick)")
        print(f"{'nodes':>8} {'engine min':>11} {'median':>9} {'flat min':>9} {'median':>9}"
              f" {'ratio of min':>13} {'of medians':>11}")
        per_node = {}
        for n in SIZES:
            engine = times[exe][f"BM_EngineTick{suffix}/{n}"]
            flat = times[exe][f"BM_FlatTick{suffix}/{n}"]
            lo_e, med_e = min(engine), statistics.median(engine)
            lo_f, med_f = min(flat), statistics.median(flat)
            per_node[n] = (lo_e / n, med_e / n)
            print(f"{n:>8} {lo_e:>11.1f} {med_e:>9.1f} {lo_f:>9.1f} {med_f:>9.1f}"
                  f" {lo_e / lo_f:>13.2f} {med_e / med_f:>11.2f}")
        growth_min = per_node[10000][0] / per_node[100][0]
        growth_med = per_node[10000][1] / per_node[100][1]
        print(f"engine cost a node at 10,000 over 100: {growth_min:.2f} (minima),"
              f" {growth_med:.2f} (medians)")
        print()


if __name__ == "__main__":
    main()
