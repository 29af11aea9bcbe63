// The main window's controls and where they sit: the report view above, the
// bar along the bottom with the category boxes on the left and REFRESH on
// the right, as the form's design (ui/form_design.h) places them. Positions
// and sizes are device-independent pixels.
#pragma once

#include <array>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quorbel::qt {

struct FormControls {
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* Panel2 = nullptr;  // the bottom bar
  QWidget* Panel1 = nullptr;  // its right end, holding REFRESH
  QGroupBox* GroupBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* CBVHD = nullptr;
  QCheckBox* CBVRV = nullptr;
  QCheckBox* CBVCD = nullptr;
  QCheckBox* CBVRT = nullptr;
  QCheckBox* CBVUN = nullptr;

  // Left to right on the bar.
  std::array<QCheckBox*, 5> boxes() const { return {CBVHD, CBVRV, CBVCD, CBVRT, CBVUN}; }
  // Everything on the bar that opens its pop-up menu.
  std::array<QWidget*, 9> bar() const;
};

// Creates the controls as children of window and lays them out. The window
// already carries the form's font (FormQFont), which the boxes narrow.
FormControls BuildFormControls(QWidget& window);

}  // namespace quorbel::qt
