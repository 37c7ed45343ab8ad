#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when an x86 binary contains an x87 instruction (all x87 mnemonics
# begin with "f"; fxsave and fxrstor only save state). For the software
# backend's builds, which must not depend on the x87 at all.
#   scripts/check-no-x87.sh BINARY
set -euo pipefail
binary=${1:?usage: $0 BINARY}
found=$(objdump -d --no-show-raw-insn "$binary" |
        awk -F'\t' 'NF >= 2 { split($2, w, " "); if (w[1] ~ /^f/ && w[1] !~ /^fx(save|rstor)/) print }')
if [ -n "$found" ]; then
  echo "x87 instructions in $binary:" >&2
  echo "$found" | head -20 >&2
  exit 1
fi
echo "no x87 instruction in $binary"
