#!/usr/bin/env bash
# fresh-cache.sh BUILD_DIR SOURCE_DIR: forgets a build folder's CMake cache when it was made
# for another source folder (a moved or copied checkout), so the build configures anew instead
# of failing on the old paths. The compiled objects stay and are rebuilt as needed.
set -euo pipefail
build=$1
source=$(cd "$2" && pwd -P)
cache="$build/CMakeCache.txt"
[[ -f "$cache" ]] || exit 0
home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
if [[ -n "$home" && "$(cd "$home" 2>/dev/null && pwd -P)" != "$source" ]]; then
  echo "$(basename "$0"): $build was configured for $home; configuring it for $source" >&2
  rm -rf "$cache" "$build/CMakeFiles"
fi
