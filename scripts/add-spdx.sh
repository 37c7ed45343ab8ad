#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts "SPDX-License-Identifier: MIT" on the first line of every source,
# script and CMake file that lacks it, in that file's comment form (after a
# "#!" line, which must stay first). Running it again changes nothing.
#   scripts/add-spdx.sh          add the line where it is missing
#   scripts/add-spdx.sh --check  list the files that lack it; status 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
readonly tag="SPDX-License-Identifier: MIT"

mode=add
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The files of the project: git's list where there is one, else the tree
# without build output.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -path ./dist -prune \
      -o -path './obj-*' -prune -o -path ./debian/kestrin -prune \
      -o -path ./debian/.debhelper -prune -o -type f -print | sed 's|^\./||'
  fi
}

# The comment that carries the line, or nothing for a file that takes none.
comment_for() {
  local f=$1
  case "$f" in
    *.cpp | *.h | *.hpp | *.cc) echo "// $tag" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in) echo "# $tag" ;;
    *.sh | .ci/run | debian/rules | debian/tests/*) echo "# $tag" ;;
    *.1 | *.1.in | *.5 | *.5.in) echo ".\\\" $tag" ;;
    *.bash) echo "# $tag" ;;
    *)
      # Any other executable script.
      if [ -f "$f" ] && head -c 2 "$f" | grep -q '^#!'; then echo "# $tag"; fi
      ;;
  esac
}

# Where the line belongs: 2 after a "#!" line, else 1.
line_for() {
  if head -c 2 "$1" | grep -q '^#!'; then echo 2; else echo 1; fi
}

missing=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  case "$f" in debian/tests/control) continue ;; esac
  comment=$(comment_for "$f")
  [ -n "$comment" ] || continue
  at=$(line_for "$f")
  if [ "$(sed -n "${at}p" "$f")" = "$comment" ]; then continue; fi
  missing+=("$f")
  if [ "$mode" = add ]; then
    tmp=$(mktemp "$f.XXXXXX")
    if [ "$at" = 2 ]; then
      { head -n 1 "$f"; printf '%s\n' "$comment"; tail -n +2 "$f"; } > "$tmp"
    else
      { printf '%s\n' "$comment"; cat "$f"; } > "$tmp"
    fi
    chmod --reference="$f" "$tmp"
    mv "$tmp" "$f"
  fi
done < <(list_files)

if [ "$mode" = check ]; then
  if ((${#missing[@]})); then
    echo "files without \"$tag\" on their first line (run scripts/add-spdx.sh):" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
  fi
  echo "every source, script and CMake file carries \"$tag\""
else
  echo "added \"$tag\" to ${#missing[@]} files"
fi
