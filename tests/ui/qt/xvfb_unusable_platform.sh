#!/usr/bin/env bash
# A Qt platform that cannot be had on a live X display: a name no plugin
# answers to, and a plugin that is there but cannot be loaded. Qt would
# abort the process for either; the program decides first, and counts the
# window it cannot make as no display: the unattended run writes its log
# after one line on stderr, a run without an argument says one line and
# ends with status 2.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or x11-utils is missing.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

program=$(readlink -f "${1:?usage: xvfb_unusable_platform.sh PROGRAM BROKEN_PLUGIN}")
broken_plugin=$(readlink -f "${2:?usage: xvfb_unusable_platform.sh PROGRAM BROKEN_PLUGIN}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/window_program.sh
. "$here/../../support/window_program.sh"
window_program_setup "$program"
log="$work/app/QUORBEL.LOG"
x_display_start_bare || skip "Xvfb would not start"

# A plugin directory whose one plugin, by the name Qt loads xcb from, cannot
# be loaded; the broken stand-in also answers to "quorbel-fake".
mkdir "$work/plugins"
cp "$broken_plugin" "$work/plugins/libqxcb.so"

# Each case: QT_QPA_PLATFORM, the plugin directory Qt is pointed at, and
# what the one line names.
cases=(
  "nonsense||Qt has no platform named nonsense"
  "quorbel-fake|$work/plugins|cannot be loaded"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r platform plugins expected <<<"$entry"
  for arguments in x ""; do
    rm -f "$log"
    # shellcheck disable=SC2086 # no argument at all, or the one
    (cd "$work/app" && QT_QPA_PLATFORM=$platform QT_QPA_PLATFORM_PLUGIN_PATH=$plugins \
      timeout 60 ./quorbel $arguments) >/dev/null 2>"$work/err"
    status=$?
    name="$platform, arguments '$arguments'"
    lines=$(grep -c '' "$work/err")
    [ "$lines" -eq 1 ] || fail "$name: $lines lines on stderr, not one: $(cat "$work/err")"
    grep -q "^quorbel: .*$expected" "$work/err" ||
      fail "$name: the line does not say \"$expected\": $(cat "$work/err")"
    if [ -n "$arguments" ]; then
      [ "$status" -le 3 ] || fail "$name: ended with status $status"
      [ -s "$log" ] || fail "$name: no QUORBEL.LOG written"
      grep -q 'writing QUORBEL.LOG without a window' "$work/err" ||
        fail "$name: the line does not say the log is written: $(cat "$work/err")"
    else
      [ "$status" -eq 2 ] || fail "$name: ended with status $status, not 2"
      [ ! -e "$log" ] || fail "$name: a log was written"
    fi
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unusable Qt platforms: no abort, one line, the log written when asked"
