// The INI profile seam: the real profile calls on Windows, our own reader and
// writer on Linux, an in-memory fake in tests.
#pragma once

#include <functional>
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

// One line of a section as the file holds it.
struct SectionLine {
  std::string key;    // before the "=", without the blanks around it
  std::string value;  // as ReadString gives it
  // The line as written, without the blanks around it: what a user is
  // shown of a line the program passes over.
  std::string text;
  bool has_value = true;  // false for a line without "=", which names no key
};
using SectionLines = std::vector<SectionLine>;

class Profile {
 public:
  virtual ~Profile() = default;

  // The key's value, or fallback when the key is missing. At most 2047
  // characters come back, as the profile calls' buffer allows.
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) = 0;
  // Every line of the first section of that name but blanks and comments,
  // in the file's order, repeated keys included, values as ReadString gives
  // them. Read from the file as it is at the call, not once: the remembered
  // drive letters are read at every scan.
  virtual SectionLines ReadSection(std::string_view section) = 0;
  // The names of the file's sections in its order, each as often as its
  // header stands there: the reader takes the first and passes over the
  // others, which the user is told about.
  virtual std::vector<std::string> SectionNames() = 0;
  // Writes the entries in order. False when a write failed.
  virtual bool WriteEntries(const std::vector<ProfileEntry>& entries) = 0;

  // The entries to write, made from a section's keys as the file holds them.
  using SectionChange = std::function<std::vector<ProfileEntry>(const SectionLines& held)>;
  // Reads the section, hands it to change and writes what it gives back, as
  // one step: other runs of the program that change the file wait for it,
  // so that what change decided on is still what the file holds when its
  // entries are written. Nothing given back, nothing written. change is
  // called once whatever happens; false when the write then failed.
  virtual bool ReviseSection(std::string_view section, const SectionChange& change) {
    const std::vector<ProfileEntry> entries = change(ReadSection(section));
    return entries.empty() || WriteEntries(entries);
  }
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
