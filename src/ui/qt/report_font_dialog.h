// The font dialog of the pop-up menu's "Font" item: Qt's own dialog, the
// faces that draw the report's columns aligned only (ui/qt/aligned_families.h),
// with an Apply button that changes the report at once.
#pragma once

#include <QFont>
#include <functional>

class QFontDialog;
class QWidget;

namespace quorbel::qt {

using FontSetter = std::function<void(const QFont&)>;

// Runs the dialog modally from start. Apply calls set_font with the font
// shown and leaves the dialog open; OK calls it once more and closes;
// Cancel closes and takes nothing back from an earlier Apply.
void RunReportFontDialog(QWidget& owner, const QFont& start, const FontSetter& set_font);

// Where the dialog opens, by the form's rule (FontDialogPlace): centred
// across the screen, its top at a third of the height the dialog leaves
// free. outer is its size with the frame.
QPoint FontDialogPosition(const QRect& screen, const QSize& outer);

}  // namespace quorbel::qt
