#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Kestrin with every test (installing what is missing) and runs them.
#   scripts/test.sh [CMAKE_OPTION...]   (in the directory $KESTRIN_BUILD, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KESTRIN_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900
