// The window module's one entry point, as the program loads it. The program
// itself links no window toolkit: it opens the module (quorbel-window.so)
// only when it is about to show a window, and finds this function by name.
//
// Contract:
// - Plain C types only, so that the program and the module share no C++
//   object. A change of parameters or meaning gets a new name (_v2); the
//   program then refuses a module that lacks the name it asks for.
// - program_name is argv[0]; argument_count is how many of the arguments
//   start the unattended run (their text means nothing more, so the toolkit
//   never sees them). settings_path and log_path are the two files' full
//   paths, already chosen by the program.
// - Before the toolkit is started the module checks that the display can be
//   opened. When it cannot, nothing has been started, no file has been
//   touched, the reason (one line, no newline, naming the display) is
//   written into reason and kWindowNoDisplay is returned: the caller decides
//   whether to go on without a window.
// - Otherwise the window runs until it closes and the process's exit status
//   is returned. Nothing is thrown out of it; errors have been shown already.
#pragma once

#include <cstddef>

extern "C" int quorbel_window_run_v1(char* program_name, int argument_count,
                                     const char* settings_path, const char* log_path, char* reason,
                                     std::size_t reason_size);

namespace quorbel {

using WindowRunFunction = decltype(&quorbel_window_run_v1);
inline constexpr char kWindowRunSymbol[] = "quorbel_window_run_v1";
inline constexpr char kWindowModuleFileName[] = "quorbel-window.so";

// Returned instead of an exit status when no window could be opened.
inline constexpr int kWindowNoDisplay = -1;

}  // namespace quorbel
