#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the whole build (program, tests, benchmarks) and the suite with clang,
# in a build directory of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-clang -j"$(nproc)"
cd build-clang
ctest --output-on-failure -j"$(nproc)" --timeout 900
