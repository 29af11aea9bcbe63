/*
 * Finds block devices by following sysfs links to the real device directory, then reads facts from
 * where that directory lies and what it holds. Lookups by number, name or disk each build a link
 * path and hand it to FromLink, which resolves it through ResolveInsideSys and fills in a
 * BlockDevice. The paths kept there are relative to the root, so Under turns them into file paths
 * before sysfs is read. RememberedSysBlock puts maps in front of these lookups.
 */
#include "drives/linux/sysfs_block.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace quorbel::linux_drives {
namespace {

namespace fs = std::filesystem;

// More links than this on one path means a loop.
constexpr int kMaxLinkHops = 64;

// Empty components are dropped, so "/a//b/" yields a and b. With at_front the parts go before what
// is already queued, in their own order, because a link's target has to be walked before the
// components that followed the link.
void AppendComponents(std::string_view path, std::deque<std::string>& out, bool at_front) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (at_front) {
    out.insert(out.begin(), parts.begin(), parts.end());
  } else {
    out.insert(out.end(), parts.begin(), parts.end());
  }
}

std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined.push_back('/');
    joined += part;
  }
  return joined;
}

std::string Under(const std::string& sys_root, std::string_view rel) {
  std::string path = sys_root;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += rel;
  return path;
}

// The first line of a small sysfs attribute file, without trailing blanks.
std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ParentOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// Looks at how each component begins: "usb2" in "devices/x/usb2/2-1" matches, "myusb" does not.
bool HasUsbSegment(std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start).starts_with("usb")) return true;
    start = slash + 1;
  }
  return false;
}

bool IsNonEmptyDirectory(const std::string& path) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  return !ec && it != fs::directory_iterator();
}

// The name is pasted into a link path, where a slash or ".." would lead the lookup to some other
// sysfs entry.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ResolveInsideSys(const std::string& sys_root,
                                            std::string_view rel_path) {
  std::deque<std::string> todo;
  AppendComponents(rel_path, todo, false);
  std::vector<std::string> done;
  int hops = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    done.push_back(part);
    const std::string here = Under(sys_root, Join(done));
    std::error_code ec;
    // symlink_status looks at the link itself. Following it here would let the system resolve an
    // absolute target against the real root instead of sys_root.
    const auto status = fs::symlink_status(here, ec);
    if (ec || !fs::exists(status)) return std::nullopt;
    if (!fs::is_symlink(status)) continue;

    // The count covers the whole walk, not one component: the 65th link ends it.
    if (++hops > kMaxLinkHops) return std::nullopt;
    const auto target = fs::read_symlink(here, ec);
    if (ec) return std::nullopt;
    const std::string target_text = target.string();
    done.pop_back();  // a relative target starts from the link's directory
    if (!target_text.empty() && target_text.front() == '/') {
      // Absolute: only a target inside /sys can be followed inside the tree.
      const std::string_view sys_prefix = "/sys";
      // The slash after the prefix is checked so that "/system/x" is not taken for a path below
      // /sys.
      if (!(target_text == sys_prefix ||
            (target_text.starts_with(sys_prefix) && target_text[sys_prefix.size()] == '/'))) {
        return std::nullopt;
      }
      done.clear();
      AppendComponents(std::string_view(target_text).substr(sys_prefix.size()), todo, true);
    } else {
      AppendComponents(target_text, todo, true);
    }
  }
  return Join(done);
}

SysBlock::SysBlock(std::string sys_root) : sys_root_(std::move(sys_root)) {}

std::optional<BlockDevice> SysBlock::FromLink(const std::string& rel_link) const {
  const auto resolved = ResolveInsideSys(sys_root_, rel_link);
  // An empty result is the sysfs root itself, which is no device.
  if (!resolved || resolved->empty()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(Under(sys_root_, *resolved), ec)) return std::nullopt;

  BlockDevice device;
  device.path = *resolved;
  device.name = std::string(BaseName(device.path));
  // A partition's directory sits inside its disk's and holds a "partition" file.
  const bool is_partition = fs::exists(Under(sys_root_, device.path + "/partition"), ec);
  // For a partition at "devices/x/block/sdb/sdb1" the disk path is "devices/x/block/sdb"; a whole
  // disk is its own disk path.
  device.disk_path = is_partition ? std::string(ParentOf(device.path)) : device.path;
  if (device.disk_path.empty()) return std::nullopt;
  device.disk = std::string(BaseName(device.disk_path));
  device.removable = ReadAttribute(Under(sys_root_, device.disk_path + "/removable")) == "1";
  device.usb = HasUsbSegment(device.path);
  return device;
}

std::optional<BlockDevice> SysBlock::ByDevNumber(DevNumber dev) const {
  return FromLink("dev/block/" + std::to_string(dev.major) + ":" + std::to_string(dev.minor));
}

std::optional<BlockDevice> SysBlock::ByName(std::string_view name) const {
  if (!IsPlainName(name)) return std::nullopt;
  return FromLink("class/block/" + std::string(name));
}

std::optional<BlockDevice> SysBlock::ForMount(const MountEntry& mount) const {
  // A number that leads to no device is not final: the source name is still tried below.
  if (mount.dev.major != 0) {
    if (auto device = ByDevNumber(mount.dev)) return device;
  }
  constexpr std::string_view kDevPrefix = "/dev/";
  if (std::string_view(mount.source).starts_with(kDevPrefix)) {
    // A source such as "/dev/mapper/root" leaves "mapper/root", which ByName refuses because of
    // its slash, so such a mount is found by its number or not at all.
    return ByName(std::string_view(mount.source).substr(kDevPrefix.size()));
  }
  return std::nullopt;
}

std::vector<std::string> SysBlock::DiskNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(Under(sys_root_, "block"), ec);
  if (ec) return names;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // An error partway ends the listing, and the names gathered so far are still returned.
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<BlockDevice> SysBlock::Disk(std::string_view name) const {
  if (!IsPlainName(name)) return std::nullopt;
  return FromLink("block/" + std::string(name));
}

bool SysBlock::HasHolders(const BlockDevice& disk) const {
  const std::string disk_dir = Under(sys_root_, disk.disk_path);
  // The disk's own holders are checked first. Each partition has a holders directory of its own,
  // so the subdirectories with a "partition" file are checked next.
  if (IsNonEmptyDirectory(disk_dir + "/holders")) return true;
  std::error_code ec;
  fs::directory_iterator it(disk_dir, ec);
  if (ec) return false;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string child = it->path().string();
    std::error_code exists_ec;
    if (fs::exists(child + "/partition", exists_ec) && IsNonEmptyDirectory(child + "/holders")) {
      return true;
    }
  }
  return false;
}

RememberedSysBlock::RememberedSysBlock(std::string sys_root) : sys_(std::move(sys_root)) {}

namespace {

// Looks key up in memo, asking lookup only the first time.
template <typename Memo, typename Key, typename Lookup>
auto Remembered(Memo& memo, const Key& key, Lookup lookup) {
  // An empty or false answer is stored like any other, so a device that was not found is not
  // looked for again until Forget. The result is a copy and outlives the clearing of the map.
  auto found = memo.find(key);
  if (found == memo.end()) found = memo.emplace(key, lookup()).first;
  return found->second;
}

}  // namespace

std::optional<BlockDevice> RememberedSysBlock::ByDevNumber(DevNumber dev) {
  return Remembered(by_number_, dev, [&] { return sys_.ByDevNumber(dev); });
}

std::optional<BlockDevice> RememberedSysBlock::ByName(const std::string& name) {
  return Remembered(by_name_, name, [&] { return sys_.ByName(name); });
}

// The same choice as SysBlock::ForMount, through the remembered lookups.
std::optional<BlockDevice> RememberedSysBlock::ForMount(const MountEntry& mount) {
  if (mount.dev.major != 0) {
    if (auto device = ByDevNumber(mount.dev)) return device;
  }
  constexpr std::string_view kDevPrefix = "/dev/";
  if (std::string_view(mount.source).starts_with(kDevPrefix)) {
    return ByName(mount.source.substr(kDevPrefix.size()));
  }
  return std::nullopt;
}

std::optional<BlockDevice> RememberedSysBlock::Disk(const std::string& name) {
  return Remembered(disks_, name, [&] { return sys_.Disk(name); });
}

// The answer depends on disk_path alone, so a partition and its whole disk share one remembered
// entry.
bool RememberedSysBlock::HasHolders(const BlockDevice& disk) {
  return Remembered(holders_, disk.disk_path, [&] { return sys_.HasHolders(disk); });
}

// A number or name can later belong to another device, so all four maps are emptied together.
void RememberedSysBlock::Forget() {
  by_number_.clear();
  by_name_.clear();
  disks_.clear();
  holders_.clear();
}

}  // namespace quorbel::linux_drives
