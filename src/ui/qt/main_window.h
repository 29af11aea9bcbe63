// The Qt main window: draws what the window logic (TForm1) decides and
// hands every user action back to it. Owns the logic for its lifetime.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/descriptor_notice.h"
#include "ui/form_view.h"
#include "ui/main_form.h"
#include "ui/qt/busy_cursor.h"
#include "ui/qt/form_controls.h"

class QTimer;

namespace quorbel::qt {

class BarPopupMenu;

class MainWindow : public QWidget, public FormView {
  Q_OBJECT

 public:
  // Every scan runs the letters' work in workers, with the deadline; the
  // settings and the log are reached through access.
  // An unattended run given a notifier may tell the desktop of drives at a
  // level (TForm1).
  MainWindow(LetterWorkers& workers, ProgramFiles files, int argument_count, FileAccess access,
             DesktopNotifier* notifier = nullptr);
  ~MainWindow() override;

  // The creation sequence, then the first show: minimized for the
  // unattended run (never shown normally), as it is otherwise.
  void Start();

  TForm1& form() { return *form_; }

  // The system's notices that drives came or went, followed once the window
  // logic asks (FollowDriveChanges): each descriptor is then watched on this
  // thread, and when it reports, its drain is called and, when it says so,
  // the logic hears of it. Nothing is asked while nothing happens. Notices
  // given after the following began are not watched.
  void SetDriveChangeNotices(DescriptorNotices notices) { notices_ = std::move(notices); }

  // The pop-up menu's "Font" item.
  void FontSize1Click();

  // FormView
  void SetCaption(const std::string& caption) override;
  void SetBounds(const WindowBounds& bounds) override;
  WindowBounds GetBounds() override;
  void SetBoxes(const DriveBoxes& boxes) override;
  DriveBoxes GetBoxes() override;
  void SetReportFont(const ReportFont& font) override;
  ReportFont GetReportFont() override;
  void SetReportLines(const std::vector<std::string>& lines) override;
  void BeginBusy() override;
  void EndBusy() override;
  void Minimize() override;
  void StartCloseTimer() override;
  void StopCloseTimer() override;
  void FollowDriveChanges() override;
  void StartRescanTimer() override;
  void StopRescanTimer() override;
  void Close() override;
  void ShowError(const std::string& text) override;
  // On stderr, as the run without a display tells it: a timer in a
  // graphical session has its output read all the same.
  void ShowAlert(const std::string& text) override;
  void ShowNotice(const std::string& text) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename Handler>
  void Dispatch(Handler&& handler);
  void BuildControls();
  void SetReportQFont(const QFont& font);
  void FollowFrame();
  // The client height that shows the bar and the report's header and one
  // drive line in its font now; kept as the window's minimum height whenever
  // the font changes.
  int LeastClientHeight() const;
  void FollowReportFont();
  // The report font's line would make the least height more than the
  // screen holds; it was cut to the screen.
  bool least_cut_ = false;
  WindowBounds AtLeastSize(const WindowBounds& bounds) const;

  FormControls controls_;
  BarPopupMenu* popup_menu_ = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* rescan_timer_ = nullptr;
  DescriptorNotices notices_;
  bool following_ = false;
  BusyCursor busy_;
  ReportFont report_font_;
  // The bounds the settings gave and the client rectangle they made. Until
  // the window manager frames the window they are applied again once the
  // frame is known, so that the frame, not the client area, ends up where
  // the settings said. Until the window is moved or resized by something
  // else, its place and size are what the settings get back: the frame's
  // margins and a scaled screen's pixels are rounded on their way into
  // Qt's numbers, and bounds read back from those would drift a pixel in a
  // session where nothing moved.
  struct PlacedBounds {
    WindowBounds bounds;
    QRect geometry;
    bool framed = false;
  };
  std::optional<PlacedBounds> placed_;
  std::optional<WindowBounds> stored_bounds_;
  // Wayland tells no window where it is.
  bool positions_unknown_ = false;
  bool placing_ = false;
  void Place(const WindowBounds& bounds, bool framed);
  void FollowPlace();
  // Larger or smaller than placed by more than rounding.
  bool ResizedFromPlace(const QSize& size) const;
  bool start_minimized_ = false;
  std::unique_ptr<TForm1> form_;
};

}  // namespace quorbel::qt
