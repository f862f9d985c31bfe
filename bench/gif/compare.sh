#!/usr/bin/env bash
# Renders the default example run, the screen as stored (320 x 200, --raw) and with no rest before
# the sweep, to an animated GIF with bandsweep-record and compares it, on the
# same frames (50 per second of the run), with two other ways to the same GIF:
#   - ffmpeg's palettegen/paletteuse from PNG frames;
#   - gifsicle -O3 on a plain GIF of the frames (every frame whole, one colour table).
# Prints the time and size of each, and whether every frame, decoded, equals the screen pixel for
# pixel. Installs ffmpeg and gifsicle when they are missing.
#
#   bench/gif/compare.sh [BUILD_DIR]      (default: build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}

missing=()
for tool in ffmpeg gifsicle; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$root/scripts/install-deps" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bandsweep-record gif_tools >/dev/null

record="$build/bandsweep-record"
tools="$build/bench/gif/gif_tools"
examples="$root/examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best_of N COMMAND...: runs the command N times, prints the shortest wall time in seconds.
best_of() {
  local runs=$1 best="" start end took
  shift
  for ((n = 0; n < runs; n++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    took=$((end - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

mkdir "$work/raw" "$work/png"
"$record" -C "$examples" -o "$work/raw"
frames=("$work"/raw/frame-*.raw)

ours_time=$(best_of 5 "$record" -C "$examples" -o "$work/ours.gif" --raw --first-hold 0)
png_time=$(best_of 3 "$record" -C "$examples" -o "$work/png" --format png)
ffmpeg_time=$(best_of 3 ffmpeg -y -v error -framerate 50 -i "$work/png/frame-%04d.png" \
  -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse" -loop 0 "$work/ffmpeg.gif")
plain_time=$(best_of 3 "$tools" plain "$work/plain.gif" 50 200 "${frames[@]}")
gifsicle_time=$(best_of 3 gifsicle -O3 "$work/plain.gif" -o "$work/gifsicle.gif")

size() { stat -c %s "$1"; }
check() { "$tools" check "$1" 50 "${frames[@]}"; }

echo "The default example run: ${#frames[@]} frames at 50 per second, $(nproc) cores."
printf '%-48s %9s %10s  %s\n' "way" "time (s)" "size (B)" "frames"
printf '%-48s %9s %10s  %s\n' "bandsweep-record -o run.gif --raw --first-hold 0" "$ours_time" \
  "$(size "$work/ours.gif")" "$(check "$work/ours.gif")"
printf '%-48s %9s %10s  %s\n' "ffmpeg palettegen/paletteuse from PNG frames" "$ffmpeg_time" \
  "$(size "$work/ffmpeg.gif")" "$(check "$work/ffmpeg.gif")"
printf '%-48s %9s %10s  %s\n' "gifsicle -O3 on the plain GIF" "$gifsicle_time" \
  "$(size "$work/gifsicle.gif")" "$(check "$work/gifsicle.gif")"
printf '%-48s %9s %10s  %s\n' "  (the plain GIF itself)" "$plain_time" \
  "$(size "$work/plain.gif")" "$(check "$work/plain.gif")"
printf '%-48s %9s\n' "  (the PNG frames for ffmpeg, by bandsweep-record)" "$png_time"
awk -v ours="$ours_time" -v ffmpeg="$ffmpeg_time" -v a="$(size "$work/ours.gif")" \
  -v b="$(size "$work/gifsicle.gif")" 'BEGIN {
    printf "bandsweep-record is %.1f times faster than ffmpeg; its file is %.2f%% of gifsicle -O3 (%+d B).\n",
      ffmpeg / ours, 100 * a / b, a - b }'
