#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Kestrin with every test (installing what is missing) and runs them:
# the README's test command, and every CI stage that builds and tests
# natively, each with its own options.
#   scripts/test.sh [CMAKE_OPTION...]
# KESTRIN_BUILD  the build directory (build)
# KESTRIN_DEPS   more Debian packages the options need, e.g. clang
# KESTRIN_JOBS   parallel jobs for the build and the tests (nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck disable=SC2086 # a list of package names
bash scripts/install-deps.sh ${KESTRIN_DEPS:-}
build=${KESTRIN_BUILD:-build}
jobs=${KESTRIN_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 900
