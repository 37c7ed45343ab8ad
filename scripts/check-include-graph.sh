#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The include graph of src/ has no cycle: between files (a source and its
# header are one node) and, in every folder, between its sub-folders. Every
# quoted include names a file of src/ from the root, never climbing with "..".
# Prints each cycle that tsort finds and fails; with -v also the edge counts.
#   scripts/check-include-graph.sh [-v]
set -euo pipefail
cd "$(dirname "$0")/../src"
verbose=${1:-}
status=0

# "from to" pairs of nodes: a path without its extension.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  node=${file%.*}
  while IFS= read -r target; do
    if [[ $target == *..* || ! -f $target ]]; then
      echo "$file: include \"$target\" is not a path of src/ from its root" >&2
      status=1
      continue
    fi
    [[ ${target%.*} == "$node" ]] || echo "$node ${target%.*}"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find app console platform -name '*.h' -o -name '*.cpp' | sort) | sort -u >"$edges"

# tsort names a loop on standard error; the order it prints is not wanted.
acyclic() {
  local what=$1 loop
  if ! loop=$(tsort 2>&1 >/dev/null); then
    echo "cycle between $what:" >&2
    echo "$loop" | grep -v 'input contains a loop' | sed 's/^tsort: /  /' >&2
    return 1
  fi
  [[ -z $verbose ]] || echo "acyclic: $what"
}

acyclic "files" <"$edges" || status=1

# In each folder, an edge between files of two different sub-folders is an
# edge between those sub-folders.
while IFS= read -r folder; do
  prefix=${folder%/}/
  [[ $folder == . ]] && prefix=
  pairs=$(awk -v p="$prefix" '
    index($1, p) == 1 && index($2, p) == 1 {
      a = substr($1, length(p) + 1); b = substr($2, length(p) + 1)
      if (index(a, "/") && index(b, "/")) {
        sub(/\/.*/, "", a); sub(/\/.*/, "", b)
        if (a != b) print a, b
      }
    }' "$edges" | sort -u)
  [[ -n $pairs ]] || continue
  [[ -z $verbose ]] || echo "src/$prefix: $(awk '{printf "%s%s -> %s", (NR > 1 ? ", " : ""), $1, $2}' <<<"$pairs")"
  acyclic "the sub-folders of src/${prefix:-}" <<<"$pairs" || status=1
done < <(find . -type d | sed 's#^\./##' | sort)

[[ -z $verbose ]] || echo "$(wc -l <"$edges") include edges between $(cut -d' ' -f1 "$edges" | sort -u | wc -l) files"
exit $status
