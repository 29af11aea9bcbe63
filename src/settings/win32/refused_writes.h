// Whether a file may be written, asked before replacing or updating it.
#pragma once

#include <string>

namespace quorbel {

// True when a file is at the path (UTF-8) but may not be written: read-only,
// a directory, or held by another program. Creating the file anew fails
// there, while renaming another over it, and on some systems the profile
// calls, would go ahead; a read-only file is how a user freezes it. False
// when nothing is there yet. When it refuses, error (when given) receives
// the system's code for why.
bool ExistingFileRefusesWrites(const std::string& path, unsigned long* error = nullptr);

}  // namespace quorbel
