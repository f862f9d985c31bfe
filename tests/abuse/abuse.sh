#!/usr/bin/env bash
# Runs the real bandsweep on a pseudo-terminal under abuse: picture files that are no pictures, a
# standard output that refuses its bytes, resizes, stops and continues, and deadly signals in
# every phase and at seeded random moments. Every case must end in time (no hang), leave the
# terminal's settings (stty -g) and screen as they were, and write nothing into the picture
# folder.
#
#   abuse.sh BANDSWEEP [SEED]      (or ABUSE_SEED=...; ABUSE_RANDOM_CASES=N, 10 by default;
#                                  ABUSE_SANITIZED=ON for a sanitizer build)
set -uo pipefail
ulimit -c 0  # the fatal signals' cases leave no core file in the picture folder
program=$(realpath "$1")
seed=${2:-${ABUSE_SEED:-$((RANDOM * 32768 + RANDOM))}}
random_cases=${ABUSE_RANDOM_CASES:-10}
here=$(cd "$(dirname "$0")" && pwd)
pictures=$here/../../examples
RANDOM=$seed
echo "abuse: seed $seed (ABUSE_SEED=$seed repeats this run)"

work=$(mktemp -d)
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # an ordinary user runs some cases

export BANDSWEEP_DISPLAY=terminal BANDSWEEP_SPEED=3 TERM=xterm-256color
unset BANDSWEEP_TERMINAL
# The terminal answers at once that it draws no sixel images, so no case waits for the answer.
no_sixel='\x1b[?62;22c'
passed=0 failed=0

# A picture folder with the example pictures; the case may replace them.
new_folder() {
  folder=$work/$1
  mkdir -p "$folder"
  cp "$pictures/pic1.raw" "$pictures/pic2.raw" "$folder/"
}

fingerprint() {
  (cd "$1" && find . -printf '%p %y %s %m %T@ %l\n' | sort)
}

# run_case NAME [pty_run options...] -- STEPS...
run_case() {
  local name=$1; shift
  local options=() steps=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  for s in "$@"; do steps+=(--step "$s"); done
  local before after message
  before=$(fingerprint "$folder")
  message=$(cd "$folder" && python3 "$here/pty_run.py" --seed "$RANDOM" --timeout 40 \
    --answer-da "$no_sixel" --log "$work/$name.log" "${options[@]}" "${steps[@]}" \
    -- "${launcher[@]}" "$program" 2>&1)
  local status=$?
  after=$(fingerprint "$folder")
  if [ $status -eq 0 ] && [ "$before" != "$after" ]; then
    status=1
    message="FAIL: the picture folder changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
  fi
  if [ $status -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name: $message"
  fi
}
launcher=()

# The steps of a whole run: the banner, a key, the passes, the bells, a key.
whole_run=('expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'expect:\a\a\a\a' 'key:y')

# --- A plain run, to know the harness and the program agree ---
new_folder plain
run_case plain-run -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'threads:1' \
  'expect:\a\a\a\a' 'key:y'

# --- Odd picture files ---
new_folder directories
rm "$folder"/pic?.raw && mkdir "$folder/pic1.raw" "$folder/pic2.raw"
run_case picture-is-a-directory -- "${whole_run[@]}"

new_folder devices
ln -sf /dev/zero "$folder/pic1.raw" && ln -sf /dev/urandom "$folder/pic2.raw"
run_case pictures-link-to-dev-zero-and-urandom -- "${whole_run[@]}"

new_folder huge
truncate -s 10G "$folder/pic2.raw"
run_case huge-sparse-picture -- "${whole_run[@]}"

new_folder fifo
rm "$folder"/pic?.raw && mkfifo "$folder/pic1.raw" "$folder/pic2.raw"
run_case fifo-with-no-writer -- "${whole_run[@]}"

new_folder stalled
rm "$folder/pic2.raw" && mkfifo "$folder/pic2.raw"
# A writer that opens the FIFO and never writes: the picture cannot be read in time.
( exec 3>"$folder/pic2.raw"; sleep 60 ) &
holders+=($!)
run_case fifo-whose-writer-stalls -- "${whole_run[@]}"

new_folder unreadable
chmod 000 "$folder/pic1.raw" "$folder/pic2.raw"
if [ "$(id -u)" -ne 0 ]; then
  run_case unreadable-pictures -- "${whole_run[@]}"
elif command -v setpriv >/dev/null; then
  # Root reads whatever the permissions say: run this case as an ordinary user.
  launcher=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  run_case unreadable-pictures -- "${whole_run[@]}"
  launcher=()
else
  echo "skip  unreadable-pictures: running as root without setpriv to become an ordinary user"
fi

# --- Standard output that refuses ---
new_folder stdout
run_case stdout-is-dev-full --stdout full -- 'expect:\x1b[2J' 'key:x' 'expect:\x1b[?1049h' \
  'key:y' 'expect:\x1b[?1049l'
run_case stdout-is-a-closed-pipe --stdout closed-pipe -- 'expect:\x1b[2J' 'key:xy' \
  'expect:\x1b[?1049l'

run_case stdout-closed --stdout closed -- 'expect:\x1b[2J' 'key:xy' 'expect:\x1b[?1049l'
# No input at all: both waits return at once, as at the end of a redirected input.
run_case stdin-closed --stdin closed -- 'expect:\x1b[?1049h' 'expect:\x1b[?1049l'

# --- A setting that is not understood: the default, and one line after the run's last clearing ---
new_folder settings
launcher=(env -u DISPLAY -u WAYLAND_DISPLAY BANDSWEEP_DISPLAY=Terminal)
run_case unknown-display-runs-as-auto -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' \
  'expect:\a\a\a\a' 'key:y' 'expect:\x1b[?1049l' 'expect:\x1b[2J' \
  'expect:bandsweep: BANDSWEEP_DISPLAY="Terminal" is not understood'
launcher=()

# --- Keys that are keys, and the one that is not ---
new_folder keys
run_case ctrl-c-and-ctrl-backslash-are-keys -- 'expect:FOREVER' 'key:\x03' 'expect:\a\a\a\a' \
  'key:\x1c'

# --- The terminal's answer, late and in pieces, is no key ---
# It comes after the time to ask has run out, cut anywhere, with a pause between the pieces:
# neither wait may end before its key. The last case is the Escape key, typed while the terminal
# has still not answered: it waits for the answer's rest a while, then is the key it is.
new_folder late-answer
late_answer_case() {
  local name=$1 answer=$2 delays=$3
  run_case "late-answer-$name" --answer-da "$answer" --answer-da-delays "$delays" -- \
    'expect:FOREVER' 'sleep:1.1' 'absent:\x1b[?1049h' 'key:x' 'expect:\a\a\a\a' 'sleep:1.1' \
    'absent:\x1b[?1049l' 'key:y'
}
late_answer_case esc-then-rest '\x1b|[?62;22c' 0.35,0.06
late_answer_case esc-then-rest-after-a-while '\x1b|[?62;22c' 0.4,0.5
late_answer_case cut-in-the-numbers '\x1b[?6|2;22c' 0.32,0.2
late_answer_case in-three-pieces '\x1b|[?62;|22c' 0.31,0.1,0.3
late_answer_case whole-and-late '\x1b[?62;22c' 0.8
run_case escape-key-while-the-answer-is-awaited --answer-da '' -- 'expect:FOREVER' 'key:\x1b' \
  'expect:\x1b[?1049h' 'key:y'

# --- The terminal resized, the run stopped and continued ---
# After a continue the picture must come back (the alternate screen entered again, or redrawn);
# the stop may have come during the passes or in the final wait, whichever the machine's load
# made it.
new_folder jobs
launcher=(env BANDSWEEP_SPEED=1)  # time for three resizes before the bells
run_case resized-mid-run -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'sleep:0.2' \
  'resize:80x24' 'expect:\x1b[2J' 'sleep:0.2' 'resize:160x50' 'expect:\x1b[2J' 'resize:20x6' \
  'expect:\x1b[2J' 'expect:\a\a\a\a' 'resize:100x32' 'expect:\x1b[2J' 'key:y'
launcher=()
# Terminals that lie about their size: the picture keeps a bounded size, the run its pace.
run_case huge-terminal -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'resize:65535x65535' \
  'expect:\x1b[2J' 'expect:\a\a\a\a' 'key:y'
run_case sixel-terminal-of-a-million-pixels --answer-da '\x1b[4;999999;999999t\x1b[?62;4;22c' \
  -- 'expect:FOREVER' 'key:x' 'expect:\x1bP' 'resize:65535x65535' 'expect:\x1b[2J' \
  'expect:\a\a\a\a' 'key:y'
run_case ctrl-z-then-fg-mid-run -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'sleep:0.3' \
  'key:\x1a' 'stopped' 'handed-back' 'signal:CONT' 'expect:\x1b[?1049h' 'key:y'
run_case ctrl-z-in-the-first-wait -- 'expect:FOREVER' 'key:\x1a' 'stopped' 'handed-back' \
  'signal:CONT' 'sleep:0.2' "${whole_run[@]:1}"
run_case ctrl-z-in-the-final-wait -- 'expect:FOREVER' 'key:x' 'expect:\a\a\a\a' 'key:\x1a' \
  'stopped' 'handed-back' 'signal:CONT' 'expect:\x1b[?1049h' 'key:y'
run_case sigtstp-then-sigcont-mid-run -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' \
  'sleep:0.5' 'signal:TSTP' 'stopped' 'handed-back' 'signal:CONT' 'expect:\x1b[?1049h' 'key:y'
run_case sigstop-then-sigcont-mid-run -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' \
  'sleep:0.5' 'signal:STOP' 'stopped' 'sleep:0.3' 'signal:CONT' 'expect:\x1b[2J' 'key:y'
# Ctrl-Z, then bg: the run waits stopped, leaving the shell's terminal alone, until fg.
run_case ctrl-z-bg-then-fg -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'sleep:0.3' \
  'key:\x1a' 'stopped' 'background' 'signal:CONT' 'sleep:0.3' 'stopped' 'handed-back' \
  'foreground' 'signal:CONT' 'expect:\x1b[?1049h' 'key:y'
# Ctrl-Z, bg, then kill (a shell sends SIGTERM and SIGCONT): the run ends, as killed.
run_case ctrl-z-bg-then-kill --expect signal:TERM -- 'expect:FOREVER' 'key:x' \
  'expect:\x1b[?1049h' 'sleep:0.3' 'key:\x1a' 'stopped' 'background' 'signal:CONT' \
  'sleep:0.3' 'stopped' 'signal:TERM' 'signal:CONT'

# A terminal that stops reading (its output stopped, or its far end gone quiet) while a large
# screen is drawn: the program's writes wait on the full buffer when the signal comes. The
# terminal is given back once it reads again, two seconds later, within the three seconds the
# handler waits; a terminal that never reads again does not keep the dying program alive.
launcher=(env BANDSWEEP_SPEED=1)  # the passes still drawing when the buffer fills
run_case terminal-stops-reading-then-sigterm --expect signal:TERM --cols 400 --rows 150 -- \
  'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'hold:3' 'signal:TERM' 'hold:2' 'exit'
run_case terminal-never-reads-again-then-sigterm --expect signal:TERM --unrestored-ok \
  --cols 400 --rows 150 -- 'expect:FOREVER' 'key:x' 'expect:\x1b[?1049h' 'hold:3' \
  'signal:TERM' 'gone-within:6' 'exit'
launcher=()

# --- Deadly signals in every phase ---
for sig in TERM HUP INT; do
  run_case "sig$sig-at-start" --expect "signal:$sig" -- 'sleep:0-0.2' "signal:$sig"
  run_case "sig$sig-in-the-first-wait" --expect "signal:$sig" -- 'expect:FOREVER' "signal:$sig"
  run_case "sig$sig-while-loading" --expect "signal:$sig" -- 'expect:FOREVER' 'key:x' \
    'expect:\x1b[?1049h' "signal:$sig"
  run_case "sig$sig-mid-pass" --expect "signal:$sig" -- 'expect:FOREVER' 'key:x' \
    'expect:\x1b[?1049h' 'sleep:0.1-1.2' "signal:$sig"
  run_case "sig$sig-in-the-final-wait" --expect "signal:$sig" -- 'expect:FOREVER' 'key:x' \
    'expect:\a\a\a\a' "signal:$sig"
  run_case "sig$sig-while-stopped" --expect "signal:$sig" -- 'expect:FOREVER' 'key:x' \
    'expect:\x1b[?1049h' 'signal:TSTP' 'stopped' "signal:$sig" 'signal:CONT'
done
# Every other signal whose default ends the process, mid-pass: the terminal comes back, and the
# run ends of that signal (no core file: the folder must stay as it was).
# A sanitizer build reports the faults it watches itself, after the terminal is given back, and
# ends with status 1.
for sig in USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR STKFLT SEGV BUS FPE ILL TRAP SYS; do
  ending="signal:$sig"
  case "${ABUSE_SANITIZED:-OFF}:$sig" in ON:SEGV | ON:BUS | ON:FPE) ending=exit:1 ;; esac
  run_case "sig$sig-mid-pass" --expect "$ending" -- 'expect:FOREVER' 'key:x' \
    'expect:\x1b[?1049h' 'sleep:0.1-1.0' "signal:$sig"
done
# A sixel terminal, killed while an image is on its way.
run_case sigterm-mid-sixel-image --answer-da '\x1b[?62;4;22c' --expect signal:TERM -- \
  'expect:FOREVER' 'key:x' 'expect:\x1bP' "signal:TERM"

# --- Seeded random moments ---
actions=(TERM HUP INT TSTP STOP WINCH)
for ((i = 0; i < random_cases; i++)); do
  action=${actions[RANDOM % ${#actions[@]}]}
  delay="0.$((RANDOM % 10))-$((1 + RANDOM % 2)).$((RANDOM % 10))"
  case $action in
    TERM | HUP | INT) act=("signal:$action") expect="signal:$action|exit:0" ;;
    TSTP | STOP) act=("signal:$action" 'stopped' 'sleep:0-0.5' 'signal:CONT') expect="exit:0" ;;
    WINCH) act=("resize:$((20 + RANDOM % 150))x$((5 + RANDOM % 50))") expect="exit:0" ;;
  esac
  run_case "random-$i-$action-after-$delay" --expect "$expect" -- 'expect:\x1b[2J' 'key:x' \
    "sleep:$delay" "${act[@]}" 'sleep:0-0.3' 'key:y'
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
