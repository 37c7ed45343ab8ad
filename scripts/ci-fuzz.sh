#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: every fuzz target for FUZZ_SECONDS (60) from its seeds in fuzz/seeds,
# two at a time. A crash, a sanitizer report or a failed check fails the
# stage; the inputs found go to a scratch corpus, never into the seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
bash scripts/install-deps.sh clang libclang-rt-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
      -DKESTRIN_FUZZ=ON -DKESTRIN_SANITIZE=ON -DKESTRIN_TESTS=OFF -DKESTRIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"

out=$root/build-fuzz/fuzz-run
rm -rf "$out"
mkdir -p "$out"
# One target: its log and its status in $out. Paths are absolute because
# the name fuzzer changes into a directory of its own. Standard input is not
# a terminal, so that the line editor's keys end with the fuzz bytes.
run_one() {
  local target=$1
  mkdir -p "$out/$target.corpus" "$out/$target.artifacts"
  local status=0
  "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$out/$target.artifacts/" "$out/$target.corpus" \
      "$root/fuzz/seeds/$target" </dev/null >"$out/$target.log" 2>&1 || status=$?
  echo "$status" >"$out/$target.status"
}
export -f run_one
export out root seconds

targets=()
for seeds in fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
for target in "${targets[@]}"; do
  [ -x "build-fuzz/fuzz/$target" ] || { echo "no fuzz target $target" >&2; exit 1; }
done
printf '%s\n' "${targets[@]}" | xargs -P2 -I{} bash -c 'run_one "$@"' _ {}

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$out/$target.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target.log")
  echo "fuzz $target: ${runs:-?} executions (at most $seconds s), exit status $status" >&2
  if [ "$status" != 0 ] || grep -q -E 'ERROR: (AddressSanitizer|libFuzzer)|runtime error:' \
      "$out/$target.log"; then
    failed=1
    tail -n 40 "$out/$target.log" >&2
  fi
done
exit "$failed"
