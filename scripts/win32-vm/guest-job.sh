#!/bin/sh
# Runs inside the test machine (started by its first process from the share
# mounted at /job): puts the host's tree back at its own paths and runs the
# build's Windows tests, each of which records its status and output in the
# share. "finished" tells the host that the run came to its end.
# shellcheck source=/dev/null # written by run-tests.sh for each run
. /job/job.env
touch /job/started
install -d -m 700 /run/user/0
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/0
# Tests link the run's Wine prefix into prefixes of their own under /tmp:
# it must be on the same file system as the build, not the machine's tmpfs.
umount /tmp
tar -C / -xf /job/tree.tar || exit 1
# The prefixes kept from earlier runs, on the second disk where the host
# gives one.
prefixes=/var/cache/quorbel/wine-prefixes
if [ -b /dev/vdb ] && mkdir -p "$prefixes" && mount /dev/vdb "$prefixes"; then
  export QUORBEL_WINE_PREFIX_CACHE=$prefixes
fi
# Everything runs several times slower in an emulated machine: the tests'
# time limits grow alike (tests/win32/time_limits).
set --
if [ -n "${tests:-}" ]; then set -- -R "$tests"; fi
# shellcheck disable=SC2154 # from job.env
QUORBEL_TIME_SCALE=6 QUORBEL_VM_RESULTS=/job ctest --test-dir "$build_dir" -L '^wine$' -FS win32_vm \
  --output-on-failure "$@" >/job/ctest.log 2>&1
[ -n "${QUORBEL_WINE_PREFIX_CACHE:-}" ] && umount "$prefixes"
touch /job/finished
