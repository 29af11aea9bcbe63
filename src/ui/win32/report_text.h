// Putting a new report into the report's edit control without taking the
// reader's place (ui/report_place.h): drive-change messages refresh it at
// any moment.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quorbel {

// Shows lines in the multi-line edit control report. The same text changes
// nothing at all; other text keeps the line at the top of the view and the
// selection on the lines that are still there.
void ReplaceReportText(HWND report, const std::vector<std::string>& lines);

}  // namespace quorbel
