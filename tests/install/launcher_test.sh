#!/usr/bin/env bash
# launcher_test.sh LAUNCHER_IN: the menu's launcher, made from LAUNCHER_IN with a stand-in for the
# program, started as a menu starts it (standard input not a terminal) must hand the program its one
# key whatever TMPDIR is, a folder that cannot be written in included, and leave nothing behind.
set -uo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/examples" "$work/tmp"
# The stand-in reads the one key the launcher holds for the banner and says what it got.
printf '#!/bin/sh\nprintf "key=[%%s]" "$(dd bs=1 count=1 2>/dev/null)"\n' >"$work/bin/bandsweep"
chmod +x "$work/bin/bandsweep"
sed -e "s|@BINDIR@|$work/bin|g" -e "s|@EXAMPLES_DIR@|$work/examples|g" "$template" >"$work/launcher"
failed=0
# TMPDIR: where the launcher may write; "missing" and "a file" cannot be written in, even by root.
for case in "usual:$work/tmp" "missing:$work/none" "a-file:$work/launcher" "empty:"; do
  name=${case%%:*} tmpdir=${case#*:}
  got=$(DISPLAY=:0 TMPDIR=$tmpdir sh "$work/launcher" </dev/null 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ "$got" != "key=[ ]" ]; then
    echo "FAIL  TMPDIR $name: exit status $status: $got"; failed=$((failed + 1))
  elif [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAIL  TMPDIR $name: left $(ls -A "$work/tmp")"; failed=$((failed + 1))
  else
    echo "ok    TMPDIR $name"
  fi
done
[ $failed -eq 0 ]
