#include "settings/settings.h"

#include "messages/errors.h"
#include "settings/value_forms.h"

namespace quorbel {
namespace {

constexpr char kWindow[] = "Window";
constexpr char kSetUp[] = "SetUp";
constexpr char kFont[] = "Font";

std::int32_t ReadNumber(Profile& profile, const char* section, const char* key,
                        std::int32_t fallback) {
  return ParseNumber(profile.ReadString(section, key, ""), fallback, profile.DecimalSeparator());
}

bool ReadYesNo(Profile& profile, const char* key, bool fallback) {
  return ParseYesNo(profile.ReadString(kSetUp, key, ""), fallback);
}

}  // namespace

Settings ReadSettings(Profile& profile) {
  const Settings defaults;
  Settings settings;
  WindowBounds& bounds = settings.bounds;
  bounds.width = ReadNumber(profile, kWindow, "Width", defaults.bounds.width);
  bounds.height = ReadNumber(profile, kWindow, "Height", defaults.bounds.height);
  bounds.top = ReadNumber(profile, kWindow, "Top", defaults.bounds.top);
  bounds.left = ReadNumber(profile, kWindow, "Left", defaults.bounds.left);

  DriveBoxes& boxes = settings.boxes;
  boxes.hard_disk = ReadYesNo(profile, "ScanFixed", defaults.boxes.hard_disk);
  boxes.removable = ReadYesNo(profile, "ScanRemovable", defaults.boxes.removable);
  boxes.cdrom = ReadYesNo(profile, "ScanCDROM", defaults.boxes.cdrom);
  boxes.remote = ReadYesNo(profile, "ScanRemote", defaults.boxes.remote);
  boxes.unknown = ReadYesNo(profile, "ScanUnknown", defaults.boxes.unknown);

  settings.font.size = ReadNumber(profile, kFont, "Size", defaults.font.size);
  settings.font.name = profile.ReadString(kFont, "Name", defaults.font.name);
  return settings;
}

void WriteSettings(Profile& profile, const Settings& settings) {
  const std::vector<ProfileEntry> entries = {
      {kFont, "Size", FormatNumber(settings.font.size)},
      {kFont, "Name", settings.font.name},
      {kSetUp, "ScanFixed", FormatYesNo(settings.boxes.hard_disk)},
      {kSetUp, "ScanRemovable", FormatYesNo(settings.boxes.removable)},
      {kSetUp, "ScanCDROM", FormatYesNo(settings.boxes.cdrom)},
      {kSetUp, "ScanRemote", FormatYesNo(settings.boxes.remote)},
      {kSetUp, "ScanUnknown", FormatYesNo(settings.boxes.unknown)},
      {kWindow, "Left", FormatNumber(settings.bounds.left)},
      {kWindow, "Top", FormatNumber(settings.bounds.top)},
      {kWindow, "Width", FormatNumber(settings.bounds.width)},
      {kWindow, "Height", FormatNumber(settings.bounds.height)},
  };
  if (!profile.WriteEntries(entries)) {
    throw QuorbelError(WithReason(CannotWriteMessage(profile.Path()), profile.Path(),
                                  profile.WriteFailureReason()));
  }
}

}  // namespace quorbel
