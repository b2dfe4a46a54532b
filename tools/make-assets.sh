#!/usr/bin/env bash
# Regenerates every generated resource: bitmap fonts (resources/fonts), pictures
# (resources/images) and sounds (resources/audio), then checks them. The outputs are
# committed, so building or playing the game never needs these tools.
#
#   tools/make-assets.sh            everything
#   tools/make-assets.sh fonts      only one part: fonts, images, audio or icons (several allowed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

parts=("$@")
[[ ${#parts[@]} -gt 0 ]] || parts=(fonts images audio icons)
for p in "${parts[@]}"; do
  case "$p" in
    fonts | images | audio | icons) ;;
    *) echo "make-assets: unknown part '$p' (fonts, images, audio or icons)" >&2; exit 2 ;;
  esac
done

scripts/setup.sh --tools

for p in "${parts[@]}"; do
  echo "make-assets: $p"
  case "$p" in
    fonts) tools/assets/make-fonts.sh ;;
    images) python3 tools/assets/render_images.py ;;
    audio) tools/assets/audio/make-audio.sh ;;
    icons) tools/assets/make-icons.sh ;;
  esac
done

echo "make-assets: checking"
python3 tools/assets/check_assets.py
