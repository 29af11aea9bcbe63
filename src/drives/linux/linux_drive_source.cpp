#include "drives/linux/linux_drive_source.h"

#include <chrono>
#include <utility>

#include "drives/linux/lasting_letters.h"
#include "drives/linux/mount_point_space.h"

namespace quorbel {
namespace {

std::string UnderRoot(const std::string& root, const char* relative) {
  std::string path = root.empty() ? std::string("/") : root;
  if (path.back() != '/') path.push_back('/');
  return path + relative;
}

}  // namespace

LinuxDriveSource::LinuxDriveSource(std::string root, LetterMemory& memory)
    : root_(std::move(root)),
      memory_(memory),
      mount_table_(UnderRoot(root_, "proc/self/mountinfo")),
      block_devices_(UnderRoot(root_, "sys/block")),
      sys_(UnderRoot(root_, "sys")) {}

void LinuxDriveSource::BeginScan() {
  measured_.reset();
  const auto table = mount_table_.Refresh();
  if (table == linux_drives::MountTableFile::Outcome::kMissing) {
    letters_ = LinuxDriveLetters{};  // every letter free
    have_picture_ = false;
    ids_known_ = false;
    return;
  }
  // A device plugged in or out needs no mount to change the letters: an
  // empty card reader or an unmounted stick has one of its own.
  const bool devices_changed = block_devices_.Refresh();
  if (devices_changed) sys_.Forget();
  // Read every time: a letter pinned by hand counts at the next scan.
  std::vector<RememberedLetter> remembered = memory_.Recall();
  if (have_picture_ && !devices_changed &&
      table == linux_drives::MountTableFile::Outcome::kUnchanged && remembered == remembered_) {
    return;
  }
  TakePicture();
}

void LinuxDriveSource::TakePicture() {
  const DrivePicture picture =
      SurveyDrives(mount_table_.text(), sys_, block_devices_.Names(), UnderRoot(root_, "dev"));
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The letters are given out against the lines as the memory holds them
  // now, and kept in the same step: another program sharing the memory may
  // have kept some since BeginScan looked.
  LetterChanges changes;
  std::vector<RememberedLetter> remembered =
      memory_.Revise([&](const std::vector<RememberedLetter>& held) {
        changes = LetterChanges{};
        letters_ = GiveLastingLetters(picture, held, now, changes);
        return changes.keep;
      });
  for (const LineComplaint& complaint : changes.complaints) memory_.Complain(complaint);
  remembered_ = std::move(remembered);
  ids_known_ = mount_table_.from_kernel();
  have_picture_ = true;
}

linux_drives::ListedMount LinuxDriveSource::Listed(std::uint8_t index) const {
  if (index >= DriveCount) return {};
  const LinuxDrive& drive = letters_[index];
  return {drive.mount_point.c_str(), ids_known_, drive.mount_id};
}

DriveTypeCode LinuxDriveSource::DriveType(std::uint8_t index) {
  return index < DriveCount ? letters_[index].type : kDriveNoRootDir;
}

bool LinuxDriveSource::RootReachable(std::uint8_t index) {
  measured_.reset();
  if (index >= DriveCount) return false;
  Measured measured{index, {}};
  last_reading_ = linux_drives::ReadMountPoint(Listed(index), measured.space);
  if (last_reading_.outcome != linux_drives::MountOutcome::kMeasured) return false;
  measured_ = measured;
  return true;
}

bool LinuxDriveSource::NoMedium(std::uint8_t index) {
  if (index >= DriveCount) return false;
  const LinuxDrive& drive = letters_[index];
  return (drive.type == kDriveRemovable || drive.type == kDriveCdrom) && drive.mount_point.empty();
}

ExtendedQuery LinuxDriveSource::QueryExtended(std::uint8_t index, DiskSpace& space) {
  if (index >= DriveCount) return ExtendedQuery::kFailed;
  if (measured_ && measured_->index == index) {
    space = measured_->space;
    measured_.reset();
    return ExtendedQuery::kOk;
  }
  last_reading_ = linux_drives::ReadMountPoint(Listed(index), space);
  return last_reading_.outcome == linux_drives::MountOutcome::kMeasured ? ExtendedQuery::kOk
                                                                        : ExtendedQuery::kFailed;
}

// The extended query always exists on Linux, so the legacy one is never
// asked; it answers as a failed query would.
std::int32_t LinuxDriveSource::LegacySize(std::uint8_t /*drive_number*/) {
  return -1;
}
std::int32_t LinuxDriveSource::LegacyFree(std::uint8_t /*drive_number*/) {
  return -1;
}

}  // namespace quorbel
