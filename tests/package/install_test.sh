#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into an empty DESTDIR under two prefixes and checks the
# tree: the program, the manual pages, the bash completion and the
# documents, and nothing else.
# usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -eu
cmake=$1 build=$2 source=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for prefix in /usr /opt/kestrin; do
  dest="$work/dest$(echo "$prefix" | tr / _)"
  DESTDIR="$dest" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  root="$dest$prefix"
  expected="bin/kestrin
share/bash-completion/completions/kestrin
share/doc/kestrin/CHANGELOG.md
share/doc/kestrin/README.md
share/man/man1/kestrin.1
share/man/man5/kestrin-tub.5"
  # Everything lands under DESTDIR + prefix: nothing beside it.
  found=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort)
  wanted=$(echo "$expected" | sed "s|^|${prefix#/}/|" | sort)
  [ "$found" = "$wanted" ] || fail "prefix $prefix installs:
$found
expected:
$wanted"
  [ -x "$root/bin/kestrin" ] || fail "$root/bin/kestrin is not executable"
  cmp -s "$source/README.md" "$root/share/doc/kestrin/README.md" || fail "README differs"
  cmp -s "$source/CHANGELOG.md" "$root/share/doc/kestrin/CHANGELOG.md" || fail "CHANGELOG differs"
  for page in "$root/share/man/man1/kestrin.1" "$root/share/man/man5/kestrin-tub.5"; do
    grep -q "Kestrin $version" "$page" || fail "$page does not name version $version"
    ! grep -n '@[A-Z_]*@' "$page" || fail "$page has an unfilled placeholder"
  done
  cmp -s "$source/completion/kestrin.bash" "$root/share/bash-completion/completions/kestrin" ||
    fail "bash completion differs"
done
echo "install tree under /usr and /opt/kestrin: as expected"
