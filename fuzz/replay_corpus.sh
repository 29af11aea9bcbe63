#!/usr/bin/env bash
# Runs one fuzz target once on every input of its checked-in corpus (the
# faults found so far are among them) and on nothing else: the same inputs
# every run, so a commit passes or fails alike each time. Fuzzing for new
# inputs is ./scripts/fuzz.
#   replay_corpus.sh FUZZER CORPUS
set -uo pipefail
fuzzer=${1:?usage: replay_corpus.sh FUZZER CORPUS}
corpus=${2:?}

inputs=()
while IFS= read -r -d '' input; do
  inputs+=("$input")
done < <(find "$corpus" -type f -print0 | sort -z)
if [ "${#inputs[@]}" -eq 0 ]; then
  echo "FAIL: no inputs in $corpus"
  exit 1
fi
# An input that hangs is a fault. The limit is generous because on a shared
# machine a starved run once spent 15 s on an input that takes 0.3 s.
"$fuzzer" -timeout=30 -rss_limit_mb=1024 "${inputs[@]}" 2>&1 | grep -v '^Running: '
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "FAIL: $(basename "$fuzzer") fails on an input of $corpus (above)"
  exit "$status"
fi
echo "PASS: $(basename "$fuzzer"): ${#inputs[@]} inputs of $corpus"
