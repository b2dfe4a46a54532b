#!/bin/sh
# install-and-run.sh BUILD_DIR: installs the build into a fresh prefix outside the build and
# source trees (where nothing above it can be found by accident), checks the desktop files,
# and plays a short script on the installed game, headless, from an unrelated folder, so an
# install that misses a file or a program that finds its resources by luck fails here.
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velomind-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/velomind bin/velomind-levels share/velomind/data/worldData.json \
    share/applications/velomind.desktop share/icons/hicolor/scalable/apps/velomind.svg \
    share/icons/hicolor/48x48/apps/velomind.png share/icons/hicolor/64x64/apps/velomind.png \
    share/icons/hicolor/128x128/apps/velomind.png share/icons/hicolor/256x256/apps/velomind.png \
    share/metainfo/example.velomind.Velomind.metainfo.xml; do
  [ -e "$work/prefix/$f" ] || { echo "install-and-run: $f was not installed" >&2; exit 1; }
done
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$work/prefix/share/metainfo/example.velomind.Velomind.metainfo.xml"
else
  echo "install-and-run: appstreamcli missing (scripts/setup.sh --package); metainfo not validated" >&2
  exit 1
fi
grep -qx 'Categories=Game;LogicGame;' "$work/prefix/share/applications/velomind.desktop" ||
  { echo "install-and-run: the desktop entry lacks Categories=Game;LogicGame;" >&2; exit 1; }
printf 'wait 0.5\nquit\n' >"$work/script.txt"
# The installed programs must find their resources from their own folder, with nothing set,
# whatever folder they are started from.
cd /
env -u VELOMIND_RESOURCES "$work/prefix/bin/velomind" --headless --data-dir "$work/data" \
  --script "$work/script.txt"
env -u VELOMIND_RESOURCES "$work/prefix/bin/velomind-levels" check
