#!/usr/bin/env bash
# Whether two builds give the same bytes for everything a user gets from them: the recorder's GIF,
# WebP, PNG, MP4, RAW and PNG frames, the converter's pair, to-raw and to-png, and the program's
# standard output. For a change that must show nothing: build the commit before it into one folder
# and the change into another, then
#
#   bench/builds/same_outputs.sh BASE_BUILD NEW_BUILD
#
# Each case prints "same", "DIFFERENT" or "skipped" (the base build does not know the option);
# the exit status is 1 when any case differs. The photos for the converter are painted by the new
# build's make_examples, so both builds convert the same input.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
base=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
examples=$root/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The digest of a file, or of every file of a folder in name order.
digest() {
  if [ -d "$1" ]; then
    (cd "$1" && find . -type f | LC_ALL=C sort | xargs sha256sum) | sha256sum | cut -d' ' -f1
  else
    sha256sum <"$1" | cut -d' ' -f1
  fi
}

differ=0
# compare NAME OUTPUT COMMAND...: COMMAND runs once with each build's folder as $BUILD and
# writes OUTPUT (a path under $OUT).
compare() {
  local name=$1 output=$2
  shift 2
  local sums=()
  for build in "$base" "$new"; do
    local out=$work/$(basename "$build")-$RANDOM
    mkdir -p "$out"
    if ! (cd "$out" && BUILD=$build OUT=$out bash -c "$*") >"$out.log" 2>&1; then
      if [ "$build" = "$base" ]; then
        printf '%-28s skipped\n' "$name"
        return
      fi
      printf '%-28s DIFFERENT (the new build failed: %s)\n' "$name" "$(tail -n 1 "$out.log")"
      differ=1
      return
    fi
    sums+=("$(digest "$out/$output")")
  done
  if [ "${sums[0]}" = "${sums[1]}" ]; then
    printf '%-28s same\n' "$name"
  else
    printf '%-28s DIFFERENT\n' "$name"
    differ=1
  fi
}

record="\$BUILD/bandsweep-record -C $examples"
compare "record gif" a.gif "$record -o a.gif"
compare "record gif, width 1, x2" a.gif "$record -o a.gif --every pass --aspect --scale 2 1"
compare "record webp" a.webp "$record -o a.webp"
compare "record png" a.png "$record -o a.png"
compare "record png, raw" a.png "$record -o a.png --raw"
compare "record mp4" a.mp4 "$record -o a.mp4 --fps 10"
compare "record png, crt look" a.png "$record -o a.png --look crt"
compare "record raw frames, squares" frames "$record -o frames --every square 64"
compare "record png frames, passes" frames "$record -o frames --every pass --format png"

"$new/examples/make_examples" "$work/dusk.ppm" "$work/planet.ppm" >/dev/null
convert="\$BUILD/bandsweep-raw"
compare "convert pair" pics "$convert pair $work/dusk.ppm $work/planet.ppm -o pics"
compare "convert pair, contain" pics \
  "$convert pair $work/planet.ppm $work/dusk.ppm --fit contain --order none -o pics"
compare "convert to-raw, dithered" a.raw "$convert to-raw $work/dusk.ppm a.raw --dither"
compare "convert to-png" a.png "$convert to-png $examples/pic1.raw a.png"
compare "convert to-png, aspect" a.png "$convert to-png $examples/pic2.raw a.png --aspect"

compare "program standard output" out \
  "cd $examples && printf ab | BANDSWEEP_DISPLAY=none \$BUILD/bandsweep 32 >\$OUT/out"
compare "program standard output, 1" out \
  "cd $examples && printf ab | BANDSWEEP_DISPLAY=none BANDSWEEP_SPEED=max \$BUILD/bandsweep 1 >\$OUT/out"

exit "$differ"
