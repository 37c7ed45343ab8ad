# SPDX-License-Identifier: MIT
# bash completion for kestrin: the options, and file names after them: tube
# data files (*.TUB, in either case) where one is read, any file where an
# answers file is (those have no fixed name), SVG files after --plot's -o,
# any file after --spice's; --plate right after --plot, --at after --edit's
# file.
# shellcheck shell=bash

_kestrin() {
  local cur prev words cword
  _init_completion || return

  # Options are the first word; the others come only right after theirs.
  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W '--check --plot --spice --answers --edit
      --batch --help --version' -- "$cur")
    return
  fi
  case ${words[1]} in
    --check)
      if ((cword == 2)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--brief' -- "$cur")
      else
        _filedir tub
      fi
      ;;
    --plot)
      if [[ $prev == -o ]]; then
        _filedir svg
      elif ((cword == 2)) && [[ $cur == --* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--plate' -- "$cur")
      elif [[ $cur == -* ]]; then
        [[ " ${words[*]:2:cword-2} " == *" -o "* ]] ||
          mapfile -t COMPREPLY < <(compgen -W '-o' -- "$cur")
      else
        _filedir tub
      fi
      ;;
    --spice)
      # A subcircuit has no fixed suffix: any file after -o.
      if [[ $prev == -o ]]; then
        _filedir
      elif [[ $cur == -* ]]; then
        [[ " ${words[*]:2:cword-2} " == *" -o "* ]] ||
          mapfile -t COMPREPLY < <(compgen -W '-o' -- "$cur")
      else
        _filedir tub
      fi
      ;;
    --answers)
      ((cword == 2)) && _filedir tub
      ;;
    --edit)
      # A NAME.TUB or an answers file, then --at and the question's number.
      if ((cword == 2)); then
        _filedir
      elif ((cword == 3)); then
        mapfile -t COMPREPLY < <(compgen -W '--at' -- "$cur")
      elif ((cword == 4)) && [[ $prev == --at ]]; then
        mapfile -t COMPREPLY < <(compgen -W '{1..15}' -- "$cur")
      fi
      ;;
    --batch)
      _filedir
      ;;
  esac
} &&
  complete -F _kestrin kestrin
