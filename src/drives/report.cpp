/*
 * Turns a filled drive table into report lines, copying the prepared text of each shown slot after
 * the header, and joins such lines into one string for the log file.
 */
#include "drives/report.h"

namespace quorbel {

std::vector<std::string> ShowDrives(const DriveTable& table, const DriveBoxes& boxes) {
  std::vector<std::string> lines;
  lines.reserve(1 + table.slots.size());
  lines.emplace_back(ReportHeader);
  for (const DriveSlot& slot : table.slots) {
    if (CategoryShown(slot.type_code, boxes)) lines.emplace_back(slot.line.data());
  }
  return lines;
}

std::string ReportFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace quorbel
