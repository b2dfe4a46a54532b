#!/bin/sh
# run-script.sh DATA_DIR VELOMIND ARGS...: one end-to-end run on a data folder made empty first.
set -eu
data=$1
shift
rm -rf "$data"
mkdir -p "$data"
exe=$1
shift
exec "$exe" --data-dir "$data" "$@"
