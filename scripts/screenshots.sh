#!/usr/bin/env bash
# screenshots.sh [VELOMIND]: makes every picture of docs/screenshots again, headless, from the
# scripts of docs/screenshots/scripts and the gallery's docs/gallery.script. Builds nothing:
# VELOMIND is the executable to run (default build-release/app/main/velomind).
#
# A screenshot script's first line names its options, e.g. "# velomind --open shop --seed 3"
# (a --seed is required, so that every run deals the same); then one line per picture it
# takes, "# NAME: WxH-LANG ...", the shapes and languages that picture is kept at. The script
# is run once at every shape and language that any of its pictures names, each time on a fresh
# data folder; its "shot NAME.png" becomes docs/screenshots/NAME-WxH-LANG.png where that
# picture names the run's shape and language, and is dropped elsewhere. A line "# no videos"
# runs it on the tree's resources with every video zone of the desktop adverts unavailable,
# as a player sees the game when no video comes.
set -euo pipefail
# A path given is the caller's; the default is the tree's own release build.
exe=${1:-$(dirname "$0")/../build-release/app/main/velomind}
[[ $exe == /* ]] || exe=$PWD/$exe
cd "$(dirname "$0")/.."
root=$PWD
out=$root/docs/screenshots
scripts=$root/docs/screenshots/scripts

fail() {
  echo "screenshots: $*" >&2
  exit 1
}

[[ -x $exe ]] || fail "no velomind executable at $exe (build it, or pass its path)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run LABEL COMMAND...: one headless run of COMMAND (velomind and its options) on a fresh data
# folder, from the run folder $work/run (where a script's shots land); a failure ends
# everything with the run's last line.
run() {
  local label=$1
  shift
  rm -rf "$work/run" "$work/data"
  mkdir -p "$work/run" "$work/data"
  local status=0
  # The outer braces take the shell's own word on a crash: the failure line says it.
  { (cd "$work/run" && exec "$@" --headless --data-dir "$work/data") >"$work/log" 2>&1; } \
    2>/dev/null || status=$?
  if ((status != 0)); then
    local last
    last=$(grep -v '^ *$' "$work/log" | tail -n 1 || true)
    ((status > 128)) && last="killed by signal $((status - 128))${last:+; $last}"
    fail "$label failed (status $status): ${last:-no output}"
  fi
}

# noVideos: makes $work/no-videos, a resource folder that is the tree's own but for the desktop
# adverts, whose video zones are all unavailable (links to everything else).
noVideos() {
  local folder=$work/no-videos
  if [[ ! -d $folder ]]; then
    mkdir -p "$folder/data"
    for entry in "$root"/resources/*; do
      [[ $(basename "$entry") == data ]] || ln -s "$entry" "$folder/"
    done
    for entry in "$root"/resources/data/*; do
      [[ $(basename "$entry") == ads.json ]] || ln -s "$entry" "$folder/data/"
    done
    sed 's/"available": *true/"available": false/g' "$root/resources/data/ads.json" \
      >"$folder/data/ads.json"
    grep -q '"available": false' "$folder/data/ads.json" ||
      fail "resources/data/ads.json names no available video zone to turn off"
  fi
}

# The pictures wait in $work/out until every run has passed, so a failure leaves the folder as
# it was.
mkdir -p "$work/out"
declare -A made=()
# keep FILE SCRIPT PNG: takes PNG, made by SCRIPT, as docs/screenshots/FILE, once per name.
keep() {
  [[ -z ${made[$1]:-} ]] || fail "$1 is made twice (by ${made[$1]} and $2)"
  made[$1]=$2
  mv "$3" "$work/out/$1"
  echo "docs/screenshots/$1"
}

for script in "$scripts"/*.script; do
  name=$(basename "$script")
  first=$(head -n 1 "$script")
  [[ $first =~ ^#\ *velomind(\ .*)?$ ]] || fail "$name: the first line is not '# velomind OPTIONS'"
  read -r -a options <<<"${BASH_REMATCH[1]}"
  [[ " ${options[*]} " == *" --seed "* ]] || fail "$name: its options have no --seed"
  for option in "${options[@]}"; do
    case $option in
      --headless | --window | --lang | --data-dir | --script | --screenshot)
        fail "$name: $option is this script's to give, not the options line's" ;;
    esac
  done

  # The pictures and where each is kept; the runs in the order the pictures name them.
  declare -A wanted=()
  combos=()
  resources=()
  while IFS= read -r line; do
    if [[ $line =~ ^#\ *no\ videos(:.*)?$ ]]; then
      noVideos
      resources=(env VELOMIND_RESOURCES="$work/no-videos")
    fi
    [[ $line =~ ^#\ *([a-z0-9-]+):((\ +[0-9]+x[0-9]+-(en|es))+)\ *$ ]] || continue
    picture=${BASH_REMATCH[1]}
    for combo in ${BASH_REMATCH[2]}; do
      wanted[$combo]+=" $picture"
      [[ " ${combos[*]} " == *" $combo "* ]] || combos+=("$combo")
    done
  done < <(tail -n +2 "$script")
  shots=$(sed -n 's/^ *shot  *\([^ ]*\)\.png *$/\1/p' "$script" | sort -u)
  declared=$(for combo in "${combos[@]}"; do tr ' ' '\n' <<<"${wanted[$combo]}"; done | sort -u |
    grep -v '^$' || true)
  [[ -n $shots ]] || fail "$name: it takes no shot"
  [[ $shots == "$declared" ]] ||
    fail "$name: its shots ($(paste -sd ' ' <<<"$shots")) are not the pictures its header names" \
      "($(paste -sd ' ' <<<"$declared"))"

  for combo in "${combos[@]}"; do
    window=${combo%-*}
    lang=${combo##*-}
    run "$name at $combo" "${resources[@]}" "$exe" "${options[@]}" --window "$window" \
      --lang "$lang" --script "$script"
    for picture in ${wanted[$combo]}; do
      [[ -f $work/run/$picture.png ]] || fail "$name at $combo wrote no $picture.png"
      keep "$picture-$combo.png" "$name" "$work/run/$picture.png"
    done
  done
  unset wanted
done

# The gallery: its own scene and script, one picture per shape.
for window in 540x960 720x1560 1536x2048; do
  run "docs/gallery.script at $window" "$exe" --gallery --seed 1 --window "$window" --lang en \
    --script "$root/docs/gallery.script" --screenshot "$work/run/gallery.png"
  keep "gallery-$window.png" gallery.script "$work/run/gallery.png"
done

mv "$work"/out/*.png "$out/"
# Pictures left in the folder that nothing makes any more.
for file in "$out"/*.png; do
  [[ -n ${made[$(basename "$file")]:-} ]] ||
    echo "screenshots: no script makes ${file#"$root"/}" >&2
done
echo "screenshots: ${#made[@]} pictures made"
