// The mount table comes from the kernel, but inside containers and under
// FUSE it holds whatever paths users made: any bytes must parse, and the
// letters given out from it must stay within A to Z.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "drives/linux/linux_drive_source.h"
#include "drives/linux/mountinfo.h"
#include "fuzz_check.h"
#include "support/first_letters.h"

namespace {

using quorbel::linux_drives::MountEntry;

// A sysfs that cannot exist (nothing lies below a device file): no block
// device is known, so the mount table alone decides.
constexpr char kNoSysfs[] = "/dev/null/sys";

void CheckEntry(const MountEntry& entry) {
  FUZZ_CHECK(!entry.mount_point.empty() && entry.mount_point.front() == '/');
  FUZZ_CHECK(!entry.root.empty());
  FUZZ_CHECK(!entry.fs_type.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = quorbel::linux_drives::ParseMountInfo(text);

  // The table is the lines that parse on their own, in order.
  std::size_t good_lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    MountEntry entry;
    if (quorbel::linux_drives::ParseMountInfoLine(text.substr(start, end - start), entry)) {
      FUZZ_CHECK(good_lines < entries.size());
      FUZZ_CHECK(entries[good_lines].mount_point == entry.mount_point);
      ++good_lines;
    }
    start = end + 1;
  }
  FUZZ_CHECK(good_lines == entries.size());

  std::set<std::string> mount_points;
  for (const MountEntry& entry : entries) {
    CheckEntry(entry);
    mount_points.insert(entry.mount_point);
  }
  // Unescaping only ever folds four bytes into one.
  FUZZ_CHECK(quorbel::linux_drives::UnescapeMountField(text).size() <= text.size());

  const auto letters = quorbel::testing::FirstLetters(text, kNoSysfs);
  for (const auto& letter : letters) {
    FUZZ_CHECK(letter.type >= quorbel::kDriveUnknown && letter.type <= quorbel::kDriveRamDisk);
    if (!letter.mount_point.empty()) FUZZ_CHECK(mount_points.contains(letter.mount_point));
  }
  return 0;
}
