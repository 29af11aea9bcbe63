// The settings file's profile held in memory, so that a fuzz run reads and
// writes settings thousands of times a second without touching the disk.
// Reads are cut as the real profile cuts them.
#pragma once

#include <string>
#include <utility>

#include "settings/linux/ini_document.h"
#include "settings/profile.h"

namespace quorbel::fuzzing {

class DocumentProfile : public Profile {
 public:
  explicit DocumentProfile(IniDocument document) : document_(std::move(document)) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    std::string value = document_.Get(section, key).value_or(std::string(fallback));
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    return value;
  }
  SectionLines ReadSection(std::string_view section) override { return document_.Section(section); }
  std::vector<std::string> SectionNames() override { return document_.SectionNames(); }
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    for (const ProfileEntry& entry : entries) document_.Set(entry.section, entry.key, entry.value);
    return true;
  }
  const std::string& Path() const override { return path_; }
  const IniDocument& document() const { return document_; }

 private:
  static constexpr std::size_t kMaxValue = 2047;
  IniDocument document_;
  std::string path_ = "QUORBEL.INI";
};

}  // namespace quorbel::fuzzing
