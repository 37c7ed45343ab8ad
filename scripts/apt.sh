# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The one way the scripts install Debian packages; sourced, it defines:
#   apt_get ARG...        apt-get as root (through sudo otherwise), never asking,
#                         waiting for another apt or dpkg to let go of the lock
#   apt_update            apt-get update, tried again while another holds the lists
#   installed PKG         true when PKG is installed
#   install_missing [--no-install-recommends] PKG...
#                         installs those of PKG that are missing, and nothing when
#                         none is, so that a warm machine pays nothing
# KESTRIN_APT_LOCK_WAIT is the longest wait for the lock in seconds (600).
# Other engineers, unattended upgrades and CI may run apt beside us: apt-get
# without a lock timeout fails at once while another holds the lock.

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout="${KESTRIN_APT_LOCK_WAIT:-600}" "$@"
}

# The lists' lock takes no timeout of its own.
apt_update() {
  local tries=0
  until apt_get update -qq; do
    ((++tries * 5 < ${KESTRIN_APT_LOCK_WAIT:-600})) || return 1
    sleep 5
  done
  apt_updated=1
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -qE 'install ok (installed|triggers-)'
}

install_missing() {
  local options=() missing=() p
  while [ "${1:-}" = --no-install-recommends ]; do options+=("$1"); shift; done
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}" >&2
  [ -n "${apt_updated:-}" ] || apt_update
  apt_get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}
