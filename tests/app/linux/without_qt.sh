#!/usr/bin/env bash
# A machine without Qt: in a private mount namespace the system's library
# directory is replaced by one that holds every library but Qt's (and Qt's
# plugins). There the unattended run works as on any server, and a window
# asked for is refused in one line naming the package to install. Needs
# root for the mounts; exits 77 (skipped) where it cannot have them.
#   without_qt.sh PROGRAM MODULE
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: without_qt.sh PROGRAM MODULE}")
module=$(readlink -f "${2:?usage: without_qt.sh PROGRAM MODULE}")

if [ -z "${QUORBEL_WORK:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    skip "needs root to hide Qt in a private mount namespace"
  fi
  if ! unshare -m --propagation private true 2>/dev/null; then
    skip "cannot make a private mount namespace here"
  fi
  # The directory is removed out here, once the namespace and its mounts
  # (one of them the real library directory) are gone with the process.
  work=$(mktemp -d)
  QUORBEL_WORK=$work unshare -m --propagation private "$0" "$program" "$module"
  status=$?
  rm -rf "$work"
  exit "$status"
fi
work=$QUORBEL_WORK

# Where the system keeps Qt's libraries, as the module's loader finds them.
qt_core=$(ldd "$module" | awk '$1 == "libQt6Core.so.6" { print $3 }')
[ -n "$qt_core" ] || { echo "FAIL: the module does not find Qt even before hiding it"; exit 1; }
libdir=$(dirname "$(readlink -f "$qt_core")")

# Every entry of the library directory but Qt's, as links into a read-only
# view of the real directory, made before the view replaces the directory
# (from then on, programs load their libraries through the links).
mkdir -p "$work/real" "$work/farm" "$work/app" "$work/home"
{ mount --bind "$libdir" "$work/real" && mount -o remount,bind,ro "$work/real"; } ||
  skip "cannot bind-mount $libdir"
kept=()
for entry in "$work"/real/* "$work"/real/.[!.]*; do
  [ -e "$entry" ] || [ -L "$entry" ] || continue
  case ${entry##*/} in
    libQt6* | qt6) ;;
    *) kept+=("$entry") ;;
  esac
done
ln -s -t "$work/farm" "${kept[@]}" || { echo "FAIL: cannot link the libraries"; exit 1; }
mount --bind "$work/farm" "$libdir" || skip "cannot mount over $libdir"
# Captured first: grep -q ending early would fail the pipe.
found=$(ldd "$module" 2>&1)
grep -q 'libQt6Widgets.so.6 => not found' <<<"$found" || fail "Qt is still there: $found"
readelf -d "$program" | grep NEEDED | grep -i qt && fail "the program links Qt"

cp "$program" "$work/app/quorbel"
cp "$module" "$work/app/quorbel-window.so"
dead=77
while [ -e "/tmp/.X11-unix/X$dead" ] || grep -q "@/tmp/.X11-unix/X$dead\$" /proc/net/unix; do
  dead=$((dead + 1))
done

run() {  # ENV... -- ARGS...: status in $status, stderr in $work/err
  local vars=()
  while [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  shift
  rm -f "$work/app/QUORBEL.LOG" "$work/app/QUORBEL.INI"
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM \
    HOME="$work/home" XDG_CONFIG_HOME= "${vars[@]}" "$work/app/quorbel" "$@" \
    >/dev/null 2>"$work/err")
  status=$?
}

header=$'Drive   Total       Used             Free\r'
missing="quorbel: Qt 6 is not installed (libQt6"
package="Debian package libqt6widgets6)"

# --- No display: the unattended run as on any server --------------------
run -- x
[ "$status" -eq 0 ] || fail "unattended run exited $status: $(cat "$work/err")"
[ -s "$work/err" ] && fail "unattended run printed: $(cat "$work/err")"
[ "$(head -n 1 "$work/app/QUORBEL.LOG" 2>/dev/null)" = "$header" ] || fail "no log written"
grep -q $'^Width=450\r$' "$work/app/QUORBEL.INI" 2>/dev/null || fail "no settings written"

# --- A display but no Qt: one line saying what to install ----------------
run DISPLAY=:$dead --
echo "told: $(cat "$work/err")"
[ "$status" -eq 2 ] || fail "window without Qt exited $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
{ grep -qF "$missing" "$work/err" && grep -qF "$package" "$work/err"; } ||
  fail "message does not say Qt is missing and which package: $(cat "$work/err")"
[ -e "$work/app/QUORBEL.INI" ] && fail "settings written without a window"

# --- ...and with an argument the run goes on without a window ------------
run DISPLAY=:$dead -- x
[ "$status" -eq 0 ] || fail "unattended run with a display but no Qt exited $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
grep -qF "$package; writing QUORBEL.LOG without a window" "$work/err" ||
  fail "message does not say the run goes on: $(cat "$work/err")"
[ "$(head -n 1 "$work/app/QUORBEL.LOG" 2>/dev/null)" = "$header" ] || fail "no log written"
[ -f "$work/app/QUORBEL.INI" ] || fail "no settings written"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "without Qt: all checks passed"
