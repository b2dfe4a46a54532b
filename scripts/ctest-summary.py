#!/usr/bin/env python3
"""ctest-summary.py LOG: what a developer needs of a ctest log. Prints every line but the start
lines and the result lines of the tests that passed (so the output of a failing test, which
ctest prints after its result line, stays whole), then one count line and the failed names."""
import re
import sys

RESULT = re.compile(r"^\s*\d+/\d+ Test +#\d+: (.*?) ?\.*\s*(Passed|\*\*\*.*?)\s+[\d.]+ sec$")
DROPPED = re.compile(r"^\s*Start +\d+: |^Test project |^Internal ctest changing")


def main(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()
    passed, failed, skipped, kept = 0, [], [], []
    for line in lines:
        match = RESULT.match(line)
        if match:
            name, verdict = match.groups()
            if verdict == "Passed":
                passed += 1
                continue
            (skipped if "Skipped" in verdict else failed).append(name)
        elif DROPPED.match(line) or (not line.strip() and (not kept or not kept[-1].strip())):
            continue
        kept.append(line)
    print("\n".join(kept).strip())
    print(f"ctest-summary: {passed} passed, {len(failed)} failed, {len(skipped)} skipped")
    for name in failed:
        print(f"  FAILED  {name}")


if __name__ == "__main__":
    main(sys.argv[1])
