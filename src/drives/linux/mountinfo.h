// Reading /proc/self/mountinfo: one mount per line, fields separated by single
// spaces, optional fields ended by a lone "-", paths with octal escapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::linux_drives {

// The number of a device as mountinfo gives it ("major:minor"). Anonymous
// superblocks (tmpfs, NFS, btrfs, overlay) have major 0; every mount of one
// filesystem, bind mounts included, shows the same pair.
struct DevNumber {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  friend bool operator==(const DevNumber&, const DevNumber&) = default;
  friend auto operator<=>(const DevNumber&, const DevNumber&) = default;
};

struct MountEntry {
  std::uint64_t mount_id = 0;
  std::uint64_t parent_id = 0;
  DevNumber dev;
  std::string root;           // the part of the filesystem mounted here; "/" for all of it
  std::string mount_point;    // unescaped, as the process sees it
  std::string mount_options;  // per mount ("rw,relatime")
  std::string fs_type;        // "ext4", "fuse.sshfs", ...
  std::string source;         // "/dev/sda1", "server:/export", "tmpfs", may be empty
  std::string super_options;  // per superblock ("rw,subvol=/@")
};

// Undoes the kernel's escaping: a backslash and three octal digits stand for
// one byte (\040 space, \011 tab, \012 newline, \134 backslash). Anything
// else, a lone backslash included, is kept as it is; so is \000, which no
// path can hold.
std::string UnescapeMountField(std::string_view field);

// Parses one line; false (and out untouched) for a malformed line.
bool ParseMountInfoLine(std::string_view line, MountEntry& out);

// All well-formed lines of the text, in order; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Which mounts a later mount hides from their path: one made on the same
// point or on a directory above it that is not a mount the hidden one stands
// on. Its mount point then leads into the later mount, and asking the drive
// by its path could only ever reach another filesystem or nothing. One flag
// per entry, in the table's order.
std::vector<bool> HiddenMounts(const std::vector<MountEntry>& entries);

}  // namespace quorbel::linux_drives
