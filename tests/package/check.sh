#!/usr/bin/env bash
# check.sh DEB: the Debian package as Debian's tools judge it (lintian: no error, no warning), its
# menu entry and metainfo as their validators do, and what it holds.
set -euo pipefail
deb=$1
fail() { echo "package check: $*" >&2; exit 1; }

lintian --fail-on error,warning "$deb" || fail "lintian finds fault with $(basename "$deb")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
usr=$work/usr
desktop-file-validate "$usr"/share/applications/*.desktop || fail "the menu entry is not valid"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "the metainfo is not valid: $(appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml)"

# One version everywhere: the package's, the changelog's, the metainfo's newest release.
version=$(dpkg-deb -f "$deb" Version)
zcat "$usr/share/doc/bandsweep/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"
grep -q "<release version=\"$version\"" "$usr"/share/metainfo/*.metainfo.xml ||
  fail "the metainfo has no release $version"

for program in bandsweep bandsweep-record bandsweep-raw; do
  [ -x "$usr/bin/$program" ] || fail "no /usr/bin/$program"
  zgrep -q "^\.TH .* \"$program $version\"" "$usr/share/man/man1/$program.1.gz" ||
    fail "no man page for $program $version"
done
for picture in pic1.raw pic2.raw; do
  [ "$(stat -c %s "$usr/share/bandsweep/$picture")" -eq 64800 ] || fail "no example $picture"
done
for size in 16 32 48 64 128 256; do
  [ -f "$usr/share/icons/hicolor/${size}x$size/apps/bandsweep.png" ] || fail "no $size-pixel icon"
done
[ -x "$usr/libexec/bandsweep/play-examples" ] || fail "no launcher for the menu entry"

# The libraries dpkg-shlibdeps found, and SDL 2, which the program loads itself.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libvips42 libsixel1 libsdl2-2.0-0 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
