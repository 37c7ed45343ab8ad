#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records tests/fixtures/worked_example_screens.txt again: the screens of the
# worked example typed key by key, shown by the program of COMMIT (default
# HEAD), read by this tree's replay test (build it first in build/).
#   scripts/record-screens.sh [COMMIT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
test_binary=$root/build/tests/e2e_worked_example_replay_test
[ -x "$test_binary" ] || { echo "build the tests first: $test_binary" >&2; exit 1; }
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/src" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
git -C "$root" worktree add --detach "$work/src" "$commit" >/dev/null
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF \
  -DKESTRIN_BENCH=OFF >/dev/null
cmake --build "$work/build" -j"${JOBS:-5}" --target kestrin >/dev/null
KESTRIN_RECORD_SCREENS=$root/tests/fixtures/worked_example_screens.txt \
  KESTRIN_RECORD_BINARY=$work/build/kestrin "$test_binary"
echo "recorded from $(git -C "$root" rev-parse --short "$commit")"
