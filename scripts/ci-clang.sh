#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the whole build (program, tests, benchmarks) and the suite with clang,
# in a build directory of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
KESTRIN_BUILD=build-clang KESTRIN_DEPS=clang exec bash scripts/test.sh -DCMAKE_CXX_COMPILER=clang++
