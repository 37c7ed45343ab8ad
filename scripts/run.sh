#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Kestrin (installing what the build needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target kestrin -j"$(nproc)" >/dev/null
exec ./build/kestrin "$@"
