#include "drives/linux/linux_drive_source.h"

#include <fstream>
#include <utility>

#include "drives/linux/mount_point_space.h"

namespace quorbel {
namespace {

// A mount table larger than this is cut at its last whole line.
constexpr std::size_t kMaxMountInfoBytes = 64 * 1024 * 1024;

std::string UnderRoot(const std::string& root, const char* relative) {
  std::string path = root.empty() ? std::string("/") : root;
  if (path.back() != '/') path.push_back('/');
  return path + relative;
}

// The whole file; /proc files report no size, so it is read in chunks.
bool ReadMountInfo(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.clear();
  char chunk[16384];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxMountInfoBytes) {
      const auto last_newline = text.rfind('\n', kMaxMountInfoBytes);
      text.resize(last_newline == std::string::npos ? 0 : last_newline + 1);
      break;
    }
  }
  return !in.bad();
}

}  // namespace

LinuxDriveSource::LinuxDriveSource(std::string root) : root_(std::move(root)) {}

void LinuxDriveSource::BeginScan() {
  std::string mountinfo;
  if (!ReadMountInfo(UnderRoot(root_, "proc/self/mountinfo"), mountinfo)) {
    letters_ = LinuxDriveLetters{};  // every letter free
    return;
  }
  letters_ = AssignDriveLetters(mountinfo, UnderRoot(root_, "sys"));
}

DriveTypeCode LinuxDriveSource::DriveType(std::uint8_t index) {
  return index < DriveCount ? letters_[index].type : kDriveNoRootDir;
}

bool LinuxDriveSource::RootReachable(std::uint8_t index) {
  return index < DriveCount && linux_drives::MountPointReachable(letters_[index].mount_point);
}

ExtendedQuery LinuxDriveSource::QueryExtended(std::uint8_t index, DiskSpace& space) {
  if (index >= DriveCount) return ExtendedQuery::kFailed;
  return linux_drives::MeasureMountPoint(letters_[index].mount_point, space);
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
