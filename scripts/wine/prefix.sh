#!/usr/bin/env bash
# The throw-away Wine prefix of one ctest run, and the Xvfb display its
# windows go to:
#   prefix.sh setup STATE_DIR BITS [DPI]
#                                     fresh prefix, persistent wineserver, Xvfb;
#                                     screens at DPI dots per inch (96 when not
#                                     given; 144 is Windows' 150 %)
#   prefix.sh cleanup STATE_DIR BITS  stops both and removes the prefix
# Both report skipped (77) where Wine cannot start programs of BITS.
# Making a prefix takes Wine minutes on a slow machine. Where
# QUORBEL_WINE_PREFIX_CACHE names a writable directory, the first setup keeps
# a copy of the new prefix there under a key of everything that made it (the
# Wine installed, these scripts, the fonts), and later setups start from
# that copy; the screens' DPI is set afterwards, so one copy serves every
# scale.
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

# within SECONDS WHAT COMMAND...: the command, ended after SECONDS with a
# line saying what was waited for; its status, or 1 when it ran out of time.
within() {
  local seconds=$1 what=$2 code=0
  shift 2
  timeout --kill-after=10 "$seconds" "$@" || code=$?
  if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
    echo "prefix.sh: time limit of $seconds s reached waiting for $what" >&2
    return 1
  fi
  return "$code"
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

# make_prefix BITS: a new prefix in $WINEPREFIX, with the settings every
# test expects; fails (with Wine's messages) when it came out incomplete.
make_prefix() {
  # The first program started in a new prefix makes it: Wine runs its own
  # set-up first, waits for it at most five minutes and then starts the
  # program anyway. On a slow machine (an emulated one) the set-up takes
  # longer and goes on in the background, so the program started is one
  # that does nothing (a second set-up would run beside the first), and
  # the server, which ends only after every program has, is waited for.
  # What these leave is checked by prefix_complete.
  within 1200 "Wine to make its prefix (wineboot)" \
    "$WINE64_LOADER" wineboot -h >"$state/wineboot.log" 2>&1 || true
  within 600 "Wine's programs to end after making the prefix (wineserver -w)" \
    "$(wineserver_of)" -w || true
  # A crash ends the test with an error instead of waiting for a click.
  "$WINE64_LOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$state/wineboot.log" 2>&1 || true
  japanese_font_replacements
  within 300 "Wine's programs to end after the font settings (wineserver -w)" \
    "$(wineserver_of)" -w || true
  prefix_complete "$1" && return 0
  cat "$state/wineboot.log" >&2
  return 1
}

# prefix_complete BITS: whether the prefix holds what our programs import,
# for programs of BITS. A prefix whose set-up was cut short lacks some of
# them, and a program that needs one then ends at once with no word
# (status 53).
prefix_complete() {
  local windows=$WINEPREFIX/drive_c/windows dir=system32 dll missing=()
  # A 64-bit prefix keeps the 32-bit side in syswow64.
  [ "$1" = 32 ] && [ -d "$windows/syswow64" ] && dir=syswow64
  for dll in kernel32 user32 gdi32 comdlg32 advapi32 msvcrt; do
    [ -f "$windows/$dir/$dll.dll" ] || missing+=("$dll.dll")
  done
  [ -f "$WINEPREFIX/.update-timestamp" ] || missing+=(.update-timestamp)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "the Wine prefix is incomplete: no ${missing[*]} in $WINEPREFIX ($dir)" >&2
  return 1
}

# prefix_key BITS: names a prefix by all that makes it: the Wine installed,
# these scripts, and the fonts the replacements name.
prefix_key() {
  {
    echo "bits $1"
    "$WINE64_LOADER" --version 2>&1
    sha256sum /usr/share/wine/wine.inf 2>&1
    cat "$0" "$(dirname "$0")/common.sh"
    fc-list IPAPGothic
  } | sha256sum | cut -c1-24
}

# copy_from_cache KEY: the kept prefix of KEY as this run's, if there is one.
copy_from_cache() {
  local cache=${QUORBEL_WINE_PREFIX_CACHE:-}
  [ -n "$cache" ] && [ -d "$cache/$1" ] || return 1
  if cp -a "$cache/$1" "$WINEPREFIX" && prefix_complete "$bits" 2>/dev/null; then
    # The least recently used copies are the first to go.
    touch "$cache/$1"
    echo "Wine prefix copied from $cache/$1"
    return 0
  fi
  rm -rf "$WINEPREFIX"
  return 1
}

# save_to_cache KEY: keeps a copy of the new prefix under KEY, beside at
# most two others; a copy cut short is never taken for one (it is renamed
# into place once whole).
save_to_cache() {
  local cache=${QUORBEL_WINE_PREFIX_CACHE:-}
  [ -n "$cache" ] && [ -d "$cache" ] && [ -w "$cache" ] || return 0
  (
    flock 9
    rm -rf "$cache"/*.partial "${cache:?}/$1"
    find "$cache" -mindepth 1 -maxdepth 1 -type d -name '[0-9a-f]*' -printf '%T@ %p\n' |
      sort -rn | tail -n +3 | cut -d ' ' -f 2- | xargs -r rm -rf
    if cp -a "$WINEPREFIX" "$cache/$1.partial" && sync; then
      mv "$cache/$1.partial" "$cache/$1" && sync
    else
      rm -rf "$cache/$1.partial"
    fi
  ) 9>"$cache/lock" || true
  return 0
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
    key=$(prefix_key "$bits")
    if ! copy_from_cache "$key"; then
      make_prefix "$bits" || exit 1
      save_to_cache "$key"
    fi
    [ "$dpi" = 96 ] || set_dpi "$dpi"
    # The server keeps the registry in memory; tests that copy the prefix
    # need it on disk, which the server writes when it ends, and it ends
    # once the last program has. The new one is kept alive for the whole
    # run, so that no test pays for its start; it must not hold ctest's
    # output open.
    within 300 "Wine's programs to end before the prefix is used (wineserver -w)" \
      "$(wineserver_of)" -w || true
    "$(wineserver_of)" -p </dev/null >/dev/null 2>&1 || true
    # Wine's own background programs (services, devices, the desktop) start
    # with the first program and then live as long as the server. Started
    # here, they hold no test's output open.
    within 300 "Wine's background programs to start (wineboot)" \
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
