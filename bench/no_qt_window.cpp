// Stands in for the Qt window in a build without the toolkit, to measure what
// the unattended run pays for loading a toolkit it never uses.
#include "ui/qt/qt_window.h"

namespace quorbel {

int RunQtWindow(int /*argc*/, char** /*argv*/, int /*argument_count*/,
                const ProgramFiles& /*files*/, LetterWorkers& /*workers*/) {
  return 2;
}

}  // namespace quorbel
