# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables are for the scripts that source this
# Shared by the Wine helper scripts: which loader starts a program of a given
# build, and whether this machine can start it at all.

# What a test returns when it cannot run here; ctest reports it as skipped.
SKIP_CODE=77

# Debian 12 ships a 32-bit and a 64-bit loader. Later Debian ships one
# 64-bit loader that also starts 32-bit Windows programs (Wine's new WoW64),
# which still needs a kernel that runs 32-bit code.
if [ -x /usr/lib/wine/wine64 ] || [ ! -x /usr/lib/x86_64-linux-gnu/wine/wine ]; then
  WINE32_LOADER=/usr/lib/wine/wine
  WINE64_LOADER=/usr/lib/wine/wine64
else
  WINE32_LOADER=/usr/lib/x86_64-linux-gnu/wine/wine
  WINE64_LOADER=$WINE32_LOADER
fi

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers: nothing here needs them, and they would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

# pe_bits EXE: 32 or 64, from the machine field of the PE header.
pe_bits() {
  local offset machine
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    014c) echo 32 ;;
    8664) echo 64 ;;
    *) echo unknown ;;
  esac
}

# Some kernels run no 32-bit x86 code (IA-32 emulation off or not built);
# Wine's 32-bit loader then fails with "Exec format error".
can_run_32bit() {
  [ -x "$WINE32_LOADER" ] && "$WINE32_LOADER" --version >/dev/null 2>&1
}

# loader_for BITS: prints the loader, or the reason there is none and fails.
# Debian's wine wrapper always tries the 32-bit loader first, so the 64-bit
# one is started directly.
loader_for() {
  case $1 in
    64)
      if [ -x "$WINE64_LOADER" ]; then echo "$WINE64_LOADER"; else
        echo "the 64-bit Wine loader ($WINE64_LOADER) is not installed"
        return 1
      fi
      ;;
    32)
      if can_run_32bit; then echo "$WINE32_LOADER"; else
        echo "this kernel does not run 32-bit x86 programs, so Wine cannot start a 32-bit one"
        return 1
      fi
      ;;
    *)
      echo "not a Windows program of a known architecture"
      return 1
      ;;
  esac
}

# wine_env STATE: the environment of the run's prefix and display.
wine_env() {
  export WINEPREFIX=$1/prefix
  if [ -f "$1/display" ]; then DISPLAY=$(cat "$1/display"); export DISPLAY; fi
}

# The 64-bit loader also sets up a prefix that serves 32-bit programs.
wineserver_of() { command -v wineserver || echo "${WINE64_LOADER%/*}/wineserver"; }

# own_prefix STATE DIR: a prefix of the caller's own in DIR/prefix, linked
# from the run's (its registry copied), with a wineserver of its own that
# stays until `wineserver -k`: what it opens, it opens in the caller's
# mount namespace, and no other test's programs share it. Exports it.
own_prefix() {
  local state=$1 prefix=$2/prefix
  mkdir -p "$prefix/dosdevices" &&
    cp -al "$state/prefix/drive_c" "$prefix/" &&
    cp "$state/prefix"/*.reg "$state/prefix/.update-timestamp" "$prefix/" &&
    ln -s ../drive_c "$prefix/dosdevices/c:" &&
    ln -s / "$prefix/dosdevices/z:" || return 1
  export WINEPREFIX=$prefix
  "$(wineserver_of)" -p </dev/null >/dev/null 2>&1
}

# run_captured COMMAND...: runs it with its output in a file, then prints
# that. Wine starts background programs (services, the desktop) with the
# first program a server runs, and they inherit its output; were that ctest's
# pipe, ctest would wait for them until its timeout.
run_captured() {
  local out status
  out=$(mktemp /tmp/quorbel-wine-out.XXXXXX)
  status=0
  "$@" </dev/null >"$out" 2>&1 || status=$?
  cat "$out"
  rm -f "$out"
  # Wine's status for a program that could not start because a DLL it
  # imports is missing (STATUS_DLL_NOT_FOUND); the program itself says nothing.
  [ "$status" -ne 53 ] ||
    echo "(status 53: a DLL the program imports is missing from the prefix; WINEDEBUG=err+module names it)"
  return $status
}
