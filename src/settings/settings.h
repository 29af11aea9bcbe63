// The eleven remembered values, their keys and defaults, and the order in
// which the window reads and writes them.
#pragma once

#include <cstdint>
#include <string>

#include "drives/drive_boxes.h"
#include "settings/profile.h"
#include "settings/window_bounds.h"

namespace quorbel {

inline constexpr char kSettingsFileName[] = "QUORBEL.INI";
inline constexpr char kLogFileName[] = "QUORBEL.LOG";

struct ReportFont {
  std::string name = "Terminal";
  std::int32_t size = 10;  // points
  friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

struct Settings {
  WindowBounds bounds;
  DriveBoxes boxes;
  ReportFont font;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// Reads Window, then SetUp, then Font; missing or malformed values take
// their defaults.
Settings ReadSettings(Profile& profile);

// Writes Font, SetUp, Window. Throws QuorbelError ("cannot write") when the
// profile refuses.
void WriteSettings(Profile& profile, const Settings& settings);

}  // namespace quorbel
