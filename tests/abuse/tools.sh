#!/usr/bin/env bash
# Runs bandsweep-record and bandsweep-raw as users and their shells abuse them: a file-size limit,
# signals in the middle of a recording, a hang-up under nohup, outputs that are links (to another
# disk too) or read-only, a pair or a frame that cannot take its name, others' files saved in a
# folder the run made, names of 255 bytes or with a newline. Every failure must be one line on
# stderr with exit status 2 (or the signal's own ending), and leave nothing of its own behind: no
# temporary file, no folder the run made, no old file changed; and nothing of anyone else's gone.
#
#   tools.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
record=$build/bandsweep-record
convert=$build/bandsweep-raw
here=$(cd "$(dirname "$0")" && pwd)
pictures=$here/../../examples

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # an ordinary user runs some cases
cp "$pictures/pic1.raw" "$pictures/pic2.raw" "$work/"
"$convert" to-png "$work/pic1.raw" "$work/a.png" && "$convert" to-png "$work/pic2.raw" "$work/b.png" ||
  { echo "FAIL  cannot make the test images"; exit 1; }
passed=0 failed=0

ok() { passed=$((passed + 1)); echo "ok    $1"; }
fail() { failed=$((failed + 1)); echo "FAIL  $1: $2"; }

# Every name under the folder, with its type, size, mode and contents' sum.
fingerprint() {
  (cd "$1" && find . -printf '%p %y %s %m %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# expect_one_line NAME STATUS STDERR WANT: exit status 2, one line naming the tool, containing WANT.
expect_one_line() {
  local name=$1 status=$2 text=$3 want=$4
  if [ "$status" -ne 2 ]; then fail "$name" "exit status $status, not 2: $text"; return 1; fi
  if [ "$(printf '%s\n' "$text" | wc -l)" -ne 1 ] || [[ $text != bandsweep-*": "* ]]; then
    fail "$name" "not one line: $text"; return 1
  fi
  if [[ $text != *"$want"* ]]; then fail "$name" "says '$text', not '$want'"; return 1; fi
}

# --- The file-size limit is a write error: one line, exit 2, nothing left ---
limit_case() {
  local name=$1; shift
  local before after text status
  before=$(fingerprint "$work")
  text=$(cd "$work" && ulimit -f 16 && "$@" 2>&1 >/dev/null)
  status=$?
  after=$(fingerprint "$work")
  expect_one_line "$name" "$status" "$text" "File too large" || return
  if [ "$before" != "$after" ]; then
    fail "$name" "left: $(diff <(echo "$before") <(echo "$after") | grep '^>' | head -3)"
    return
  fi
  ok "$name"
}
limit_case file-size-limit-gif "$record" -C . -o new/run.gif
limit_case file-size-limit-webp "$record" -C . -o new/run.webp
limit_case file-size-limit-mp4 "$record" -C . -o new/run.mp4
limit_case file-size-limit-png "$record" -C . -o new/final.png
limit_case file-size-limit-frames "$record" -C . -o new/frames --every pass
limit_case file-size-limit-to-raw "$convert" to-raw a.png new/a.raw
limit_case file-size-limit-to-png "$convert" to-png pic1.raw new/a.png --aspect
limit_case file-size-limit-pair "$convert" pair a.png b.png -o new/pair

# --- A run that fails leaves an earlier run's frames as they were ---
# The earlier run's 17 frames, one of them changed since; the new run's 199 frames fail at the
# hundredth, whose name a folder holds.
mkdir -p "$work/kept" && (cd "$work" && "$record" -C . -o kept --every pass 16) &&
  echo edited > "$work/kept/frame-0003.raw" && mkdir "$work/kept/frame-0100.raw"
before=$(fingerprint "$work")
text=$(cd "$work" && "$record" -C . -o kept 2>&1)
status=$?
if expect_one_line frames-kept-when-a-run-fails $status "$text" 'frame-0100.raw": cannot write'; then
  if [ "$before" = "$(fingerprint "$work")" ]; then ok frames-kept-when-a-run-fails; else
    fail frames-kept-when-a-run-fails "the folder changed"
  fi
fi
rm -rf "$work/kept"
# The same when the disk fills: a 2 MB file system in a mount namespace of the test's own holds
# the earlier 17 frames (1.1 MB) but not the new 33.
disk=$work/disk
mkdir "$disk"
text=$(unshare -rm bash -c '
  mount -t tmpfs -o size=2m tmpfs "$1" || exit 77
  cd "$1" && cp ../pic1.raw ../pic2.raw . && "$2" -C . -o frames --every pass 16 || exit 1
  echo edited > frames/frame-0003.raw
  before=$(cd frames && find . -printf "%p %s\n" | sort && md5sum ./*)
  "$2" -C . -o frames --every pass 8 2>&1
  echo "status $?"
  [ "$before" = "$(cd frames && find . -printf "%p %s\n" | sort && md5sum ./*)" ] && echo same
' - "$disk" "$record" 2>&1)
status=$?
if [[ $text != *"status "* ]] && { [ $status -eq 77 ] || [[ $text == "unshare: "* ]]; }; then
  echo "skip  frames-kept-when-the-disk-fills: no mount namespace here ($text)"
elif [[ $text == *"No space left on device"*"status 2"*same ]]; then
  ok frames-kept-when-the-disk-fills
else
  fail frames-kept-when-the-disk-fills "$text"
fi
rmdir "$disk"

# --- A signal in the middle of a recording removes what it was writing, folders it made too ---
# Waits until the recorder has begun writing under new/, then sends the signal.
signal_case() {
  local name=$1 signal=$2 pattern=$3; shift 3
  local before after status waited=0
  before=$(fingerprint "$work")
  (cd "$work" && exec "$@" 2>/dev/null) &
  local pid=$!
  until compgen -G "$work/$pattern" >/dev/null; do
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt 1000 ]; then fail "$name" "nothing was written"; kill -KILL $pid; return; fi
  done
  kill -s "$signal" $pid
  { wait $pid; } 2>/dev/null
  status=$?
  after=$(fingerprint "$work")
  local want=$((128 + $(kill -l "$signal")))
  if [ $status -ne $want ]; then fail "$name" "exit status $status, not $want"; return; fi
  if [ "$before" != "$after" ]; then
    fail "$name" "left: $(diff <(echo "$before") <(echo "$after") | grep '^>' | head -3)"
    return
  fi
  ok "$name"
}
for signal in INT TERM HUP QUIT ABRT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PWR; do
  signal_case "sig$signal-while-recording-a-gif" "$signal" 'new/deeper/.run.gif.*' \
    "$record" -C . -o new/deeper/run.gif 1
done
signal_case sigTERM-while-writing-frames TERM 'new/frames/.frames.*/.frame-*' \
  "$record" -C . -o new/frames --every square 1

# --- A folder the run made keeps what others saved in it, whether the run fails or is killed ---
# The recorder makes new/, then waits to read pic1.raw, a FIFO; meanwhile another recording writes
# new/b.gif and the user saves new/notes.txt. Then the run goes on, and fails on the file-size
# limit or is killed: new/ keeps both files and nothing of the run's.
foreign_case() {
  local name=$1 how=$2 want=$3
  local at=$work/foreign status left
  mkdir "$at" && mkfifo "$at/pic1.raw" && cp "$work/pic2.raw" "$at/"
  (cd "$at" && { [ "$how" != fail ] || ulimit -f 16; } && exec "$record" -C . -o new/a.gif 2>/dev/null) &
  local pid=$! waited=0
  until compgen -G "$at/new/.a.gif.*" >/dev/null; do
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt 1000 ]; then fail "$name" "nothing was written"; kill -KILL $pid; rm -rf "$at"; return; fi
  done
  (cd "$work" && "$record" -C . -o "$at/new/b.gif" --every pass 256) && echo mine > "$at/new/notes.txt"
  if [ "$how" = fail ]; then
    # The run may stop reading once it has what it needs; only a run that never reads is ended.
    timeout 60 sh -c 'cat "$1" > "$2"' - "$work/pic1.raw" "$at/pic1.raw" 2>/dev/null
    [ $? -ne 124 ] || kill -KILL $pid
  else
    kill -s "$how" $pid
  fi
  { wait $pid; } 2>/dev/null
  status=$?
  left=$(cd "$at/new" && ls -A | tr '\n' ' ')
  if [ $status -ne "$want" ]; then fail "$name" "exit status $status, not $want"
  elif [ "$left" != "b.gif notes.txt " ]; then fail "$name" "new/ holds: $left"
  else ok "$name"; fi
  rm -rf "$at"
}
foreign_case others-files-kept-when-a-run-fails fail 2
foreign_case others-files-kept-when-a-run-is-killed TERM 143

# --- A frame that links to a file on another disk (/dev/shm) is written through ---
if [ "$(stat -c %d /dev/shm 2>/dev/null)" = "$(stat -c %d "$work")" ] || [ ! -w /dev/shm ]; then
  echo "skip  frame-through-a-link-to-another-disk: /dev/shm is no other writable file system"
else
  shm=$(mktemp /dev/shm/bandsweep-frame.XXXXXX)
  mkdir "$work/cross" && (cd "$work" && "$record" -C . -o cross --every pass 64 &&
    "$record" -C . -o fresh --every pass 64) && ln -sf "$shm" "$work/cross/frame-0003.raw" &&
    echo old > "$shm" && echo edited | tee "$work"/cross/frame-000[0-2].raw >/dev/null
  text=$(cd "$work" && "$record" -C . -o cross --every pass 64 2>&1)
  status=$?
  if [ $status -eq 0 ] && [ -L "$work/cross/frame-0003.raw" ] && cmp -s "$shm" "$work/fresh/frame-0003.raw" &&
    diff -r "$work/cross" "$work/fresh" >/dev/null &&
    [ -z "$(find "$work/cross" -name '.*'; find /dev/shm -maxdepth 1 -name ".${shm##*/}.*")" ]; then
    ok frame-through-a-link-to-another-disk
  else
    fail frame-through-a-link-to-another-disk "exit status $status: $text"
  fi
  rm -rf "$work/cross" "$work/fresh" "$shm"
fi

# --- A hang-up the parent ignored, as under nohup, does not end the run ---
(
  trap '' HUP
  cd "$work" && exec "$record" -C . -o hup/run.gif 1
) &
pid=$!
until compgen -G "$work/hup/.run.gif.*" >/dev/null; do sleep 0.01; done
kill -HUP $pid
wait $pid
status=$?
if [ $status -eq 0 ] && [ -s "$work/hup/run.gif" ]; then ok ignored-hang-up; else
  fail ignored-hang-up "exit status $status"
fi
rm -rf "$work/hup"

# --- Outputs that are links are written through; an existing file keeps its mode ---
mkdir "$work/target"
echo old > "$work/target/run.gif" && chmod 640 "$work/target/run.gif"
ln -s target/run.gif "$work/link.gif"
echo old > "$work/target/a.raw"
ln -s target/a.raw "$work/link.raw"
(cd "$work" && "$record" -C . -o link.gif --raw 256 && "$convert" to-raw a.png link.raw)
if [ -L "$work/link.gif" ] && [ -L "$work/link.raw" ] &&
  [ "$(head -c 6 "$work/target/run.gif")" = GIF89a ] &&
  [ "$(stat -c %s "$work/target/a.raw")" = 64800 ] &&
  [ "$(stat -c %a "$work/target/run.gif")" = 640 ]; then
  ok outputs-through-links-keep-their-mode
else
  fail outputs-through-links-keep-their-mode "$(ls -l "$work" "$work/target")"
fi
rm -rf "$work/target" "$work/link.gif" "$work/link.raw"

# --- "link/../new" is made and written where the system takes it: beside the link's target ---
mkdir -p "$work/elsewhere/deep" && ln -s elsewhere/deep "$work/link"
(cd "$work" && "$convert" pair a.png b.png -o link/../new && "$record" -C . -o link/../frames 256)
if [ -s "$work/elsewhere/new/pic2.raw" ] && [ -s "$work/elsewhere/frames/frame-0001.raw" ] &&
  [ ! -e "$work/new" ] && [ ! -e "$work/frames" ]; then
  ok name-through-a-link-and-up
else
  fail name-through-a-link-and-up "$(cd "$work" && find . -name new -o -name frames)"
fi
rm -rf "$work/elsewhere" "$work/link"

# --- A frame whose name links to a picture of the run is refused, the picture untouched ---
mkdir "$work/linked" && ln -s ../pic1.raw "$work/linked/frame-0000.raw"
before=$(fingerprint "$work")
text=$(cd "$work" && "$record" -C . -o linked --every pass 256 2>&1)
if expect_one_line frame-linked-to-a-picture $? "$text" 'frame-0000.raw": cannot write: it is also an input'; then
  if [ "$before" = "$(fingerprint "$work")" ]; then ok frame-linked-to-a-picture; else
    fail frame-linked-to-a-picture "the folder changed"
  fi
fi
rm -rf "$work/linked"

# --- Names as long as the file system takes (248 to 255 bytes) are written, with nothing left ---
for bytes in 248 255; do
  long=$(head -c $((bytes - 4)) /dev/zero | tr '\0' n).png
  text=$(cd "$work" && "$record" -C . -o "$bytes/$long" 256 2>&1 && "$convert" to-png pic1.raw "$bytes/x${long:1}" 2>&1)
  status=$?
  if [ $status -ne 0 ] && [[ $text == *"$bytes/x"* ]]; then fail "name-of-$bytes-bytes" "to-png: $text"
  elif [ $status -ne 0 ]; then fail "name-of-$bytes-bytes" "the recorder: $text"
  elif [ "$(cd "$work/$bytes" && ls -A | tr '\n' ' ')" != "$long x${long:1} " ]; then
    fail "name-of-$bytes-bytes" "$(ls -A "$work/$bytes")"
  else ok "name-of-$bytes-bytes"; fi
  rm -rf "${work:?}/$bytes"
done

# --- Names with a newline stay on one line ---
text=$(cd "$work" && "$record" -C $'/no\nsuch' -o x.gif 2>&1)
expect_one_line newline-in-picture-folder $? "$text" '"/no\nsuch"' && ok newline-in-picture-folder
text=$(cd "$work" && "$convert" to-raw $'no\nsuch.png' x.raw 2>&1)
expect_one_line newline-in-image-name $? "$text" '"no\nsuch.png"' && ok newline-in-image-name

# --- As an ordinary user: a read-only output is refused; a pair is all or nothing ---
if [ "$(id -u)" -ne 0 ]; then
  as_user=()
elif command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  as_user=(skip)
fi
if [ "${as_user[*]}" != skip ] && ! "${as_user[@]}" test -x "$convert"; then
  as_user=(skip)  # the build lies where an ordinary user cannot reach it
fi
if [ "${as_user[*]}" = skip ]; then
  echo "skip  read-only-output, pair-all-or-nothing: no ordinary user can run the tools"
else
  # A folder anyone may write in but only owners may rename in, as /tmp.
  shared=$work/shared
  mkdir "$shared" && chmod 1777 "$shared"
  cp "$work/a.png" "$work/b.png" "$shared/" && chmod 644 "$shared"/*.png
  for tool_case in "record:$record -C $work -o locked.gif" "convert:$convert to-raw a.png locked.gif"; do
    name=read-only-output-${tool_case%%:*}
    "${as_user[@]}" sh -c "echo old > '$shared/locked.gif' && chmod 444 '$shared/locked.gif'"
    text=$(cd "$shared" && "${as_user[@]}" ${tool_case#*:} 2>&1)
    expect_one_line "$name" $? "$text" "Permission denied" &&
      [ "$(cat "$shared/locked.gif")" = old ] && ok "$name"
    rm -f "$shared/locked.gif"
  done
  # A frame in a folder only owners may rename in belongs to someone else: the run fails when
  # the earlier frames were already replaced, and they must all be back as they were.
  if [ "$(id -u)" -eq 0 ]; then
    mkdir "$shared/frames" && chmod 1777 "$shared/frames"
    (cd "$work" && "${as_user[@]}" "$record" -C . -o "$shared/frames" --every pass 64) &&
      rm "$shared/frames/frame-0003.raw" && echo someone-elses > "$shared/frames/frame-0003.raw" &&
      chmod 666 "$shared/frames/frame-0003.raw" &&
      "${as_user[@]}" sh -c "for f in '$shared'/frames/frame-000[0-2].raw; do echo edited > \"\$f\"; done"
    before=$(fingerprint "$shared/frames")
    text=$(cd "$work" && "${as_user[@]}" "$record" -C . -o "$shared/frames" --every pass 64 2>&1)
    if expect_one_line frames-all-or-none $? "$text" 'frame-0003.raw": cannot write'; then
      if [ "$before" = "$(fingerprint "$shared/frames")" ]; then ok frames-all-or-none; else
        fail frames-all-or-none "the folder changed: $(diff <(echo "$before") <(fingerprint "$shared/frames") | head -4)"
      fi
    fi
  fi
  # pic2.raw belongs to someone else: the second rename fails, and pic1.raw must stay as it was.
  "${as_user[@]}" sh -c "echo old-first > '$shared/pic1.raw'"
  echo someone-elses > "$shared/pic2.raw" && chmod 666 "$shared/pic2.raw"
  if [ "$(id -u)" -ne 0 ]; then
    echo "skip  pair-all-or-nothing: needs a second user to own pic2.raw"
  else
    text=$(cd "$shared" && "${as_user[@]}" "$convert" pair a.png b.png 2>&1)
    if expect_one_line pair-all-or-nothing $? "$text" "pic2.raw" &&
      [ "$(cat "$shared/pic1.raw")" = old-first ] &&
      [ "$(cat "$shared/pic2.raw")" = someone-elses ] &&
      [ -z "$(find "$shared" -name '.*' -newer "$shared/a.png")" ]; then
      ok pair-all-or-nothing
    elif [ "$(cat "$shared/pic1.raw")" != old-first ]; then
      fail pair-all-or-nothing "pic1.raw was replaced"
    fi
  fi
fi

echo "tools abuse: $passed passed, $failed failed"
[ $failed -eq 0 ]
