#pragma once

#include <string>
#include <vector>

#include "drives/scan.h"

namespace quorbel {

inline constexpr char ReportHeader[] = "Drive   Total       Used             Free";

// The report: the header, then the line of every drive whose box is checked,
// in letter order. Reads the table only; never measures.
std::vector<std::string> ShowDrives(const DriveTable& table, const DriveBoxes& boxes);

// The report as the log file holds it: every line ended by CR LF.
std::string ReportFileText(const std::vector<std::string>& lines);

}  // namespace quorbel
