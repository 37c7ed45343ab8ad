#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Loads the bash completion with bash-completion's own helpers and completes
# a few command lines in a folder of tube data files, answers files and
# others. Status 77 (skipped) where bash-completion is not installed.
# usage: bash_completion_test.sh COMPLETION_FILE
set -u
completion=$1
helpers=/usr/share/bash-completion/bash_completion
[ -r "$helpers" ] || { echo "bash-completion is not installed: $helpers"; exit 77; }
# shellcheck disable=SC1090
. "$helpers"
# shellcheck disable=SC1090
. "$completion"
[ "$(complete -p kestrin 2>/dev/null)" = "complete -F _kestrin kestrin" ] ||
  { echo "FAIL: $completion does not complete kestrin"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch X500.TUB x2.tub TRIODE.TUB.bak answers.txt notes plot.svg
mkdir data

# The words of LINE completed at its end: the sorted candidates, one a line.
complete_line() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kestrin kestrin "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

tubs=$'X500.TUB\ndata\nx2.tub'
everything=$'TRIODE.TUB.bak\nX500.TUB\nanswers.txt\ndata\nnotes\nplot.svg\nx2.tub'
# command line | candidates (| between them)
cases=(
  "kestrin --ch|--check"
  "kestrin --|--answers|--batch|--check|--edit|--help|--plot|--spice|--version"
  "kestrin -|--answers|--batch|--check|--edit|--help|--plot|--spice|--version"
  "kestrin --check |$tubs"
  "kestrin --check X|X500.TUB"
  "kestrin --check --b|--brief"
  "kestrin --check --brief |$tubs"
  "kestrin --check X500.TUB |$tubs"
  "kestrin --plot |$tubs"
  "kestrin --plot X500.TUB -|-o"
  "kestrin --plot --p|--plate"
  "kestrin --plot --plate |$tubs"
  "kestrin --plot --plate X500.TUB -|-o"
  "kestrin --plot X500.TUB -o |data|plot.svg"
  "kestrin --plot X500.TUB -o out.svg -|"
  "kestrin --spice |$tubs"
  "kestrin --spice X500.TUB -|-o"
  "kestrin --spice X500.TUB -o |$everything"
  "kestrin --answers |$tubs"
  "kestrin --answers X500.TUB |"
  "kestrin --edit |$everything"
  "kestrin --edit a|answers.txt"
  "kestrin --edit answers.txt |--at"
  "kestrin --edit answers.txt --|--at"
  "kestrin --edit answers.txt --at 1|1|10|11|12|13|14|15"
  "kestrin --edit answers.txt --at 12 |"
  "kestrin --batch |$everything"
  "kestrin --batch answers.txt n|notes"
  "kestrin --help |"
  "kestrin --version |"
)
failed=0
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  expected=${entry#*|}
  expected=${expected//|/$'\n'}
  actual=$(complete_line "$line")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: '$line<Tab>' offers:"
    echo "${actual:-(nothing)}" | sed 's/^/    /'
    echo "  expected:"
    echo "${expected:-(nothing)}" | sed 's/^/    /'
    failed=1
  fi
done
((failed)) || echo "bash completion: ${#cases[@]} command lines complete as expected"
exit "$failed"
