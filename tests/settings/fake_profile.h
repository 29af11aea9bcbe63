// A profile held in memory that records every write and can refuse them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "settings/profile.h"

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
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    if (refuse_writes) return false;
    for (const ProfileEntry& entry : entries) {
      written.push_back(entry);
      values[{entry.section, entry.key}] = entry.value;
    }
    return true;
  }
  const std::string& Path() const override { return path; }
};

}  // namespace quorbel::testing
