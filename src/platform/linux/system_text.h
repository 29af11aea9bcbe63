// What the system says about a failure and where the user's home is, in the
// forms the program's messages and directories need.
#pragma once

#include <string>

namespace quorbel {

// The system's own words for an errno value ("No space left on device"),
// for the reason a message gives.
std::string SystemErrorText(int error);

// Is the system short of what a call needed (descriptors, memory,
// processes), rather than the thing asked about at fault? A drive that
// could not be measured for such a reason says nothing about the drive.
bool SystemIsShort(int error);

// The user's home directory: $HOME when set, else the password database's
// entry for the user running the program (a cron job or a service may run
// without HOME). Empty when neither says.
std::string HomeDirectory();

}  // namespace quorbel
