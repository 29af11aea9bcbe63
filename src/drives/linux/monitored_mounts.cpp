/*
 * Parses the mount table once, marks the mounts hidden under others, and turns the entries that
 * pass the choice into MonitoredMount records. Named paths and the default selection take separate
 * routes: the first gives a record even for a path with nothing mounted, the second filters by
 * type and keeps one mount per device number. Both apply the exclusions and fill a found mount's
 * record through the same helper.
 */
#include "drives/linux/monitored_mounts.h"

#include <fnmatch.h>

#include <algorithm>
#include <set>

#include "drives/linux/filesystem_kinds.h"
#include "drives/linux/mountinfo.h"

namespace quorbel::linux_drives {
namespace {

constexpr std::string_view kImageTypes[] = {"squashfs", "erofs", "cramfs", "fuse.squashfuse"};

bool Listed(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& path) {
  for (const std::string& pattern : patterns) {
    if (::fnmatch(pattern.c_str(), path.c_str(), 0) == 0) return true;
  }
  return false;
}

// "/mnt/data/" and "/mnt//data" name the mount point "/mnt/data".
std::string Tidied(std::string_view path) {
  std::string tidy;
  for (const char c : path) {
    if (c == '/' && !tidy.empty() && tidy.back() == '/') continue;
    tidy += c;
  }
  while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
  return tidy;
}

MonitoredMount Monitored(const MountEntry& entry, RememberedSysBlock& sys) {
  MonitoredMount mount;
  mount.name = entry.mount_point;
  mount.mounted = true;
  mount.filesystem = entry.fs_type;
  mount.mount_id = entry.mount_id;
  // A system mount skips the block device lookup, so its type is decided from the table entry
  // alone.
  const auto device = IsSystemMount(entry) ? std::nullopt : sys.ForMount(entry);
  mount.type = TypeOfMount(entry, device);
  mount.may_hang = MountMayHang(entry, mount.type);
  return mount;
}

}  // namespace

bool UncoveredType(std::string_view fs_type) {
  if (FamilyOf(fs_type) == FsFamily::kPseudo) return true;
  return std::find(std::begin(kImageTypes), std::end(kImageTypes), fs_type) !=
         std::end(kImageTypes);
}

std::vector<MonitoredMount> ChooseMounts(std::string_view mountinfo, RememberedSysBlock& sys,
                                         const MountChoice& choice) {
  const std::vector<MountEntry> entries = ParseMountInfo(mountinfo);
  const std::vector<bool> hidden = HiddenMounts(entries);
  const auto covered = [&](const MountEntry& entry) {
    // The index comes from the entry's address, so callers must pass an element of entries itself,
    // never a copy.
    return hidden[static_cast<std::size_t>(&entry - entries.data())];
  };
  const auto excluded = [&](const MountEntry& entry) {
    return Listed(choice.exclude_types, entry.fs_type) ||
           MatchesAny(choice.exclude_paths, entry.mount_point);
  };

  std::vector<MonitoredMount> chosen;
  if (!choice.paths.empty()) {
    for (const std::string& path : choice.paths) {
      const std::string wanted = Tidied(path);
      const MountEntry* seen = nullptr;
      for (const MountEntry& entry : entries) {
        // No break here: if several uncovered entries share the path, the last one listed is
        // taken.
        if (entry.mount_point == wanted && !covered(entry)) seen = &entry;
      }
      // An exclusion beats a named path, which then gets no record at all, not even one marked as
      // not mounted.
      if (seen != nullptr && excluded(*seen)) continue;
      if (seen != nullptr) {
        chosen.push_back(Monitored(*seen, sys));
      } else {
        MonitoredMount absent;
        absent.name = wanted;
        chosen.push_back(std::move(absent));
      }
    }
    return chosen;
  }

  std::set<DevNumber> seen_filesystems;
  // The root first, as every report of drives begins with it.
  std::vector<const MountEntry*> order;
  for (const MountEntry& entry : entries) {
    if (entry.mount_point == "/" && !covered(entry)) order.insert(order.begin(), &entry);
  }
  for (const MountEntry& entry : entries) {
    if (entry.mount_point != "/") order.push_back(&entry);
  }
  for (const MountEntry* entry : order) {
    if (covered(*entry) || excluded(*entry)) continue;
    const bool asked = Listed(choice.include_types, entry->fs_type);
    // The root is covered whatever its type, and an included type skips these default tests, but
    // neither escapes the covered and excluded checks above.
    const bool by_default = entry->mount_point == "/" ||
                            (!UncoveredType(entry->fs_type) && !IsSystemMount(*entry) &&
                             !IsContainerRuntimeMount(*entry) && IsWholeFilesystemMount(*entry));
    if (!asked && !by_default) continue;
    // Claimed only after the other tests, so a rejected entry cannot use up its device number.
    // With the root first in order, a second mount of its filesystem at "/data" is the one
    // dropped.
    if (!seen_filesystems.insert(entry->dev).second) continue;
    chosen.push_back(Monitored(*entry, sys));
  }
  return chosen;
}

}  // namespace quorbel::linux_drives
