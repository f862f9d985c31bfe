#!/usr/bin/env bash
# The recorder's animation formats on the default example run, each at its defaults (4:3: GIF and
# WebP at 640 x 480, the MP4 at 1600 x 1200), and the goals they are held to:
#   - the WebP at least 25% smaller than the GIF of the same frames (50 a second), made in at most
#     twice the GIF's time;
#   - the MP4 under 1 MB, made in under twice the time the ffmpeg command takes to make the same
#     video (same frames, size, holds, H.264 settings and sound) from the recorder's PNG frames.
# Times are the best of several runs, wall clock, the two ways compared taking turns; the machine's
# load is printed with them.
# Installs ffmpeg when it is missing.
#
#   bench/record/compare.sh [BUILD_DIR]      (default: build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}

if ! command -v ffmpeg >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ffmpeg" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends ffmpeg
fi
"$root/scripts/install-deps"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bandsweep-record >/dev/null

record="$build/bandsweep-record"
examples="$root/examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time of one run of a command, in nanoseconds.
took() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}
# race N A B: runs the functions A and B by turns, N times each, so that both meet the same load,
# and prints the best wall time of each in seconds.
race() {
  local runs=$1 a=$2 b=$3 best_a="" best_b="" t
  for ((n = 0; n < runs; n++)); do
    t=$(took "$a")
    if [ -z "$best_a" ] || [ "$t" -lt "$best_a" ]; then best_a=$t; fi
    t=$(took "$b")
    if [ -z "$best_b" ] || [ "$t" -lt "$best_b" ]; then best_b=$t; fi
  done
  awk -v a="$best_a" -v b="$best_b" 'BEGIN { printf "%.3f %.3f", a / 1e9, b / 1e9 }'
}
size() { stat -c %s "$1"; }

gif() { "$record" -C "$examples" -o "$work/run.gif"; }
webp() { "$record" -C "$examples" -o "$work/run.webp"; }
webp70() { "$record" -C "$examples" -o "$work/run70.webp" --fps 70; }
mp4() { "$record" -C "$examples" -o "$work/run.mp4"; }

read -r gif_time webp_time <<<"$(race 5 gif webp)"
read -r _ webp70_time <<<"$(race 1 gif webp70)"

# ffmpeg's way to the same video: the recorder's PNG frames at 70 a second, the first held 1 s
# and the last 2 s, each pixel a 5 x 6 block, the same encoder settings (libx264, preset veryfast,
# CRF 20, yuv420p) and the same sound, AAC at 96 kb/s.
mkdir "$work/png"
"$record" -C "$examples" -o "$work/png" --format png --fps 70
mp4
ffmpeg -v error -i "$work/run.mp4" -vn -c:a pcm_s16le "$work/bells.wav"
ffmpeg_mp4() {
  ffmpeg -y -v error -framerate 70 -i "$work/png/frame-%04d.png" -i "$work/bells.wav" \
    -vf "tpad=start_mode=clone:start_duration=1:stop_mode=clone:stop_duration=2,scale=1600:1200:flags=neighbor,setsar=1" \
    -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 96k -movflags +faststart \
    "$work/ffmpeg.mp4"
}
read -r mp4_time ffmpeg_time <<<"$(race 3 mp4 ffmpeg_mp4)"

echo "The default example run; $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//');"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
printf '%-44s %9s %10s\n' "way" "time (s)" "size (B)"
printf '%-44s %9s %10s\n' "bandsweep-record -o run.gif" "$gif_time" "$(size "$work/run.gif")"
printf '%-44s %9s %10s\n' "bandsweep-record -o run.webp" "$webp_time" "$(size "$work/run.webp")"
printf '%-44s %9s %10s\n' "bandsweep-record -o run.webp --fps 70" "$webp70_time" \
  "$(size "$work/run70.webp")"
printf '%-44s %9s %10s\n' "bandsweep-record -o run.mp4" "$mp4_time" "$(size "$work/run.mp4")"
printf '%-44s %9s %10s\n' "ffmpeg, the same video from the PNG frames" "$ffmpeg_time" \
  "$(size "$work/ffmpeg.mp4")"
awk -v gt="$gif_time" -v wt="$webp_time" -v gs="$(size "$work/run.gif")" \
  -v ws="$(size "$work/run.webp")" -v mt="$mp4_time" -v ft="$ffmpeg_time" \
  -v ms="$(size "$work/run.mp4")" 'BEGIN {
    printf "WebP: %.1f%% smaller than the GIF (goal: at least 25%%), %.2f times its time (goal: at most 2).\n",
      100 * (1 - ws / gs), wt / gt
    printf "MP4: %.2f times the ffmpeg command'"'"'s time (goal: under 2), %d B (goal: under 1 MB).\n",
      mt / ft, ms
  }'
