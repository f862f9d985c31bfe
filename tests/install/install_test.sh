#!/usr/bin/env bash
# install_test.sh BUILD_DIR EXAMPLES_DIR VERSION: `cmake --install` into a temporary prefix, then
# the installed programs, run on the installed example pictures, must do what the built ones do.
set -euo pipefail
build=$1 examples=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin share=$prefix/share/bandsweep
for program in bandsweep bandsweep-record bandsweep-raw; do
  [ -x "$bin/$program" ] || fail "no $bin/$program"
  [ "$("$bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done
for doc in LICENSE copyright changelog.gz; do
  [ -f "$prefix/share/doc/bandsweep/$doc" ] || fail "no $doc"
done

# Each man page the build made is installed, gzipped, for this version of its program.
for page in "$build"/man/*.1; do
  [ -e "$page" ] || continue  # no help2man, no pages
  name=$(basename "$page" .1)
  installed=$prefix/share/man/man1/$name.1.gz
  zgrep -q "^\.TH .* \"$name $version\"" "$installed" || fail "no man page for $name $version"
done

# The desktop's: the menu entry, its launcher, the metainfo, the icon at every size drawn.
[ -f "$prefix"/share/applications/*.desktop ] || fail "no menu entry"
[ -x "$prefix/libexec/bandsweep/play-examples" ] || fail "no launcher"
[ -f "$prefix"/share/metainfo/*.metainfo.xml ] || fail "no metainfo"
for icon in "$(dirname "$0")"/../../data/icons/bandsweep-*.png; do
  size=$(basename "$icon" .png) size=${size#bandsweep-}
  cmp -s "$icon" "$prefix/share/icons/hicolor/${size}x$size/apps/bandsweep.png" ||
    fail "no $size-pixel icon"
done
cmp -s "$share/pic1.raw" "$examples/pic1.raw" || fail "pic1.raw not installed"
cmp -s "$share/pic2.raw" "$examples/pic2.raw" || fail "pic2.raw not installed"

# A headless run in the installed pictures' folder: the banner and the four bells, nothing more.
(cd "$share" && BANDSWEEP_DISPLAY=none "$bin/bandsweep" </dev/null >"$prefix/out")
[ "$(stat -c %s "$prefix/out")" -eq 30 ] || fail "the run wrote $(stat -c %s "$prefix/out") bytes"
[ "$(tail -c 4 "$prefix/out" | od -An -tx1 | tr -d ' ')" = 07070707 ] || fail "no bells"

# The installed recorder on the installed pictures gives the built recorder's final screen.
"$bin/bandsweep-record" -C "$share" -o "$prefix/installed.png"
"$build/bandsweep-record" -C "$examples" -o "$prefix/built.png"
cmp -s "$prefix/installed.png" "$prefix/built.png" || fail "the installed recorder differs"

# The installed converter reads an installed picture back.
"$bin/bandsweep-raw" to-png "$share/pic2.raw" "$prefix/pic2.png"
[ -s "$prefix/pic2.png" ] || fail "the converter wrote nothing"
