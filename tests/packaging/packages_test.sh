#!/usr/bin/env bash
# Checks the packages ./scripts/package made from this tree:
#   the Debian packages: lintian on the .changes (source and binaries), the
#   hardening of the program and its window module, its desktop entry and
#   AppStream data, its dependencies, and the program run from its files
#   unpacked into a temporary root (unattended without a display, the
#   window under Xvfb);
#   the Windows zip: its files, a 32-bit Windows program, its texts with
#   CR LF line ends.
# Exits 77 (skipped) when the packages have not been made.
#   packages_test.sh PACKAGES_DIR SOURCE_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
# shellcheck source=../support/x_display.sh
. "$(dirname "$0")/../support/x_display.sh"

packages=${1:?usage: packages_test.sh PACKAGES_DIR SOURCE_DIR}
source_dir=${2:?}
# The unpacked program runs on the machine's mount table: as root, in a
# namespace that holds none of the mounts others made, so that a package
# build's or a container's mounts it may not read cost it no error.
# shellcheck source=../support/private_mounts.sh
. "$(dirname "$0")/../support/private_mounts.sh"
in_quiet_mount_namespace "$0" "$packages" "$source_dir"

deb=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.deb' 2>/dev/null | head -n 1)
changes=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.changes' 2>/dev/null | head -n 1)
zip=$(find "$packages" -maxdepth 1 -name 'quorbel-*-win32.zip' 2>/dev/null | head -n 1)
if [ -z "$deb" ] || [ -z "$changes" ] || [ -z "$zip" ]; then
  skip "no packages in $packages; make them with ./scripts/package"
fi
for tool in lintian hardening-check desktop-file-validate appstreamcli dpkg-deb dpkg-source unzip \
  readelf; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
app_pid=
cleanup() {
  x_display_stop "$app_pid"
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Others must reach the unpacked tree: the program runs as an ordinary user.
chmod 755 "$work"

# --- The Debian packages as files -------------------------------------------
# The same files make the same source package: the one built from must be
# this tree's.
dsc=$("$source_dir/scripts/debian/source-package.sh" "$work/source")
if ! cmp -s "$dsc" "$packages/$(basename "$dsc")"; then
  fail "the packages in $packages were made from other sources than this tree;" \
    "make them again with ./scripts/package"
  exit 1
fi
for part in "$(basename "$dsc")" "$(basename "$deb")" "$(basename "${deb/quorbel_/quorbel-dbgsym_}")" \
  "$(basename "${changes%.changes}.buildinfo")" "$(basename "$zip")"; do
  grep -q " $part\$" "$changes" || fail "$(basename "$changes") does not list $part"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }
program="$root/usr/bin/quorbel"

# The source package and the binaries as Debian's archive would take them:
# no error and no warning; every override must say why (see the file).
lintian_out=$(lintian --fail-on error,warning --tag-display-limit 0 "$changes" 2>&1)
lintian_status=$?
[ "$lintian_status" -eq 0 ] || fail "lintian: $(grep -E '^[EW]: ' <<<"$lintian_out" | xargs -0)"

# Built with Debian's hardening: PIE, stack protector, fortified functions,
# full RELRO with immediate binding. Not control-flow protection: Debian 12's
# C library start files carry no mark of it, so no program linked on Debian
# 12 has it (/bin/ls neither), whatever its flags.
hardening=$(hardening-check --nocfprotection "$program" "$root"/usr/lib/quorbel/*.so 2>&1) ||
  fail "hardening-check: $(grep -E ':$|no|unknown' <<<"$hardening" | grep -v 'Stack clash')"

overrides="$root/usr/share/lintian/overrides/quorbel"
if [ -f "$overrides" ]; then
  awk '/^#/ { reason = 1; next } /^[^#[:space:]]/ { if (!reason) bad = 1; reason = 0 } END { exit bad }' \
    "$overrides" || fail "a lintian override has no comment above it saying why"
fi

desktop="$root/usr/share/applications/quorbel.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects quorbel.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = "Quorbel" ] || fail "the desktop entry's name is '$(entry Name)'"
[ "$(entry Comment)" = "Show how full your drives are" ] ||
  fail "the desktop entry's comment is '$(entry Comment)'"
tr ';' '\n' <<<"$(entry Categories)" | grep -qx System ||
  fail "the desktop entry is not in the System category (menus' system tools)"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$(entry Icon).png" ] ||
  fail "the desktop entry's icon '$(entry Icon)' is not in the package"

metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
if [ "$(wc -w <<<"$metainfo")" -ne 1 ]; then
  fail "not one AppStream metainfo file: $metainfo"
else
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
  grep -q '<launchable type="desktop-id">quorbel.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch quorbel.desktop"
fi

for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/quorbel.png"
  file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," ||
    fail "no ${size}x${size} PNG icon in the package"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/quorbel.svg" ] || fail "no scalable icon"
for doc in usr/share/man/man1/quorbel.1.gz usr/share/doc/quorbel/copyright \
  usr/share/doc/quorbel/changelog.gz usr/share/doc/quorbel/examples/nagios4.cfg \
  usr/share/doc/quorbel/examples/icinga2.conf usr/share/doc/quorbel/examples/nrpe.cfg \
  usr/share/doc/quorbel/examples/zabbix_agentd.conf; do
  [ -s "$root/$doc" ] || fail "$doc is missing"
done

# A server installs without recommended packages: the program itself must
# not need Qt, only the window module does.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
module=$(find "$root/usr/lib/quorbel" -name '*.so' 2>/dev/null | head -n 1)
if [ -n "$module" ]; then
  grep -q 'libqt6' <<<"$depends" && fail "Depends names Qt: $depends"
  grep -q 'libqt6widgets6' <<<"$recommends" || fail "Recommends lacks Qt Widgets: '$recommends'"
  readelf -d "$program" | grep -q 'NEEDED.*libQt' && fail "the packaged program links Qt itself"
else
  echo "NOTE: no window module in the package; the program links Qt, so Qt is in Depends"
  grep -q 'libqt6widgets6' <<<"$depends" || fail "the program links Qt but Depends lacks it"
fi
grep -q 'libc6' <<<"$depends" || fail "Depends lacks libc6: $depends"

# --- The unpacked program, as an ordinary user ------------------------------
# Installed, the program's directory cannot be written by its user: the
# files go to the user's configuration directory.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user_owns() { chown -R 65534:65534 "$@"; }
else
  chmod a-w "$root/usr/bin"
  user_owns() { :; }
fi
if "${as_user[@]}" touch "$root/usr/bin/probe" 2>/dev/null; then
  rm -f "$root/usr/bin/probe"
  skip "the unpacked program's directory stays writable here"
fi

run_program() {  # home xdg_config_home [args...]: no display
  local home=$1 xdg=$2
  shift 2
  (cd / && "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" ${xdg:+XDG_CONFIG_HOME="$xdg"} \
    "$program" "$@")
}

# case: XDG_CONFIG_HOME (empty: unset) | where the files must appear
while IFS='|' read -r name xdg expected; do
  home="$work/home-$name"
  mkdir -p "$home"
  user_owns "$home"
  xdg=${xdg//@HOME@/$home}
  expected=${expected//@HOME@/$home}
  run_program "$home" "$xdg" x >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "$name: quorbel x ended with status $status: $(cat "$work/out")"
  for file in QUORBEL.LOG QUORBEL.INI; do
    [ -s "$expected/$file" ] || fail "$name: no $file in $expected"
  done
  head -c 43 "$expected/QUORBEL.LOG" 2>/dev/null |
    cmp -s - <(printf 'Drive   Total       Used             Free\r\n') ||
    fail "$name: the log does not start with the report's header"
done <<'CASES'
xdg|@HOME@/config|@HOME@/config/quorbel
no-xdg||@HOME@/.config/quorbel
CASES
leftovers=$(find "$root/usr/bin" -mindepth 1 ! -name quorbel)
[ -z "$leftovers" ] || fail "the run left files beside the program: $leftovers"

# --- The window from the unpacked tree, under Xvfb --------------------------
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xprop >/dev/null; then
  echo "NOTE: Xvfb, xdotool or xprop missing: the window was not tried"
else
  if ! x_display_server "$work" 1024x768; then
    fail "Xvfb would not start: $(cat "$work/xvfb.log")"
  else
    display=$x_display
    home="$work/home-window"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    user_owns "$home"
    (cd / && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
      XDG_RUNTIME_DIR="$home/runtime" "$program") >"$work/window.log" 2>&1 &
    app_pid=$!
    window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Quorbel$' |
      head -n 1)
    if [ -z "$window" ]; then
      fail "no window named Quorbel opened from the unpacked tree: $(cat "$work/window.log")"
    else
      # The window manager's icon: the program's own, 16 px among its sizes.
      icon_seen=0
      for _ in $(seq 50); do
        DISPLAY=$display xprop -id "$window" _NET_WM_ICON >"$work/icon" 2>&1
        grep -q 'Icon (16 x 16)' "$work/icon" && icon_seen=1 && break
        sleep 0.1
      done
      [ "$icon_seen" -eq 1 ] || fail "the window offers no 16 x 16 icon: $(head -c 300 "$work/icon")"
    fi
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
  fi
fi

# --- The Windows zip ----------------------------------------------------------
mkdir "$work/zip"
if ! unzip -q "$zip" -d "$work/zip"; then
  fail "unzip cannot unpack $zip"
else
  listed=$(cd "$work/zip" && find . -type f | sort | xargs)
  [ "$listed" = "./LICENSE.txt ./README.txt ./quorbel.exe" ] ||
    fail "the zip holds $listed, not LICENSE.txt README.txt quorbel.exe"
  file -b "$work/zip/quorbel.exe" | grep -q 'PE32 executable (GUI) Intel 80386' ||
    fail "the zip's quorbel.exe is no 32-bit Windows program: $(file -b "$work/zip/quorbel.exe")"
  for text in README.txt LICENSE.txt; do
    file="$work/zip/$text"
    [ -s "$file" ] || continue
    lines=$(tr -cd '\n' <"$file" | wc -c)
    crlf=$(grep -c $'\r$' "$file")
    if [ "$lines" -eq 0 ] || [ "$crlf" -ne "$lines" ]; then
      fail "$text: $crlf of $lines lines end with CR LF"
    fi
    [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "$text: last line unended"
  done
  for word in QUORBEL.INI QUORBEL.LOG 'Task Scheduler' 'quorbel.exe x'; do
    grep -q "$word" "$work/zip/README.txt" || fail "README.txt does not mention $word"
  done
  grep -q 'MIT License' "$work/zip/LICENSE.txt" || fail "LICENSE.txt is not the MIT license"
  # The same sources make the same program: the host's own 32-bit build (the
  # win32 preset, built before this suite) is the zip's, byte for byte.
  host_exe=$source_dir/build/win32/quorbel.exe
  if [ -f "$host_exe" ]; then
    cmp -s "$host_exe" "$work/zip/quorbel.exe" ||
      fail "build/win32/quorbel.exe differs from the zip's: $(cmp "$host_exe" "$work/zip/quorbel.exe")"
  else
    echo "NOTE: no build/win32/quorbel.exe to compare with the zip's"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS: $(basename "$deb") and $(basename "$zip")"
