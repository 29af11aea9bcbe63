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

// A Windows command line, program name first: blanks and control characters
// separate, double quotes group, an argument written as "" does not count.
int CountCommandLineArguments(std::string_view command_line);

// The same command line's arguments after the program's name, split as
// they are counted: the list ends where the count does.
std::vector<std::string> CommandLineArguments(std::string_view command_line);

// A Unix argv: every non-empty argument after the program's name counts.
int CountArguments(int argc, const char* const* argv);

// The output the arguments ask for, from either form of command line.
MonitorOutput CommandLineOutput(std::string_view command_line);
MonitorOutput ArgumentsOutput(int argc, const char* const* argv);

}  // namespace quorbel
