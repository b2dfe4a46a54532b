#!/usr/bin/env bash
# Builds the bitmap fonts of resources/fonts/Width_* with fontgen (FreeType) and copies the
# system-font TTFs. Source faces come from Debian font packages (see resources/LICENSES.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-assets"
out="$root/resources/fonts"
"$root/tools/assets/build-native.sh"

faces=/usr/share/fonts/truetype
light_sans="$faces/quicksand/Quicksand-Light.ttf"
caption_sans="$faces/quicksand/Quicksand-Medium.ttf"
segments="$faces/dseg/DSEG7Classic-Regular.ttf"
for f in "$light_sans" "$caption_sans" "$segments" "$faces/dejavu/DejaVuSans.ttf"; do
  [[ -f "$f" ]] || { echo "make-fonts: missing $f (run scripts/setup.sh --tools)" >&2; exit 1; }
done

# Printable ASCII and Latin-1 (Spanish accents, ñ, ¿, ¡ ...) plus the typographic quotes,
# dashes, ellipsis and euro sign that translations tend to use.
latin1=$(python3 -c "print(''.join(map(chr, [*range(32, 127), *range(160, 256)])), end='')")
latin1+="‘’“”…–—€"

# name | face file | face name in the .fnt | design line height | fit | more fontgen options |
# characters. The segment face's licence reserves its name, so our derivative carries another.
fonts=(
  "geosanslight_number_roman_164|$light_sans|Quicksand Light|164|tight|--fill 0.72 --fit-chars 0123456789IVXLCDM|0123456789IVXLCDM+-x/: ×÷=?"
  "digit_72|$segments|Velomind Digital|72|tight|--fill 0.8 --tabular 0123456789|0123456789: "
  "caption_64|$caption_sans|Quicksand Medium|64|natural||$latin1"
)

sets=("Width_320px 0.5" "Width_640px 1" "Width_768px 1.2" "Width_1536px 2.4")
for entry in "${fonts[@]}"; do
  IFS='|' read -r name face face_name line fit extra chars <<<"$entry"
  for s in "${sets[@]}"; do
    read -r folder scale <<<"$s"
    mkdir -p "$out/$folder"
    rm -f "$out/$folder/$name".png "$out/$folder/$name"_*.png
    # shellcheck disable=SC2086  # $extra holds several options
    "$build/fontgen" --font "$face" --out "$out/$folder/$name" --line-height "$line" \
      --scale "$scale" --fit "$fit" --face "$face_name" $extra --chars "$chars"
    if command -v optipng >/dev/null; then
      optipng -quiet -o2 -nc -nb -strip all "$out/$folder/$name"*.png
    fi
  done
  echo "  fonts: $name.fnt"
done

cp "$faces/dejavu/DejaVuSans.ttf" "$caption_sans" "$out/"
echo "  fonts: DejaVuSans.ttf, $(basename "$caption_sans")"
