#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the rooms hold. The include graph of src/ is acyclic (files and
# sub-folders), and the build's walls stand: in a copy of the tree, an
# include that climbs (console reaching app, platform reaching console) or
# reaches a room that is not linked (app reaching the terminal, the screens
# reaching the search, numbers reaching the screen) must fail to compile,
# while the same rooms unchanged build. Only the few rooms concerned are
# compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-include-graph.sh -v

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sources as they are now, committed or not; no build directory.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # (A file deleted but not yet committed is listed and skipped.)
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$work" 2>/dev/null || true
else
  tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$work"
fi
mkdir -p "$work/probe"
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_TESTS=OFF -DKESTRIN_BENCH=OFF \
  >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }

# file, the include added to it, the room library that compiles it.
probes=(
  "src/console/numbers/number_text.cpp|app/entry/menu.h|kestrin_console_numbers"
  "src/platform/files/files.cpp|console/numbers/number_text.h|kestrin_platform_files"
  "src/app/entry/menu.cpp|platform/terminal/terminal.h|kestrin_app_entry"
  "src/app/entry/tube_entry.cpp|app/answer_search/answer_search.h|kestrin_app_entry"
  "src/console/numbers/number_input.cpp|console/screen/text_screen.h|kestrin_console_numbers"
  "src/app/tube_check/tube_summary.cpp|app/plot/tube_plot.h|kestrin_app_tube_check"
)
jobs=$(nproc)
targets=()
for probe in "${probes[@]}"; do targets+=("${probe##*|}"); done
# The rooms build as they are: a failure below is the probe's include alone.
cmake --build "$work/build" -j"$jobs" --target "${targets[@]}" >"$work/clean.log" 2>&1 ||
  { cat "$work/clean.log"; echo "the rooms do not build unchanged" >&2; exit 1; }

status=0
for probe in "${probes[@]}"; do
  IFS='|' read -r file header target <<<"$probe"
  cp "$work/$file" "$work/probe/saved"
  printf '#include "%s"\n' "$header" >>"$work/$file"
  if cmake --build "$work/build" -j"$jobs" --target "$target" >"$work/probe.log" 2>&1; then
    echo "FAIL: $file with #include \"$header\" compiled in $target" >&2
    status=1
  elif grep -q "$header: No such file or directory\|'$header' file not found" "$work/probe.log"; then
    echo "ok: $file cannot include $header ($target does not see it)"
  else
    cat "$work/probe.log" >&2
    echo "FAIL: $file with #include \"$header\" failed, but not for want of the header" >&2
    status=1
  fi
  cp "$work/probe/saved" "$work/$file"
done
exit $status
