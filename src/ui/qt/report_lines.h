// Putting a new report into the report view without taking the reader's
// place (ui/report_place.h).
#pragma once

#include <string>
#include <vector>

class QPlainTextEdit;

namespace quorbel::qt {

// Shows lines in report. The same text changes nothing at all; other text
// keeps the line at the top of the view and the selection on the lines
// that are still there.
void ReplaceReportLines(QPlainTextEdit& report, const std::vector<std::string>& lines);

}  // namespace quorbel::qt
