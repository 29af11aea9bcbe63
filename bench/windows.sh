# shellcheck shell=bash
# shellcheck disable=SC2154 # $log, $work and $out are scripts/bench's own
# shellcheck disable=SC2034 # so is $wine_state, which its cleanup reads
# shellcheck disable=SC2031 # the Wine variables are meant for one subshell
# Sourced by scripts/bench: the Windows programs' sizes and imports, and
# their unattended run under Wine against a minimal Win32 program. Everything
# is skipped when build/win64/quorbel.exe has not been built.

# imports EXE: the DLLs it names, in one line
imports() { objdump -p "$1" | awk '/DLL Name:/ { printf "%s%s", sep, $3; sep = ", " }'; }

windows_sizes() {
  local bits exe
  for bits in 32 64; do
    exe=$QUORBEL_ROOT/build/win$bits/quorbel.exe
    [ -f "$exe" ] || continue
    note_row "quorbel.exe, $bits-bit: size and imports" "$(stat -c %s "$exe") bytes; $(imports "$exe")"
  done
}

# wine_timing BITS COMPILER
wine_timing() {
  local bits=$1 compiler=$2 exe=$QUORBEL_ROOT/build/win$1/quorbel.exe state=$work/wine$1 loader
  [ -f "$exe" ] || return 0
  if ! command -v "$compiler" >/dev/null; then
    note_row "Unattended run under Wine, $bits-bit" "skipped: $compiler is not installed"
    return 0
  fi
  mkdir -p "$work/win$bits"
  cp "$exe" "$work/win$bits/quorbel.exe"
  "$compiler" -O2 -s -mwindows -static-libgcc -static-libstdc++ \
    "$QUORBEL_ROOT/bench/win32/minimal_window.cpp" -o "$work/win$bits/minimal_window.exe" >>"$log" 2>&1 || {
    note_row "Unattended run under Wine, $bits-bit" "skipped: the minimal program did not build"
    return 0
  }
  if ! "$QUORBEL_ROOT/scripts/wine/prefix.sh" setup "$state" "$bits" >>"$log" 2>&1; then
    note_row "Unattended run under Wine, $bits-bit" "skipped: $(grep -h SKIPPED "$log" | tail -n 1 | sed 's/SKIPPED: //')"
    rm -rf "$state"
    return 0
  fi
  wine_state="$state $bits"
  loader=$(. "$QUORBEL_ROOT/scripts/wine/common.sh" && loader_for "$bits")
  (cd "$work/win$bits" && DISPLAY=$(cat "$state/display") && export WINEPREFIX=$state/prefix DISPLAY \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" &&
    ROUNDS=4 HYPERFINE_OPTIONS="--warmup 1 --runs 3" compare "$out/wine$bits.json" \
      "quorbel.exe x" "$loader $work/win$bits/quorbel.exe x" \
      "minimal window" "$loader $work/win$bits/minimal_window.exe") >>"$log" 2>&1
  [ -f "$work/win$bits/QUORBEL.LOG" ] || note_row "Unattended run under Wine, $bits-bit" "wrote no log"
  "$QUORBEL_ROOT/scripts/wine/prefix.sh" cleanup "$state" "$bits" >/dev/null 2>&1
  wine_state=
  row "Unattended run under Wine, $bits-bit (quorbel.exe x)" \
    "$(median_of "$out/wine$bits.json" "quorbel.exe x")" \
    "minimal Win32 window" "$(median_of "$out/wine$bits.json" "minimal window")" 1.2
}

windows_bench() {
  if [ ! -f "$QUORBEL_ROOT/build/win64/quorbel.exe" ]; then
    note_row "Windows programs" "skipped: build/win64/quorbel.exe is not built"
    return 0
  fi
  windows_sizes
  wine_timing 64 x86_64-w64-mingw32-g++
  wine_timing 32 i686-w64-mingw32-g++
}
