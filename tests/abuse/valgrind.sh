#!/usr/bin/env bash
# valgrind over whole runs: headless, on the terminal display (half blocks and sixel images, on a
# pseudo-terminal), and the recorder. memcheck: no memory error and no leak; helgrind: no data
# race (each of these runs on one thread, and helgrind would see any other).
#
#   valgrind.sh BUILD_DIR [SANITIZED]      exit 77: skipped
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v valgrind >/dev/null; then
  echo "skip: valgrind is not installed"
  exit 77
fi
if [ "${2:-OFF}" = ON ]; then
  echo "skip: a sanitizer build does not run under valgrind"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../../examples/pic1.raw" "$here/../../examples/pic2.raw" "$work/"
cd "$work"
mkdir frames

# tool_options TOOL NAME: valgrind's options for one run, its report in NAME.valgrind.
tool_options() {
  local tool=$1 name=$2
  echo --tool="$tool" --error-exitcode=99 --log-file="$work/$name.valgrind"
  echo --suppressions="$here/valgrind.supp"
  if [ "$tool" = memcheck ]; then
    echo --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all
  fi
}

# check NAME STATUS: a run ended well, or its report is shown and the script fails.
check() {
  local name=$1 status=$2
  if [ "$status" -ne 0 ]; then
    echo "FAIL  $name (status $status)"
    cat "$work/$name.valgrind" 2>/dev/null || true
    exit 1
  fi
  echo "ok    $name"
}

expected_stdout=$(printf "Brastel'96 == SUXX FOREVER\a\a\a\a")
for tool in memcheck helgrind; do
  name=$tool-headless status=0
  printf xy | BANDSWEEP_DISPLAY=none valgrind $(tool_options $tool $name) "$build/bandsweep" \
    >out.bin || status=$?
  check $name $status
  [ "$(cat out.bin)" = "$expected_stdout" ] || { echo "FAIL  $name: standard output"; exit 1; }

  drawings=(blocks sixel)
  [ $tool = helgrind ] && drawings=(blocks)
  for drawing in "${drawings[@]}"; do
    name=$tool-terminal-$drawing status=0
    BANDSWEEP_DISPLAY=terminal BANDSWEEP_TERMINAL=$drawing BANDSWEEP_SPEED=4 \
      python3 "$here/pty_run.py" --timeout 120 --log "$work/$name.log" \
      --step 'expect:FOREVER' --step 'key:x' --step 'expect:\a\a\a\a' --step 'key:y' \
      -- valgrind $(tool_options $tool $name) "$build/bandsweep" || status=$?
    check $name $status
  done

  if [ -x "$build/bandsweep-record" ]; then
    name=$tool-recorder-frames status=0
    valgrind $(tool_options $tool $name) "$build/bandsweep-record" -o frames --every pass \
      </dev/null || status=$?
    check $name $status
    name=$tool-recorder-gif status=0
    valgrind $(tool_options $tool $name) "$build/bandsweep-record" -o run.gif </dev/null ||
      status=$?
    check $name $status
    [ -f frames/frame-0016.raw ] && [ -s run.gif ] || { echo "FAIL  $name: no frames"; exit 1; }
  else
    echo "skip  $tool-recorder: bandsweep-record is not built"
  fi
done
echo "valgrind: clean"
