// The options of a monitoring check (--check, --json), where engines keep a
// check's settings: its levels, which filesystems it covers, its deadline.
// They win over the settings file's [Alert] levels, which stay the defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "drives/drive_limits.h"

namespace quorbel {

// How long a check waits for one filesystem, unless told otherwise.
inline constexpr int kDefaultCheckTimeoutSeconds = 5;

// One level as given on the command line: a used share, a free floor, or
// both (each given once); nothing of it when not given.
struct LevelOption {
  std::optional<std::int32_t> used_percent;
  std::optional<std::uint64_t> free_below;
  bool given() const { return used_percent.has_value() || free_below.has_value(); }
  // The level it stands for: a level given on the command line replaces the
  // file's whole, so "-w 90%" is not also held to a floor the file set.
  LevelLimit Limit() const { return {used_percent.value_or(0), free_below.value_or(0)}; }
};

struct MonitorOptions {
  MonitorOutput output = MonitorOutput::kNone;
  bool help = false;
  bool version = false;
  LevelOption warning;
  LevelOption critical;
  std::vector<std::string> paths;          // only these mount points, when any
  std::vector<std::string> include_types;  // filesystem types covered besides the defaults
  std::vector<std::string> exclude_types;
  std::vector<std::string> exclude_paths;  // glob patterns on the mount point
  int timeout_seconds = kDefaultCheckTimeoutSeconds;
  std::int32_t inodes_warning = 0;  // per cent of the inode table; 0 when not given
  std::int32_t inodes_critical = 0;
  // Why the command line was refused, in the user's words; empty when it
  // was not.
  std::string error;
};

// The usage line, without the program's name or a line end.
const char* MonitorUsage();
// The help text, every line ended, with the lines of the options that
// choose what is covered, which each system words for its own drives.
std::string MonitorHelp(std::string_view selection);

// Reads a Unix argv. Without --check, --json, --help or --version every
// argument is the plain unattended run's and nothing is refused but a word
// starting with "--" that names no option (a misspelt "--chek" would
// otherwise start a run that prints nothing); with one of them, every other
// argument must be an option below.
MonitorOptions ParseMonitorOptions(int argc, const char* const* argv);

// The same from a list of arguments, the program's name left out.
MonitorOptions ParseMonitorArguments(const std::vector<std::string>& arguments);

// Does a level apply: the command line's when given, else the file's.
DriveLimits WithCommandLine(const DriveLimits& from_file, const MonitorOptions& options);

}  // namespace quorbel
