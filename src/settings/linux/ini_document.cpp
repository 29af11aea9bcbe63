#include "settings/linux/ini_document.h"

#include <cstddef>

#include "settings/profile_text.h"

namespace quorbel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCrLf = "\r\n";

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string ValueOf(std::string_view key_line) {
  return std::string(ValueAsRead(key_line.substr(key_line.find('=') + 1)));
}

}  // namespace

IniDocument::Line IniDocument::Classify(std::string text) {
  Line line;
  const std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    line.is_section = true;
    line.section = std::string(TrimBlanks(
        trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
  } else if (!trimmed.empty() && trimmed.front() != ';') {
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string_view::npos) {
      line.is_key = true;
      line.key = std::string(TrimBlanks(trimmed.substr(0, equals)));
    }
  }
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  if (text.starts_with(kByteOrderMark)) {
    document.byte_order_mark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  bool first_end = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    std::string_view line_end = end == std::string_view::npos ? "" : kLf;
    // A carriage return is part of the line's end only before a line feed:
    // anywhere else (the file's last byte) it is the line's, kept as read,
    // so that the line means the same once written back.
    if (!line_end.empty() && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      line_end = kCrLf;
    }
    document.lines_.push_back(Classify(std::string(line)));
    document.lines_.back().end = line_end;
    if (first_end && !line_end.empty()) {
      document.line_end_ = line_end;
      first_end = false;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return document;
}

SectionLines IniDocument::Section(std::string_view section) const {
  SectionLines entries;
  bool in_section = false;
  for (const Line& line : lines_) {
    if (line.is_section) {
      if (in_section) break;
      in_section = SameName(line.section, section);
      continue;
    }
    const std::string_view text = TrimBlanks(line.text);
    if (!in_section || text.empty() || text.front() == ';') continue;
    if (line.is_key) {
      entries.push_back({line.key, ValueOf(line.text), std::string(text), true});
    } else {
      entries.push_back({"", "", std::string(text), false});
    }
  }
  return entries;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.is_section) names.push_back(line.section);
  }
  return names;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  bool in_section = false;
  bool seen_section = false;
  for (const Line& line : lines_) {
    if (line.is_section) {
      // Only the first section of a name counts.
      if (in_section) return std::nullopt;
      in_section = !seen_section && SameName(line.section, section);
      seen_section = seen_section || in_section;
    } else if (in_section && line.is_key && SameName(line.key, key)) {
      return ValueOf(line.text);
    }
  }
  return std::nullopt;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string text;
  text.reserve(key.size() + 1 + value.size());
  text.append(key).append("=").append(ValueAsWritten(value));

  // A file a person ended without a line break keeps its last line as it
  // is: nothing new goes after that line while another place will do.
  const bool open_end = !lines_.empty() && lines_.back().end.empty();
  std::size_t i = 0;
  while (i < lines_.size() && !(lines_[i].is_section && SameName(lines_[i].section, section))) ++i;
  if (i == lines_.size()) {
    std::size_t at = lines_.size();
    if (open_end) {
      // Before the last section, whose place in the file means nothing;
      // lines before any section would change section, so not there.
      std::size_t header = lines_.size();
      while (header > 0 && !lines_[header - 1].is_section) --header;
      if (header > 0) at = header - 1;
    }
    std::string header;
    header.append("[").append(section).append("]");
    Line added[2] = {Classify(std::move(header)), Classify(std::move(text))};
    added[0].end = line_end_;
    added[1].end = line_end_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::begin(added),
                  std::end(added));
    return;
  }
  // Past the header: update the key, or remember the section's last
  // non-blank line so a new key goes right after it.
  std::size_t insert_at = i + 1;
  for (std::size_t j = i + 1; j < lines_.size() && !lines_[j].is_section; ++j) {
    if (lines_[j].is_key && SameName(lines_[j].key, key)) {
      const std::string_view end = lines_[j].end;
      lines_[j] = Classify(std::move(text));
      lines_[j].end = end;
      return;
    }
    if (!TrimBlanks(lines_[j].text).empty()) insert_at = j + 1;
  }
  if (open_end && insert_at == lines_.size()) insert_at = i + 1;
  const auto added = lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                                   Classify(std::move(text)));
  added->end = line_end_;
}

std::string IniDocument::Serialize() const {
  std::size_t size = kByteOrderMark.size();
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string text;
  text.reserve(size);
  if (byte_order_mark_) text.append(kByteOrderMark);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    // A last line the file ended without stays so; one that others now
    // follow takes the file's end.
    // A carriage return it ends with must stay its own: a line feed alone
    // after it would make it the line's end.
    const bool last = i + 1 == lines_.size();
    std::string_view end = line.end;
    if (end.empty() && !last) end = line.text.ends_with('\r') ? kCrLf : line_end_;
    text.append(line.text).append(end);
  }
  return text;
}

}  // namespace quorbel
