#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the ctest name pattern (for -E) of the tests that run natively only,
# taken from the native_only list of scripts/test-cross.sh, so that the cross
# test script and the cross package build leave out the same tests.
set -euo pipefail
cd "$(dirname "$0")/.."
list=$(sed -n '/^native_only=(/,/^)/p' scripts/test-cross.sh)
[ -n "$list" ] || { echo "$0: no native_only list in scripts/test-cross.sh" >&2; exit 1; }
eval "$list"
((${#native_only[@]})) || { echo "$0: the native_only list is empty" >&2; exit 1; }
patterns=("${native_only[@]%% :: *}")
(IFS='|'; echo "${patterns[*]}")
