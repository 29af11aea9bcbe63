# shellcheck shell=bash
# A session bus of the test's own:
#   session_bus_start DIR SOCKET   starts dbus-daemon listening at SOCKET,
#                                  its configuration and log in DIR; its pid
#                                  in $session_bus_pid
# It activates nothing: the services on it are the ones the test starts, or
# none. Waiting for its socket, and ending it, are the caller's.
session_bus_start() {
  local dir=$1 socket=$2
  cat >"$dir/bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$socket</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile </dev/null >"$dir/bus.log" 2>&1 &
  # shellcheck disable=SC2034 # for the caller
  session_bus_pid=$!
}
