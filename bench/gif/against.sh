#!/usr/bin/env bash
# The time the recorder takes to make a GIF, against an earlier revision of it: both are built
# for release, then record the same runs of the example pictures by turns, so that both meet the
# same load. Prints, per run, the best wall time and the best CPU time (user + system) of each,
# their ratios, both sizes, and the load average before and after.
#
#   bench/gif/against.sh [REVISION] [RUNS] [BUILD_DIR]
#
# REVISION defaults to a0c5eae, the recorder before its compressor looked ahead; RUNS (default 7)
# is how many times each records each case; BUILD_DIR (default build-bench) is this tree's build.
# The cases: the default recording (640 x 480, band width 16, a second on the first picture and
# two on the last), the same at band widths 1 and 64, and the screen as stored (--raw, no rest
# before the sweep) at band widths 1, 16 and 64.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
revision=${1:-a0c5eae}
runs=${2:-7}
build=${3:-$root/build-bench}

"$root/scripts/install-deps"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/then"
git -C "$root" archive "$revision" | tar -x -C "$work/then"
for tree in "$root:$build" "$work/then:$work/then/build"; do
  cmake -S "${tree%%:*}" -B "${tree#*:}" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
  cmake --build "${tree#*:}" -j "$(nproc)" --target bandsweep-record >/dev/null
done
now_record="$build/bandsweep-record"
then_record="$work/then/build/bandsweep-record"

# took RECORDER ARGS...: one recording of the examples; prints wall and CPU seconds.
took() {
  local recorder=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$recorder" -C "$root/examples" "$@" >/dev/null 2>&1
  awk '{ printf "%s %.2f", $1, $2 + $3 }' "$work/time"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %9s %9s %9s %9s %7s %7s %9s %9s\n' "run" "then wall" "now wall" "then CPU" \
  "now CPU" "wall x" "CPU x" "then (B)" "now (B)"
for case in "-o run.gif 16" "-o run.gif 1" "-o run.gif 64" "-o run.gif --raw --first-hold 0 1" \
  "-o run.gif --raw --first-hold 0 16" "-o run.gif --raw --first-hold 0 64"; do
  read -ra args <<<"${case/run.gif/$work/run.gif}"
  then_wall="" now_wall="" then_cpu="" now_cpu=""
  for ((n = 0; n < runs; n++)); do
    read -r wall cpu <<<"$(took "$then_record" "${args[@]}")"
    then_wall=$(min "$wall" "$then_wall")
    then_cpu=$(min "$cpu" "$then_cpu")
    then_size=$(stat -c %s "$work/run.gif")
    read -r wall cpu <<<"$(took "$now_record" "${args[@]}")"
    now_wall=$(min "$wall" "$now_wall")
    now_cpu=$(min "$cpu" "$now_cpu")
    now_size=$(stat -c %s "$work/run.gif")
  done
  printf '%-34s %9s %9s %9s %9s %7s %7s %9s %9s\n' "${case#-o run.gif }" "$then_wall" \
    "$now_wall" "$then_cpu" "$now_cpu" \
    "$(awk -v a="$now_wall" -v b="$then_wall" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$now_cpu" -v b="$then_cpu" 'BEGIN { printf "%.2f", a / b }')" \
    "$then_size" "$now_size"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
