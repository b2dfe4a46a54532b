#!/usr/bin/env bash
# The game for web browsers (WebAssembly), from Debian's packages only:
#
#   scripts/web-build.sh [--test] [OUT]
#
# Installs Debian's emscripten and what the build needs (adding deb-src entries made from the
# machine's own apt sources when there are none), builds SDL2, SDL2_image, SDL2_ttf,
# SDL2_mixer, SQLite and FreeType statically for wasm from Debian's source packages once into
# a cache outside the tree (VELOMIND_WEB_CACHE, default ~/.cache/velomind-web; later builds and
# CI reuse it), then the game. OUT (default build-web/site) is a folder any static web server
# can serve: index.html, velomind.js, velomind.wasm, velomind.data.
#
# --test: the page with its test hook, in build-web-test/site, with warnings as errors, and
# Chromium and python3-websockets installed for the browser test (players never get this page).
# VELOMIND_WEB_JOBS sets the build's parallelism (default 5). Exits 3 when the packages or the
# source packages cannot be had (no toolchain: ./test.sh then skips the browser test), 1 when
# a build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD

test_build=OFF
out=
for arg in "$@"; do
    case $arg in
        --test) test_build=ON ;;
        -h | --help)
            sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        -*)
            echo "web-build: unknown option $arg" >&2
            exit 2
            ;;
        *) out=$arg ;;
    esac
done
# The test build has its own folder: its page is never the one players get.
if [[ $test_build == ON ]]; then
    build=${VELOMIND_WEB_BUILD_DIR:-$tree/build-web-test}
else
    build=${VELOMIND_WEB_BUILD_DIR:-$tree/build-web}
fi
out=${out:-$build/site}
jobs=${VELOMIND_WEB_JOBS:-5}
cache=${VELOMIND_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velomind-web}

log() { echo "web-build: $*" >&2; }
unavailable() {
    log "$*"
    exit 3
}

# --- tools -------------------------------------------------------------------------------
need=()
for tool in emcc:emscripten cmake:cmake ninja:ninja-build dpkg-source:dpkg-dev tclsh:tcl \
    pkg-config:pkg-config; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [[ $test_build == ON ]]; then
    command -v chromium >/dev/null || need+=(chromium)
    /usr/bin/python3 -c 'import websockets' 2>/dev/null || need+=(python3-websockets)
fi
if ((${#need[@]})); then
    log "installing ${need[*]}"
    apt-get update -qq || unavailable "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null ||
        unavailable "cannot install ${need[*]}"
fi
# Debian's emscripten runs on Debian's node modules, whatever node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emver=$(emcc -dumpversion)

# --- Debian's sources of the libraries -----------------------------------------------------
# Source package, and the archive the game links from it.
packages=(freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer sqlite3)

have_sources() { apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2$'; }
add_deb_src() {
    # The machine's own Debian sources, as deb-src: the same mirrors and suites.
    local list=/etc/apt/sources.list.d/velomind-deb-src.sources
    : >"$list.new"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ $file == "$list" ]] && continue
        awk 'BEGIN { RS = ""; ORS = "\n\n"; FS = "\n" }
            { out = ""; keep = 0
              for (i = 1; i <= NF; i++) {
                  line = $i
                  if (line ~ /^Types:/) {
                      n = split(line, word, /[ \t]+/)
                      for (j = 2; j <= n; j++) if (word[j] == "deb") keep = 1
                      line = "Types: deb-src"
                  }
                  out = out (i > 1 ? "\n" : "") line
              }
              if (keep) print out }' \
            "$file" >>"$list.new"
    done
    if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/velomind-deb-src.list
    fi
    mv "$list.new" "$list"
}

if ! have_sources; then
    apt-get update -qq || true
fi
if ! have_sources; then
    log "adding deb-src entries from the apt sources of this machine"
    add_deb_src
    apt-get update -qq || unavailable "apt-get update failed"
    have_sources || unavailable "apt knows no source packages, even with deb-src entries"
fi

versions=""
for pkg in "${packages[@]}"; do
    versions+="$pkg=$(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | head -1) "
done
key=$(printf '%s emcc=%s web-build=3' "$versions" "$emver" | sha256sum | cut -c1-16)
prefix=$cache/$key
mkdir -p "$prefix"

fetch() {  # fetch PACKAGE: its unpacked source folder in the cache
    local pkg=$1 dir
    mkdir -p "$prefix/src"
    dir=$(find "$prefix/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    if [[ -z $dir ]]; then
        (cd "$prefix/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) ||
            unavailable "cannot fetch the source package $pkg"
        dir=$(find "$prefix/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    fi
    echo "$dir"
}

cmake_lib() {  # cmake_lib PACKAGE CMAKE-ARGS...: configure, build, install into the prefix
    local pkg=$1 src
    shift
    src=$(fetch "$pkg")
    emcmake cmake -S "$src" -B "$prefix/build/$pkg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$prefix/build/$pkg.log" 2>&1 &&
        cmake --build "$prefix/build/$pkg" -j "$jobs" >>"$prefix/build/$pkg.log" 2>&1 &&
        cmake --install "$prefix/build/$pkg" >>"$prefix/build/$pkg.log" 2>&1 ||
        { log "building $pkg failed; see $prefix/build/$pkg.log"; exit 1; }
}

build_lib() {
    local pkg=$1
    [[ -f $prefix/stamp-$pkg ]] && return 0
    log "building $pkg for wasm (once, into $prefix)"
    mkdir -p "$prefix/build"
    case $pkg in
        freetype)
            cmake_lib freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
                -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
            ;;
        libsdl2)
            cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
                -DSDL_PTHREADS=OFF
            ;;
        libsdl2-image)
            cmake_lib libsdl2-image -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF \
                -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
                -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
                -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
                -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
            ;;
        libsdl2-ttf)
            cmake_lib libsdl2-ttf -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF \
                -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
                -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
                -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
            ;;
        libsdl2-mixer)
            # The game's sounds are WAVE files.
            cmake_lib libsdl2-mixer -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_VENDORED=OFF \
                -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
                -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
                -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
            ;;
        sqlite3)
            # The source package has no amalgamation: its own configure makes it.
            local src
            src=$(fetch sqlite3)
            mkdir -p "$prefix/build/sqlite3"
            (cd "$prefix/build/sqlite3" &&
                "$src/configure" --disable-tcl --disable-readline >configure.log 2>&1 &&
                make sqlite3.c >make.log 2>&1) ||
                { log "making SQLite's amalgamation failed; see $prefix/build/sqlite3"; exit 1; }
            # One thread, no extensions; exclusive locking keeps WAL's index in memory
            # instead of a shared-memory file.
            emcc -O2 -c "$prefix/build/sqlite3/sqlite3.c" -o "$prefix/build/sqlite3/sqlite3.o" \
                -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1
            mkdir -p "$prefix/lib" "$prefix/include"
            rm -f "$prefix/lib/libsqlite3.a"
            emar rcs "$prefix/lib/libsqlite3.a" "$prefix/build/sqlite3/sqlite3.o"
            cp "$prefix/build/sqlite3/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
                cp "$prefix/build/sqlite3/sqlite3.h" "$prefix/include/"
            ;;
    esac
    touch "$prefix/stamp-$pkg"
}

# RapidJSON is headers only: the machine's own (rapidjson-dev) serve the wasm build too.
if [[ ! -d /usr/include/rapidjson ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq rapidjson-dev >/dev/null ||
        unavailable "cannot install rapidjson-dev"
fi
mkdir -p "$prefix/include"
rm -rf "$prefix/include/rapidjson"
cp -r /usr/include/rapidjson "$prefix/include/"

start=$SECONDS
for pkg in "${packages[@]}"; do
    build_lib "$pkg"
done
if ((SECONDS - start > 1)); then
    log "libraries built in $((SECONDS - start)) s"
    # Only what the game links stays in the cache.
    rm -rf "$prefix/src" "$prefix/build"
fi

# --- the game ------------------------------------------------------------------------------
log "building the game into $out"
mkdir -p "$build"
emcmake cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DVELOMIND_BUILD_TESTS=OFF -DVELOMIND_WEB_PREFIX="$prefix" -DVELOMIND_WEB_TEST="$test_build" \
    -DVELOMIND_WERROR="$test_build" \
    -DVELOMIND_WEB_SITE="$out" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target velomind_web
log "done: serve $out (for example: python3 -m http.server -d $out 8000)"
