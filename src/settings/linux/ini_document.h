// An INI file held as its lines, so that updating our keys leaves every
// other line (comments, blank lines, other sections and keys) as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/profile.h"

namespace quorbel {

class IniDocument {
 public:
  // LF and CR LF line ends are both read; a lone CR ends no line. A UTF-8 byte-order mark in front,
  // as Windows editors save one, is not part of the first line.
  static IniDocument Parse(std::string_view text);

  // Section and key names match without regard to case; the first match
  // wins, as with the Windows profile calls. Values come back without the
  // blanks around them and, as those calls give them, without one pair of
  // matching quotes (double or single) around the whole value.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Every line of the first section of that name but blanks and comments,
  // in order, a key line's value as Get gives it.
  SectionLines Section(std::string_view section) const;
  // Every section header's name, in order, repeated ones included.
  std::vector<std::string> SectionNames() const;
  // Updates the key in place, or adds it at the end of its section, or adds
  // the section at the end of the file; the value written so that Get gives
  // it back. In a file whose last line has no end, new lines go where that
  // line stays the last: a new key right after its section's header, a new
  // section before the last one.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The whole file behind the byte-order mark when the parsed text had one.
  // Every line keeps the end it was read with, LF or CR LF, so that lines
  // written by hand come back as they were, and a file that ended without
  // one still does; new lines, and a last line that had none when lines
  // now follow it, take the end of the file's first line, CR LF in a new
  // file. A carriage return not followed by a line feed is part of its line.
  std::string Serialize() const;

 private:
  struct Line {
    std::string text;
    std::string section;   // for section headers: the name
    std::string key;       // for key lines: the name
    std::string_view end;  // "\n", "\r\n", or empty: the file's own
    bool is_section = false;
    bool is_key = false;
  };
  static Line Classify(std::string text);
  std::vector<Line> lines_;
  bool byte_order_mark_ = false;
  std::string_view line_end_ = "\r\n";  // for lines that bring none
};

}  // namespace quorbel
