#include "ui/qt/program_icon.h"

#include <QImageReader>
#include <QPixmap>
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
    // Read as the PNG it is: a reader left to guess a format asks every
    // image format plugin installed first, loading each (and libjpeg with
    // one) before the window can show. The window system takes every size
    // when the window shows, so reading them now costs nothing later.
    QImageReader reader(QString::fromLatin1(path), "PNG");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

}  // namespace quorbel::qt
