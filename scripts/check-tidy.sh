#!/usr/bin/env bash
# check-tidy.sh BUILD_DIR: runs clang-tidy (the checks of .clang-tidy: bugprone, performance and
# a few more) on the C++ files a change touches, with the compile commands of BUILD_DIR, and
# fails on any finding. The change is everything since the merge base with the upstream branch,
# uncommitted and untracked files included; without an upstream, or on it (a fresh clone on
# CI), it is the last commit. VELOMIND_TIDY_BASE=REV picks another base. A touched header is
# checked through the source beside it, or else the first source that includes it; findings
# are reported for the touched files only.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-tidy.sh BUILD_DIR}
scripts/setup.sh --lint
tidy=${CLANG_TIDY:-clang-tidy-16}
database="$build/compile_commands.json"
[[ -f "$database" ]] || { echo "check-tidy: no $database (configure the build first)" >&2; exit 1; }

head=$(git rev-parse HEAD)
base=${VELOMIND_TIDY_BASE:-}
if [[ -z "$base" ]]; then
  if upstream=$(git rev-parse -q --verify '@{upstream}' 2>/dev/null); then
    base=$(git merge-base HEAD "$upstream" 2>/dev/null || true)
  fi
  if [[ -z "$base" || "$base" == "$head" ]]; then
    # A shallow clone may lack the parent; with no parent at all (the first commit) every
    # file is the change.
    if ! git rev-parse -q --verify HEAD~1 >/dev/null &&
      [[ $(git rev-parse --is-shallow-repository) == true ]]; then
      git fetch -q --deepen=1 2>/dev/null || true
    fi
    base=$(git rev-parse -q --verify HEAD~1 || git hash-object -t tree /dev/null)
  fi
fi

mapfile -t touched < <({
  git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
  git ls-files --others --exclude-standard -- '*.cpp' '*.h'
} | sort -u)
if [[ ${#touched[@]} -eq 0 ]]; then
  echo "check-tidy: no C++ file touched since $(git rev-parse --short "$base")"
  exit 0
fi

# The sources to run on and the headers whose findings count.
mapfile -t plan < <(python3 - "$database" "$PWD" "${touched[@]}" <<'EOF'
import json, os, re, sys
database, root, touched = sys.argv[1], sys.argv[2], sys.argv[3:]
sources = sorted({os.path.relpath(os.path.join(e["directory"], e["file"]), root)
                  for e in json.load(open(database))})
in_build = set(sources)
units, headers = set(), []
for path in touched:
    if path.endswith(".cpp"):
        if path in in_build:
            units.add(path)
        continue
    headers.append(path)
    beside = path[:-2] + ".cpp"
    if beside in in_build:
        units.add(beside)
        continue
    include = re.compile(r'^\s*#\s*include\s*"%s"' % re.escape(path), re.MULTILINE)
    for source in sources:
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            if include.search(f.read()):
                units.add(source)
                break
def posix_escape(text):  # the header filter is a POSIX extended expression
    return re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", text)
print("^(%s)$" % "|".join(posix_escape(os.path.join(root, h)) for h in headers)
      if headers else "^$")
for unit in sorted(units):
    print(unit)
EOF
)
filter=${plan[0]}
units=("${plan[@]:1}")
if [[ ${#units[@]} -eq 0 ]]; then
  echo "check-tidy: the ${#touched[@]} touched C++ files are in no build unit of $build"
  exit 0
fi

version=$("$tidy" --version | sed -n 's/.*version //p')
echo "check-tidy: $version on ${#units[@]} files touched since $(git rev-parse --short "$base")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The database is g++'s: clang leaves sized deallocation off by default (the clang build turns
# it on too), and g++'s own warning names are unknown to it. A crash of one run (exit status
# above 125, which would stop xargs) counts as a finding and the others still run.
status=0
printf '%s\0' "${units[@]}" |
  xargs -0 -P "$(nproc)" -n 1 sh -c '"$@" || exit 1' sh "$tidy" -p "$build" --quiet \
    --warnings-as-errors='*' --header-filter="$filter" --extra-arg=-fsized-deallocation \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  # One line per finding (a header's findings come once, whichever sources include it).
  findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$log" | sed "s|^$PWD/||" | sort -u)
  if [[ -n "$findings" ]]; then
    echo "$findings" >&2
  else
    cat "$log" >&2  # no finding, so clang-tidy itself failed
  fi
  echo "check-tidy: findings above (fix them, or explain a NOLINT(check) on the line)" >&2
  exit 1
fi
echo "check-tidy: clean"
