#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: clang-tidy with the checks of .clang-tidy on every source file in src/;
# any finding fails. Only the compile database is needed, not a build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang clang-tidy
cmake -S . -B build-tidy -DCMAKE_CXX_COMPILER=clang++ -DKESTRIN_TESTS=OFF -DKESTRIN_BENCH=OFF \
      >/dev/null
run-clang-tidy -p build-tidy -j"$(nproc)" -quiet "$PWD/src/"
