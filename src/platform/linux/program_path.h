// Where the running program's own file is, as the kernel tells it: the
// settings and the log live beside it, and the window module is looked for
// from there.
#pragma once

#include <string>

namespace quorbel {

// The directory of the program's own file, absolute and with a trailing
// slash; empty when /proc cannot tell.
std::string ProgramDirectory();

}  // namespace quorbel
