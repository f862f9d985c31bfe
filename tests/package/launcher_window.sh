#!/usr/bin/env bash
# launcher_window.sh LAUNCHER WORK_DIR, on a display: the menu entry's launcher, started with no
# terminal and its input at its end, plays the run in a window at once and then waits for a key
# in the window; a key typed there ends it, with the banner and the bells on standard output.
set -euo pipefail
launcher=$1 work=$2
fail() { echo "launcher in a window: $*" >&2; exit 1; }

BANDSWEEP_SPEED=max SDL_AUDIODRIVER=dummy "$launcher" </dev/null >"$work/window-out" 2>"$work/window-err" &
pid=$!
# Ends the run if the test fails before its key does.
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^bandsweep$' | head -n 1) || true
[ -n "$window" ] || fail "no window titled bandsweep: $(cat "$work/window-err")"
kill -0 "$pid" 2>/dev/null || fail "the run ended without a key"
xdotool windowfocus --sync "$window"
xdotool key x
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "a key in the window did not end the run"
wait "$pid" || fail "the run ended with status $?"
[ "$(tail -c 4 "$work/window-out" | od -An -tx1 | tr -d ' ')" = 07070707 ] ||
  fail "the run did not reach the bells: $(cat "$work/window-out")"
