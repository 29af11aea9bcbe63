#include "ui/qt/program_icon.h"

#include <QSize>
#include <QString>
#include <cstdio>

// Outside any namespace, as the resource's own initializer is.
static void InitWindowIconResource() {
  Q_INIT_RESOURCE(window_icon);
}

namespace quorbel::qt {

QIcon ProgramIcon() {
  // In a static library nothing else would pull the images in.
  InitWindowIconResource();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    char path[64];
    std::snprintf(path, sizeof path, ":/quorbel/hicolor/%dx%d/apps/quorbel.png", size, size);
    icon.addFile(QString::fromLatin1(path), QSize(size, size));
  }
  return icon;
}

}  // namespace quorbel::qt
