#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing Kestrin need, only
# those that are missing, so that a warm machine pays nothing.
#   scripts/install-deps.sh [PACKAGE...]   (and these too, e.g. clang)
set -euo pipefail
# shellcheck source=scripts/apt.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
# One package a line, so that additions do not collide.
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgmp-dev
  libmpfr-dev
  libvterm-dev
  libxml2-utils
  librsvg2-bin
  libncurses-dev
  ncurses-term
  locales
  mandoc
  ngspice
  bash-completion
  "$@"
)
install_missing "${packages[@]}"

# The tests of the 7-bit and Latin-1 terminal forms run in this locale.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  echo "generating the en_US.ISO-8859-1 locale" >&2
  as_root localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
fi
