#!/usr/bin/env bash
# install_test.sh DEB, as root: installs the package with apt-get as a user would, tries what it
# installed (the programs on the PATH, man, the example pictures, the menu entry's launcher in a
# window), then removes and purges it; nothing of it may stay. A bandsweep package installed before
# is left alone: the test refuses to run.
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "package install test: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${db:Status-Abbrev}' bandsweep 2>/dev/null | grep -q '^.i'; }
known() { dpkg-query -W bandsweep >/dev/null 2>&1; }

[ "$(id -u)" -eq 0 ] || fail "must run as root, to install the package"
known && fail "a bandsweep package is on this system already; remove it first"
version=$(dpkg-deb -f "$deb" Version)

# The package's own paths that are not there yet: each must be gone again at the end (folders
# such as /usr/share/icons/hicolor/16x16/apps belong to others too and may stay).
new_paths=()
while read -r path; do
  path=/${path#./}
  [ -e "$path" ] || new_paths+=("$path")
done < <(dpkg-deb -c "$deb" | awk '{print $6}')

work=$(mktemp -d)
trap 'rm -rf "$work"; if known; then apt-get purge -y -qq bandsweep >/dev/null || true; fi' EXIT
apt() { DEBIAN_FRONTEND=noninteractive apt-get "$@" -y -qq </dev/null >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get $* failed"; }; }

apt install --no-install-recommends "$deb"
installed || fail "apt-get did not install the package"
for program in bandsweep bandsweep-record bandsweep-raw; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not on the PATH"
  [ "$("$program" --version)" = "$program $version" ] || fail "$program --version"
done
[ "$(man -w bandsweep)" = /usr/share/man/man1/bandsweep.1.gz ] || fail "man finds no page"
MANWIDTH=80 man -P cat bandsweep-record 2>/dev/null | grep -q -- "--every" || fail "man shows no page"

# The program on the installed pictures, headless: the banner and the four bells, nothing more.
(cd /usr/share/bandsweep && BANDSWEEP_DISPLAY=none bandsweep </dev/null >"$work/out")
[ "$(stat -c %s "$work/out")" -eq 30 ] || fail "a run on the examples wrote $(stat -c %s "$work/out") bytes"

launcher=/usr/libexec/bandsweep/play-examples
grep -q "^Exec=$launcher$" /usr/share/applications/*.desktop || fail "the menu entry runs no $launcher"
# With no desktop the launcher says so, rather than wait unseen for a key.
if env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" </dev/null >/dev/null 2>"$work/err"; then
  fail "the launcher ran with no desktop"
fi
grep -q "no desktop" "$work/err" || fail "the launcher did not say why: $(cat "$work/err")"
# On a desktop, started as a menu starts it (no terminal, input at its end), the run plays in a
# window and waits there for a key at the final screen.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/launcher_window.sh" "$launcher" "$work"
else
  echo "package install test: the launcher in a window is not tried (no xvfb-run or xdotool;" \
    "scripts/install-deps --test installs them)" >&2
fi

apt remove bandsweep
installed && fail "apt-get remove left the package installed"
for path in "${new_paths[@]}"; do
  [ -e "$path" ] && fail "apt-get remove left $path"
done
# With no configuration files of its own, removing it leaves dpkg nothing to purge.
known && apt purge bandsweep
known && fail "dpkg still knows the package"
[ -z "$(ls /var/lib/dpkg/info/bandsweep.* 2>/dev/null)" ] || fail "dpkg keeps files of the package"
echo "package install test: installed, tried, removed and purged $(basename "$deb")"
