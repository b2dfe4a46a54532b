#!/usr/bin/env bash
# Installs what is missing, builds Release into build-release/ and starts the game:
#   ./run.sh [options]     (./run.sh --help lists them)
# Paths given in the options are taken from the folder you run it in.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/fresh-cache.sh" "$root/build-release" "$root"
# Configure quietly unless it fails; the build shows its progress and, on failure, its errors.
if ! log=$(cmake -S "$root" --preset release -B "$root/build-release" 2>&1); then
  printf '%s\n' "$log" >&2
  echo "run.sh: configuring the build failed" >&2
  exit 1
fi
cmake --build "$root/build-release" --target velomind
exec "$root/build-release/app/main/velomind" "$@"
