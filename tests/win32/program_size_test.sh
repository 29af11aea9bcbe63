#!/usr/bin/env bash
# The shipped program as a file: within its size budget, and asking Windows
# for nothing but Windows' own DLLs (the compiler's runtime is linked in):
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

[ "$failures" -eq 0 ]
