#!/usr/bin/env bash
# Every shell script of the tree (by name or by its first line) passes
# ShellCheck with the project's settings (.shellcheckrc), notes included.
# Usage: shellcheck_test.sh SOURCE_DIR
# shellcheck source=../support/shell_test.sh
. "$(dirname "$0")/../support/shell_test.sh"
need_programs shellcheck

cd "${1:?usage: shellcheck_test.sh SOURCE_DIR}" || exit 1
scripts=()
while IFS= read -r -d '' file; do
  case $file in
    *.sh) scripts+=("$file") ;;
    *) if head -n 1 "$file" 2>/dev/null | grep -qE '^#!.*\b(ba)?sh\b'; then scripts+=("$file"); fi ;;
  esac
done < <(./scripts/source-files)
[ "${#scripts[@]}" -gt 0 ] || { echo "FAIL: no shell scripts found"; exit 1; }

if ! shellcheck --external-sources --format=gcc "${scripts[@]}"; then
  echo "FAIL: ShellCheck finds fault with the scripts above"
  exit 1
fi
echo "PASS: ${#scripts[@]} scripts"
