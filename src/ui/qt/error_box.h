// The application's error box.
#pragma once

#include <QString>

namespace quorbel::qt {

// Modal stop box titled "Quorbel" with a single OK button. It belongs to the
// application, not to a window, and disables every other window while it is
// up; afterwards the window that was active before gets the focus back.
void ShowErrorBox(const QString& text);

}  // namespace quorbel::qt
