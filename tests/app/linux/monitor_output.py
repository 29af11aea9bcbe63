#!/usr/bin/env python3
"""Reads the program's monitoring output back for the shell tests.

  monitor_output.py sized MOUNT TOTAL USED
      checks with statvfs that the volume at MOUNT is as the test made it:
      TOTAL bytes in all and USED of them taken, as df counts them; prints
      what it found otherwise
  monitor_output.py drives REPORT MOUNT...
      parses the JSON report with a real parser and prints, for each mount,
      the fields of its one drive on one line:
      "kind filesystem total_bytes free_bytes used_bytes used_percent"
      (checked apart: the name is the path, the byte counts and the share
      are whole numbers)
  monitor_output.py perfdata CHECK_OUTPUT
      prints one line per performance datum: label used warn crit min max
The figures themselves are for the test to expect: nothing here computes
what the program computes.
Exits 1 when something does not match.
"""
import json
import os
import re
import sys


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


def sized(mount, total, used):
    st = os.statvfs(os.fsencode(mount))
    found_total = st.f_blocks * st.f_frsize
    found_used = found_total - min(st.f_bfree * st.f_frsize, found_total)
    if (found_total, found_used) != (total, used):
        print("%r holds %d bytes with %d used, not %d with %d: the volume is not as the test "
              "made it (another page size?)" % (mount, found_total, found_used, total, used))
        return 1
    return 0


def drives(report, mounts):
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
        for key in ("total_bytes", "free_bytes", "used_bytes", "used_percent"):
            if type(drive.get(key)) is not int:
                problems.append("%r: %s is %r, not a whole number" % (mount, key, drive.get(key)))
        if drive["letter"] is not None and not re.fullmatch(r"[A-Z]", drive["letter"]):
            problems.append("%r: letter %r" % (mount, drive["letter"]))
        if drive.get("name") != drive["path"]:
            problems.append("%r: named %r" % (mount, drive.get("name")))
        print(" ".join(str(drive.get(key)) for key in (
            "kind", "filesystem", "total_bytes", "free_bytes", "used_bytes", "used_percent")))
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


def main(argv):
    command = argv[1]
    if command == "sized":
        return sized(argv[2], int(argv[3]), int(argv[4]))
    if command == "drives":
        return drives(argv[2], argv[3:])
    if command == "perfdata":
        for row in perfdata(argv[2]):
            print(" ".join(row))
        return 0
    raise SystemExit("unknown command %r" % command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
