# shellcheck shell=bash
# The program's lines on standard error, all after "quorbel: ", told apart by
# their shape: an alert names a drive and its state ("C: 93% used (limit
# 90%)", "N: cannot be read"), a notice names a setting ("[Alert] ..."), and
# every other line is an error.
#   alert_lines FILE          prints FILE's alert lines
#   error_lines FILE          prints FILE's error lines (status 1 when none)
#   line_numbers KIND FILE    the numbers of FILE's lines of KIND (alert, error)

said_alert='^quorbel: [A-Z]: ([0-9]+% used|cannot be read)'
said_notice='^quorbel: \['

alert_lines() {
  grep -E "$said_alert" "$1"
}

error_lines() {
  grep '^quorbel: ' "$1" | grep -Ev "$said_alert|$said_notice"
}

line_numbers() {
  awk -v kind="$1" -v alert="$said_alert" -v notice="$said_notice" '
    kind == "alert" && $0 ~ alert { print NR }
    kind == "error" && /^quorbel: / && $0 !~ alert && $0 !~ notice { print NR }' "$2"
}
