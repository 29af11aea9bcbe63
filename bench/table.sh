# shellcheck shell=bash
# Sourced by scripts/bench: the rows of the results table, and hyperfine runs
# whose medians favour no program when the machine gets busier or quieter.
rows=()

# seconds S: a duration in the unit that suits it
seconds() {
  awk -v s="$1" 'BEGIN {
    if (s >= 1) printf "%.2f s", s; else if (s >= 1e-3) printf "%.2f ms", s * 1e3;
    else printf "%.2f µs", s * 1e6 }'
}

# verdict VALUE FLOOR GOAL: the ratio and whether it is within the goal
verdict() {
  awk -v t="$1" -v f="$2" -v goal="$3" 'BEGIN {
    printf "%.2f | ", t / f;
    if (goal != "") printf "%s (≤ %s)", (t / f <= goal ? "met" : "NOT met"), goal }'
}

# row WHAT SECONDS [FLOOR_NAME FLOOR_SECONDS [GOAL]]
row() {
  if [ -n "${4:-}" ]; then
    rows+=("| $1 | $(seconds "$2") | $3 | $(seconds "$4") | $(verdict "$2" "$4" "${5:-}") |")
  else
    rows+=("| $1 | $(seconds "$2") | | | | |")
  fi
}

# memory_row WHAT KB FLOOR_NAME FLOOR_KB GOAL
memory_row() {
  local mb floor_mb
  mb=$(awk -v k="$2" 'BEGIN { printf "%.1f MB", k / 1024 }')
  floor_mb=$(awk -v k="$4" 'BEGIN { printf "%.1f MB", k / 1024 }')
  rows+=("| $1 | $mb | $3 | $floor_mb | $(verdict "$2" "$4" "$5") |")
}

# note_row WHAT TEXT
note_row() { rows+=("| $1 | $2 | | | | |"); }

# compare JSON NAME COMMAND [NAME COMMAND...]: hyperfine in ROUNDS short
# rounds (default 6), every other one in the reverse order, so that all the
# programs meet the same ups and downs of a shared machine's load. Options
# for each round come from HYPERFINE_OPTIONS.
compare() {
  local json=$1 forward=() backward=() round
  shift
  while [ $# -gt 0 ]; do
    forward+=(-n "$1" "$2")
    backward=(-n "$1" "$2" "${backward[@]}")
    shift 2
  done
  rm -f "$json".*
  for ((round = 1; round <= ${ROUNDS:-6}; round++)); do
    if ((round % 2)); then set -- "${forward[@]}"; else set -- "${backward[@]}"; fi
    # shellcheck disable=SC2086
    hyperfine -N $HYPERFINE_OPTIONS --export-json "$json.$round" "$@" || return 1
  done
}

# median_of JSON NAME: the median of all the rounds' runs, in seconds
median_of() {
  jq -s --arg name "$2" '[.[].results[] | select(.command == $name) | .times[]] | sort
    | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end' \
    "$1".*
}
