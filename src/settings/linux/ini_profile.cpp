// The profile on Linux: our own INI reader and writer in the form the
// Windows profile calls give the file.
#include <functional>
#include <optional>

#include "settings/linux/file_io.h"
#include "settings/linux/ini_document.h"
#include "settings/linux/settings_lock.h"
#include "settings/profile.h"
#include "settings/program_files.h"

namespace quorbel {
namespace {

constexpr std::size_t kMaxValue = 2047;  // the profile calls' buffer, less its terminator

class IniProfile : public Profile {
 public:
  explicit IniProfile(std::string path) : path_(std::move(path)) {}

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    std::optional<std::string> value = Document().Get(section, key);
    if (!value) return std::string(fallback.substr(0, kMaxValue));
    if (value->size() > kMaxValue) value->resize(kMaxValue);
    return *value;
  }

  std::vector<std::string> SectionNames() override { return Document().SectionNames(); }

  SectionLines ReadSection(std::string_view section) override {
    std::string text;
    ReadWholeFile(path_, text);  // missing or unreadable: nothing remembered
    return IniDocument::Parse(text).Section(section);
  }

  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    return Update([&entries](const IniDocument&) { return entries; });
  }

  bool ReviseSection(std::string_view section, const SectionChange& change) override {
    return Update([&](const IniDocument& held) { return change(held.Section(section)); });
  }

  std::string WriteFailureReason() const override { return write_failure_; }

  const std::string& Path() const override { return path_; }

 private:
  // Read once: the window reads all its values in one go at start-up.
  const IniDocument& Document() {
    if (!document_) {
      std::string text;
      ReadWholeFile(path_, text);  // missing or unreadable reads as empty: all defaults
      document_ = IniDocument::Parse(text);
    }
    return *document_;
  }

  // One read, change and write under the lock. Start from the file as it is
  // now, so that whatever else it holds, edited by hand or written by
  // another run meanwhile, survives.
  bool Update(const std::function<std::vector<ProfileEntry>(const IniDocument&)>& change) {
    write_failure_.clear();
    const SettingsLock lock = SettingsLock::Take(path_);
    std::string text;
    // Through the lock's own descriptor when it has one: the very file
    // locked, and no second descriptor where they are few.
    const ReadStatus status = lock.file() >= 0 ? ReadOpenFile(lock.file(), text, &write_failure_)
                                               : ReadWholeFile(path_, text, &write_failure_);
    IniDocument document = IniDocument::Parse(text);
    const std::vector<ProfileEntry> entries = change(document);
    if (status == ReadStatus::kFailed) return false;
    if (!lock.acquired()) {
      write_failure_ = lock.Failure();
      return false;
    }
    if (entries.empty()) return true;
    for (const ProfileEntry& entry : entries) document.Set(entry.section, entry.key, entry.value);
    const std::string bytes = document.Serialize();
    // Most runs change nothing: writing the same bytes again would cost a
    // sync (a write that wears an SSD or SD card, every minute under cron),
    // a rename and the file's time, and tell the user nothing. A file that
    // may not be written is still said to be one.
    if (status == ReadStatus::kOk && bytes == text) {
      return CheckReplaceable(path_, &write_failure_) == ReplaceResult::kOk;
    }
    return ReplaceFileContents(path_, bytes, &write_failure_) == ReplaceResult::kOk;
  }

  std::string path_;
  std::optional<IniDocument> document_;
  std::string write_failure_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<IniProfile>(path);
}

FileAccess SystemFileAccess() {
  return {OpenProfile, ReplaceFileContents};
}

}  // namespace quorbel
