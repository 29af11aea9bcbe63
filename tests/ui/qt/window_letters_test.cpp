// The open window over the real drives: a drive unmounted while it is open
// takes its own line away and leaves every other line's letter as it was;
// mounted again, it is back under its letter. Run by xvfb_window_letters.sh
// under Xvfb in a private mount namespace, where the test may mount tmpfs
// volumes; skipped where it cannot.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "drives/linux/drive_change_notices.h"
#include "drives/linux/linux_drive_source.h"
#include "drives/linux/linux_letter_workers.h"
#include "settings/remembered_letters.h"
#include "support/locks_in.h"
#include "ui/qt/form_controls.h"
#include "ui/qt/main_window.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

namespace fs = std::filesystem;

// The report's lines by letter: " E:   11534k ..." under 'E'.
std::map<char, QString> LinesByLetter(const QPlainTextEdit& memo) {
  std::map<char, QString> lines;
  for (const QString& line : memo.toPlainText().split(QLatin1Char('\n'))) {
    if (line.size() > 3 && line[0] == QLatin1Char(' ') && line[2] == QLatin1Char(':')) {
      lines[line[1].toLatin1()] = line;
    }
  }
  return lines;
}

// The letter whose line shows a volume of this many MiB, or 0.
char LetterOfVolume(const std::map<char, QString>& lines, int mib) {
  const QString total = QStringLiteral(" %1k ").arg(static_cast<long long>(mib) * 1048576 / 1000);
  for (const auto& [letter, line] : lines) {
    if (line.contains(total)) return letter;
  }
  return 0;
}

class Volumes {
 public:
  explicit Volumes(const fs::path& under) : under_(under) {}
  ~Volumes() {
    for (const auto& [mib, path] : mounted_) ::umount2(path.c_str(), MNT_DETACH);
  }
  bool Mount(int mib) {
    const std::string number = std::to_string(mib);
    fs::path path = under_;
    path /= std::string("v").append(number);
    fs::create_directories(path);
    const std::string options = std::string("size=").append(number).append("m");
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_[mib] = path;
    return true;
  }
  bool Unmount(int mib) {
    const bool done = ::umount(mounted_[mib].c_str()) == 0;
    if (done) mounted_.erase(mib);
    return done;
  }

 private:
  fs::path under_;
  std::map<int, fs::path> mounted_;
};

TEST(WindowLetters, AnUnmountMovesNoOtherLine) {
  if (std::getenv("QUORBEL_IN_NAMESPACE") == nullptr || ::geteuid() != 0) {
    GTEST_SKIP() << "run by xvfb_window_letters.sh, as root in a private mount namespace";
  }
  TempProgramDir dir;
  // Every kind listed, so that every lettered drive has a line.
  dir.Write("QUORBEL.INI",
            "[SetUp]\r\nScanFixed=1\r\nScanRemovable=1\r\nScanCDROM=1\r\nScanRemote=1\r\n"
            "ScanUnknown=1\r\n");
  Volumes volumes(fs::path(dir.path()) / "mnt");
  for (int mib : {11, 22, 33}) ASSERT_TRUE(volumes.Mount(mib)) << "mounting a tmpfs";

  SettingsLetterMemory memory(OpenProfile(dir.files().settings_path), nullptr);
  LinuxDriveSource source("/", memory);
  LinuxLetterWorkers workers(source, &linux_drives::ReadMountPoint,
                             testing::LocksIn(dir.path() + "locks"));
  linux_drives::DriveChangeNotices notices;
  qt::MainWindow window(workers, dir.files(), 0, SystemFileAccess());
  window.SetDriveChangeNotices(notices.Watched());
  window.Start();
  const QPlainTextEdit& memo = *window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));

  const std::map<char, QString> before = LinesByLetter(memo);
  const char middle = LetterOfVolume(before, 22);
  ASSERT_NE(middle, 0) << memo.toPlainText().toStdString();
  ASSERT_NE(LetterOfVolume(before, 11), 0);
  ASSERT_NE(LetterOfVolume(before, 33), 0);

  ASSERT_TRUE(volumes.Unmount(22));
  // No click: the window follows by itself.
  ASSERT_TRUE(WaitUntil([&] { return LetterOfVolume(LinesByLetter(memo), 22) == 0; }))
      << "the window did not follow the unmount: " << memo.toPlainText().toStdString();
  const std::map<char, QString> after = LinesByLetter(memo);
  for (const auto& [letter, line] : before) {
    SCOPED_TRACE(std::string(1, letter) + ":");
    if (letter == middle) {
      // Its letter stays its own: listed as no drive (Unknown is checked).
      EXPECT_TRUE(!after.contains(letter) || after.at(letter).contains(QStringLiteral("No drive")))
          << after.at(letter).toStdString();
      continue;
    }
    ASSERT_TRUE(after.contains(letter)) << "line gone: " << line.toStdString();
    // Figures of other drives may move; what the letter names may not.
    EXPECT_EQ(after.at(letter).contains(QStringLiteral("No drive")),
              line.contains(QStringLiteral("No drive")));
  }
  EXPECT_EQ(LetterOfVolume(after, 11), LetterOfVolume(before, 11));
  EXPECT_EQ(LetterOfVolume(after, 33), LetterOfVolume(before, 33));

  ASSERT_TRUE(volumes.Mount(22));
  ASSERT_TRUE(WaitUntil([&] { return LetterOfVolume(LinesByLetter(memo), 22) != 0; }))
      << "the window did not follow the mount";
  EXPECT_EQ(LetterOfVolume(LinesByLetter(memo), 22), middle);
  window.close();
}

}  // namespace
}  // namespace quorbel::testing
