// The monitoring check over drive letters and the volumes mounted in a
// folder (Windows): every drive it covers named by its root ("D:\"), every
// volume without a letter by its folder, measured all at once within the
// options' deadline and judged by their levels over the settings file's.
// Built on the letter workers and the volume source alone, so it runs on
// any system's stand-ins; it writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/monitor_options.h"
#include "drives/check_report.h"
#include "drives/folder_volumes.h"
#include "drives/letter_workers.h"
#include "settings/alert_limit.h"

namespace quorbel {

// The kind --include-type and --exclude-type name by a word: fixed,
// removable, cdrom, remote, ramdisk, unknown (any case). Nothing for
// another word.
std::optional<DriveTypeCode> KindOfTypeWord(std::string_view word);

// The first type word of the options that names no kind, as the refusal
// says it; empty when every word names one.
std::string UnknownKindError(const MonitorOptions& options);

// Do two roots or folders name the same place: any case, either slash, a
// trailing one or not ("d:", "D:/" and "D:\" are one).
bool SamePlace(std::string_view a, std::string_view b);

// A glob of a root or folder: * any run of characters, ? one, any case.
bool GlobMatches(std::string_view pattern, std::string_view name);

// Covered unless told otherwise: fixed disks, RAM disks, network shares,
// removable and optical drives with a medium in them, and a drive whose
// kind the system did not tell in time. A path given with -p is covered
// whatever its kind, unless its kind or a glob leaves it out; one that is
// neither a drive's root nor a volume's folder is CRITICAL "not mounted".
RunOutcome CheckDrives(LetterWorkers& workers, VolumeSource& volumes, const AlertLimits& limits,
                       const MonitorOptions& options);

}  // namespace quorbel
