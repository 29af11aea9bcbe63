// Counting the arguments that start an unattended run, and the two that
// also ask for a report on standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// What an unattended run prints on standard output besides its usual work:
// nothing, the monitoring plugin's status line ("--check") or the JSON
// report ("--json"; it wins when both are given).
enum class MonitorOutput { kNone, kCheck, kJson };

// The arguments of a Windows command line, program name first and left out:
// blanks and control characters separate, double quotes group, and an
// argument written as "" is none.
std::vector<std::string> SplitCommandLine(std::string_view command_line);
// How many SplitCommandLine finds.
int CountCommandLineArguments(std::string_view command_line);

// A Unix argv: every non-empty argument after the program's name counts.
int CountArguments(int argc, const char* const* argv);

}  // namespace quorbel
