// The system's own words for a Win32 error code ("Access is denied"), in
// UTF-8 and in the user's language, for the reason a message gives.
#pragma once

#include <string>

namespace quorbel {

// Without the line end and final period the system puts after it; empty
// when the system has no text for the code.
std::string SystemErrorText(unsigned long error);

}  // namespace quorbel
