// The report font: faces that do not exist still draw fixed-pitch under
// their remembered name, and the font dialog's Apply, OK and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "ui/qt/report_font.h"
#include "ui/qt/report_font_dialog.h"
#include "window_fixture.h"

namespace quorbel::testing {
namespace {

// Drives the dialog that FontSize1Click opens and compares what it lists and confirms with what
// the report remembers and draws. A dialog test opens the window, sets up a ModalHand whose
// callback works the dialog's widgets, calls FontSize1Click, and then checks the values the
// callback stored. GetReportFont gives the remembered name and size, Drawn the font Qt found for
// them. The faces collected in SetUp serve as choices, and list contents are judged by
// AlignsColumns, which measures glyphs instead of asking the system. Dialog placement and the
// replacement of missing faces are also tested without a window.
class FontDialogTest : public QtWindowTest {
 protected:
  // Two fixed-pitch faces the dialog lists, other than the one in use.
  void SetUp() override {
    for (const QString& family : QFontDatabase::families()) {
      // Real faces only: aliases such as "Monospace" draw as some other face.
      if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family) &&
          QFontInfo(QFont(family)).family() == family) {
        faces_ << family;
      }
    }
    // Skipping in SetUp keeps the test body from running, so the tests may use faces_.at(0) and
    // faces_.at(1) without checking the size.
    if (faces_.size() < 2) GTEST_SKIP() << "fewer than two fixed-pitch faces installed";
  }
  QFont Pick(int face, int points) const {
    QFont font(faces_.at(face));
    font.setPointSize(points);
    return font;
  }
  static QPushButton* Button(QWidget& dialog, QDialogButtonBox::StandardButton which) {
    return dialog.findChild<QDialogButtonBox*>()->button(which);
  }
  static QPushButton* Apply(QWidget& dialog) {
    // Found by object name, not through the button box as OK and Cancel are, so the dialog's
    // button must keep the name "Apply".
    return dialog.findChild<QPushButton*>(QStringLiteral("Apply"));
  }
  // QFontInfo describes the font Qt matched, whereas the QFont itself would repeat the family
  // asked for, installed or not.
  QFontInfo Drawn() const { return QFontInfo(controls().Memo1->font()); }

  QStringList faces_;
};

TEST_F(FontDialogTest, ApplyChangesTheReportWhileTheDialogStaysOpenAndCancelKeepsIt) {
  Open();
  bool open_after_apply = false;
  ReportFont applied;
  ModalHand hand([&](QWidget& dialog) {
    auto& fonts = static_cast<QFontDialog&>(dialog);
    fonts.setCurrentFont(Pick(1, 14));
    Apply(fonts)->click();
    open_after_apply = fonts.isVisible();
    // Read before Cancel is clicked, so that the comparison after the dialog has closed shows
    // whether Cancel took the applied font back.
    applied = window->GetReportFont();
    Button(fonts, QDialogButtonBox::Cancel)->click();
  });

  window->FontSize1Click();

  // Without a dialog the callback's variables would still hold their starting values, and the
  // checks below would say nothing.
  ASSERT_EQ(hand.seen(), 1);
  EXPECT_TRUE(open_after_apply);
  EXPECT_EQ(applied, (ReportFont{faces_.at(1).toStdString(), 14}));
  EXPECT_EQ(window->GetReportFont(), applied);
  EXPECT_EQ(Drawn().family(), faces_.at(1));
  EXPECT_EQ(Drawn().pointSize(), 14);
}

TEST_F(FontDialogTest, OkSetsTheReportFontAndCancelAloneChangesNothing) {
  Open();
  const ReportFont before = window->GetReportFont();
  {
    // The block ends this hand before the next one is made for the second dialog.
    ModalHand cancel([&](QWidget& dialog) {
      static_cast<QFontDialog&>(dialog).setCurrentFont(Pick(0, 20));
      Button(dialog, QDialogButtonBox::Cancel)->click();
    });
    window->FontSize1Click();
  }
  EXPECT_EQ(window->GetReportFont(), before);
  // The name a newly opened window remembers, whatever face it is drawn with.
  EXPECT_EQ(window->GetReportFont().name, "Terminal");
  {
    ModalHand ok([&](QWidget& dialog) {
      static_cast<QFontDialog&>(dialog).setCurrentFont(Pick(1, 16));
      Button(dialog, QDialogButtonBox::Ok)->click();
    });
    window->FontSize1Click();
  }
  EXPECT_EQ(window->GetReportFont(), (ReportFont{faces_.at(1).toStdString(), 16}));
  EXPECT_EQ(Drawn().family(), faces_.at(1));
  EXPECT_EQ(Drawn().pointSize(), 16);
}

// Whether a face draws a report's columns aligned: its own glyphs, the
// narrowest and the widest letters and the digits as wide as a space.
bool AlignsColumns(const QString& family) {
  QFont font(family);
  // A large size makes small differences in width stand out against the tolerance. If a space is
  // 24 pixels wide, four are 96, and each sample of four characters must measure between 95.95 and
  // 96.05.
  font.setPixelSize(40);
  // Otherwise Qt would fill in missing glyphs from other faces, and the widths measured would not
  // be this face's own.
  font.setStyleStrategy(QFont::NoFontMerging);
  const QFontMetricsF metrics(font);
  const QString samples[] = {QStringLiteral("iiii"), QStringLiteral("WWWW"), QStringLiteral("0000"),
                             QStringLiteral("(%):")};
  const qreal spaces = metrics.horizontalAdvance(QStringLiteral("    "));
  for (const QString& sample : samples) {
    for (const QChar character : sample) {
      if (!metrics.inFont(character)) return false;
    }
    if (std::abs(metrics.horizontalAdvance(sample) - spaces) > 0.05) return false;
  }
  // Widths that are all zero would agree with one another, yet align nothing.
  return spaces > 0;
}

// The faces the dialog's family list shows, in its order.
QStringList ShownFamilies(QWidget& dialog) {
  QStringList shown;
  const QList<QListView*> lists = dialog.findChildren<QListView*>();
  if (lists.isEmpty()) return shown;
  // The first list view is taken as the family list; the restart test relies on the same order,
  // with styles second and sizes third.
  const QListView& list = *lists.front();
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    // A hidden row stays in the model and is counted by rowCount, so it has to be left out here.
    if (!list.isRowHidden(row)) shown << list.model()->index(row, 0).data().toString();
  }
  return shown;
}

// The current row can be one the filter has hidden; that counts as no face and gives an empty
// string. The dialog must have at least one list view, as front() is called unchecked.
QString CurrentFamilyRow(QWidget& dialog) {
  const QListView& list = *dialog.findChildren<QListView*>().front();
  const QModelIndex now = list.currentIndex();
  if (!now.isValid() || list.isRowHidden(now.row())) return {};
  return now.data().toString();
}

// Picks a writing system in the dialog's combo box, as a click on it does.
void PickWritingSystem(QWidget& dialog, QFontDatabase::WritingSystem system) {
  auto* combo = dialog.findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  // The writing system's enum value serves as the row number, so the combo box must have more rows
  // than that value. A failed assertion leaves this helper, not the calling test.
  ASSERT_GT(combo->count(), static_cast<int>(system));
  combo->setCurrentIndex(static_cast<int>(system));
  // Setting the index from code does not emit activated, which Qt keeps for the user's own choice,
  // so it is sent by hand.
  Q_EMIT combo->activated(static_cast<int>(system));
}

// Faces whose CJK glyphs are twice as wide are not of fixed pitch to the
// system, yet draw the report aligned: they are listed beside the others,
// each once. The Japanese writing system once emptied the list, and OK then
// applied the application's proportional font.
TEST_F(FontDialogTest, ListsTheAlignedFacesOfEveryWritingSystemAndAppliesOnlyThose) {
  Open();
  // A known, listed face to start from, so that a report left alone can be recognised afterwards.
  window->SetReportFont({faces_.at(0).toStdString(), 10});
  QStringList any;
  QStringList japanese;
  QString picked;
  bool open_after_ok = false;
  ModalHand hand([&](QWidget& dialog) {
    any = ShownFamilies(dialog);
    PickWritingSystem(dialog, QFontDatabase::Japanese);
    japanese = ShownFamilies(dialog);
    picked = CurrentFamilyRow(dialog);
    Button(dialog, QDialogButtonBox::Ok)->click();
    open_after_ok = dialog.isVisible();
    // If OK was refused, the dialog is still open and has to be closed some other way before
    // FontSize1Click can return.
    if (open_after_ok) Button(dialog, QDialogButtonBox::Cancel)->click();
  });
  window->FontSize1Click();
  ASSERT_EQ(hand.seen(), 1);

  for (const QString& family : any) {
    EXPECT_TRUE(AlignsColumns(family)) << family.toStdString() << " is listed";
    EXPECT_EQ(any.count(family), 1) << family.toStdString() << " is listed more than once";
  }
  // The aligned faces come in addition to those the system itself calls fixed-pitch, which must
  // all still be there.
  for (const QString& family : faces_) EXPECT_TRUE(any.contains(family)) << family.toStdString();
  const QStringList installed = QFontDatabase::families();
  for (const char* wide : {"IPAGothic", "Noto Sans Mono CJK JP"}) {
    const QString family = QString::fromLatin1(wide);
    // A face that is not installed cannot be expected in the list. The proportional faces below
    // need no such check, since they must be absent either way.
    if (!installed.contains(family)) continue;
    EXPECT_TRUE(any.contains(family)) << wide << " draws aligned and is not listed";
    EXPECT_TRUE(japanese.contains(family)) << wide << " is not listed for Japanese";
  }
  for (const char* proportional : {"DejaVu Sans", "IPAPGothic", "Noto Sans CJK JP"}) {
    EXPECT_FALSE(any.contains(QString::fromLatin1(proportional))) << proportional;
    EXPECT_FALSE(japanese.contains(QString::fromLatin1(proportional))) << proportional;
  }

  for (const QString& family : japanese) {
    EXPECT_TRUE(AlignsColumns(family)) << family.toStdString() << " is listed for Japanese";
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
        << family.toStdString();
  }
  // Which branch applies depends on the installed fonts: with no aligned Japanese face OK must be
  // refused, otherwise it must take the face of the current visible row.
  if (japanese.isEmpty()) {
    // Nothing offered: OK waits and the report keeps its face.
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(window->GetReportFont().name, faces_.at(0).toStdString());
  } else {
    EXPECT_TRUE(japanese.contains(picked)) << "the dialog shows " << picked.toStdString();
    EXPECT_FALSE(open_after_ok);
    EXPECT_EQ(window->GetReportFont().name, picked.toStdString());
    EXPECT_TRUE(AlignsColumns(Drawn().family())) << Drawn().family().toStdString();
  }
}

// A writing system none of whose faces draws aligned leaves the list empty:
// neither OK nor Apply takes the face the dialog then shows.
TEST_F(FontDialogTest, WithNoFaceListedNeitherOkNorApplyChangesTheReport) {
  // Any stands for "none found". The loop overwrites bare on each hit, so the last writing system
  // without an aligned face is the one used.
  QFontDatabase::WritingSystem bare = QFontDatabase::Any;
  for (const QFontDatabase::WritingSystem system : QFontDatabase::writingSystems()) {
    bool any_aligned = false;
    for (const QString& family : QFontDatabase::families(system)) {
      if (AlignsColumns(family)) any_aligned = true;
    }
    if (!any_aligned) bare = system;
  }
  if (bare == QFontDatabase::Any) GTEST_SKIP() << "every writing system has an aligned face";
  Open();
  const ReportFont before{faces_.at(0).toStdString(), 11};
  window->SetReportFont(before);
  QStringList shown;
  // The starting values of the two flags are the opposite of what is expected, so a callback that
  // stops early cannot pass.
  bool ok_enabled = true;
  bool open_after_ok = false;
  ReportFont after_apply;
  ModalHand hand([&](QWidget& dialog) {
    PickWritingSystem(dialog, bare);
    shown = ShownFamilies(dialog);
    ok_enabled = Button(dialog, QDialogButtonBox::Ok)->isEnabled();
    Apply(dialog)->click();
    // Read between the two clicks, so that a change made by Apply is not blamed on OK.
    after_apply = window->GetReportFont();
    // Clicking a disabled button does nothing in Qt, so the dialog should stay open here.
    Button(dialog, QDialogButtonBox::Ok)->click();
    open_after_ok = dialog.isVisible();
    if (open_after_ok) Button(dialog, QDialogButtonBox::Cancel)->click();
  });
  window->FontSize1Click();
  ASSERT_EQ(hand.seen(), 1);
  EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(", ")).toStdString();
  EXPECT_FALSE(ok_enabled);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(after_apply, before);
  EXPECT_EQ(window->GetReportFont(), before);
}

TEST_F(FontDialogTest, ListsFixedPitchFacesStartsFromTheDrawnFontAndOffersNoEffects) {
  Open();
  window->SetReportFont({"Terminal", 11});
  QFont start;
  QStringList shown;
  bool native = true;
  bool effects_shown = false;
  int sample_height = 0;
  ModalHand hand([&](QWidget& dialog) {
    auto& fonts = static_cast<QFontDialog&>(dialog);
    start = fonts.currentFont();
    shown = ShownFamilies(fonts);
    // The option must be set, because the helpers look for Qt's own child widgets, which a native
    // dialog does not provide.
    native = !fonts.testOption(QFontDialog::DontUseNativeDialog);
    for (QWidget* check : fonts.findChildren<QCheckBox*>()) {
      // Checks visibility, not existence: the check boxes may be there as long as they are hidden.
      if (check->isVisible()) effects_shown = true;
    }
    for (QLineEdit* sample : fonts.findChildren<QLineEdit*>()) {
      // The sample is told from the other line edits by its parent, a group box. If none is found
      // the height stays 0 and the check below fails.
      if (sample->parentWidget()->inherits("QGroupBox")) sample_height = sample->height();
    }
    Button(fonts, QDialogButtonBox::Cancel)->click();
  });
  window->FontSize1Click();
  EXPECT_FALSE(shown.isEmpty());
  for (const QString& family : shown) EXPECT_TRUE(AlignsColumns(family)) << family.toStdString();
  EXPECT_TRUE(shown.contains(Drawn().family()));
  EXPECT_FALSE(native);
  // The dialog starts from the face actually drawn, not from the remembered name "Terminal", but
  // with the remembered size.
  EXPECT_EQ(start.family(), Drawn().family());
  EXPECT_EQ(start.pointSize(), 11);
  EXPECT_FALSE(effects_shown);
  EXPECT_GT(sample_height, 10) << "the sample is squeezed";
}

TEST_F(FontDialogTest, OpensCentredAcrossTheScreenAThirdOfTheWayDown) {
  Open();
  QRect frame;
  ModalHand hand([&](QWidget& dialog) {
    // Includes the window's frame, so it is the decorated window that has to be centred.
    frame = dialog.frameGeometry();
    Button(dialog, QDialogButtonBox::Cancel)->click();
  });
  window->FontSize1Click();
  const QRect screen = window->screen()->geometry();
  // One pixel of tolerance absorbs the rounding of the integer division.
  EXPECT_NEAR(frame.left() - screen.left(), (screen.width() - frame.width()) / 2, 1);
  EXPECT_NEAR(frame.top() - screen.top(), (screen.height() - frame.height()) / 3, 1);
}

TEST(FontDialogPosition, CentresAndPutsTheTopAtAThirdOfWhatIsLeft) {
  struct Case {
    QRect screen;
    QSize dialog;
    QPoint expected;
  };
  // In the first case 1280 - 803 leaves 477, half of which is 238, and 800 - 390 leaves 410, a
  // third of which is 136. The third case adds the screen's own left edge of 1280. A dialog larger
  // than the screen is not pushed back inside: 640 - 700 gives -30 and 480 - 540 gives -20.
  const Case cases[] = {
      {{0, 0, 1280, 800}, {803, 390}, {238, 136}},
      {{0, 0, 800, 600}, {800, 600}, {0, 0}},
      {{1280, 0, 1920, 1080}, {600, 480}, {1280 + 660, 200}},
      {{0, 0, 640, 480}, {700, 540}, {-30, -20}},  // larger than the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qt::FontDialogPosition(c.screen, c.dialog), c.expected)
        << c.screen.x() << "," << c.screen.width() << "x" << c.screen.height();
  }
}

TEST(ReportQFont, MissingFacesDrawFixedPitchAtTheirSize) {
  struct Case {
    const char* name;
    int points;
  };
  const Case cases[] = {{"Terminal", 10}, {"Courier New", 9}, {"No Such Face At All", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QFontInfo drawn(qt::ReportQFont({c.name, c.points}));
    EXPECT_TRUE(drawn.fixedPitch()) << drawn.family().toStdString();
    EXPECT_EQ(drawn.pointSize(), c.points);
  }
}

// Picks a row of one of the dialog's lists by its text, as a click does.
bool PickInList(QListView& list, const QString& text) {
  // Searches from the first row for one exact match. The search runs on the model, so it would
  // find hidden rows too. Without a match the selection stays as it was and the caller gets false.
  const QModelIndexList found =
      list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  list.setCurrentIndex(found.front());
  return true;
}

// What the user saw when confirming, and what the report then draws.
struct Look {
  QString family;
  QString style;
  bool italic;
  int weight;
  int points;
};

// GoogleTest finds this through the namespace of Look and uses it in failure messages in place of
// raw bytes.
void PrintTo(const Look& look, std::ostream* out) {
  *out << look.family.toStdString() << " '" << look.style.toStdString() << "' "
       << (look.italic ? "italic " : "upright ") << look.weight << " " << look.points << "pt";
}

Look LookOf(const QFontInfo& drawn) {
  return {drawn.family(), drawn.styleName(), drawn.italic(), drawn.weight(), drawn.pointSize()};
}

// The style name is left out and serves the messages alone: the confirmed one is the text of the
// dialog's list, the drawn one comes from QFontInfo, and the two need not be worded alike.
bool operator==(const Look& a, const Look& b) {
  return a.family == b.family && a.italic == b.italic && a.weight == b.weight &&
         a.points == b.points;
}

// The dialog's entries for a face: its name, or its name with a foundry
// ("Nimbus Mono PS [urw]") where two foundries make it.
QStringList EntriesFor(const QStringList& faces, const QString& face) {
  QStringList entries;
  for (const QString& entry : faces) {
    // The space and bracket belong to the prefix, so "Nimbus Mono PS [urw]" matches "Nimbus Mono
    // PS" but a longer family name that merely begins the same way does not.
    if (entry == face || entry.startsWith(face + QStringLiteral(" ["))) entries << entry;
  }
  return entries;
}

// Faces whose style names differ ("Book" against "Regular"), and a face
// that two foundries make with different styles: the style of the face left
// behind must not decide how the new one is drawn, neither now nor after the
// next start.
TEST_F(FontDialogTest, ChoiceFromAFaceWithOtherStyleNamesIsDrawnAsConfirmedAndAfterRestart) {
  struct Case {
    const char* from;
    const char* to;
    int points;
  };
  const Case cases[] = {
      {"DejaVu Sans Mono", "Nimbus Mono PS", 14},
      {"Nimbus Mono PS", "DejaVu Sans Mono", 12},
      {"DejaVu Sans Mono", "Liberation Mono", 14},
      {"Liberation Mono", "Nimbus Mono PS", 11},
  };
  Open();
  int tried = 0;
  for (const Case& c : cases) {
    const QStringList from = EntriesFor(faces_, QString::fromLatin1(c.from));
    for (const QString& to : EntriesFor(faces_, QString::fromLatin1(c.to))) {
      // Without the starting face there is nothing to switch from. This leaves the inner loop, and
      // the next case is still tried.
      if (from.isEmpty()) break;
      ++tried;
      SCOPED_TRACE(std::string(c.from) + " to " + to.toStdString());
      window->SetReportFont({c.from, 10});
      Look confirmed{};
      ModalHand hand([&](QWidget& dialog) {
        const QList<QListView*> lists = dialog.findChildren<QListView*>();
        ASSERT_EQ(lists.size(), 3) << "family, style and size lists";
        ASSERT_TRUE(PickInList(*lists[0], to));
        ASSERT_TRUE(PickInList(*lists[2], QString::number(c.points)));
        const QFont shown = static_cast<QFontDialog&>(dialog).currentFont();
        // Resolves the dialog's font just before OK, so the comparisons are between fonts as
        // drawn, not as requested.
        confirmed = LookOf(QFontInfo(shown));
        confirmed.style = lists[1]->currentIndex().data().toString();
        Button(dialog, QDialogButtonBox::Ok)->click();
      });
      window->FontSize1Click();
      ASSERT_EQ(hand.seen(), 1);
      // Where two foundries make the face, the font must come from the entry picked, with the
      // foundry in its name.
      EXPECT_EQ(confirmed.family, to);
      EXPECT_FALSE(confirmed.italic)
          << "the dialog offered a slanted style: " << confirmed.style.toStdString();
      EXPECT_EQ(LookOf(Drawn()), confirmed) << "drawn otherwise than confirmed";
      // Imitates the next start by building the font anew from the remembered name and size,
      // without anything the dialog's QFont may have carried along.
      const QFontInfo after_restart(qt::ReportQFont(window->GetReportFont()));
      EXPECT_EQ(LookOf(after_restart), confirmed) << "drawn otherwise after the next start";
    }
  }
  // Counts the pairs really run; with none, the test reports a skip instead of passing without a
  // check.
  if (tried == 0) GTEST_SKIP() << "none of the faces with differing style names is installed";
}

TEST_F(FontDialogTest, RemembersTheFaceNameItWasGivenEvenWhenAnotherIsDrawn) {
  Open();
  // Sizes of 0 and -4 must also come back unchanged. For the drawn font the pitch is checked but
  // not the size, as those two are no sizes to draw at.
  for (const ReportFont& font : {ReportFont{"Terminal", 10}, ReportFont{"No Such Face", 12},
                                 ReportFont{"Terminal", 0}, ReportFont{"Terminal", -4}}) {
    SCOPED_TRACE(font.name + " " + std::to_string(font.size));
    window->SetReportFont(font);
    EXPECT_EQ(window->GetReportFont(), font);
    EXPECT_TRUE(Drawn().fixedPitch());
  }
}

}  // namespace
}  // namespace quorbel::testing
