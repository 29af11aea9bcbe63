#include "app/win32/monitor_check.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/drive_check.h"
#include "drives/win32/win32_volume_source.h"
#include "messages/standard_error.h"
#include "settings/alert_limit.h"
#include "settings/program_files.h"
#include "ui/main_form.h"

namespace quorbel {
namespace {

// A GUI program has no console of its own: it writes to the handles it was
// given (a pipe from an agent, a redirected file), and nowhere without one.
bool WriteHandle(DWORD which, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

void SayOnError(const std::string& text) {
  WriteHandle(STD_ERROR_HANDLE, kStandardErrorPrefix + text + "\n");
}

// What the options that choose drives mean on Windows.
constexpr char kDriveSelectionHelp[] =
    "  -p, --path PATH      only this drive's root (D:\\) or the folder a volume\n"
    "                       is mounted in (repeatable); any other is CRITICAL\n"
    "  --include-type KIND  also cover drives of this kind (repeatable)\n"
    "  --exclude-type KIND  leave out drives of this kind (repeatable)\n"
    "                       kinds: fixed, removable, cdrom, remote, ramdisk,\n"
    "                       unknown; covered unless left out: fixed, ramdisk,\n"
    "                       remote, unknown, removable and cdrom with a medium\n"
    "  --exclude-path GLOB  leave out roots and folders matching GLOB (* and ?)\n"
    "  -t, --timeout SECS   how long to wait for each drive (default 5)\n"
    "  --inodes-warning N, --inodes-critical N\n"
    "                       accepted and ignored: Windows keeps no inode counts\n";

}  // namespace

std::optional<int> AnswerCommandLine(const MonitorOptions& options) {
  std::string error = options.error;
  if (error.empty() && options.output != MonitorOutput::kNone) error = UnknownKindError(options);
  if (!error.empty()) {
    SayOnError(error);
    SayOnError(MonitorUsage());
    return kExitUnknown;
  }
  if (!options.help && !options.version) return std::nullopt;
  const bool said = WriteHandle(STD_OUTPUT_HANDLE,
                                options.help ? MonitorHelp(kDriveSelectionHelp)
                                             : std::string("quorbel " QUORBEL_VERSION_TEXT "\n"));
  return said ? kExitOk : kExitUnknown;
}

RunOutcome RunMonitorCheck(const MonitorOptions& options, LetterWorkers& workers) {
  // The profile calls read; nothing here writes, so a missing file reads as
  // one with every default.
  const std::unique_ptr<Profile> settings =
      SystemFileAccess().open_profile(LocateProgramFiles().settings_path);
  AlertLimits limits = ReadAlertLimits(*settings);
  if (options.inodes_warning > 0 || options.inodes_critical > 0) {
    limits.problems.emplace_back(
        "--inodes-warning, --inodes-critical: Windows drives have no inodes; those levels do "
        "nothing");
  }
  // An agent (Zabbix) merges standard error into the document it parses:
  // with --json the limits that cannot be read are said in it alone.
  if (options.output != MonitorOutput::kJson) {
    for (const std::string& problem : limits.problems) SayOnError(problem);
  }
  // A folder that does not answer leaves its thread behind; the thread
  // holds its own share of what it measures, nothing of the source's.
  Win32VolumeSource volumes;
  return CheckDrives(workers, volumes, limits, options);
}

}  // namespace quorbel
