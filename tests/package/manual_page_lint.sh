#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page must draw no message from mandoc's linter or from man.
# mandoc's complaint that its page database is missing or outdated is about
# the machine, not the page, and is left out; so is its style note on an
# explicit .Os: without one, man-db's groff heads the page with "BSD".
# usage: manual_page_lint.sh PAGE
set -eu
page=$1
lint=$(mandoc -T lint "$page" 2>&1 | grep -v -e 'mandoc.db lacks' -e 'STYLE: operating system explicitly specified' || true)
if [ -n "$lint" ]; then
  echo "FAIL: mandoc -T lint:" >&2
  echo "$lint" >&2
  exit 1
fi
if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: man --warnings:" >&2
    echo "$warnings" >&2
    exit 1
  fi
fi
echo "manual page: no messages"
