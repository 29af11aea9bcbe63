#include "settings/linux/said_notes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/linux/system_text.h"
#include "settings/linux/file_io.h"

namespace quorbel {
namespace {

// A text on one line of the notes: its line ends and backslashes escaped.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line.push_back(c);
    }
  }
  return line;
}

bool OwnedByUs(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

// The user's state directory, when this user's: a root run with another
// user's home makes nothing there that the user could not then write.
std::string StateBase() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    return OwnedByUs(xdg) ? xdg : "";
  }
  const std::string home = HomeDirectory();
  if (home.empty() || !OwnedByUs(home)) return "";
  ::mkdir((home + "/.local").c_str(), 0700);
  return OwnedByUs(home + "/.local") ? home + "/.local/state" : "";
}

}  // namespace

bool FileSaidNotes::SaidBefore(const std::string& state, const std::string& text) {
  if (path_.empty()) return false;
  std::string held;
  ReadWholeFile(path_, held);  // none yet, or unreadable: nothing said before
  const std::string line = OneLine(text);
  std::string_view rest = held;
  const std::size_t first_end = rest.find('\n');
  // Notes of the lines as they were before a change count no more.
  if (first_end == std::string_view::npos || rest.substr(0, first_end) != state) {
    held = state + "\n";
  } else {
    rest.remove_prefix(first_end + 1);
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (rest.substr(0, end) == line) return true;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (!held.ends_with('\n')) held.push_back('\n');
  }
  held.append(line).append("\n");
  // A note that cannot be kept only means the line is said again next time.
  ReplaceFileContents(path_, held, nullptr);
  return false;
}

std::string SaidNotesPath(const std::string& settings_path) {
  const std::string base = StateBase();
  if (base.empty()) return "";
  // One file per settings file, named by a hash of its path (FNV-1a).
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : settings_path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  char name[32];
  std::snprintf(name, sizeof name, "said-%016llx", static_cast<unsigned long long>(hash));
  ::mkdir(base.c_str(), 0700);
  if (!OwnedByUs(base)) return "";
  const std::string directory = base + "/quorbel";
  ::mkdir(directory.c_str(), 0700);
  return directory + "/" + name;
}

}  // namespace quorbel
