#!/usr/bin/env bash
# The throw-away Wine prefix of one ctest run, and the Xvfb display its
# windows go to:
#   prefix.sh setup STATE_DIR BITS [DPI]
#                                     fresh prefix, persistent wineserver, Xvfb;
#                                     screens at DPI dots per inch (96 when not
#                                     given; 144 is Windows' 150 %)
#   prefix.sh cleanup STATE_DIR BITS  stops both and removes the prefix
# Both report skipped (77) where Wine cannot start programs of BITS.
set -euo pipefail
. "$(dirname "$0")/common.sh"
# shellcheck source=../../tests/support/x_display.sh
. "$(dirname "$0")/../../tests/support/x_display.sh"

action=$1 state=$2

stop_all() {
  if [ -d "$state/prefix" ]; then
    WINEPREFIX=$state/prefix "$(wineserver_of)" -k 2>/dev/null || true
  fi
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
  fi
  rm -rf "$state"
}

# start_xvfb: a display of its own, the number chosen by the server, kept
# for the whole run.
start_xvfb() {
  x_display_server "$state" 1024x768 || return 1
  echo "${x_display_pids[-1]}" >"$state/xvfb.pid"
  echo "$x_display" >"$state/display"
}

# The form's Japanese system fonts do not exist outside Windows; the IPA
# fonts are drawn to the same metrics, so captions fit as they do there.
# The names are not ASCII: the file is UTF-16, as regedit reads it.
japanese_font_replacements() {
  [ -n "$(fc-list IPAPGothic)" ] || return 0
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' '"ＭＳ ゴシック"="IPAGothic"' \
    '"MS PGothic"="IPAPGothic"' '"MS Gothic"="IPAGothic"' '' |
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$WINEPREFIX/drive_c/fonts.reg"
  "$WINE64_LOADER" regedit /S 'C:\fonts.reg' >>"$state/wineboot.log" 2>&1 || true
}

# set_dpi DPI: both places Wine and Windows keep the screen's scale.
set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    "$WINE64_LOADER" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >>"$state/wineboot.log" 2>&1 ||
      true
  done
}

case $action in
  setup)
    bits=$3 dpi=${4:-96}
    stop_all
    if ! reason=$(loader_for "$bits"); then
      echo "SKIPPED: $reason" >&2
      exit $SKIP_CODE
    fi
    mkdir -p "$state"
    if ! start_xvfb; then
      echo "Xvfb did not start:" >&2
      cat "$state/xvfb.log" >&2
      exit 1
    fi
    wine_env "$state"
    # What the next two leave is checked below, by the prefix's drive C.
    "$WINE64_LOADER" wineboot -i >"$state/wineboot.log" 2>&1 || true
    # A crash ends the test with an error instead of waiting for a click.
    "$WINE64_LOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >>"$state/wineboot.log" 2>&1 || true
    japanese_font_replacements
    [ "$dpi" = 96 ] || set_dpi "$dpi"
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
      cat "$state/wineboot.log" >&2
      exit 1
    fi
    # The server keeps the registry in memory; tests that copy the prefix
    # need it on disk. Stopping the server writes it. The new one is kept
    # alive for the whole run, so that no test pays for its start; it must
    # not hold ctest's output open.
    "$(wineserver_of)" -k || true
    "$(wineserver_of)" -w || true
    "$(wineserver_of)" -p </dev/null >/dev/null 2>&1 || true
    # Wine's own background programs (services, devices, the desktop) start
    # with the first program and then live as long as the server. Started
    # here, they hold no test's output open.
    "$WINE64_LOADER" wineboot </dev/null >/dev/null 2>&1 || true
    echo "Wine prefix ready in $WINEPREFIX, display $DISPLAY"
    ;;
  cleanup)
    stop_all
    if ! reason=$(loader_for "$3"); then
      echo "SKIPPED: $reason" >&2
      exit $SKIP_CODE
    fi
    ;;
  *)
    echo "usage: $0 setup|cleanup STATE_DIR BITS" >&2
    exit 2
    ;;
esac
