#!/usr/bin/env bash
# A picture of the Windows program's window as Wine draws it on Xvfb:
#   screenshot.sh QUORBEL.EXE OUTPUT.png [DPI]
# DPI: the screens' dots per inch (96 when not given; 144 is 150 %).
# Makes its own throw-away prefix and display, and removes them again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

exe=$(realpath "$1") output=$2 dpi=${3:-96}
bits=$(pe_bits "$exe")
loader=$(loader_for "$bits") || { echo "cannot run it here: $loader" >&2; exit 1; }

state=$(mktemp -d /tmp/quorbel-shot.XXXXXX)
trap '"$here/prefix.sh" cleanup "$state" "$bits" >/dev/null 2>&1' EXIT
"$here/prefix.sh" setup "$state" "$bits" "$dpi" >/dev/null || exit 1
wine_env "$state"

app=$WINEPREFIX/drive_c/quorbel
mkdir -p "$app"
cp "$exe" "$app/quorbel.exe"
printf '[Window]\r\nLeft=20\r\nTop=20\r\nWidth=560\r\nHeight=330\r\n[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\nScanUnknown=1\r\n' \
  >"$app/QUORBEL.INI"
# A desktop window of Wine's own draws the frames a window manager would;
# it grows with the scale, as the window does.
scaled() { echo $(($1 * dpi / 96)); }
desktop="$(scaled 640)x$(scaled 400)"
(cd "$app" && run_captured "$loader" explorer /desktop=Quorbel,"$desktop" 'C:\quorbel\quorbel.exe' \
  >"$state/quorbel.out") &

# Wait until Wine has drawn the window's title bar (no longer black), then
# a little longer for the report.
title_drawn() {
  import -window root -crop "1x1+$(scaled 40)+$(scaled 28)" +repage txt:- 2>/dev/null | tail -n 1 |
    grep -qv '#000000'
}
for _ in $(seq 60); do
  title_drawn && break
  sleep 0.5
done
sleep 2
import -window root -crop "$desktop+0+0" +repage "$output" || exit 1
echo "saved $output"
