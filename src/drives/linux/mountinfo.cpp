#include "drives/linux/mountinfo.h"

#include <charconv>
#include <set>
#include <unordered_map>

namespace quorbel::linux_drives {
namespace {

bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool ParseDevNumber(std::string_view text, DevNumber& dev) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, colon), dev.major) &&
         ParseNumber(text.substr(colon + 1), dev.minor);
}

// Splits at every single space; two spaces in a row give an empty field
// (an empty mount source is shown that way).
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const auto space = line.find(' ', start);
    if (space == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      if (value > 0 && value < 256) {
        out.push_back(static_cast<char>(static_cast<unsigned char>(value)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool ParseMountInfoLine(std::string_view line, MountEntry& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto fields = SplitFields(line);
  // Six fixed fields, any optional ones, the separator, then type and source.
  constexpr std::size_t kFirstOptional = 6;
  std::size_t separator = kFirstOptional;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 2 >= fields.size()) return false;

  MountEntry entry;
  if (!ParseNumber(fields[0], entry.mount_id) || !ParseNumber(fields[1], entry.parent_id) ||
      !ParseDevNumber(fields[2], entry.dev)) {
    return false;
  }
  entry.root = UnescapeMountField(fields[3]);
  entry.mount_point = UnescapeMountField(fields[4]);
  entry.mount_options = std::string(fields[5]);
  entry.fs_type = UnescapeMountField(fields[separator + 1]);
  entry.source = UnescapeMountField(fields[separator + 2]);
  if (separator + 3 < fields.size()) entry.super_options = std::string(fields[separator + 3]);

  if (entry.root.empty() || entry.fs_type.empty() || entry.mount_point.empty() ||
      entry.mount_point.front() != '/') {
    return false;
  }
  out = std::move(entry);
  return true;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    MountEntry entry;
    if (ParseMountInfoLine(text.substr(start, end - start), entry))
      mounts.push_back(std::move(entry));
    start = end + 1;
  }
  return mounts;
}

namespace {

// The directory above a path ("/a" for "/a/b", "/" for "/a"); empty for "/".
std::string ParentPath(const std::string& path) {
  if (path.size() <= 1) return {};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<bool> HiddenMounts(const std::vector<MountEntry>& entries) {
  std::unordered_map<std::uint64_t, std::size_t> by_id;
  std::unordered_map<std::string, std::vector<std::size_t>> by_point;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    by_id.emplace(entries[i].mount_id, i);
    by_point[entries[i].mount_point].push_back(i);
  }
  std::vector<bool> hidden(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The mounts this one stands on, up to the root.
    std::set<std::uint64_t> beneath{entries[i].mount_id};
    for (std::uint64_t id = entries[i].parent_id;;) {
      if (!beneath.insert(id).second) break;  // the root is its own parent
      const auto parent = by_id.find(id);
      if (parent == by_id.end()) break;
      id = entries[parent->second].parent_id;
    }
    for (std::string point = entries[i].mount_point; !point.empty() && !hidden[i];
         point = ParentPath(point)) {
      const auto at = by_point.find(point);
      if (at == by_point.end()) continue;
      for (const std::size_t other : at->second) {
        if (other > i && !beneath.contains(entries[other].mount_id)) hidden[i] = true;
      }
    }
  }
  return hidden;
}

}  // namespace quorbel::linux_drives
