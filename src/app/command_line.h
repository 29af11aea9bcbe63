// Counting the arguments that start an unattended run.
#pragma once

#include <string_view>

namespace quorbel {

// A Windows command line, program name first: blanks and control characters
// separate, double quotes group, an argument written as "" does not count.
int CountCommandLineArguments(std::string_view command_line);

// A Unix argv: every non-empty argument after the program's name counts.
int CountArguments(int argc, const char* const* argv);

}  // namespace quorbel
