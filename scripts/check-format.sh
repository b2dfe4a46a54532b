#!/usr/bin/env bash
# check-format.sh: fails listing every tracked C++ file (.cpp, .h) whose text differs from what
# clang-format makes of it under the tree's .clang-format. `clang-format -i FILE` mends one.
# CLANG_FORMAT names another binary (the tree is formatted with clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --lint
format=${CLANG_FORMAT:-clang-format}
differ=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -P "$(nproc)" -n 16 sh -c '
    for f; do
      [ -f "$f" ] || continue
      "$0" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"
    done' "$format" | sort)
if [[ -n "$differ" ]]; then
  version=$("$format" --version | sed 's/.*version //')
  echo "check-format: these files are not as clang-format $version formats them:" >&2
  sed 's/^/  /' <<<"$differ" >&2
  echo "check-format: run clang-format -i on them" >&2
  exit 1
fi
echo "check-format: $(git ls-files -- '*.cpp' '*.h' | wc -l) C++ files formatted"
