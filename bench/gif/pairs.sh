#!/usr/bin/env bash
# The recorder's GIF against gifsicle -O3 on pairs of pictures that use all 256 colours, besides
# the example pair: the same frames (the screen as stored, 50 a second), ours as bandsweep-record
# writes it, gifsicle's from a plain GIF of the frames. Prints both sizes for band widths 1, 16
# and 256. Installs ImageMagick and gifsicle when they are missing.
#
#   bench/gif/pairs.sh [BUILD_DIR]      (default: build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}

missing=()
for tool in convert gifsicle; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  packages=("${missing[@]/convert/imagemagick}")
  echo "Installing: ${packages[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi
"$root/scripts/install-deps"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bandsweep-record bandsweep-raw gif_tools >/dev/null

record="$build/bandsweep-record"
tools="$build/bench/gif/gif_tools"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two plasma pictures, each quantised to a palette of its own with dithering: every one of the 256
# colours is on the screen. Each is the first picture of one pair and the second of the other.
shrink() { convert "$1" -colorspace RGB -resize '320x200!' -colorspace sRGB -depth 8 "$2"; }
convert -size 1280x800 -seed 7 plasma:fractal -blur 0x2 "$work/a.png"
convert -size 1280x800 -seed 23 plasma:red-gold -blur 0x3 "$work/b.png"
for p in a b; do
  shrink "$work/$p.png" "$work/$p-small.png"
  "$build/bandsweep-raw" to-raw "$work/$p-small.png" "$work/$p.raw" --dither
done
mkdir "$work/ab" "$work/ba"
cp "$work/a.raw" "$work/ab/pic1.raw"
cp "$work/b.raw" "$work/ab/pic2.raw"
cp "$work/b.raw" "$work/ba/pic1.raw"
cp "$work/a.raw" "$work/ba/pic2.raw"

printf '%-22s %6s %10s %14s %8s\n' "pair" "width" "ours (B)" "gifsicle (B)" "ours/gs"
for pair in "$root/examples" "$work/ab" "$work/ba"; do
  for width in 1 16 256; do
    rm -rf "$work/raw"
    mkdir "$work/raw"
    "$record" -C "$pair" -o "$work/raw" "$width"
    "$record" -C "$pair" -o "$work/ours.gif" --raw --first-hold 0 "$width"
    "$tools" plain "$work/plain.gif" 50 200 "$work"/raw/frame-*.raw
    gifsicle -O3 "$work/plain.gif" -o "$work/gifsicle.gif"
    a=$(stat -c %s "$work/ours.gif")
    b=$(stat -c %s "$work/gifsicle.gif")
    name=$(basename "$pair")
    [ "$pair" = "$root/examples" ] && name="examples"
    [ "$name" = ab ] && name="plasmas, 256 colours"
    [ "$name" = ba ] && name="the same, swapped"
    printf '%-22s %6s %10s %14s %8s\n' "$name" "$width" "$a" "$b" \
      "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  done
done
