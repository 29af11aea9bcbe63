// The INI profile seam: the real profile calls on Windows, our own reader and
// writer on Linux, an in-memory fake in tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbel {

struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};

class Profile {
 public:
  virtual ~Profile() = default;

  // The key's value, or fallback when the key is missing. At most 2047
  // characters come back, as the profile calls' buffer allows.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) = 0;
  // Every key of the section with its value, in the file's order, duplicates
  // included, values trimmed and unquoted as ReadString gives them. Read from the file as it is
  // at the call, not once: the remembered drive letters are read at every
  // scan. Windows keeps its own letters, and its profile lists nothing.
  virtual std::vector<std::pair<std::string, std::string>> ReadSection(
      std::string_view /*section*/) {
    return {};
  }
  // Writes the entries in order. False when a write failed.
  virtual bool WriteEntries(const std::vector<ProfileEntry>& entries) = 0;
  // After a failed WriteEntries: the system's words for why, empty when it
  // gave none.
  virtual std::string WriteFailureReason() const { return {}; }
  // Full path of the file, for messages.
  virtual const std::string& Path() const = 0;
  // The character that separates a number's fraction in this file, as the
  // platform reads numbers: on Windows the user's locale's, fixed when the
  // profile is opened; '.' elsewhere.
  virtual char DecimalSeparator() const { return '.'; }
};

// The platform's profile on the file at path (which need not exist yet).
std::unique_ptr<Profile> OpenProfile(const std::string& path);

}  // namespace quorbel
