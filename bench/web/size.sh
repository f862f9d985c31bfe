#!/usr/bin/env bash
# Builds the page and checks its size: the module under 150 KB, the whole page (everything a host
# serves) under 500 KB. Prints the figures; exits 1 when a limit is passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/web" --build-only >/dev/null 2>&1
site="$root/build-web/site"

wasm=$(stat -c %s "$site/bandsweep.wasm")
total=$(find "$site" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
scripts=$(find "$site" -maxdepth 1 -type f \( -name '*.js' -o -name '*.html' -o -name '*.css' \) \
  -printf '%s\n' | awk '{ s += $1 } END { print s }')
pictures=$(find "$site/examples" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
icons=$(find "$site/icons" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')

printf '%-34s %9s %9s\n' 'part' 'bytes' 'limit'
printf '%-34s %9d %9d\n' 'bandsweep.wasm' "$wasm" 153600
printf '%-34s %9d\n' 'HTML, CSS and JavaScript' "$scripts"
printf '%-34s %9d\n' 'example pictures' "$pictures"
printf '%-34s %9d\n' 'icons' "$icons"
printf '%-34s %9d %9d\n' 'the whole page' "$total" 512000

status=0
[ "$wasm" -lt 153600 ] || { echo "The module is over 150 KB" >&2; status=1; }
[ "$total" -lt 512000 ] || { echo "The page is over 500 KB" >&2; status=1; }
exit $status
