// The application's error box.
#pragma once

#include <QString>

namespace quorbel::qt {

// Modal stop box titled "Quorbel" with a single OK button. It belongs to the
// application, not to a window, and disables every other window while it is
// up; afterwards the window that was active before gets the focus back.
// With close_after_ms the box closes itself after that long, as if its OK
// were pressed: an unattended run has nobody to answer it.
void ShowErrorBox(const QString& text, int close_after_ms = 0);

}  // namespace quorbel::qt
