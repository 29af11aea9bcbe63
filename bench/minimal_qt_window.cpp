// The smallest Qt program that shows a window with a few lines of text: the
// floor for the time to the first painted report and for its memory.
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QPlainTextEdit view;
  view.setReadOnly(true);
  view.setPlainText(
      "Drive   Total       Used             Free\n"
      " C:   61255492k  18512424k( 30%)  42743068k( 70%)");
  view.resize(450, 250);
  view.show();
  return QApplication::exec();
}
