// The real window in this process, over the window logic with a fake drive
// source and a profile held in memory.
#include "ui/win32/main_window.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "drives/fake_drive_source.h"
#include "platform/win32/ansi_text.h"
#include "settings/fake_profile.h"
#include "support/inline_letter_workers.h"
#include "support/scratch_dir.h"
#include "ui/main_form.h"
#include "ui/win32/form_layout.h"
#include "ui/win32/window_dpi.h"

namespace quorbel {
namespace {

using testing::FakeDriveSource;
using testing::MountedDrive;
using testing::ScratchDir;

using Stored = std::map<std::pair<std::string, std::string>, std::string>;

// Reads from and writes to a map the test keeps, which outlives every
// profile the window logic opens and releases.
class MapProfile : public Profile {
 public:
  // The path is only kept for Path(); no file is opened for it. Profiles made with different paths
  // therefore share one set of entries, the map behind stored.
  MapProfile(Stored& stored, std::string path) : stored_(stored), path_(std::move(path)) {}
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    // The pair must match exactly, letter case included. The fallback stands in only for a missing
    // key: one stored with an empty value comes back empty.
    const auto found = stored_.find({std::string(section), std::string(key)});
    return found == stored_.end() ? std::string(fallback) : found->second;
  }
  SectionLines ReadSection(std::string_view section) override {
    // The map is sorted by section and then by key, so the lines come out in key order, not in the
    // order they were written. The third part of a line is rebuilt as key=value.
    SectionLines lines;
    for (const auto& [place, value] : stored_) {
      if (place.first == section)
        lines.push_back({place.second, value, place.second + "=" + value});
    }
    return lines;
  }
  std::vector<std::string> SectionNames() override {
    std::vector<std::string> names;
    for (const auto& [place, value] : stored_) {
      // Sorting puts the entries of one section side by side, so comparing with the last name
      // added is enough to list each section once.
      if (names.empty() || names.back() != place.first) names.push_back(place.first);
    }
    return names;
  }
  bool WriteEntries(const std::vector<ProfileEntry>& entries) override {
    // Entries overwrite or add one by one and leave the other keys alone. The result is true even
    // for an empty list, so a failed write is not something these tests can produce.
    for (const ProfileEntry& entry : entries) stored_[{entry.section, entry.key}] = entry.value;
    return true;
  }
  const std::string& Path() const override { return path_; }

 private:
  Stored& stored_;
  std::string path_;
};

// The window belongs to this process, so GetWindowTextW sends it WM_GETTEXT and can read an edit
// control's contents, not just a title. Text beyond 4095 characters is cut; a failed call leaves
// the zeroed buffer, which gives an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  GetWindowTextW(window, text, 4096);
  return text;
}

// A failed call gives an empty string, as the buffer starts zeroed. Names beyond 63 characters are
// cut, far more than the class names compared here need.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The rectangle in the parent's client coordinates.
RECT PlaceOf(HWND window) {
  // GetWindowRect answers in screen coordinates. Mapping from nullptr means from the screen, and
  // the count of 2 treats the rectangle as two points, its top left and bottom right corners.
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// RECT has no comparison of its own. All four edges must match, so a control of the right size in
// the wrong place still differs.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes left,top and then right,bottom, not a width and height: a box from 8,16 to 81,33 reads
// "8,16 81,33".
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Runs the real window and form over fake drives and an in-memory profile. A test first fills
// stored_ and changes the drives if it needs to, then calls Open, then sends messages to the
// controls and looks at the windows, the scan counter or stored_. Settings put into stored_ after
// Open come too late for the creation sequence.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    // Total, then free: the report shows this drive as 3000k in all, 2000k used and 1000k free, so
    // its k is a thousand. D has a type but no sizes, and E is wholly free.
    source_['C'] = MountedDrive(kDriveFixed, 3000000, 1000000);
    source_['D'].type = kDriveCdrom;
    source_['E'] = MountedDrive(kDriveRemovable, 2000000, 2000000);
  }

  // Creates the window and runs the creation sequence, as the entry point does.
  void Open(int arguments = 0) {
    // The names are appended directly, so the directory needs its trailing separator. The log is a
    // real file in the scratch directory, while the settings path only reaches MapProfile.
    const std::string directory = WideToUtf8(dir_.path().wstring()) + "\\";
    form_ = std::make_unique<TForm1>(
        window_, workers_, ProgramFiles{directory + "QUORBEL.INI", directory + "QUORBEL.LOG"},
        arguments, testing::WithProfiles([this](const std::string& path) {
          ++opened_;
          return std::make_unique<MapProfile>(stored_, path);
        }));
    // Attached before Create, because creating a window already sends it messages before the call
    // returns.
    window_.Attach(*form_);
    // A failed assertion returns from Open only, not from the test that called it, so the lines
    // after Open would still run.
    ASSERT_TRUE(window_.Create());
    // Brings in the stored settings and makes the first scan, so right after Open the source's
    // scan count is 1 and the report is filled.
    form_->FormCreate();
  }

  HWND Control(int id) const { return FindDescendant(window_.hwnd(), id); }

  // Searches depth first, checking each child before the windows inside it. GetDlgItem would not
  // do, since it looks at direct children only, while the boxes sit in the bar and REFRESH in a
  // panel within the bar. The parent itself is not tested; nullptr means no such id.
  static HWND FindDescendant(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(child) == id) return child;
      if (HWND inner = FindDescendant(child, id)) return inner;
    }
    return nullptr;
  }

  HWND Box(BoxSlot slot) const { return Control(BoxControlId(slot)); }

  std::wstring Report() const { return TextOf(Control(kIdReport)); }
  // The report's font as the view draws with it.
  LOGFONTA ReportFontInUse() const {
    // The ANSI structure holds the face name as narrow characters. The handle stays the view's, so
    // it must not be deleted here.
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageW(Control(kIdReport), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    return font;
  }

  ScratchDir dir_;
  FakeDriveSource source_;
  testing::InlineLetterWorkers workers_{source_};  // the fake always answers
  Stored stored_;
  int opened_ = 0;
  MainWindow window_{GetModuleHandleW(nullptr)};
  // Built in Open rather than in the constructor, so that a test can fill stored_ first. As the
  // last member it is destroyed first, while the window, the workers and the map it was built with
  // still exist.
  std::unique_ptr<TForm1> form_;
};

// Stands for "48 pixels left of the work area's right edge".
constexpr LONG kFromRight = 1 << 30;

struct ControlCase {
  int id;
  int parent_id;  // 0: the main window
  const wchar_t* window_class;
  // nullptr leaves the text unchecked, as for the report, whose text is the drive listing; an
  // empty string demands an empty caption.
  const wchar_t* caption;
};

TEST_F(MainWindowTest, ControlsHaveTheirClassesCaptionsAndPlaces) {
  // 500 is above the least width of 450, so the window keeps it.
  stored_[{"Window", "Width"}] = "500";
  stored_[{"Window", "Height"}] = "300";
  Open();
  RECT client{};
  GetClientRect(window_.hwnd(), &client);
  // The bar hangs on the bottom edge and REFRESH's panel on the right one, so their places are
  // worked out from the client area, which depends on the thickness of the window's frame.
  const int w = client.right, h = client.bottom;

  const std::array<ControlCase, 10> cases{{
      {kIdReport, 0, L"Edit", nullptr},
      {kIdBar, 0, L"Quorbel", L""},
      {kIdPanel, kIdBar, L"Quorbel", L""},
      {kIdGroup, kIdBar, L"Button", L""},
      {kIdRefresh, kIdPanel, L"Button", L"REFRESH"},
      {BoxControlId(kBoxHardDisk), kIdBar, L"Button", L"HardDisk"},
      {BoxControlId(kBoxRemovable), kIdBar, L"Button", L"Removable"},
      {BoxControlId(kBoxCdrom), kIdBar, L"Button", L"CD-ROM"},
      {BoxControlId(kBoxRemote), kIdBar, L"Button", L"Remote"},
      {BoxControlId(kBoxUnknown), kIdBar, L"Button", L"Unknown"},
  }};
  // Unknown is 69 wide here, not the 65 of the Qt window: its caption would
  // be cut in a face wider than MS P Gothic's bitmaps.
  std::map<int, RECT> expected{
      {kIdReport, {0, 0, w, h - 41}},
      {kIdBar, {0, h - 41, w, h}},
      {kIdPanel, {w - 70, 0, w, 41}},
      {kIdGroup, {0, 0, 369, 41}},
      {kIdRefresh, {2, 10, 67, 35}},
      {BoxControlId(kBoxHardDisk), {8, 16, 81, 33}},
      {BoxControlId(kBoxRemovable), {80, 16, 161, 33}},
      {BoxControlId(kBoxCdrom), {160, 16, 233, 33}},
      {BoxControlId(kBoxRemote), {232, 16, 297, 33}},
      {BoxControlId(kBoxUnknown), {296, 16, 365, 33}},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.id);
    HWND control = Control(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), c.parent_id == 0 ? window_.hwnd() : Control(c.parent_id));
    // Window class names ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), c.window_class), 0) << ClassOf(control).c_str();
    if (c.caption != nullptr) {
      EXPECT_EQ(TextOf(control), c.caption);
    }
    EXPECT_TRUE(SameRect(PlaceOf(control), expected[c.id])) << Describe(PlaceOf(control));
    // IsWindowVisible is true only if every ancestor is visible as well. The second half lets the
    // check pass while the main window itself is hidden.
    EXPECT_TRUE(IsWindowVisible(control) || !IsWindowVisible(window_.hwnd()));
  }
}

TEST_F(MainWindowTest, BoxesAreAutoCheckBoxesAndTheReportAWrappingReadOnlyView) {
  Open();
  for (int slot = 0; slot < kBoxCount; ++slot) {
    const LONG style = GetWindowLongW(Box(static_cast<BoxSlot>(slot)), GWL_STYLE);
    // Button types are numbers in the low bits of the style, not separate flags, so the bits are
    // masked out and compared as a whole.
    EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_TRUE(style & WS_TABSTOP);
  }
  const LONG report = GetWindowLongW(Control(kIdReport), GWL_STYLE);
  EXPECT_TRUE(report & ES_MULTILINE);
  EXPECT_TRUE(report & ES_READONLY);
  EXPECT_TRUE(report & WS_VSCROLL);
  EXPECT_FALSE(report & WS_HSCROLL);
  EXPECT_FALSE(report & ES_AUTOHSCROLL) << "long lines wrap";
  // The report is left out of the tab order, which holds only REFRESH and the five boxes.
  EXPECT_FALSE(report & WS_TABSTOP);
}

TEST_F(MainWindowTest, TabOrderIsRefreshThenTheBoxesInTheFormsOrder) {
  Open();
  const std::array<HWND, 6> order{Control(kIdRefresh), Box(kBoxHardDisk), Box(kBoxUnknown),
                                  Box(kBoxRemovable),  Box(kBoxRemote),   Box(kBoxCdrom)};
  // The remainder closes the ring: after the last item, at index 5, comes (5 + 1) % 6 = 0, which
  // is REFRESH. The items lie inside the bar and its panel, and GetNextDlgTabItem enters such
  // containers only if they have WS_EX_CONTROLPARENT.
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(window_.hwnd(), order[i], FALSE), order[(i + 1) % order.size()])
        << "after item " << i;
  }
}

// Holds keys down as this thread's keyboard state, which is what the view
// reads while it handles a key.
class HeldKeys {
 public:
  // Starts from the present state, so keys not listed keep theirs. The high bit, 0x80, marks a key
  // as down. Codes must lie within 0 to 255, the size of the table.
  explicit HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_.data());
    std::array<BYTE, 256> held = saved_;
    for (const int key : keys) held[static_cast<std::size_t>(key)] = 0x80;
    SetKeyboardState(held.data());
  }
  // Restoring in the destructor keeps one case's keys from being held during the next, also when a
  // block is left early.
  ~HeldKeys() { SetKeyboardState(saved_.data()); }
  // A copy would put the saved state back a second time, perhaps over keys that another object
  // holds by then.
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  std::array<BYTE, 256> saved_{};
};

TEST_F(MainWindowTest, CtrlASelectsTheWholeReportAndNothingElseDoes) {
  Open();
  HWND report = Control(kIdReport);
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(report));
  ASSERT_GT(length, 0u);
  // An initializer_list does not own its elements. They last as long as the cases array because
  // the braces that initialize it also create them; a list assigned later would dangle.
  struct Case {
    std::initializer_list<int> held;
    bool selects_all;
  };
  const Case cases[] = {
      {{VK_CONTROL}, true},
      {{}, false},
      {{VK_CONTROL, VK_SHIFT}, false},
      {{VK_CONTROL, VK_MENU}, false},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty selection at the front, so a selection left by the case
    // before cannot count as its result.
    SendMessageW(report, EM_SETSEL, 0, 0);
    {
      const HeldKeys held(c.held);
      SendMessageW(report, WM_KEYDOWN, 'A', 1);
      // The messages go straight to the view, without TranslateMessage, so the character has to be
      // sent by hand. Ctrl+A arrives as the control character 0x01; the one case with a single
      // held key is the Ctrl case, and the others send a plain letter.
      SendMessageW(report, WM_CHAR, c.held.size() == 1 ? 0x01 : 'a', 1);
      SendMessageW(report, WM_KEYUP, 'A', 0xC0000001);
    }
    // Start values that cannot pass for a full selection, in case EM_GETSEL leaves them untouched.
    DWORD start = 1, end = 0;
    SendMessageW(report, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // Selecting everything means from 0 to the text's length. The other cases only require that
    // the selection is not the whole text.
    EXPECT_EQ(start == 0 && end == length, c.selects_all)
        << c.held.size() << " keys held: selection " << start << "-" << end << " of " << length;
  }
  // A typed letter replaces the selection in an edit control that accepts input, so a view that
  // took the keys as text would have lost its header.
  EXPECT_NE(Report().find(L"Drive   Total"), std::wstring::npos) << "the keys changed the report";
}

// Stored bounds, and where the window opens on this screen's work area:
// positions as offsets from the work area's corners.
struct OffScreenCase {
  const char* name;
  // Used as it stands, except that an x of kFromRight is replaced once the work area is known.
  POINT stored;
  bool moved;  // else opens exactly as stored
};

// googletest finds this function by the argument's type and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const OffScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class OffScreenBoundsTest : public MainWindowTest,
                            public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreenBoundsTest, TitleBarOpensOnTheScreenAndReachableBoundsAsStored) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const OffScreenCase& c = GetParam();
  // On a work area that ends at 1024 this gives 976, so 48 of the window's 450 pixels remain in
  // view. That is still reachable, and the window is expected to open there unmoved.
  const LONG left = c.stored.x == kFromRight ? work.right - 48 : c.stored.x;
  stored_ = {{{"Window", "Left"}, std::to_string(left)},
             {{"Window", "Top"}, std::to_string(c.stored.y)},
             {{"Window", "Width"}, "450"},
             {{"Window", "Height"}, "250"}};
  // Kept whole, so that the comparison after opening notices a changed, added or removed key
  // alike.
  const Stored before = stored_;
  Open();
  RECT rect{};
  GetWindowRect(window_.hwnd(), &rect);
  // The size must survive in both kinds of case: bringing a window back moves it and does not
  // shrink it.
  EXPECT_EQ(rect.right - rect.left, 450);
  EXPECT_EQ(rect.bottom - rect.top, 250);
  if (c.moved) {
    EXPECT_GE(rect.left, work.left) << Describe(rect);
    EXPECT_GE(rect.top, work.top) << Describe(rect);
    EXPECT_LE(rect.right, work.right) << Describe(rect);
    EXPECT_LE(rect.bottom, work.bottom) << Describe(rect);
  } else {
    EXPECT_TRUE(SameRect(rect, {left, c.stored.y, left + 450, c.stored.y + 250})) << Describe(rect);
  }
  EXPECT_EQ(stored_, before) << "the settings changed before the close";
  // SendMessageW returns only when the close has been handled, so the map can be read on the next
  // line. The rectangle had to be taken earlier, while the window existed.
  SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
  // The extra parentheses are needed: without them the preprocessor would take the comma inside
  // the braces as one between macro arguments.
  EXPECT_EQ((stored_[{"Window", "Left"}]), std::to_string(rect.left));
  EXPECT_EQ((stored_[{"Window", "Top"}]), std::to_string(rect.top));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, OffScreenBoundsTest,
    ::testing::Values(OffScreenCase{"FarBelowAndRight", {3000, 2000}, true},
                      OffScreenCase{"FarAboveAndLeft", {-2500, -1800}, true},
                      OffScreenCase{"TitleAboveTheScreen", {100, -300}, true},
                      OffScreenCase{"OnTheScreen", {20, 30}, false},
                      OffScreenCase{"MostlyOffTheRight", {kFromRight, 100}, false},
                      OffScreenCase{"MostlyOffTheLeft", {-400, 100}, false}),
    [](const ::testing::TestParamInfo<OffScreenCase>& info) { return info.param.name; });

// Sizes no screen has, and a report font whose one line is taller than the
// screen: the window, its bar included, opens on the work area, and what
// the close writes fits it too, so the next start does not repeat it.
struct OversizeCase {
  const char* name;
  Stored stored;
};

void PrintTo(const OversizeCase& c, std::ostream* out) {
  *out << c.name;
}

class OversizeTest : public MainWindowTest, public ::testing::WithParamInterface<OversizeCase> {};

TEST_P(OversizeTest, OpensAndComesBackFittedToTheWorkArea) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  stored_ = GetParam().stored;
  Open();
  RECT rect{};
  GetWindowRect(window_.hwnd(), &rect);
  EXPECT_GE(rect.left, work.left) << Describe(rect);
  EXPECT_GE(rect.top, work.top) << Describe(rect);
  EXPECT_LE(rect.right, work.right) << Describe(rect);
  EXPECT_LE(rect.bottom, work.bottom) << Describe(rect);
  MINMAXINFO limits{};
  // The least height follows the report's line height. A font of 5000 points is about 6667 pixels
  // high at 96 dots per inch, so without a limit the system would force the window to be taller
  // than the screen.
  SendMessageW(window_.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_LE(limits.ptMinTrackSize.y, work.bottom - work.top);
  SendMessageW(window_.hwnd(), WM_CLOSE, 0, 0);
  // What is written must fit as well, although the stored values may have been as large as 100000.
  EXPECT_LE(std::stoi(stored_[{"Window", "Width"}]), work.right - work.left);
  EXPECT_LE(std::stoi(stored_[{"Window", "Height"}]), work.bottom - work.top);
}

INSTANTIATE_TEST_SUITE_P(Bounds, OversizeTest,
                         ::testing::Values(OversizeCase{"AsLargeAsTheFileAllows",
                                                        {{{"Window", "Left"}, "0"},
                                                         {{"Window", "Top"}, "0"},
                                                         {{"Window", "Width"}, "100000"},
                                                         {{"Window", "Height"}, "100000"}}},
                                           OversizeCase{"LargeAndAboveTheScreen",
                                                        {{{"Window", "Left"}, "-975"},
                                                         {{"Window", "Top"}, "-1212"},
                                                         {{"Window", "Width"}, "20000"},
                                                         {{"Window", "Height"}, "20000"}}},
                                           OversizeCase{"ReportFontTallerThanTheScreen",
                                                        {{{"Window", "Left"}, "10"},
                                                         {{"Window", "Top"}, "20"},
                                                         {{"Window", "Width"}, "450"},
                                                         {{"Window", "Height"}, "250"},
                                                         {{"Font", "Size"}, "5000"}}}),
                         [](const ::testing::TestParamInfo<OversizeCase>& info) {
                           // The name becomes part of the test's name, so it must be unique within
                           // the suite and made of letters, digits and underscores.
                           return info.param.name;
                         });

TEST_F(MainWindowTest, SettingsSetBoxesBoundsAndFont) {
  stored_ = {{{"Window", "Left"}, "30"},        {{"Window", "Top"}, "40"},
             {{"Window", "Width"}, "300"},      {{"Window", "Height"}, "200"},
             {{"SetUp", "ScanFixed"}, "0"},     {{"SetUp", "ScanCDROM"}, "1"},
             {{"SetUp", "ScanUnknown"}, "0x1"}, {{"Font", "Size"}, "9"},
             {{"Font", "Name"}, "Courier New"}};
  Open();
  RECT rect{};
  GetWindowRect(window_.hwnd(), &rect);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right - rect.left, 450) << "a stored 300 opens 450 wide";
  EXPECT_EQ(rect.bottom - rect.top, 200);
  const DriveBoxes boxes = window_.GetBoxes();
  // The two true values come from ScanCDROM and from ScanUnknown, whose 0x1 shows that hexadecimal
  // is read too. ScanFixed is off by its stored 0, and the kinds without a stored key stay off.
  EXPECT_EQ(boxes, (DriveBoxes{false, false, true, false, true}));
  // Asks the control itself, so that GetBoxes is not the only witness.
  EXPECT_EQ(SendMessageW(Box(kBoxCdrom), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(window_.GetReportFont(), (ReportFont{"Courier New", 9}));
  EXPECT_EQ(ReportFontInUse().lfHeight, -12);  // 9 points at 96 dots per inch
}

TEST_F(MainWindowTest, ReportShowsLinesJoinedWithCrLf) {
  Open();
  // With no settings stored only the hard disk box is ticked, so D and E are left out. The shares
  // are rounded: 2000 of 3000 is 66.7, shown as 67%. The edit control needs both CR and LF to
  // break a line, and none follows the last one.
  EXPECT_EQ(Report(),
            L"Drive   Total       Used             Free\r\n"
            L" C:       3000k      2000k( 67%)      1000k( 33%)");
}

TEST_F(MainWindowTest, BoxClickRefiltersWithoutTouchingTheDrives) {
  Open();
  // Counted after the first scan. The clicks below must leave it alone, since they only filter
  // what that scan already found.
  const int reached = source_.reach_total();
  SendMessageW(Box(kBoxCdrom), BM_CLICK, 0, 0);
  EXPECT_EQ(Report(),
            L"Drive   Total       Used             Free\r\n"
            L" C:       3000k      2000k( 67%)      1000k( 33%)\r\n"
            L" D:  CD-ROM");
  SendMessageW(Box(kBoxHardDisk), BM_CLICK, 0, 0);
  EXPECT_EQ(Report(), L"Drive   Total       Used             Free\r\n D:  CD-ROM");
  EXPECT_EQ(source_.reach_total(), reached);
  EXPECT_EQ(source_.scans, 1);
}

TEST_F(MainWindowTest, RefreshScansAgainWithTheBoxesAsTheyAre) {
  Open();
  SendMessageW(Box(kBoxRemovable), BM_CLICK, 0, 0);
  // E was unticked during the first scan, so its sizes were not read. Ticking the box can show
  // only its kind until the next scan measures it.
  EXPECT_NE(Report().find(L" E:  Removable"), std::wstring::npos) << "not measured yet";
  SendMessageW(Control(kIdRefresh), BM_CLICK, 0, 0);
  EXPECT_EQ(source_.scans, 2);
  EXPECT_NE(Report().find(L" E:       2000k         0k(  0%)      2000k(100%)"), std::wstring::npos)
      << WideToUtf8(Report());
}

TEST_F(MainWindowTest, WindowIsNeverNarrowerThan450NorLowerThanTheBarTheHeaderAndALine) {
  Open();
  HWND main = window_.hwnd();
  SetWindowPos(main, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
  RECT rect{};
  // The requested 300 is raised to 450 while the height of 220 stands, so each direction is
  // limited by itself.
  GetWindowRect(main, &rect);
  EXPECT_EQ(rect.right - rect.left, 450);
  EXPECT_EQ(rect.bottom - rect.top, 220) << "larger heights are kept";
  MoveWindow(main, 10, 10, 600, 120, TRUE);
  GetWindowRect(main, &rect);
  EXPECT_EQ(rect.right - rect.left, 600);

  MINMAXINFO limits{};
  // Set to values the window would not choose, so that the numbers read back are its own answer.
  limits.ptMinTrackSize = {1, 1};
  SendMessageW(main, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 450);
  // Below the least height: the window keeps the bar, the report's header
  // and the first drive line under it, and no more.
  MoveWindow(main, 10, 10, 600, 5, TRUE);
  GetWindowRect(main, &rect);
  EXPECT_EQ(rect.bottom - rect.top, limits.ptMinTrackSize.y);
  RECT client{}, report{};
  GetClientRect(main, &client);
  HWND edit = FindWindowExW(main, nullptr, L"Edit", nullptr);
  GetClientRect(edit, &report);
  EXPECT_GE(client.bottom, 41 + report.bottom);
  // Where the header and the drive line start; a line is as high as the
  // step between them.
  const auto top_of_line = [edit](WPARAM line) {
    // The line's first character gives its position. The y coordinate is packed into the high word
    // as a signed 16-bit number, so it goes through short; otherwise a line scrolled above the top
    // would read as a large positive value.
    const LRESULT first = SendMessageW(edit, EM_LINEINDEX, line, 0);
    return static_cast<int>(
        static_cast<short>(HIWORD(SendMessageW(edit, EM_POSFROMCHAR, first, 0))));
  };
  const int header_top = top_of_line(0);
  const int line = top_of_line(1) - header_top;
  ASSERT_GT(line, 0) << "the drive line lies under the header";
  EXPECT_GE(report.bottom, header_top + 2 * line) << "the drive line shows whole";
  EXPECT_LT(report.bottom, header_top + 3 * line) << "and no third line would";
}

// The form's font height in pixels, as a box holds it.
LONG FormFontHeight(HWND control) {
  // The result is negative when the font was asked for by character height, as the form's is, and
  // 0 if the font cannot be read.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  return logical.lfHeight;
}

// Moved to a screen of another scale, the window takes the rectangle the
// system suggests and redraws its form at the new DPI from the same design;
// the report keeps its point size and the settings their 96-DPI units.
TEST_F(MainWindowTest, DpiChangeRescalesTheFormAndKeepsTheReportsPointSize) {
  stored_[{"Font", "Size"}] = "10";
  Open();
  HDC screen = GetDC(nullptr);
  const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The expected numbers, the report's font heights among them, hold only from this starting
  // scale, so the test stops here on any other.
  ASSERT_EQ(screen_dpi, 96) << "the test prefix is at 96 dots per inch";
  const ReportFont report = window_.GetReportFont();
  // Every edge of the design times dpi / 96, rounded half away from zero.
  struct Step {
    int dpi;
    RECT suggested;
    RECT refresh;                       // in the panel
    int bar;                            // the bar's height
    int panel;                          // the width of REFRESH's panel
    int group;                          // the width of the boxes' group
    std::array<RECT, kBoxCount> boxes;  // by slot, in the bar
    int form_font;                      // its height
    int report_font;                    // its height: 10 points at that scale
    int least_width;                    // of the whole window
  };
  // At 144, REFRESH's right edge is 67 * 1.5 = 100.5, so 101, and the 10-point report font is 10 *
  // 144 / 72 = 20 pixels. The order matters: 120 after 144 shows that each step starts from the
  // design. The bar is 41 * 1.25 = 51.25, so 51; rescaled from the 62 of the step before, it would
  // be 52. The last step returns to the original sizes.
  const Step steps[] = {
      {144,
       {30, 45, 30 + 675, 45 + 375},
       {3, 15, 101, 53},
       62,
       105,
       554,
       {{{12, 24, 122, 50},
         {120, 24, 242, 50},
         {240, 24, 350, 50},
         {348, 24, 446, 50},
         {444, 24, 548, 50}}},
       -18,
       -20,
       675},
      {120,
       {25, 40, 25 + 563, 40 + 313},
       {3, 13, 84, 44},
       51,
       88,
       461,
       {{{10, 20, 101, 41},
         {100, 20, 201, 41},
         {200, 20, 291, 41},
         {290, 20, 371, 41},
         {370, 20, 456, 41}}},
       -15,
       -17,
       563},
      {96,
       {20, 30, 20 + 450, 30 + 250},
       {2, 10, 67, 35},
       41,
       70,
       369,
       {{{8, 16, 81, 33},
         {80, 16, 161, 33},
         {160, 16, 233, 33},
         {232, 16, 297, 33},
         {296, 16, 365, 33}}},
       -12,
       -13,
       450},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dpi);
    RECT suggested = step.suggested;
    // Stands in for a move to another screen: both halves of wParam carry the new DPI and lParam
    // points to the suggested rectangle, which the window must take exactly.
    SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT rect{};
    GetWindowRect(window_.hwnd(), &rect);
    EXPECT_TRUE(SameRect(rect, step.suggested)) << Describe(rect);

    RECT client{};
    GetClientRect(window_.hwnd(), &client);
    const LONG bar = step.bar;
    EXPECT_TRUE(SameRect(PlaceOf(Control(kIdRefresh)), step.refresh))
        << Describe(PlaceOf(Control(kIdRefresh)));
    EXPECT_TRUE(
        SameRect(PlaceOf(Control(kIdBar)), {0, client.bottom - bar, client.right, client.bottom}));
    EXPECT_TRUE(SameRect(PlaceOf(Control(kIdGroup)), {0, 0, step.group, bar}));
    EXPECT_TRUE(
        SameRect(PlaceOf(Control(kIdPanel)), {client.right - step.panel, 0, client.right, bar}));
    for (int slot = 0; slot < kBoxCount; ++slot) {
      HWND box = Box(static_cast<BoxSlot>(slot));
      EXPECT_TRUE(SameRect(PlaceOf(box), step.boxes[static_cast<std::size_t>(slot)]))
          << "box " << slot << " at " << Describe(PlaceOf(box));
      EXPECT_EQ(FormFontHeight(box), step.form_font);
    }
    EXPECT_EQ(window_.GetReportFont(), report) << "the report's point size changed";
    EXPECT_EQ(ReportFontInUse().lfHeight, step.report_font);

    // The minimum width is 450 at the design's scale.
    SetWindowPos(window_.hwnd(), nullptr, 0, 0, 100, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(window_.hwnd(), &rect);
    // The 100 asked for is below the limit at every scale, so the width shows the limit itself:
    // 450 * 1.25 = 562.5, so 563 at 120.
    EXPECT_EQ(rect.right - rect.left, step.least_width);
    // Bounds are given back in 96-DPI units, the ones the settings hold: 563 / 1.25 = 450.4
    // becomes 450 again.
    EXPECT_EQ(window_.GetBounds().width, 450);
  }
}

TEST(WindowDpi, StoredBoundsComeBackUnchangedAtEveryCommonScale) {
  for (const int dpi : {96, 120, 144, 168, 192, 240, 288}) {
    for (const WindowBounds stored : {WindowBounds{0, 0, 450, 250}, WindowBounds{3, -7, 451, 1},
                                      WindowBounds{-1921, 1081, 1000, 333}}) {
      // Scaling up is off by at most half a pixel, and scaling back shrinks that error, so
      // rounding finds the old number: 451 at 120 gives 563.75, so 564, and then 451.2, so 451.
      // Below 96 this would no longer hold.
      EXPECT_EQ(DesignFromDpi(ScaledToDpi(stored, dpi), dpi), stored) << dpi;
    }
  }
  // Two functions that changed nothing would pass the round trip above, so one scaled result is
  // checked by its numbers.
  EXPECT_EQ(ScaledToDpi(WindowBounds{20, 30, 450, 250}, 144), (WindowBounds{30, 45, 675, 375}));
}

TEST_F(MainWindowTest, EveryReportFontIsDeletedOnceReplaced) {
  Open();
  const auto current = [this] {
    return reinterpret_cast<HFONT>(SendMessageW(Control(kIdReport), WM_GETFONT, 0, 0));
  };
  const HFONT first = current();
  // GetObjectType answers 0 for a handle that is no longer valid. Finding a font here first gives
  // the 0 expected further down its meaning.
  ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
  window_.SetReportFont({"Courier New", 12});
  const HFONT second = current();
  // The handles differ if the new font is made while the old one still exists; after an early
  // deletion GDI could hand out the same value again.
  EXPECT_NE(second, first);
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
  LOGFONTA in_use{};
  GetObjectA(second, sizeof in_use, &in_use);
  EXPECT_STREQ(in_use.lfFaceName, "Courier New");
  EXPECT_EQ(in_use.lfHeight, -16);  // 12 points at 96 dots per inch

  LOGFONTA bold = in_use;
  bold.lfWeight = FW_BOLD;
  window_.SetReportLogFont(bold);
  EXPECT_EQ(GetObjectType(second), 0u);
  // The size is worked back from the pixel height: 16 * 72 / 96 = 12. Only the weight was changed,
  // so name and size compare equal to those before.
  EXPECT_EQ(window_.GetReportFont(), (ReportFont{"Courier New", 12}));
}

TEST_F(MainWindowTest, FormFontIsTheJapaneseSystemFontForTheBar) {
  Open();
  for (HWND control : {Control(kIdRefresh), Box(kBoxHardDisk), Box(kBoxUnknown)}) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW described{};
    // GetObjectW returns the number of bytes it filled in, so anything but the full size means
    // that the handle was not a readable font.
    ASSERT_EQ(GetObjectW(font, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_STREQ(described.lfFaceName, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
    EXPECT_EQ(described.lfHeight, -12);
    EXPECT_EQ(described.lfCharSet, SHIFTJIS_CHARSET);
  }
}

TEST_F(MainWindowTest, OverlongFaceNameFromTheSettingsIsCutNotOverflowed) {
  stored_[{"Font", "Name"}] = std::string(300, 'F');
  stored_[{"Font", "Size"}] = "14";
  Open();
  // A LOGFONT face name has room for 32 characters, the closing zero included, so 31 of the 300
  // remain. The size next to it must come through unharmed.
  EXPECT_EQ(window_.GetReportFont(), (ReportFont{std::string(31, 'F'), 14}));
}

TEST_F(MainWindowTest, CloseWritesTheSettingsAndDestroysTheWindow) {
  Open();
  SendMessageW(Box(kBoxRemote), BM_CLICK, 0, 0);
  SetWindowPos(window_.hwnd(), nullptr, 12, 34, 480, 260, SWP_NOZORDER);
  HWND main = window_.hwnd();
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(window_.hwnd(), nullptr);
  // Four window, five box and two font entries, all written although none was stored before. This
  // has to come before the lookups below, because operator[] adds a key it does not find and would
  // raise the count.
  EXPECT_EQ(stored_.size(), 11u);
  EXPECT_EQ((stored_[{"SetUp", "ScanRemote"}]), "1");
  EXPECT_EQ((stored_[{"Window", "Left"}]), "12");
  EXPECT_EQ((stored_[{"Window", "Top"}]), "34");
  EXPECT_EQ((stored_[{"Window", "Width"}]), "480");
  EXPECT_EQ((stored_[{"Window", "Height"}]), "260");
  // Nothing was stored for the font, so these are the defaults, written out like chosen values.
  EXPECT_EQ((stored_[{"Font", "Name"}]), "Terminal");
  EXPECT_EQ((stored_[{"Font", "Size"}]), "10");
  MSG message{};
  // PM_REMOVE also takes the quit message off this thread's queue, where it could end the message
  // loop of a later test.
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop ends";
}

TEST_F(MainWindowTest, UnattendedRunStartsMinimizedWritesTheLogAndClosesByItself) {
  stored_ = {{{"Window", "Left"}, "5"}, {{"Window", "Width"}, "520"}};
  // An argument count above zero makes the run unattended; the other tests open with 0.
  Open(1);
  window_.ShowFirst();
  EXPECT_TRUE(IsIconic(window_.hwnd()));
  EXPECT_NE(GetForegroundWindow(), window_.hwnd()) << "shown without activation";
  // Nothing here closes the window. The loop ends when GetMessageW returns 0 for WM_QUIT, so a
  // form that did not close by itself would keep the test waiting forever.
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  EXPECT_EQ(window_.hwnd(), nullptr);
  // While minimized, the window's own rectangle is the icon's, so the close has to save the
  // restored position and size instead.
  EXPECT_EQ((stored_[{"Window", "Left"}]), "5") << "the normal bounds, not the icon's";
  EXPECT_EQ((stored_[{"Window", "Width"}]), "520");
  // A share mode of 0 makes the open fail while another handle to the file exists, so this also
  // requires the log to have been closed.
  const HANDLE log = CreateFileW((dir_.path() / "QUORBEL.LOG").c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  char bytes[256] = {};
  DWORD read = 0;
  // Reading one byte less than the buffer holds leaves a zero at the end, which the string
  // comparison needs. The log ends its last line with CR LF, unlike the text in the view.
  ReadFile(log, bytes, sizeof bytes - 1, &read, nullptr);
  CloseHandle(log);
  EXPECT_STREQ(bytes,
               "Drive   Total       Used             Free\r\n"
               " C:       3000k      2000k( 67%)      1000k( 33%)\r\n");
}

// Runs the window's messages for up to ms, or until done says so.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
  // The condition is tested before the clock on each round, so work finished by the last batch of
  // messages still counts even if the time is up by then.
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 milliseconds.
    if (GetTickCount() - start > ms) return false;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  return true;
}

// A volume's arrival or removal (a stick, a card, a disc, a letter given by
// the mount manager) brings the same scan as REFRESH a moment later; other
// devices' messages bring none.
TEST_F(MainWindowTest, VolumeArrivalOrRemovalRescansByItself) {
  Open();
  ASSERT_EQ(source_.scans, 1);
  // Added after the first scan, so it can reach the report only through one of the rescans below.
  source_['F'] = MountedDrive(kDriveFixed, 5000000, 1000000);
  struct DeviceCase {
    const char* name;
    WPARAM event;
    DWORD device_type;
    bool rescans;
  };
  const DeviceCase cases[] = {
      {"a port arrives", DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, false},
      {"a volume arrives", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, true},
      {"a volume is about to go", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME, false},
      {"a volume has gone", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, true},
  };
  for (const DeviceCase& row : cases) {
    SCOPED_TRACE(row.name);
    const int scans = source_.scans;
    // Device messages of different types begin with the same header of size and type, so this one
    // structure can also carry the port row. The drive mask then means nothing.
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = row.device_type;
    // One bit for each letter, with A as bit 0, so F is bit 5.
    volume.dbcv_unitmask = 1u << ('F' - 'A');
    SendMessageW(window_.hwnd(), WM_DEVICECHANGE, row.event, reinterpret_cast<LPARAM>(&volume));
    // The message only schedules the scan, which then needs the message loop to run. That is why
    // the count is compared once before pumping and again after it.
    EXPECT_EQ(source_.scans, scans) << "scanned inside the message, before the burst was over";
    const bool rescanned =
        PumpUntil(row.rescans ? 2000 : 700, [&] { return source_.scans > scans; });
    EXPECT_EQ(rescanned, row.rescans);
  }
  // 4000 of 5000 used is 80%. The new drive shows because it is a fixed one and that box is ticked
  // by default.
  EXPECT_NE(Report().find(L" F:       5000k      4000k( 80%)      1000k( 20%)"), std::wstring::npos)
      << WideToUtf8(Report());
}

}  // namespace
}  // namespace quorbel
