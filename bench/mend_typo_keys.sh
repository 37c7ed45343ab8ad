#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the keys that mend a typo in a saved tube with --edit, in a real
# terminal (tmux): a tube saved with 3.6 typed for 36 at the sixth point of
# the grid voltages at the low plate voltage is opened again, mended and
# saved, and the file must then be the one the right value gives: opened at
# the question to mend (--at 12), and from the start. Prints both counts; the
# target is at most 15 at the question (typing the tube anew takes about 230).
#   bench/mend_typo_keys.sh [build/kestrin]
set -euo pipefail
kestrin=$(realpath "${1:-build/kestrin}")
work=$(mktemp -d)
socket="kestrin-mend-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

answers() {  # the sixth grid voltage at the low plate voltage
  printf '%s\n' TYPO AIR 4000 2000 3000 160 7.5 6.5 500 20 \
    .125,.25,.375,.5,.625,.75,.875,1 "0,6,12,18,24,$1,42,48" \
    -4,.5,5.25,10,15,20.25,25.5,31 .0625,.09375,.125,.15625,.1875,.25,.3125,.375 \
    .03125,.046875,.0625,.09375,.125,.15625,.1875,.25 S E
}
mkdir "$work/right" "$work/typo"
answers 36 | (cd "$work/right" && "$kestrin" > /dev/null)
answers 3.6 | (cd "$work/typo" && "$kestrin" > /dev/null)
cmp -s "$work/right/TYPO.TUB" "$work/typo/TYPO.TUB" && { echo "the typo changed nothing"; exit 1; }

wait_for() {
  for _ in $(seq 200); do
    tmux -L "$socket" capture-pane -p -t mend | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "never shown: $1"
  exit 1
}
press() {  # one key, as tmux names it
  tmux -L "$socket" send-keys -t mend "$1"
  keys=$((keys + 1))
  sleep 0.05
}
# Mends the typo saved in a copy, the screens opened with `$@` after --edit;
# $1 of the function: how many Enter presses reach the line.
mend() {
  local enters=$1
  shift
  rm -rf "$work/mend" "$work/status"
  cp -r "$work/typo" "$work/mend"
  tmux -L "$socket" -f /dev/null new-session -d -s mend -x 80 -y 25 -c "$work/mend" \
    "TERM=tmux-256color LC_ALL=C.UTF-8 '$kestrin' --edit TYPO.TUB $*; echo \$? > '$work/status'"
  keys=0
  if [ "$enters" -gt 0 ]; then
    wait_for "? TYPO"
    for _ in $(seq "$enters"); do press Enter; done  # name, cooling, screens 2-3, plate currents
  fi
  wait_for "? 0,6,12,18,24,3.6,42,48"
  press C-Left; press C-Left; press C-Left  # to the 6 of 3.6
  press Left; press DC                      # the point before it, deleted
  press Enter
  for _ in $(seq 3); do press Enter; done
  wait_for "Select Entry"
  press S
  press E
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.05; done
  tmux -L "$socket" kill-server 2>/dev/null || true
  if ! cmp -s "$work/right/TYPO.TUB" "$work/mend/TYPO.TUB"; then
    echo "the saved file differs from the one the right value gives ($*)"
    exit 1
  fi
}
mend 0 --at 12
echo "keys to mend the sixth-point typo with --edit --at 12: $keys"
mend 11
echo "keys to mend the sixth-point typo with --edit from the start: $keys"
echo "each saved file is the one the right value gives"
