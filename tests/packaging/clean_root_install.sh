#!/usr/bin/env bash
# Installs the Debian package ./scripts/package made into a clean Debian 12
# root, as piuparts does, and checks what a new user of each kind gets:
#   a server, without recommended packages: no Qt; the unattended run writes
#     its log as an ordinary user; without a display the program says so in
#     one line and exits 2; the manual page and the desktop entry in place;
#   a desktop, with them: the window module loads (an unattended run under
#     Xvfb finds nothing missing);
#   after each, a purge leaves none of the package's files.
# Needs root and Debian's mirror; exits 77 (skipped), saying why, without.
#   clean_root_install.sh PACKAGES_DIR SOURCE_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
# shellcheck source=../support/x_display.sh
. "$(dirname "$0")/../support/x_display.sh"

packages=$(realpath -m "${1:?usage: clean_root_install.sh PACKAGES_DIR SOURCE_DIR}")
source_dir=${2:?}

deb=$(find "$packages" -maxdepth 1 -name 'quorbel_*_amd64.deb' 2>/dev/null | head -n 1)
[ -n "$deb" ] || skip "no Debian package in $packages; make it with ./scripts/package"
if [ "$(cat "$packages/SOURCE" 2>/dev/null)" != "$("$source_dir/scripts/source-stamp")" ]; then
  echo "FAIL: $deb was made from other sources than this tree; make it again with ./scripts/package"
  exit 1
fi
[ "$(id -u)" -eq 0 ] || skip "installing into a clean root needs root"
need_programs Xvfb unshare mmdebstrap

. "$source_dir/scripts/clean-root/common.sh"
work=$(mktemp -d /var/tmp/quorbel-install.XXXXXX)
cleanup() {
  x_display_stop
  rm -rf "$work"
}
trap cleanup EXIT

root=$("$source_dir/scripts/clean-root/root.sh" install 2>"$work/root.log")
status=$?
if [ "$status" -eq 3 ]; then
  skip "$(tail -n 1 "$work/root.log")"
elif [ "$status" -ne 0 ]; then
  echo "FAIL: the clean Debian 12 root could not be made: $(tail -n 5 "$work/root.log")"
  exit 1
fi

# The display lives outside the root; its socket is lent to it.
x_display_server "$work" 1024x768 || { echo "FAIL: Xvfb would not start: $(cat "$work/xvfb.log")"; exit 1; }

# Downloads are kept between runs; nothing else of a run survives it.
archives=$CLEAN_ROOT_CACHE/apt-archives
mkdir -p "$archives/partial"

in_fresh_copy "$root" "$work/root" --net --bind "$packages" /packages \
  --bind "$archives" /var/cache/apt/archives --bind /tmp/.X11-unix /tmp/.X11-unix -- \
  bash -s "/packages/$(basename "$deb")" "$x_display" <<'INSIDE'
set -u
deb=$1 display=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! apt-get update -q >/tmp/update.log 2>&1; then
  echo "SKIP: apt-get update cannot reach Debian's mirror: $(tail -n 1 /tmp/update.log)"
  exit 77
fi
useradd --create-home tester
as_tester() {
  (cd /home/tester && setpriv --reuid=tester --regid=tester --init-groups \
    env -i PATH=/usr/bin:/bin HOME=/home/tester "$@")
}

# purge_leaves_nothing LIST: after a purge, every path the package had
# installed is gone, unless another package owns it too (/usr/share...).
purge_leaves_nothing() {
  apt-get purge -y -q quorbel >/tmp/purge.log 2>&1 || fail "purge: $(tail -n 3 /tmp/purge.log)"
  while IFS= read -r path; do
    [ -e "$path" ] || continue
    dpkg -S "$path" >/dev/null 2>&1 || fail "$path is left after the purge"
  done <"$1"
}

# --- A server: without recommended packages ----------------------------------
if ! apt-get install -y -q --no-install-recommends "$deb" >/tmp/install.log 2>&1; then
  echo "FAIL: the package does not install on Debian 12: $(tail -n 5 /tmp/install.log)"
  exit 1
fi
qt=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 'libqt6*' 2>/dev/null | awk '$1 == "ii" { print $2 }')
[ -z "$qt" ] || fail "installing without recommends pulled in Qt: $(echo $qt)"

as_tester quorbel x >/tmp/run.out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "quorbel x as an ordinary user ended with $status: $(cat /tmp/run.out)"
log=/home/tester/.config/quorbel/QUORBEL.LOG
grep -q '^ C: ' "$log" 2>/dev/null || fail "no C: line in $log: $(head -c 300 "$log" 2>&1)"

as_tester quorbel >/tmp/run.out 2>&1
status=$?
[ "$status" -eq 2 ] || fail "quorbel without a display ended with $status, not 2"
[ "$(wc -l </tmp/run.out)" -eq 1 ] || fail "quorbel without a display said: $(cat /tmp/run.out)"

for file in /usr/share/man/man1/quorbel.1.gz /usr/share/applications/quorbel.desktop; do
  [ -s "$file" ] || fail "$file is not installed"
done
dpkg -L quorbel >/tmp/files
purge_leaves_nothing /tmp/files

# --- A desktop: with them ------------------------------------------------------
if ! apt-get install -y -q "$deb" >/tmp/install.log 2>&1; then
  echo "FAIL: the package and its recommends do not install: $(tail -n 5 /tmp/install.log)"
  exit 1
fi
dpkg-query -W -f '${db:Status-Abbrev}' libqt6widgets6 2>/dev/null | grep -q '^ii' ||
  fail "installing with recommends brought no Qt Widgets"
as_tester env DISPLAY="$display" quorbel x >/tmp/run.out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "quorbel x under Xvfb ended with $status: $(cat /tmp/run.out)"
grep -i 'missing' /tmp/run.out && fail "the window module did not load: $(cat /tmp/run.out)"
dpkg -L quorbel >/tmp/files
purge_leaves_nothing /tmp/files

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $(basename "$deb") installs, runs and purges clean on Debian 12, with and without recommends"
INSIDE
