// Opening the window module (quorbel-window.so), so that the program itself
// links no window toolkit and runs without one where none is installed.
//
// The module is looked for only at absolute places fixed by the program's
// own file (/proc/self/exe): beside it, as in the build tree, then in
// ../lib/quorbel/, as installed. Never through a search path or the working
// directory, which a user other than the one who installed the program
// could fill.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/linux/window_entry.h"
#include "settings/program_files.h"

namespace quorbel {

// An opened module, closed with its owner.
class WindowModule {
 public:
  WindowModule() = default;
  WindowModule(void* handle, WindowRunFunction run) : handle_(handle), run_(run) {}
  WindowModule(WindowModule&& other) noexcept;
  WindowModule& operator=(WindowModule&& other) noexcept;
  WindowModule(const WindowModule&) = delete;
  WindowModule& operator=(const WindowModule&) = delete;
  ~WindowModule();

  explicit operator bool() const { return run_ != nullptr; }

  // The window, or kWindowNoDisplay with the reason in reason.
  int Run(char* program_name, int argument_count, const ProgramFiles& files, std::string& reason);

 private:
  void* handle_ = nullptr;
  WindowRunFunction run_ = nullptr;
};

struct WindowModuleLoad {
  WindowModule module;  // empty when it could not be opened
  std::string problem;  // then: what is missing and which Debian package has it
};

// Where the module is looked for, in order.
std::vector<std::string> WindowModulePaths(const std::string& program_directory);

// The first of the paths that exists, opened. A file that exists but cannot
// be opened ends the search: its failure is the one to report.
WindowModuleLoad LoadWindowModule(const std::vector<std::string>& paths);

// One line from the loader's message for a module that exists but would not
// open: which library is missing and the Debian package that provides it.
std::string DescribeOpenFailure(std::string_view loader_message);

}  // namespace quorbel
