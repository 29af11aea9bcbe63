#!/usr/bin/env bash
# The shipped program as a file: within its size budget, asking Windows for
# nothing but Windows' own DLLs (the compiler's runtime is linked in) and
# for no call newer Windows alone has, and declaring in its manifest that it
# draws itself at each monitor's scale:
#   program_size_test.sh OBJDUMP QUORBEL.EXE [MAX_BYTES]
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"

objdump=$1 exe=$2 max_bytes=${3:-}

size=$(stat -c %s "$exe")
if [ -n "$max_bytes" ]; then
  if [ "$size" -le "$max_bytes" ]; then
    echo "ok: $size bytes, within $max_bytes"
  else
    fail "$size bytes, more than $max_bytes"
  fi
fi

imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { print $3 }')
[ -n "$imports" ] || { echo "FAILED: no imports found (is it a Windows program?)"; exit 1; }
for dll in $imports; do
  case ${dll,,} in
    # The DLLs every Windows since XP carries.
    kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | comctl32.dll | advapi32.dll | \
      shell32.dll | ole32.dll | oleaut32.dll | shlwapi.dll | version.dll | msvcrt.dll)
      echo "ok: imports $dll"
      ;;
    *)
      fail "imports $dll, which Windows does not carry"
      ;;
  esac
done

# Calls of Windows 10 and later are looked up at run time: imported, they
# would keep the program from starting on older systems.
for call in GetDpiForWindow GetSystemMetricsForDpi GetDpiForSystem AdjustWindowRectExForDpi \
  SetProcessDpiAwarenessContext GetWindowDpiAwarenessContext; do
  if "$objdump" -p "$exe" | grep -qw "$call"; then
    echo "FAILED: imports $call, which Windows before 10 lacks"
    failures=$((failures + 1))
  fi
done

# The manifest is plain text inside the file: per monitor (v2, else v1) on
# Windows 10, per monitor on 8.1 ("true/pm"), the system's scale before.
for wanted in '>PerMonitorV2, PerMonitor</dpiAwareness>' '>true/pm</dpiAware>'; do
  if grep -aqF "$wanted" "$exe"; then
    echo "ok: the manifest declares $wanted"
  else
    echo "FAILED: the manifest does not declare $wanted"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ]
