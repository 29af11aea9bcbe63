// The settings file through Windows' own profile calls. Paths and values
// arrive as UTF-8 and go to the wide calls, so that any folder name works;
// the calls keep the file itself in the ANSI code page, as it always was.
#include <windows.h>

#include <array>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/system_error_text.h"
#include "settings/profile.h"
#include "settings/profile_text.h"
#include "settings/program_files.h"
#include "settings/win32/file_turn.h"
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

std::wstring AsAnsiWide(std::string_view utf8) {
  return Utf8ToWide(AnsiToUtf8(Utf8ToAnsi(utf8)));
}

// A list of strings each ended by a nul, the list by a second one, from a
// profile call that fills buffer and says how much it wrote; grown until
// the whole list fits.
template <typename Call>
std::vector<std::wstring> NulSeparated(const Call& call) {
  std::vector<wchar_t> buffer(4096);
  DWORD written = 0;
  for (;;) {
    written = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    // The call says size less two when it had to cut the list.
    if (written + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> items;
  for (DWORD at = 0; at < written && buffer[at] != L'\0';) {
    std::wstring item(buffer.data() + at);
    at += static_cast<DWORD>(item.size()) + 1;
    items.push_back(std::move(item));
  }
  return items;
}

class Win32Profile : public Profile {
 public:
  explicit Win32Profile(const std::string& path)
      : path_(path), wide_path_(Utf8ToWide(path)), decimal_separator_(LocaleDecimalSeparator()) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    const std::wstring wide_section = Utf8ToWide(section);
    const std::wstring wide_key = Utf8ToWide(key);
    // The call hands back its default argument for a missing key, so passing
    // the fallback there keeps a present but empty value apart from it.
    const std::wstring wide_fallback = Utf8ToWide(fallback);
    std::array<wchar_t, kValueBufferSize> value{};
    GetPrivateProfileStringW(wide_section.c_str(), wide_key.c_str(), wide_fallback.c_str(),
                             value.data(), kValueBufferSize, wide_path_.c_str());
    return WideToUtf8(value.data());
  }

  SectionLines ReadSection(std::string_view section) override {
    const std::wstring wide_section = Utf8ToWide(section);
    SectionLines lines;
    for (const std::wstring& wide : NulSeparated([&](wchar_t*buffer, DWORD size) {
           return GetPrivateProfileSectionW(wide_section.c_str(), buffer, size, wide_path_.c_str());
         })) {
      const std::string text(TrimBlanks(WideToUtf8(wide)));
      if (text.empty() || text.front() == ';') continue;
      const std::size_t equals = text.find('=');
      if (equals == std::string::npos) {
        lines.push_back({"", "", text, false});
      } else {
        lines.push_back({std::string(TrimBlanks(std::string_view(text).substr(0, equals))),
                         std::string(ValueAsRead(std::string_view(text).substr(equals + 1))), text,
                         true});
      }
    }
    return lines;
  }

  std::vector<std::string> SectionNames() override {
    std::vector<std::string> names;
    for (const std::wstring& wide : NulSeparated([&](wchar_t*buffer, DWORD size) {
           return GetPrivateProfileSectionNamesW(buffer, size, wide_path_.c_str());
         })) {
      names.push_back(WideToUtf8(wide));
    }
    return names;
  }

  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    // Windows' own calls refuse a read-only file; not every implementation
    // of them does.
    write_failure_.clear();
    // The entries go in as one step that other runs wait for.
    const FileTurn turn(path_);
    if (!turn.acquired()) {
      write_failure_ = SystemErrorText(ERROR_TIMEOUT);
      return false;
    }
    if (unsigned long refused = 0; ExistingFileRefusesWrites(path_, &refused)) {
      write_failure_ = SystemErrorText(refused);
      return false;
    }
    for (const ProfileEntry& entry : entries) {
      // Through the ANSI code page first: a character it lacks is stored as
      // its default character, as the file has always held it.
      const std::wstring section = AsAnsiWide(entry.section);
      const std::wstring key = AsAnsiWide(entry.key);
      const std::wstring value = AsAnsiWide(ValueAsWritten(entry.value));
      if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                      wide_path_.c_str())) {
        write_failure_ = SystemErrorText(GetLastError());
        return false;
      }
    }
    return true;
  }

  std::string WriteFailureReason() const override { return write_failure_; }

  const std::string& Path() const override { return path_; }
  char DecimalSeparator() const override { return decimal_separator_; }

 private:
  std::string path_;        // UTF-8, for messages
  std::wstring wide_path_;  // for the profile calls
  char decimal_separator_;
  std::string write_failure_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<Win32Profile>(path);
}

FileAccess SystemFileAccess() {
  return {OpenProfile, ReplaceFileContents};
}

}  // namespace quorbel
