// The settings file is text anyone may have edited: any bytes must parse, and
// what we write must read back as we wrote it while every other line stays.
//
// Input: three strings (a section, a key and a value to set, each ended by a
// backslash and one more byte) and then the file itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/linux/ini_document.h"
#include "settings/settings.h"
#include "settings_document_profile.h"

namespace {

using quorbel::IniDocument;

constexpr std::array<std::pair<const char*, const char*>, 11> kOurKeys = {{
    {"Window", "Left"},
    {"Window", "Top"},
    {"Window", "Width"},
    {"Window", "Height"},
    {"SetUp", "ScanFixed"},
    {"SetUp", "ScanRemovable"},
    {"SetUp", "ScanCDROM"},
    {"SetUp", "ScanRemote"},
    {"SetUp", "ScanUnknown"},
    {"Font", "Size"},
    {"Font", "Name"},
}};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool HasOuterBlanks(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// One pair of quotes around a whole value is not part of it when read, as
// with the Windows profile calls.
bool IsQuoted(std::string_view text) {
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
         text.back() == text.front();
}

bool HasLineBreak(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// A name as a program would choose one: one line, no blanks around it, and
// nothing that makes its line read as a header, a comment or another key.
bool IsPlainName(std::string_view name, std::string_view forbidden) {
  return !name.empty() && !HasLineBreak(name) && !HasOuterBlanks(name) && name.front() != '[' &&
         name.front() != ';' && name.find_first_of(forbidden) == std::string_view::npos;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void CheckSameValues(const IniDocument& a, const IniDocument& b, std::string_view section,
                     std::string_view key) {
  for (const auto& [s, k] : kOurKeys) FUZZ_CHECK(a.Get(s, k) == b.Get(s, k));
  FUZZ_CHECK(a.Get(section, key) == b.Get(section, key));
}

void CheckSettingsRoundTrip(const IniDocument& document) {
  // Whatever the file held, what the window reads from it, written back and
  // read again, is what it read.
  quorbel::fuzzing::DocumentProfile profile(document);
  const quorbel::Settings first = quorbel::ReadSettings(profile);
  quorbel::WriteSettings(profile, first);
  quorbel::fuzzing::DocumentProfile reopened(IniDocument::Parse(profile.document().Serialize()));
  quorbel::Settings second = quorbel::ReadSettings(reopened);
  // The face name is written as the text it was read as; quotes around it
  // (from a doubly quoted name) go once more on reading, as on Windows, and
  // the blanks they held go with them.
  const IniDocument name_alone = IniDocument::Parse("[Font]\r\nName=" + first.font.name + "\r\n");
  FUZZ_CHECK(second.font.name == name_alone.Get("Font", "Name"));
  second.font.name = first.font.name;
  FUZZ_CHECK(second == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(64);
  const std::string key = input.ConsumeRandomLengthString(64);
  const std::string value = input.ConsumeRandomLengthString(256);
  const std::string text = input.ConsumeRemainingBytesAsString();

  IniDocument document = IniDocument::Parse(text);
  const std::string serialized = document.Serialize();
  const IniDocument reparsed = IniDocument::Parse(serialized);
  // Our own output is a fixed point, and it means what the input meant.
  FUZZ_CHECK(reparsed.Serialize() == serialized);
  CheckSameValues(document, reparsed, section, key);
  CheckSettingsRoundTrip(document);

  if (!IsPlainName(section, "]") || !IsPlainName(key, "=") || HasLineBreak(value) ||
      HasOuterBlanks(value) || IsQuoted(value)) {
    return 0;
  }
  IniDocument updated = IniDocument::Parse(text);
  updated.Set(section, key, value);
  FUZZ_CHECK(updated.Get(section, key) == value);
  const IniDocument stored = IniDocument::Parse(updated.Serialize());
  FUZZ_CHECK(stored.Get(section, key) == value);
  // Setting one key leaves every other one as it was.
  for (const auto& [s, k] : kOurKeys) {
    if (SameText(s, section) && SameText(k, key)) continue;
    FUZZ_CHECK(stored.Get(s, k) == document.Get(s, k));
  }
  return 0;
}
