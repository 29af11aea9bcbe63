#include "ui/qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "messages/errors.h"
#include "messages/standard_error.h"
#include "ui/form_scale.h"
#include "ui/qt/bar_popup_menu.h"
#include "ui/qt/error_box.h"
#include "ui/qt/form_style.h"
#include "ui/qt/outer_bounds.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/report_font.h"
#include "ui/qt/report_font_dialog.h"
#include "ui/qt/report_lines.h"
#include "ui/reachable_bounds.h"

namespace quorbel::qt {
namespace {

// How far a window's size may be off its placed size, in Qt's pixels, from
// rounding alone.
constexpr int kRoundingSlack = 2;

}  // namespace

MainWindow::MainWindow(LetterWorkers& workers, ProgramFiles files, int argument_count,
                       FileAccess access, DesktopNotifier* notifier)
    : positions_unknown_(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
  BuildControls();
  form_ = std::make_unique<TForm1>(*this, workers, std::move(files), argument_count,
                                   std::move(access), notifier);
}

void MainWindow::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setFont(FormQFont());
  setWindowIcon(ProgramIcon());
  controls_ = BuildFormControls(*this);
  // As designed, until the settings say otherwise.
  SetBoxes(DriveBoxes{});
  resize(kDesignClientWidth, kDesignClientHeight);
  setMinimumWidth(LeastWidth(kDesignDpi));
  FollowReportFont();

  popup_menu_ = new BarPopupMenu(*this);
  for (QWidget* widget : controls_.bar()) {
    popup_menu_->AttachTo(*widget);
    widget->installEventFilter(this);
  }
  connect(popup_menu_->FontSize1, &QAction::triggered, this, &MainWindow::FontSize1Click);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(kCloseTimerMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Dispatch([this] { form_->Timer1Timer(); }); });

  rescan_timer_ = new QTimer(this);
  rescan_timer_->setSingleShot(true);
  rescan_timer_->setInterval(kRescanDelayMs);
  connect(rescan_timer_, &QTimer::timeout, this,
          [this] { Dispatch([this] { form_->RescanTimer(); }); });

  connect(controls_.Button1, &QPushButton::clicked, this,
          [this] { Dispatch([this] { form_->Button1Click(); }); });
  for (QCheckBox* box : controls_.boxes) {
    connect(box, &QCheckBox::clicked, this, [this] { Dispatch([this] { form_->CBVHDClick(); }); });
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::Start() {
  Dispatch([this] { form_->FormCreate(); });
  // As a form does when it opens: the first control in the keyboard order
  // has the focus, so that Space or Enter acts at once.
  controls_.Button1->setFocus(Qt::OtherFocusReason);
  if (start_minimized_) {
    showMinimized();
  } else {
    show();
  }
}

// Every way in from the window system ends here: an error abandons the
// handler and goes to the error box. A scan it left half-done has already
// given its cursor back, as the window logic ends the busy state on every
// path.
template <typename Handler>
void MainWindow::Dispatch(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(ErrorBoxText(error.what()));
  }
}

void MainWindow::FontSize1Click() {
  QFont start = controls_.Memo1->font();
  // Start from the face actually drawn, which for a face missing here is
  // the fallback, not the name in the settings.
  // The style by name too, or the dialog guesses one of the face's styles.
  const QFontInfo drawn(start);
  start.setFamily(drawn.family());
  start.setStyleName(drawn.styleName());
  RunReportFontDialog(*this, start, [this](const QFont& font) {
    Dispatch([this, &font] { SetReportQFont(font); });
  });
}

void MainWindow::SetReportQFont(const QFont& font) {
  controls_.Memo1->setFont(AsFixedPitch(font));
  report_font_ = ReportFontOf(font);
  FollowReportFont();
}

int MainWindow::LeastClientHeight() const {
  const QPlainTextEdit& memo = *controls_.Memo1;
  const QMargins frame = memo.contentsMargins();
  // The document's margin lies above and below the text.
  const auto margins = static_cast<std::int32_t>(std::ceil(2 * memo.document()->documentMargin()));
  const auto line = static_cast<std::int32_t>(std::ceil(QFontMetricsF(memo.font()).lineSpacing()));
  return quorbel::LeastClientHeight(line, frame.top() + frame.bottom() + margins, kDesignDpi);
}

// Setting the minimum grows a window that is lower at once. The bounds the
// settings gave take that height too, or the growth would look like a
// resize by something else. Before the first show they are applied again
// as stored: the settings give the bounds before the font.
void MainWindow::FollowReportFont() {
  // A huge report font never pushes the bar below the screen: the least
  // height stops at the client height the screen's work area leaves.
  const int needed = LeastClientHeight();
  int least = needed;
  if (const QScreen* on = screen(); on != nullptr) {
    const QMargins frame = FrameMargins(*this);
    const int title = frame.isNull() ? TitleBarHeight(*this) : frame.top() + frame.bottom();
    least = std::min(least, std::max(on->availableGeometry().height() - title, kBarHeight));
  }
  least_cut_ = least < needed;
  if (least == minimumHeight()) return;
  const bool was_placed = placed_ && !ResizedFromPlace(size());
  setMinimumHeight(least);
  if (stored_bounds_ && !isVisible()) {
    SetBounds(*stored_bounds_);
  } else if (was_placed) {
    placed_->bounds = AtLeastSize(placed_->bounds);
    placed_->geometry = geometry();
  }
}

// Bounds as large as the window will be made: a frame not known yet counts
// as none, and the minimum holds the client area when it comes.
WindowBounds MainWindow::AtLeastSize(const WindowBounds& bounds) const {
  const QMargins frame = FrameMargins(*this);
  WindowBounds least =
      quorbel::AtLeastSize(bounds, kDesignDpi, minimumHeight() + frame.top() + frame.bottom());
  // A least height cut to the screen makes the window as high as the work
  // area, which the bounds rule then places wholly on it, bar and all.
  if (const QScreen* on = screen(); least_cut_ && on != nullptr) {
    least.height = std::max(least.height, on->availableGeometry().height());
  }
  return least;
}

void MainWindow::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void MainWindow::SetBounds(const WindowBounds& stored) {
  stored_bounds_ = stored;
  const WindowBounds bounds =
      ReachableBounds(AtLeastSize(stored), TitleBarHeight(*this), ScreenWorkAreas());
  Place(bounds, !FrameMargins(*this).isNull());
  FollowFrame();
}

// The events the placing itself causes are no move or resize by others.
void MainWindow::Place(const WindowBounds& bounds, bool framed) {
  placing_ = true;
  SetOuterBounds(*this, bounds);
  placing_ = false;
  placed_ = PlacedBounds{bounds, geometry(), framed};
}

// A window never shown in its normal state (the unattended run's) has
// never had the frame it was placed for. A maximized or full-screen one
// gives that rectangle; a minimized one its normal one.
WindowBounds MainWindow::GetBounds() {
  if (!placed_) return OuterBounds(*this);
  if (!placed_->framed) return placed_->bounds;
  WindowBounds bounds = OuterBounds(*this);
  if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return bounds;
  const QRect now = isMinimized() ? normalGeometry() : geometry();
  if (positions_unknown_ || now.topLeft() == placed_->geometry.topLeft()) {
    bounds.left = placed_->bounds.left;
    bounds.top = placed_->bounds.top;
  }
  if (!ResizedFromPlace(now.size())) {
    bounds.width = placed_->bounds.width;
    bounds.height = placed_->bounds.height;
  }
  return bounds;
}

bool MainWindow::ResizedFromPlace(const QSize& size) const {
  const QSize change = size - placed_->geometry.size();
  return std::abs(change.width()) > kRoundingSlack || std::abs(change.height()) > kRoundingSlack;
}

void MainWindow::SetBoxes(const DriveBoxes& boxes) {
  for (const BoxSlot slot : kBoxSlots) controls_.boxes[slot]->setChecked(boxes[slot]);
}

DriveBoxes MainWindow::GetBoxes() {
  DriveBoxes boxes;
  for (const BoxSlot slot : kBoxSlots) boxes[slot] = controls_.boxes[slot]->isChecked();
  return boxes;
}

void MainWindow::SetReportFont(const ReportFont& font) {
  report_font_ = font;
  controls_.Memo1->setFont(ReportQFont(font));
  FollowReportFont();
}

ReportFont MainWindow::GetReportFont() {
  return report_font_;
}

void MainWindow::SetReportLines(const std::vector<std::string>& lines) {
  ReplaceReportLines(*controls_.Memo1, lines);
}

void MainWindow::BeginBusy() {
  busy_.Begin();
}

void MainWindow::EndBusy() {
  busy_.End();
}

void MainWindow::Minimize() {
  start_minimized_ = true;
  if (isVisible()) showMinimized();
}

void MainWindow::StartCloseTimer() {
  Timer1->start();
}

void MainWindow::StopCloseTimer() {
  Timer1->stop();
}

void MainWindow::StartRescanTimer() {
  rescan_timer_->start();
}

void MainWindow::StopRescanTimer() {
  rescan_timer_->stop();
}

void MainWindow::FollowDriveChanges() {
  if (following_) return;
  following_ = true;
  for (const DescriptorNotice& notice : notices_) {
    if (notice.fd < 0) continue;
    auto* notifier = new QSocketNotifier(
        notice.fd, notice.urgent ? QSocketNotifier::Exception : QSocketNotifier::Read, this);
    // The notifier keeps its own drain: the list may be replaced meanwhile.
    connect(notifier, &QSocketNotifier::activated, this, [this, drain = notice.drain] {
      if (!drain || drain()) Dispatch([this] { form_->DrivesChanged(); });
    });
  }
}

void MainWindow::Close() {
  close();
}

void MainWindow::ShowError(const std::string& text) {
  // Nobody answers an unattended run's box: it closes itself.
  const bool unattended = form_ != nullptr && form_->unattended();
  ShowErrorBox(QString::fromStdString(text),
               unattended ? static_cast<int>(kUnattendedErrorBoxMs) : 0);
}

void MainWindow::ShowAlert(const std::string& text) {
  SayOnStandardError(text);
}

void MainWindow::ShowNotice(const std::string& text) {
  ShowAlert(text);
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (placing_) return handled;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      FollowFrame();
      if (placed_ && placed_->framed) FollowPlace();
      break;
    default:
      break;
  }
  return handled;
}

// The frame is known only once the window manager has put one round the
// window, and may change with its state: keep the minimum width meaning the
// outer width, and put the frame where the settings asked for it.
void MainWindow::FollowFrame() {
  const QMargins frame = FrameMargins(*this);
  // The minimum is for the normal size only. A maximized or full-screen
  // window often has another frame, and a minimum grown to make up for it
  // would make Qt ask for the normal size while the window manager
  // maximizes: the manager then drops the maximized state. The manager may
  // tell the new frame and size before the new state, so a window as wide
  // as its screen's work area counts as maximized too.
  const QScreen* on = screen();
  const bool spans_screen =
      on != nullptr && frameGeometry().width() >= on->availableGeometry().width();
  if (windowState() == Qt::WindowNoState && !spans_screen) {
    setMinimumWidth(std::max(0, LeastWidth(kDesignDpi) - frame.left() - frame.right()));
  }
  if (!placed_ || placed_->framed || windowState() != Qt::WindowNoState) return;
  if (frame.isNull()) {
    FollowPlace();
    return;
  }
  Place(AtLeastSize(placed_->bounds), true);
}

// Moved or resized by something other than a window manager framing it:
// the window is where it is now. Once framed, a window is compared with its
// place only when the settings are written (GetBounds): a window manager
// may tell old places and sizes for a moment while it frames the window. A
// size off by a pixel or two is the rounding of a scaled screen's pixels
// and of the frame's margins, not a resize by the user; on Wayland Qt even
// grows the window by itself so, a pixel whenever the compositor lets it
// choose its size again (as it is shown or activated): that is put back.
// Wayland tells no window where it is, so there it is never moved.
void MainWindow::FollowPlace() {
  if (!placed_ || windowState() != Qt::WindowNoState) return;
  const QRect now = geometry();
  const bool moved = !positions_unknown_ && now.topLeft() != placed_->geometry.topLeft();
  if (!placed_->framed) {
    if (moved || ResizedFromPlace(now.size())) placed_.reset();
    return;
  }
  if (positions_unknown_ && now.size() != placed_->geometry.size() &&
      !ResizedFromPlace(now.size())) {
    resize(placed_->geometry.size());
  }
}

// Qt draws the focus ring only once the keyboard has moved the focus. The
// form opens with the focus on REFRESH, where Space or Enter acts at once:
// the ring shows it there from the start, and wherever the window's
// activation puts the focus back. A click hides it, as it always does.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason) {
      setAttribute(Qt::WA_KeyboardFocusChange);
      if (auto* widget = qobject_cast<QWidget*>(watched)) widget->update();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool may_close = false;
  Dispatch([this, &may_close] { may_close = form_->FormClose(); });
  event->setAccepted(may_close);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without a window manager nothing holds a resize from outside to the
  // minimum; the window puts itself right, in its normal state only.
  if (windowState() == Qt::WindowNoState &&
      (width() < minimumWidth() || height() < minimumHeight())) {
    resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
  }
}

}  // namespace quorbel::qt
