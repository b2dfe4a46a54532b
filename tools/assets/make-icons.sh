#!/usr/bin/env bash
# The desktop icon at the sizes of the hicolor theme, from packaging/velomind.svg: desktops
# without an SVG loader, and AppStream's catalogues, take the PNGs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
for size in 48 64 128 256; do
  out="$root/packaging/icons/${size}x${size}/velomind.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert -w "$size" -h "$size" "$root/packaging/velomind.svg" -o "$out"
  optipng -quiet -o2 "$out"
done
