#!/usr/bin/env bash
# Builds the page and checks its size: the module under 150 KB, what loads at first (everything a
# host serves but the modules in modules/ and cores/, which the page loads only when first asked
# for and its service worker keeps after the first paint, and the icons only an installed page
# shows) under 500 KB.
# Prints the figures; exits 1 when a limit is passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/web" --build-only >/dev/null 2>&1
site="$root/build-web/site"

sum() { find "$@" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
# The files carry their contents' hashes in their names (bandsweep.1f2e3d4c5b.wasm).
wasm=$(stat -c %s "$site"/bandsweep.*.wasm)
scripts=$(sum "$site" -maxdepth 1 \( -name '*.js' -o -name '*.html' -o -name '*.css' -o -name '*.webmanifest' \))
pictures=$(sum "$site/examples")
icons=$(sum "$site/icons")
# The icons index.html names (the tab's, a home screen's); the manifest's others load on install.
named_icons=$(grep -o 'icons/[^"]*' "$site/index.html" | sort -u | sed "s|^|$site/|" | xargs stat -c %s |
  awk '{ s += $1 } END { print s + 0 }')
later=$(sum "$site/modules" "$site/cores")
everything=$(sum "$site")
first=$((everything - later - icons + named_icons))

printf '%-34s %9s %9s\n' 'part' 'bytes' 'limit'
printf '%-34s %9d %9d\n' 'bandsweep.wasm' "$wasm" 153600
printf '%-34s %9d\n' 'HTML, CSS, JavaScript, manifest' "$scripts"
printf '%-34s %9d\n' 'example pictures' "$pictures"
printf '%-34s %9d\n' 'icons' "$icons"
printf '%-34s %9d %9d\n' 'what loads at first' "$first" 512000
printf '%-34s %9d\n' 'modules loaded when asked for' "$later"
printf '%-34s %9d\n' 'all the worker keeps' "$everything"

status=0
[ "$wasm" -lt 153600 ] || { echo "The module is over 150 KB" >&2; status=1; }
[ "$first" -lt 512000 ] || { echo "What loads at first is over 500 KB" >&2; status=1; }
exit $status
