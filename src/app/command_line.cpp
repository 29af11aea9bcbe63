#include "app/command_line.h"

#include <string>
#include <vector>

namespace quorbel {
namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Reads one argument starting at pos into arg and returns where it ended.
// Pairs of quotes in front of an argument are skipped, which is how an
// argument written as "" comes to be empty and end the count.
std::size_t NextArgument(std::string_view line, std::size_t pos, std::string& arg) {
  arg.clear();
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"') {
      pos += 2;
    } else {
      break;
    }
  }
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      arg += c;
    }
  }
  return pos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  // The command line is a C string: nothing after a NUL belongs to it.
  command_line = command_line.substr(0, command_line.find('\0'));
  std::string arg;
  std::size_t pos = NextArgument(command_line, 0, arg);  // the program itself
  std::vector<std::string> arguments;
  for (;;) {
    pos = NextArgument(command_line, pos, arg);
    if (arg.empty()) return arguments;
    arguments.push_back(arg);
  }
}

int CountCommandLineArguments(std::string_view command_line) {
  return static_cast<int>(SplitCommandLine(command_line).size());
}

int CountArguments(int argc, const char* const* argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') ++count;
  }
  return count;
}

}  // namespace quorbel
