#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing Kestrin need, only
# those that are missing, so that a warm machine pays nothing.
set -euo pipefail
# One package a line, so that additions do not collide.
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgmp-dev
  libmpfr-dev
  libvterm-dev
  libxml2-utils
  libncurses-dev
  ncurses-term
  locales
  mandoc
  ngspice
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The tests of the 7-bit and Latin-1 terminal forms run in this locale.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  echo "generating the en_US.ISO-8859-1 locale" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
fi
