// The program's icon for its windows, built into the program so that a copy
// run from anywhere (a build tree, an unpacked package) shows it.
#pragma once

#include <QIcon>

namespace quorbel::qt {

// One image per size drawn for it (16 to 256 pixels), so small sizes are
// the sharp ones rather than a large image scaled down.
QIcon ProgramIcon();

}  // namespace quorbel::qt
