#!/usr/bin/env bash
# Runs one fuzz target for a while (for ./scripts/fuzz): first every input
# of the checked-in corpus (the crashes found so far are among them), then
# new inputs, from a new random seed each run.
# New inputs and any crash go to the findings directory, never into the
# corpus, so a run leaves the source tree as it was.
set -uo pipefail
fuzzer=${1:?usage: run_fuzzer.sh FUZZER CORPUS FINDINGS SECONDS}
corpus=${2:?}
findings=${3:?}
seconds=${4:?}

mkdir -p "$findings/new" "$findings/crashes"
# An input that hangs is a fault. The limit is generous because on a shared
# machine a starved run once spent 15 s on an input that takes 0.3 s.
"$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$findings/crashes/" "$findings/new" "$corpus" 2>&1 |
  grep -vE '^#[0-9]+\s+(NEW|REDUCE|pulse)'
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a fault; the input is in $findings/crashes:"
  ls -l "$findings/crashes"
fi
exit "$status"
