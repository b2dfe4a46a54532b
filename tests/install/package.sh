#!/bin/sh
# package.sh BUILD_DIR: builds the Debian package of the build as docs/packaging.md gives it and
# checks that it declares the libraries the game links and carries the desktop files.
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velomind-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image libsdl2-mixer libsdl2-ttf libsqlite3; do
  case "$depends" in
    *"$lib"*) ;;
    *) echo "package: Depends lacks $lib: $depends" >&2; exit 1 ;;
  esac
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/velomind ./usr/share/applications/velomind.desktop \
    ./usr/share/metainfo/example.velomind.Velomind.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/velomind.png; do
  echo "$contents" | grep -q " $f\$" || { echo "package: $f is not in the package" >&2; exit 1; }
done
