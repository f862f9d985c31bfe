#!/usr/bin/env bash
# The recorder's GIF against gifsicle -O3 on pairs of pictures of several kinds: the example pair,
# two dithered plasmas that use all 256 colours (each way round), and pairs painted here of kinds
# the examples are not: a logo of a few flat colours, a photograph's kind of fine detail, and noise,
# and a logo whose 256 palette entries repeat its six colours (the screen then shows the second
# picture's numbers in the first's colours, so many pixels change number and not colour).
# Each on the same frames (the screen, 50 a second, no rest before the sweep): ours as
# bandsweep-record writes it, gifsicle's from a plain GIF of the frames at the same size. Prints
# both sizes, their ratio and both image counts, for each pair, size and band width. Installs
# ImageMagick and gifsicle when they are missing.
#
#   bench/gif/pairs.sh [BUILD_DIR]      (default: build-bench)
#
# PAIRS, SIZES and WIDTHS, when set, choose among the cases, e.g. PAIRS="logo-photo" SIZES=raw
# WIDTHS="16 64". Sizes are raw (320 x 200, as the screen stores it) and 640x480 (the default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
pairs=${PAIRS:-examples plasmas swapped logo-photo photo-noise noise-logo repeats-logo}
sizes=${SIZES:-raw 640x480}
widths=${WIDTHS:-1 4 16 64 256}

# By package, not by command: a "convert" elsewhere on the PATH need not be ImageMagick's.
missing=()
for package in imagemagick gifsicle; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  packages=("${missing[@]}")
  echo "Installing: ${packages[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi
"$root/scripts/install-deps"
# A new build folder is made for release without the tests; one already made is used as it is.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBANDSWEEP_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" \
  --target bandsweep-record bandsweep-raw gif_tools paint_pictures >/dev/null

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
mkdir "$work/plasmas" "$work/swapped"
cp "$work/a.raw" "$work/plasmas/pic1.raw"
cp "$work/b.raw" "$work/plasmas/pic2.raw"
cp "$work/b.raw" "$work/swapped/pic1.raw"
cp "$work/a.raw" "$work/swapped/pic2.raw"

# The painted kinds, each pair sharing one palette as the converter makes it: the photograph's
# detail dithered beside the noise, as a photo would be.
for kind in logo photo noise; do "$build/bench/gif/paint_pictures" "$kind" "$work/$kind.ppm"; done
"$build/bandsweep-raw" pair "$work/logo.ppm" "$work/photo.ppm" -o "$work/logo-photo"
"$build/bandsweep-raw" pair "$work/photo.ppm" "$work/noise.ppm" -o "$work/photo-noise" --dither
"$build/bandsweep-raw" pair "$work/noise.ppm" "$work/logo.ppm" -o "$work/noise-logo"
# The emblem straight to a RAW picture with its colours repeated over the palette, then the logo
# with a palette of its own.
mkdir "$work/repeats-logo"
"$build/bench/gif/paint_pictures" repeats "$work/repeats-logo/pic1.raw"
"$build/bandsweep-raw" to-raw "$work/logo.ppm" "$work/repeats-logo/pic2.raw"
ln -s "$root/examples" "$work/examples"

images() { gifsicle --info "$1" | awk 'NR == 1 { print $3 }'; }

printf '%-12s %-8s %5s %10s %10s %8s %7s\n' \
  "pair" "size" "width" "ours (B)" "gifsicle" "ours/gs" "images"
for pair in $pairs; do
  for size in $sizes; do
    if [ "$size" = raw ]; then
      ours_size=(--raw)
      plain_size=()
    else
      ours_size=(--size "$size")
      plain_size=(--size "$size")
    fi
    for width in $widths; do
      rm -rf "$work/raw"
      mkdir "$work/raw"
      "$record" -C "$work/$pair" -o "$work/raw" "$width"
      "$record" -C "$work/$pair" -o "$work/ours.gif" "${ours_size[@]}" --first-hold 0 "$width"
      "$tools" plain "${plain_size[@]}" "$work/plain.gif" 50 200 "$work"/raw/frame-*.raw
      gifsicle -O3 "$work/plain.gif" -o "$work/gifsicle.gif"
      rm -f "$work/plain.gif"
      a=$(stat -c %s "$work/ours.gif")
      b=$(stat -c %s "$work/gifsicle.gif")
      printf '%-12s %-8s %5s %10s %10s %8s %7s\n' "$pair" "$size" "$width" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')" \
        "$(images "$work/ours.gif")/$(images "$work/gifsicle.gif")"
    done
  done
done
