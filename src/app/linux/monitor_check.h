// The monitoring check on Linux (--check, --json): every filesystem it
// covers, by its mount point, measured with the options' deadline and judged
// by their levels over the settings file's. It writes no file: the settings
// are read when there are any, and no log, settings or letter is written.
#pragma once

#include "app/monitor_options.h"
#include "drives/check_report.h"

namespace quorbel {

// What the options that choose filesystems mean on Linux.
inline constexpr char kMountSelectionHelp[] =
    "  -p, --path DIR       only this mount point (repeatable); one that is\n"
    "                       not mounted is CRITICAL\n"
    "  --include-type TYPE  also cover filesystems of this type (repeatable)\n"
    "  --exclude-type TYPE  leave out filesystems of this type (repeatable)\n"
    "  --exclude-path GLOB  leave out mount points matching GLOB (repeatable)\n"
    "  -t, --timeout SECS   how long to wait for each filesystem (default 5)\n"
    "  --inodes-warning N, --inodes-critical N\n"
    "                       inode levels: a used share of the inode table (95%)\n";

// The run as an engine reads it, from this process's mount table.
RunOutcome RunMonitorCheck(const MonitorOptions& options);

}  // namespace quorbel
