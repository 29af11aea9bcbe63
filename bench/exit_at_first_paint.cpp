// Ends the process right after a text view holding text is first painted and
// flushed to the display, so that the run time of the process is its time
// to a visible report. It hooks in as a start-up routine of the application
// object and changes nothing else in the program it is linked into.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class FirstPaintWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_) return false;
    const auto* view = qobject_cast<QPlainTextEdit*>(watched->parent());
    if (view == nullptr || view->document()->isEmpty()) return false;
    seen_ = true;
    // Queued: runs once this paint and the flush after it are done.
    QTimer::singleShot(0, [] { ::_exit(0); });
    return false;
  }

 private:
  bool seen_ = false;
};

void WatchForFirstPaint() {
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new FirstPaintWatcher(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForFirstPaint)
