#!/usr/bin/env bash
# Synthesises every sound into resources/audio: dry takes from synth.py, then sox adds a little
# room and sets the level (peak -1 dBFS unless the table below says lower). Output: mono, 44.1 kHz, 16-bit WAV.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/resources/audio"
dry=$(mktemp -d)
trap 'rm -rf "$dry"' EXIT

python3 "$root/tools/assets/audio/synth.py" "$dry"
mkdir -p "$out"
# -D: no dither, so the same sources give the same bytes on every run.
sox_out=(-D -r 44100 -c 1 -b 16)
# Level below full scale (dB) after peak normalisation: music sits under the effects, and the
# dense buzz of a wrong answer would otherwise sound much louder than the rest.
declare -A level=([musica_vlm_tamu_Ok_02]=-7 [Bonus_48_Mono_4]=-6 [WrongMono]=-6)

for f in "$dry"/*.wav; do
  name=$(basename "$f" .wav)
  case "$name" in
    *.loop)
      # Two copies back to back through the reverb; keeping the second copy gives a loop whose
      # start already holds the reverb tail of its own end, so it repeats without a seam.
      name=${name%.loop}
      len=$(soxi -s "$f")
      sox -V1 "$f" "$f" "${sox_out[@]}" "$out/$name.wav" reverb 40 50 70 trim "${len}s" "${len}s" \
        gain -n "${level[$name]:--1}"
      ;;
    *)
      sox "$f" "${sox_out[@]}" "$out/$name.wav" pad 0 0.25 reverb 25 60 30 gain -n "${level[$name]:--1}" \
        reverse silence 1 0.005 -62d reverse
      ;;
  esac
  echo "  audio/$name.wav  $(soxi -d "$out/$name.wav")"
done
