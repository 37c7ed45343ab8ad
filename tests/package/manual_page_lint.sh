#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual pages must draw no message from mandoc's linter or from man.
# mandoc's complaint that its page database is missing or outdated is about
# the machine, not the page, and is left out; so is its style note on an
# explicit .Os: without one, man-db's groff heads the page with "BSD"; so is
# a reference to another page of this program, which the manual path holds
# only once it is installed.
# usage: manual_page_lint.sh PAGE...
set -eu
status=0
for page in "$@"; do
  lint=$(mandoc -T lint "$page" 2>&1 | grep -v -e 'mandoc.db lacks' \
    -e 'STYLE: operating system explicitly specified' \
    -e 'STYLE: referenced manual not found: Xr kestrin 1' \
    -e 'STYLE: referenced manual not found: Xr kestrin-tub 5' || true)
  if [ -n "$lint" ]; then
    echo "FAIL: mandoc -T lint $page:" >&2
    echo "$lint" >&2
    status=1
  fi
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "FAIL: man --warnings $page:" >&2
      echo "$warnings" >&2
      status=1
    fi
  fi
done
[ $status -ne 0 ] || echo "manual pages: no messages"
exit $status
