// The scheduled run's desktop notifications in the settings file: the
// user's "Notify" key of section "Alert" (off unless set to a non-zero
// number), and section "Notified", one key per letter ("F"), where the
// program keeps the last notice of each drive so that the next run does not
// repeat it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "drives/desktop_notices.h"
#include "drives/drive_source.h"
#include "settings/profile.h"

namespace quorbel {

inline constexpr char kNotifiedSection[] = "Notified";

using NoticeMarks = std::array<std::optional<NoticeMark>, DriveCount>;

bool ReadNotifyWanted(Profile& profile);
NoticeMarks ReadNoticeMarks(Profile& profile);

// Writes the marks that differ from before (a mark gone is written empty).
// False when the file could not be written; nothing to write is no failure.
bool WriteNoticeMarks(Profile& profile, const NoticeMarks& before, const NoticeMarks& after);

}  // namespace quorbel
