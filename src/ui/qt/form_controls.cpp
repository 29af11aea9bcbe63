#include "ui/qt/form_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/form_design.h"
#include "ui/qt/form_style.h"

namespace quorbel::qt {
namespace {

constexpr std::array<BoxDesign, kBoxCount> kQtBoxes = BoxesFor(FormToolkit::kQt);

// A push button that Enter and the keypad's Enter press at once, as Space
// does on its release: a focused button answers Enter in the form framework
// and in every system's dialogs, not only in Qt's. (Qt's own way, a button
// that is "auto default", is meant for dialogs and in some styles draws the
// button otherwise.)
class FormButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

QCheckBox* MakeBox(QGroupBox& parent, QStyle& style, const QFont& font, BoxSlot slot) {
  const BoxDesign& design = kQtBoxes[slot];
  auto* box = new QCheckBox(QString::fromLatin1(design.caption), &parent);
  box->setObjectName(QString::fromLatin1(design.name));
  box->setStyle(&style);
  box->setFont(font);
  box->setGeometry(design.rect.left, design.rect.top, design.rect.width, design.rect.height);
  return box;
}

QPlainTextEdit* MakeReportView(QWidget& window) {
  auto* memo = new QPlainTextEdit(&window);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setAccessibleName(QString::fromLatin1(kReportAccessibleName));
  memo->setAccessibleDescription(QString::fromLatin1(kReportAccessibleDescription));
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Reached by a click but skipped by Tab.
  memo->setFocusPolicy(Qt::ClickFocus);
  // After setReadOnly, which would put the text cursor back.
  memo->setCursor(Qt::ArrowCursor);
  memo->viewport()->setCursor(Qt::ArrowCursor);
  // The window's least height (MainWindow) keeps the header and one drive
  // line of it in sight; the layout asks nothing more of it.
  memo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Stays only when creation fails before the first report.
  memo->setPlainText(QStringLiteral("Memo1"));
  return memo;
}

}  // namespace

std::array<QWidget*, 9> FormControls::bar() const {
  return {Panel2,
          Panel1,
          Button1,
          GroupBox1,
          boxes[kBoxHardDisk],
          boxes[kBoxRemovable],
          boxes[kBoxCdrom],
          boxes[kBoxRemote],
          boxes[kBoxUnknown]};
}

FormControls BuildFormControls(QWidget& window) {
  FormControls c;
  c.Memo1 = MakeReportView(window);

  c.Panel2 = new QWidget(&window);
  c.Panel2->setObjectName(QStringLiteral("Panel2"));
  c.Panel2->setFixedHeight(kBarHeight);

  c.GroupBox1 = new QGroupBox(c.Panel2);
  c.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  c.GroupBox1->setAccessibleName(QString::fromLatin1(kBoxGroupAccessibleName));
  c.GroupBox1->setAccessibleDescription(QString::fromLatin1(kBoxGroupAccessibleDescription));
  c.GroupBox1->setFixedWidth(kGroupBoxWidth);
  auto* box_style = new CheckBoxStyle;
  // Owned by the window, after the boxes that use it: they go first.
  box_style->setParent(&window);
  // From the window's form font, found once: each search for the Japanese
  // face asks fontconfig again.
  const QFont box_font = CheckBoxQFont(window.font());
  for (const BoxSlot slot : kBoxSlots) {
    c.boxes[slot] = MakeBox(*c.GroupBox1, *box_style, box_font, slot);
  }

  c.Panel1 = new QWidget(c.Panel2);
  c.Panel1->setObjectName(QStringLiteral("Panel1"));
  c.Panel1->setFixedWidth(kButtonPanelWidth);
  c.Button1 = new FormButton(QString::fromLatin1(kRefreshCaption), c.Panel1);
  c.Button1->setObjectName(QString::fromLatin1(kRefreshName));
  c.Button1->setGeometry(kRefreshRect.left, kRefreshRect.top, kRefreshRect.width,
                         kRefreshRect.height);
  c.Button1->setAutoDefault(false);

  auto* bar = new QHBoxLayout(c.Panel2);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  bar->addWidget(c.GroupBox1);
  bar->addStretch(1);
  bar->addWidget(c.Panel1);

  auto* form = new QVBoxLayout(&window);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  // Only the window's own least size limits it.
  form->setSizeConstraint(QLayout::SetNoConstraint);
  form->addWidget(c.Memo1, 1);
  form->addWidget(c.Panel2);

  // The bar first, REFRESH before the boxes; the boxes in their own order,
  // which is not the order they are drawn in.
  QWidget* previous = c.Button1;
  for (const BoxSlot slot : kBoxTabOrder) {
    QWidget::setTabOrder(previous, c.boxes[slot]);
    previous = c.boxes[slot];
  }
  return c;
}

}  // namespace quorbel::qt
