#!/usr/bin/env bash
# Runs the window-over-real-drives test (window_letters_test.cpp) on a
# private Xvfb display under openbox, in a private mount namespace where it
# mounts its own tmpfs volumes. Needs root, Xvfb, openbox and x11-utils;
# exits 77 (skipped) where any is missing.
# shellcheck source=../../support/shell_test.sh
. "$(dirname "$0")/../../support/shell_test.sh"

tests=$(readlink -f "${1:?usage: xvfb_window_letters.sh TEST_PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../support/private_mounts.sh
. "$here/../../support/private_mounts.sh"
in_private_mount_namespace "$0" "$tests"

# shellcheck source=../../support/x_display.sh
. "$here/../../support/x_display.sh"
if missing=$(x_display_programs_missing); then
  skip "$missing is not installed"
fi

work=$(mktemp -d)
cleanup() {
  # shellcheck disable=SC2119 # no processes of its own to end
  x_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

x_display_start || skip "Xvfb or openbox would not start"
QT_QPA_PLATFORM=xcb "$tests" --gtest_brief=1
