#!/usr/bin/env python3
"""Reads the program's monitoring output back for the shell tests.

  monitor_output.py json-vs-statvfs REPORT MOUNT...
      parses the JSON report with a real parser and compares every listed
      mount's drive field by field with statvfs; prints each mismatch
  monitor_output.py summary MOUNT
      prints the filesystem's part of a status line from statvfs:
      "/mnt/x 92% used, 1.6 MB free"
  monitor_output.py perfdata CHECK_OUTPUT
      prints one line per performance datum: label used warn crit min max
  monitor_output.py perf-vs-statvfs CHECK_OUTPUT MOUNT WARN CRIT
      compares one filesystem's performance data with statvfs; each level
      is "-" (off), a share "90", or a share and a floor in bytes
      "90+5000000" (the later of the two in used bytes)
Figures are df's: used is all but the free blocks, the share is of used and
available together, rounded up; levels are the used bytes a filesystem must
be over to reach them.
Exits 1 when something does not match.
"""
import json
import os
import re
import sys


def space(mount):
    """total, used, available as df counts them."""
    st = os.statvfs(os.fsencode(mount))
    total = st.f_blocks * st.f_frsize
    free = min(st.f_bfree * st.f_frsize, total)
    available = min(st.f_bavail * st.f_frsize, free)
    return total, total - free, available


def share_of(room, percent):
    return room // 100 * percent + room % 100 * percent // 100


def df_share(used, available):
    room = used + available
    if used == 0 or room == 0:
        return 0
    return min(-(-used * 100 // room), 100)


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
        total, used, available = space(mount)
        expected = {
            "name": drive["path"],
            "kind": "ram disk",
            "filesystem": "tmpfs",
            "total_bytes": total,
            "free_bytes": available,
            "used_bytes": used,
            "used_percent": df_share(used, available),
        }
        for key, value in expected.items():
            if drive.get(key) != value or type(drive.get(key)) is not type(value):
                problems.append("%r: %s is %r, statvfs says %r" % (mount, key, drive.get(key), value))
        if drive["letter"] is not None and not re.fullmatch(r"[A-Z]", drive["letter"]):
            problems.append("%r: letter %r" % (mount, drive["letter"]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def perfdata(output):
    # Labels are mount points as the system holds them: bytes that are not
    # UTF-8 read as U+FFFD, as drive_at reads the JSON's.
    with open(output, encoding="utf-8", errors="replace") as check:
        first = check.readline().rstrip("\n")
    if " | " not in first:
        return []
    data = []
    # Labels are quoted and may hold blanks: split between a figure and a quote.
    for item in re.split(r"(?<=\d) (?=')", first.split(" | ", 1)[1]):
        match = re.fullmatch(r"'((?:[^']|'')+)'=(\d+)B;(\d*);(\d*);(\d+);(\d+)", item)
        if not match:
            raise SystemExit("malformed performance datum %r" % item)
        data.append((match.group(1).replace("''", "'"),) + match.groups()[1:])
    return data


def level_bytes(spec, room):
    if spec == "-":
        return ""
    share, _, floor = spec.partition("+")
    used = share_of(room, int(share)) if share else 0
    if floor:
        used = max(used, max(room - int(floor), 0))
    return str(used)


def perf_vs_statvfs(output, mount, levels):
    label = os.fsencode(mount).decode("utf-8", errors="replace")
    rows = [row for row in perfdata(output) if row[0] == label]
    if len(rows) != 1:
        print("%d performance data for %s:" % (len(rows), label))
        return 1
    _, used, warn, crit, low, high = rows[0]
    total, df_used, available = space(mount)
    room = df_used + available
    expected = [str(df_used), level_bytes(levels[0], room), level_bytes(levels[1], room),
                "0", str(total)]
    got = [used, warn, crit, low, high]
    if got != expected:
        print("%s: performance data %r, statvfs gives %r" % (label, got, expected))
        return 1
    return 0


def main(argv):
    command = argv[1]
    if command == "json-vs-statvfs":
        return json_vs_statvfs(argv[2], argv[3:])
    if command == "summary":
        _, used, available = space(argv[2])
        print("%s %d%% used, %s free" % (argv[2], df_share(used, available), readable(available)))
        return 0
    if command == "perfdata":
        for row in perfdata(argv[2]):
            print(" ".join(row))
        return 0
    if command == "perf-vs-statvfs":
        return perf_vs_statvfs(argv[2], argv[3], argv[4:])
    raise SystemExit("unknown command %r" % command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
