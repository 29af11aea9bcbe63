/*
 * Carries the settings between the Settings struct and a Profile. Numbers and yes/no values are
 * read with an empty fallback, so that a missing key and a malformed text end in the same default
 * inside the parsers. Writing gathers everything into one WriteEntries call, so a refusal surfaces
 * once, as an exception.
 */
#include "settings/settings.h"

#include <array>

#include "messages/errors.h"
#include "settings/value_forms.h"

namespace quorbel {
namespace {

constexpr char kWindow[] = "Window";
constexpr char kSetUp[] = "SetUp";
constexpr char kFont[] = "Font";
// Each box's key in [SetUp], by slot; read and written in this order.
constexpr std::array<const char*, kBoxCount> kBoxKeys{"ScanFixed", "ScanRemovable", "ScanCDROM",
                                                      "ScanRemote", "ScanUnknown"};

std::int32_t ReadNumber(Profile& profile, const char* section, const char* key,
                        std::int32_t fallback) {
  // The separator comes from the profile: "12,7" reads as 12 where it is a comma, and as the
  // fallback where it is a point.
  return ParseNumber(profile.ReadString(section, key, ""), fallback, profile.DecimalSeparator());
}

bool ReadYesNo(Profile& profile, const char* key, bool fallback) {
  // Any nonzero number means yes, so "2" does; a word such as "yes" is no number and gives the
  // fallback.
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

  for (const BoxSlot slot : kBoxSlots) {
    settings.boxes[slot] = ReadYesNo(profile, kBoxKeys[slot], defaults.boxes[slot]);
  }

  settings.font.size = ReadNumber(profile, kFont, "Size", defaults.font.size);
  // A name has no form to check, so the default serves only when the key is missing.
  settings.font.name = profile.ReadString(kFont, "Name", defaults.font.name);
  return settings;
}

void WriteSettings(Profile& profile, const Settings& settings) {
  std::vector<ProfileEntry> entries = {
      {kFont, "Size", FormatNumber(settings.font.size)},
      {kFont, "Name", settings.font.name},
  };
  for (const BoxSlot slot : kBoxSlots) {
    entries.push_back({kSetUp, kBoxKeys[slot], FormatYesNo(settings.boxes[slot])});
  }
  entries.insert(entries.end(), {
                                    {kWindow, "Left", FormatNumber(settings.bounds.left)},
                                    {kWindow, "Top", FormatNumber(settings.bounds.top)},
                                    {kWindow, "Width", FormatNumber(settings.bounds.width)},
                                    {kWindow, "Height", FormatNumber(settings.bounds.height)},
                                });
  // A profile from SettingsLetterMemory::Carrying adds unsaved drive letters to this write, so the
  // failure reported here can concern them too. The reason is asked for only after the failure,
  // when it has a meaning.
  if (!profile.WriteEntries(entries)) {
    throw QuorbelError(WithReason(CannotWriteMessage(profile.Path()), profile.Path(),
                                  profile.WriteFailureReason()),
                       CannotWriteProblem(profile.Path(), profile.WriteFailureReason()));
  }
}

}  // namespace quorbel
