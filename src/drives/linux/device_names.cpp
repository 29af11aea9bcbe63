/*
 * Finds a lasting name for a disk by reading the symbolic links in udev's directories and
 * comparing where they point with the disk's current kernel name, falling back to its sysfs path.
 */
#include "drives/linux/device_names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quorbel::linux_drives {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The links in directory whose target's last component is name, sorted.
std::vector<std::string> LinksTo(const std::string& directory, const std::string& name) {
  std::vector<std::string> links;
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) return links;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string link = entry->d_name;
    if (link == "." || link == "..") continue;
    char target[4096];
    const ssize_t length = ::readlink((directory + "/" + link).c_str(), target, sizeof target);
    // readlink adds no NUL and cuts a long target silently, so a completely filled buffer may hold
    // only part of the path and is skipped.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) continue;
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    // "../../sdc" gives "sdc"; a partition's "../../sdc1" gives "sdc1", which does not match the
    // disk.
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == name) links.push_back(link);
  }
  // readdir promises no order; sorting makes the caller's front() the same link each time.
  std::sort(links.begin(), links.end());
  return links;
}

}  // namespace

std::string StableDiskName(const std::string& dev_root, const BlockDevice& disk) {
  for (const char* kind : {"by-id", "by-path"}) {
    const std::vector<std::string> links = LinksTo(dev_root + "/disk/" + kind, disk.disk);
    if (!links.empty()) return std::string("/dev/disk/") + kind + "/" + links.front();
  }
  return "/sys/" + disk.disk_path;
}

}  // namespace quorbel::linux_drives
