#include "drives/linux/mountinfo.h"

#include <charconv>
#include <unordered_map>
#include <utility>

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

namespace {

// The mount tree the table describes, numbered in depth-first order so
// that whether one mount stands on another is two comparisons: tables of
// thousands of mounts stacked on one another (a runaway automounter) are
// read in a moment, not in time that grows with the square of their size.
class MountTree {
 public:
  explicit MountTree(const std::vector<MountEntry>& entries) : entries_(entries) {
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) by_id_.emplace(entries[i].mount_id, i);
    parent_.assign(count, kNone);
    std::vector<std::vector<std::size_t>> children(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto parent = by_id_.find(entries[i].parent_id);
      // The root is its own parent.
      if (parent == by_id_.end() || parent->second == i) continue;
      parent_[i] = parent->second;
      children[parent->second].push_back(i);
    }
    enter_.assign(count, kNone);
    leave_.assign(count, kNone);
    std::size_t clock = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (parent_[i] == kNone) Number(i, children, clock);
    }
    // What is left is parents in a ring, which no kernel writes: each is
    // taken as standing on nothing.
    for (std::size_t i = 0; i < count; ++i) {
      if (enter_[i] == kNone) Number(i, children, clock);
    }
  }

  // Whether mount other is entry i or one of the mounts i stands on.
  bool Beneath(std::size_t other, std::size_t i) const {
    if (entries_[other].mount_id == entries_[i].mount_id) return true;
    const std::size_t below = parent_[i];
    if (below == kNone) return false;
    // One mount per id: the table's first with it, as the parents name it.
    const std::size_t node = by_id_.at(entries_[other].mount_id);
    return enter_[node] <= enter_[below] && leave_[below] <= leave_[node];
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Depth-first, without recursion: a tower of mounts is as deep as it is long.
  void Number(std::size_t top, const std::vector<std::vector<std::size_t>>& children,
              std::size_t& clock) {
    std::vector<std::pair<std::size_t, std::size_t>> path{{top, 0}};
    enter_[top] = clock++;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      if (next < children[node].size()) {
        const std::size_t child = children[node][next++];
        if (enter_[child] != kNone) continue;
        enter_[child] = clock++;
        path.emplace_back(child, 0);
      } else {
        leave_[node] = clock++;
        path.pop_back();
      }
    }
  }

  const std::vector<MountEntry>& entries_;
  std::unordered_map<std::uint64_t, std::size_t> by_id_;
  std::vector<std::size_t> parent_;
  std::vector<std::size_t> enter_;
  std::vector<std::size_t> leave_;
};

}  // namespace

std::vector<bool> HiddenMounts(const std::vector<MountEntry>& entries) {
  const MountTree tree(entries);
  std::unordered_map<std::string, std::vector<std::size_t>> by_point;
  for (std::size_t i = 0; i < entries.size(); ++i) by_point[entries[i].mount_point].push_back(i);
  std::vector<bool> hidden(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::string point = entries[i].mount_point; !point.empty() && !hidden[i];
         point = ParentPath(point)) {
      const auto at = by_point.find(point);
      if (at == by_point.end()) continue;
      // From the last mount made there: a later mount is almost never one
      // this one stands on, so the first look mostly decides.
      const std::vector<std::size_t>& there = at->second;
      for (auto other = there.rbegin(); other != there.rend() && *other > i; ++other) {
        if (!tree.Beneath(*other, i)) {
          hidden[i] = true;
          break;
        }
      }
    }
  }
  return hidden;
}

}  // namespace quorbel::linux_drives
