#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the suite once under AddressSanitizer and UndefinedBehaviorSanitizer.
# The end-to-end tests run this build's program, so it is checked as well.
# Any report aborts (no recovery), and an aborting program fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
KESTRIN_BUILD=build-sanitize exec bash scripts/test.sh -DKESTRIN_SANITIZE=ON -DKESTRIN_BENCH=OFF
