#!/usr/bin/env bash
# The program and its window module as a user meets them: the program loads
# no Qt library; a display that names no server (X or Wayland) never aborts
# a run; a missing or foreign module is told in one line; the module is
# found beside the program and in the installed layout, never through the
# working directory or the library search path.
#   window_module.sh PROGRAM MODULE
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: window_module.sh PROGRAM MODULE}")
module=$(readlink -f "${2:?usage: window_module.sh PROGRAM MODULE}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The program links no Qt; the module does -------------------------------
program_needs=$(readelf -d "$program" | grep NEEDED)
module_needs=$(readelf -d "$module" | grep NEEDED)
grep -i qt <<<"$program_needs" && fail "the program links Qt"
grep -q 'libQt6Widgets' <<<"$module_needs" || fail "the module does not link Qt's widgets"

# An X display number no server answers on, neither by file nor abstractly.
dead=77
while [ -e "/tmp/.X11-unix/X$dead" ] || grep -q "@/tmp/.X11-unix/X$dead\$" /proc/net/unix; do
  dead=$((dead + 1))
done

# The layouts: the build tree, the installed one, the program alone.
mkdir -p "$work/build" "$work/installed/bin" "$work/installed/lib/quorbel" "$work/alone" \
  "$work/foreign" "$work/home" "$work/runtime" "$work/trap"
for dir in build installed/bin alone foreign; do
  cp "$program" "$work/$dir/quorbel"
done
cp "$module" "$work/build/quorbel-window.so"
cp "$module" "$work/installed/lib/quorbel/quorbel-window.so"
printf 'not a shared object\n' >"$work/foreign/quorbel-window.so"
# Where a hijacker would put a module: the working directory and the
# library search path.
cp "$module" "$work/trap/quorbel-window.so"
chmod 700 "$work/runtime"

# run DIR ENV... -- ARGS...: the copy in DIR from the trap directory with only
# the display variables given; status in $status, stderr in $work/err.
run() {
  local dir=$1 vars=()
  shift
  while [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  shift
  rm -f "$dir/QUORBEL.LOG" "$dir/QUORBEL.INI"
  (cd "$work/trap" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM \
    -u XDG_CURRENT_DESKTOP -u XDG_SESSION_DESKTOP HOME="$work/home" XDG_CONFIG_HOME= \
    XDG_RUNTIME_DIR="$work/runtime" LD_LIBRARY_PATH="$work/trap" "${vars[@]}" "$dir/quorbel" "$@" \
    >/dev/null 2>"$work/err")
  status=$?
}

# What a run with no display at all writes: every run that goes on without
# a window must write the same.
run "$work/build" -- x
[ "$status" -eq 0 ] || fail "no-display run exited $status: $(cat "$work/err")"
# The figures move with other writers on the same disks; the lines do not.
cut -c1-5 "$work/build/QUORBEL.LOG" >"$work/headless.log"
cp "$work/build/QUORBEL.INI" "$work/headless.ini"

# Each case: layout | display variables | argument | status | text of the one stderr line
cases=(
  "build|DISPLAY=:$dead||2|quorbel: cannot open display :$dead"
  "build|DISPLAY=:$dead|x|0|quorbel: cannot open display :$dead; writing QUORBEL.LOG without a window"
  "build|WAYLAND_DISPLAY=nosuch||2|quorbel: cannot open Wayland display nosuch"
  "build|WAYLAND_DISPLAY=nosuch|x|0|quorbel: cannot open Wayland display nosuch; writing QUORBEL.LOG without a window"
  "build|WAYLAND_DISPLAY=$work/runtime/gone XDG_SESSION_TYPE=wayland DISPLAY=:$dead||2|quorbel: cannot open Wayland display $work/runtime/gone; cannot open display :$dead"
  "build|XDG_SESSION_TYPE=wayland DISPLAY=:$dead|x|0|quorbel: cannot open Wayland display wayland-0; cannot open display :$dead; writing QUORBEL.LOG without a window"
  "build|QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=nosuch||2|quorbel: DISPLAY is not set"
  "installed/bin|DISPLAY=:$dead||2|quorbel: cannot open display :$dead"
  "installed/bin|DISPLAY=:$dead|x|0|quorbel: cannot open display :$dead; writing QUORBEL.LOG without a window"
  "alone|DISPLAY=:$dead||2|quorbel: the window module quorbel-window.so is missing beside the program and in ../lib/quorbel/ (Debian package quorbel)"
  "alone|WAYLAND_DISPLAY=wayland-0|x|0|quorbel: the window module quorbel-window.so is missing beside the program and in ../lib/quorbel/ (Debian package quorbel); writing QUORBEL.LOG without a window"
  "foreign|DISPLAY=:$dead||2|quorbel: the window module cannot be opened: $work/foreign/quorbel-window.so: "
)
for case in "${cases[@]}"; do
  IFS='|' read -r layout vars argument want_status want_line <<<"$case"
  dir="$work/$layout"
  # shellcheck disable=SC2086
  run "$dir" $vars -- $argument
  what="$layout, $vars, argument '${argument}'"
  [ "$status" -eq "$want_status" ] || fail "$what: exited $status, not $want_status"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $(cat "$work/err")"
  [[ "$(cat "$work/err")" == "$want_line"* ]] || fail "$what: stderr '$(cat "$work/err")', not '$want_line'"
  if [ -n "$argument" ]; then
    cut -c1-5 "$dir/QUORBEL.LOG" 2>/dev/null | cmp -s - "$work/headless.log" ||
      fail "$what: log's lines differ from a run with no display"
    cmp -s "$dir/QUORBEL.INI" "$work/headless.ini" || fail "$what: settings differ from a run with no display"
  else
    [ -e "$dir/QUORBEL.LOG" ] && fail "$what: a log was written without an argument"
    [ -e "$dir/QUORBEL.INI" ] && fail "$what: settings were written without a window"
  fi
done

# Without a display the module is never opened: a broken one goes unnoticed.
run "$work/foreign" -- x
[ "$status" -eq 0 ] || fail "no-display run beside a broken module exited $status"
[ -s "$work/err" ] && fail "no-display run opened the module: $(cat "$work/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "window module: all checks passed"
