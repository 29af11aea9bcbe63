/*
 * Finds the window module, opens it while the program runs and turns a failure into one message
 * for the user. LoadWindowModule tries the paths in order and stops at the first file that exists,
 * whether or not it opens. The resulting WindowModule owns the handle: Run calls the entry point
 * found in it, and the destructor closes it.
 */
#include "app/linux/window_module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

namespace quorbel {
namespace {

// The part of a loader message naming the library that was not found, as
// in "libQt6Widgets.so.6: cannot open shared object file: No such file...".
std::string_view MissingLibrary(std::string_view loader_message) {
  const std::size_t end = loader_message.find(": cannot open shared object file");
  if (end == std::string_view::npos) return {};
  std::string_view name = loader_message.substr(0, end);
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    // Keeps the file name alone, so that "/opt/libQt6Gui.so.6" still passes the libQt6 test in
    // DescribeOpenFailure.
    name.remove_prefix(slash + 1);
  }
  return name;
}

}  // namespace

WindowModule::WindowModule(WindowModule&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), run_(std::exchange(other.run_, nullptr)) {}

WindowModule& WindowModule::operator=(WindowModule&& other) noexcept {
  if (this != &other) {
    // Takes over the old handle and closes it on leaving this block, after the new one is in
    // place. The exchanges leave the other object empty, so no handle is closed twice.
    WindowModule closing(std::move(*this));
    handle_ = std::exchange(other.handle_, nullptr);
    run_ = std::exchange(other.run_, nullptr);
  }
  return *this;
}

WindowModule::~WindowModule() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

// Needs a loaded module: a moved-from object has no function to call.
int WindowModule::Run(char* program_name, int argument_count, const ProgramFiles& files,
                      std::string& reason) {
  char text[512] = "";
  const int status = run_(program_name, argument_count, files.settings_path.c_str(),
                          files.log_path.c_str(), text, sizeof text);
  // For any other status the caller's reason is left untouched.
  if (status == kWindowNoDisplay) reason = text;
  return status;
}

std::vector<std::string> WindowModulePaths(const std::string& program_directory) {
  // The directory must be absolute and end in a slash, since none is added: "/usr/bin/" gives
  // "/usr/bin/quorbel-window.so" first.
  if (program_directory.empty() || program_directory.front() != '/') return {};
  return {program_directory + kWindowModuleFileName,
          program_directory + "../lib/quorbel/" + kWindowModuleFileName};
}

std::string DescribeOpenFailure(std::string_view loader_message) {
  const std::string_view library = MissingLibrary(loader_message);
  // Qt's own libraries, and whatever they need in turn, all come with the
  // one package of Qt's widgets.
  if (library.starts_with("libQt6")) {
    return "Qt 6 is not installed (" + std::string(library) +
           " is missing; Debian package libqt6widgets6)";
  }
  if (!library.empty()) {
    return "the window needs " + std::string(library) +
           ", which is missing (Debian package libqt6widgets6 and its dependencies)";
  }
  return "the window module cannot be opened: " + std::string(loader_message);
}

WindowModuleLoad LoadWindowModule(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    // Kept mapped after closing: Qt may leave threads and exit handlers
    // behind that must not outlive their code.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // RTLD_NOW resolves functions during the open, so a missing symbol shows up here and not in
    // the middle of a run.
    if (handle == nullptr) {
      // dlerror may return null, and its text lasts only until a later loader call, so it is
      // copied into the message at once.
      const char* message = ::dlerror();
      return {{}, DescribeOpenFailure(message != nullptr ? message : "")};
    }
    void* entry = ::dlsym(handle, kWindowRunSymbol);
    if (entry == nullptr) {
      ::dlclose(handle);
      return {{},
              path + " is not this version's window module (it lacks " + kWindowRunSymbol +
                  "; Debian package quorbel)"};
    }
    return {WindowModule(handle, reinterpret_cast<WindowRunFunction>(entry)), ""};
  }
  return {{},
          std::string("the window module ") + kWindowModuleFileName +
              " is missing beside the program and in ../lib/quorbel/ (Debian package "
              "quorbel)"};
}

}  // namespace quorbel
