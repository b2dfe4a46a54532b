#!/usr/bin/env bash
# Installs what is missing, builds Release into build-release/ and starts the game:
#   ./run.sh [options]     (./run.sh --help lists them)
# Paths given in the options are taken from the folder you run it in.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELOMIND_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target velomind >/dev/null
exec "$root/build-release/app/main/velomind" "$@"
