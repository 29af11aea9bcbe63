#!/usr/bin/env python3
"""Reads the program's monitoring output back for the shell tests.

  monitor_output.py json-vs-statvfs REPORT MOUNT...
      parses the JSON report with a real parser and compares every listed
      mount's drive field by field with statvfs; prints each mismatch
  monitor_output.py letter REPORT MOUNT
      prints the letter of the drive at MOUNT in the JSON report
  monitor_output.py summary LETTER MOUNT
      prints the drive's part of a status line from statvfs: "F: 92% used,
      1.6 MB free"
  monitor_output.py perfdata CHECK_OUTPUT
      prints one line per performance datum: label used warn crit min max
  monitor_output.py perf-vs-statvfs CHECK_OUTPUT LETTER MOUNT WARN CRIT
      compares one drive's performance data with statvfs; each level is "-"
      (off), a share "90", or a share and a floor in bytes "90+5000000"
      (the later of the two in used bytes)
Exits 1 when something does not match.
"""
import json
import os
import re
import sys


def space(mount):
    st = os.statvfs(os.fsencode(mount))
    total = st.f_blocks * st.f_frsize
    free = min(st.f_bavail * st.f_frsize, total)
    return total, free


def share_of(total, percent):
    return total // 100 * percent + total % 100 * percent // 100


def shown_used_share(total, free):
    # The report's figures are thousands, the free share truncated and the
    # used share its complement.
    total_k, free_k = total // 1000, free // 1000
    if total_k <= 0:
        return 100
    if free_k >= total_k:
        return 0
    return 100 - free_k * 100 // total_k


def readable(count):
    # Powers of 1000, one decimal under 10 when it is not 0.
    if count < 1000:
        return "%d B" % count
    scale, unit = 1000, 0
    units = ["kB", "MB", "GB", "TB", "PB", "EB"]
    while unit + 1 < len(units) and count // scale >= 1000:
        scale, unit = scale * 1000, unit + 1
    whole, tenth = count // scale, count % scale // (scale // 10)
    if whole < 10 and tenth > 0:
        return "%d.%d %s" % (whole, tenth, units[unit])
    return "%d %s" % (whole, units[unit])


def load(path):
    with open(path, "rb") as report:
        return json.loads(report.read().decode("utf-8"))


def drive_at(document, mount):
    # JSON carries text: a mount point that is not UTF-8 has each stray
    # byte as U+FFFD, which is what a strict decoder with replacement gives
    # for single invalid bytes.
    wanted = os.fsencode(mount).decode("utf-8", errors="replace")
    found = [d for d in document["drives"] if d["path"] == wanted]
    return found[0] if len(found) == 1 else None


def json_vs_statvfs(report, mounts):
    document = load(report)
    problems = []
    for key in ("program", "version", "status", "exit_status", "problems", "drives"):
        if key not in document:
            problems.append("no %s in the document" % key)
    for mount in mounts:
        drive = drive_at(document, mount)
        if drive is None:
            problems.append("no single drive at %r" % mount)
            continue
        total, free = space(mount)
        expected = {
            "kind": "ram disk",
            "filesystem": "tmpfs",
            "total_bytes": total,
            "free_bytes": free,
            "used_bytes": total - free,
            "used_percent": shown_used_share(total, free),
        }
        for key, value in expected.items():
            if drive.get(key) != value or type(drive.get(key)) is not type(value):
                problems.append("%r: %s is %r, statvfs says %r" % (mount, key, drive.get(key), value))
        if not re.fullmatch(r"[A-Z]", drive["letter"]):
            problems.append("%r: letter %r" % (mount, drive["letter"]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def perfdata(output):
    with open(output, encoding="utf-8") as check:
        first = check.readline().rstrip("\n")
    if " | " not in first:
        return []
    data = []
    for item in first.split(" | ", 1)[1].split(" "):
        match = re.fullmatch(r"'([A-Z]):'=(\d+)B;(\d*);(\d*);(\d+);(\d+)", item)
        if not match:
            raise SystemExit("malformed performance datum %r" % item)
        data.append(match.groups())
    return data


def level_bytes(spec, total):
    if spec == "-":
        return ""
    share, _, floor = spec.partition("+")
    used = share_of(total, int(share))
    if floor:
        used = max(used, max(total - int(floor), 0))
    return str(used)


def perf_vs_statvfs(output, letter, mount, levels):
    rows = [row for row in perfdata(output) if row[0] == letter]
    if len(rows) != 1:
        print("%d performance data for %s:" % (len(rows), letter))
        return 1
    _, used, warn, crit, low, high = rows[0]
    total, free = space(mount)
    expected = [str(total - free), level_bytes(levels[0], total), level_bytes(levels[1], total),
                "0", str(total)]
    got = [used, warn, crit, low, high]
    if got != expected:
        print("%s: performance data %r, statvfs gives %r" % (letter, got, expected))
        return 1
    return 0


def main(argv):
    command = argv[1]
    if command == "json-vs-statvfs":
        return json_vs_statvfs(argv[2], argv[3:])
    if command == "letter":
        drive = drive_at(load(argv[2]), argv[3])
        if drive is None:
            return 1
        print(drive["letter"])
        return 0
    if command == "summary":
        total, free = space(argv[3])
        print("%s: %d%% used, %s free" % (argv[2], shown_used_share(total, free), readable(free)))
        return 0
    if command == "perfdata":
        for row in perfdata(argv[2]):
            print(" ".join(row))
        return 0
    if command == "perf-vs-statvfs":
        return perf_vs_statvfs(argv[2], argv[3], argv[4], argv[5:])
    raise SystemExit("unknown command %r" % command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
