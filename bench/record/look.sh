#!/usr/bin/env bash
# What the CRT look costs the video: the default example run as an MP4 (1600 x 1200), sharp and
# with --look crt, made by turns so that both meet the same load. Shows the best wall time and the
# best processor time (user and system, all threads) of each, and their ratio. Goal: the look's
# video in at most 1.5 times the sharp one's time.
#
#   bench/record/look.sh [BUILD_DIR] [RUNS]      (default: build-bench, 3 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-3}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bandsweep-record >/dev/null
record="$build/bandsweep-record"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall cpu" seconds of one run.
measure() {
  local TIMEFORMAT="%R %U %S"
  { time "$record" -C "$root/examples" -o "$work/$1.mp4" --look "$1" >/dev/null 2>&1; } 2>"$work/time"
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$work/time"
}
best() { sort -n | head -1; }

for ((n = 0; n < runs; n++)); do
  for look in sharp crt; do
    read -r wall cpu <<<"$(measure $look)"
    echo "$wall" >>"$work/$look.wall"
    echo "$cpu" >>"$work/$look.cpu"
  done
done

echo "The default example run as an MP4, 1600 x 1200; best of $runs by turns;"
echo "$(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1); load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
printf '%-8s %14s %16s %10s\n' look "wall time (s)" "processor (s)" "size (B)"
for look in sharp crt; do
  printf '%-8s %14s %16s %10s\n' $look "$(best <"$work/$look.wall")" "$(best <"$work/$look.cpu")" \
    "$(stat -c %s "$work/$look.mp4")"
done
awk -v s="$(best <"$work/sharp.cpu")" -v c="$(best <"$work/crt.cpu")" \
  'BEGIN { printf "crt / sharp processor time: %.2f (goal: at most 1.5)\n", c / s }'
