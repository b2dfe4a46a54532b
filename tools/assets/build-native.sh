#!/usr/bin/env bash
# Builds the asset tools written in C++ (fontgen, pngbleed) into build-assets/. They are tools
# of their own, never part of the game's build; each is rebuilt only when its sources changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
src="$root/tools/assets/native"
build="$root/build-assets"
mkdir -p "$build"
for tool in fontgen pngbleed; do
  if [[ ! -x "$build/$tool" || "$src/$tool.cpp" -nt "$build/$tool" || "$src/RgbaPng.h" -nt "$build/$tool" ]]; then
    # shellcheck disable=SC2046  # pkg-config prints several flags
    g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror "$src/$tool.cpp" \
      $(pkg-config --cflags --libs freetype2 libpng) -o "$build/$tool"
  fi
done
