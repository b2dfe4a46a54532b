#!/bin/sh
# install-and-run.sh BUILD_DIR WORK_DIR: installs the build into a fresh prefix and plays a
# short script on the installed game, headless, so an install that misses a file fails here.
set -eu
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/velomind bin/velomind-levels share/velomind/data/worldData.json \
    share/applications/velomind.desktop share/icons/hicolor/scalable/apps/velomind.svg; do
  [ -e "$work/prefix/$f" ] || { echo "install-and-run: $f was not installed" >&2; exit 1; }
done
printf 'wait 0.5\nquit\n' >"$work/script.txt"
# The installed game must find its resources from its own folder, with nothing set.
env -u VELOMIND_RESOURCES "$work/prefix/bin/velomind" --headless --data-dir "$work/data" \
  --script "$work/script.txt"
env -u VELOMIND_RESOURCES "$work/prefix/bin/velomind-levels" check
