// The settings file through Windows' own profile calls. Paths and values
// arrive as UTF-8 and go to the calls in the ANSI code page.
#include <windows.h>

#include <array>

#include "platform/win32/ansi_text.h"
#include "settings/profile.h"
#include "settings/win32/refused_writes.h"

namespace quorbel {
namespace {

// The size the program has always read with: at most 2047 characters.
constexpr DWORD kValueBufferSize = 2048;

// Numbers have always been read with the thread locale's separator, taken
// once; only its first character counts.
char LocaleDecimalSeparator() {
  std::array<char, 8> separator{};
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, separator.data(),
                     static_cast<int>(separator.size())) < 2) {
    return '.';
  }
  return separator[0];
}

class Win32Profile : public Profile {
 public:
  explicit Win32Profile(const std::string& path)
      : path_(path), ansi_path_(Utf8ToAnsi(path)), decimal_separator_(LocaleDecimalSeparator()) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    const std::string ansi_section = Utf8ToAnsi(section);
    const std::string ansi_key = Utf8ToAnsi(key);
    // The call hands back its default argument for a missing key, so passing
    // the fallback there keeps a present but empty value apart from it.
    const std::string ansi_fallback = Utf8ToAnsi(fallback);
    std::array<char, kValueBufferSize> value{};
    GetPrivateProfileStringA(ansi_section.c_str(), ansi_key.c_str(), ansi_fallback.c_str(),
                             value.data(), kValueBufferSize, ansi_path_.c_str());
    return AnsiToUtf8(value.data());
  }

  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    // Windows' own calls refuse a read-only file; not every implementation
    // of them does.
    if (ExistingFileRefusesWrites(ansi_path_)) return false;
    for (const ProfileEntry& entry : entries) {
      const std::string section = Utf8ToAnsi(entry.section);
      const std::string key = Utf8ToAnsi(entry.key);
      const std::string value = Utf8ToAnsi(entry.value);
      if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                      ansi_path_.c_str())) {
        return false;
      }
    }
    return true;
  }

  const std::string& Path() const override { return path_; }
  char DecimalSeparator() const override { return decimal_separator_; }

 private:
  std::string path_;       // UTF-8, for messages
  std::string ansi_path_;  // for the profile calls
  char decimal_separator_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<Win32Profile>(path);
}

}  // namespace quorbel
