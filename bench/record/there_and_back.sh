#!/usr/bin/env bash
# What coming back costs: the example pair's GIF there and back (--there-and-back) against the
# one-way GIF, at the recorder's defaults and at a few band widths. The goal: at most 2.1 times the
# one-way size. The second half's frames are new images, but the first picture, the global colour
# table and the final screen are not paid for twice.
#
#   bench/record/there_and_back.sh [BUILD_DIR]      (default: build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bandsweep-record >/dev/null

record="$build/bandsweep-record"
examples="$root/examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

worst=0
printf '%-8s %12s %16s %7s\n' width one-way there-and-back ratio
for width in "" 8 64 256; do
  "$record" -C "$examples" -o "$work/one.gif" $width
  "$record" -C "$examples" -o "$work/both.gif" --there-and-back $width
  one=$(stat -c %s "$work/one.gif")
  both=$(stat -c %s "$work/both.gif")
  ratio=$(awk -v a="$both" -v b="$one" 'BEGIN { printf "%.3f", a / b }')
  printf '%-8s %12d %16d %7s\n' "${width:-16}" "$one" "$both" "$ratio"
  worst=$(awk -v a="$ratio" -v w="$worst" 'BEGIN { print (a > w ? a : w) }')
done
if awk -v w="$worst" 'BEGIN { exit !(w <= 2.1) }'; then
  echo "goal met: at most 2.1 times the one-way GIF (worst $worst)"
else
  echo "goal missed: $worst times the one-way GIF (at most 2.1)"
  exit 1
fi
