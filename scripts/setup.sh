#!/usr/bin/env bash
# Installs every Debian package the build needs that is not yet present; silent and fast when
# all are there. `--tools` adds what the asset generators in tools/ need, `--fuzz` clang's
# fuzzer runtime, `--bench` the benchmark helpers, `--lint` the format and static checkers
# (clang-tidy 16 parses the C++20 the tree uses, which 14 does not), `--package` what
# `cpack -G DEB` and the desktop metadata's check need. ./test.sh asks for all its stages at
# once, so a machine without root is told every missing package in one message.
set -euo pipefail

packages=(cmake ninja-build pkg-config g++ libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsqlite3-dev rapidjson-dev python3)
for arg in "$@"; do
  case "$arg" in
    --tools) packages+=(libfreetype-dev libpng-dev librsvg2-bin sox optipng fonts-dejavu-core fonts-quicksand fonts-dseg) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --bench) packages+=(hyperfine) ;;
    --lint) packages+=(clang-format clang-tidy-16) ;;
    --package) packages+=(file dpkg-dev appstream) ;;
    *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup.sh: as root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "setup.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
