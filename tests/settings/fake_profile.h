// A profile held in memory that records every write and can refuse them.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "settings/profile.h"
#include "settings/program_files.h"

namespace quorbel::testing {

class FakeProfile : public Profile {
 public:
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<ProfileEntry> written;
  std::vector<std::pair<std::string, std::string>> reads;
  bool refuse_writes = false;
  std::string path = "/nowhere/QUORBEL.INI";

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    reads.emplace_back(section, key);
    const auto found = values.find({std::string(section), std::string(key)});
    return found == values.end() ? std::string(fallback) : found->second;
  }
  // Keys in the order they were first stored (the map keeps no order).
  std::vector<ProfileEntry> section_lines;
  SectionLines ReadSection(std::string_view section) override {
    SectionLines entries;
    for (const ProfileEntry& line : section_lines) {
      if (line.section == section) {
        entries.push_back({line.key, line.value, line.key + "=" + line.value, true});
      }
    }
    return entries;
  }
  // The sections of the stored values and lines, each once.
  std::vector<std::string> SectionNames() override {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const auto& [place, value] : values) add(place.first);
    for (const ProfileEntry& line : section_lines) add(line.section);
    return names;
  }
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    if (refuse_writes) return false;
    for (const ProfileEntry& entry : entries) {
      written.push_back(entry);
      values[{entry.section, entry.key}] = entry.value;
      bool replaced = false;
      for (ProfileEntry& line : section_lines) {
        if (line.section == entry.section && line.key == entry.key && !replaced) {
          line.value = entry.value;
          replaced = true;
        }
      }
      if (!replaced) section_lines.push_back(entry);
    }
    return true;
  }
  const std::string& Path() const override { return path; }
};

// The system's log writing, with settings profiles of the test's own.
inline FileAccess WithProfiles(ProfileOpener open_profile) {
  return {std::move(open_profile), SystemFileAccess().replace_file};
}

}  // namespace quorbel::testing
