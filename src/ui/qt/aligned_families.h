// Which font families the report can be drawn in: those that draw its
// columns aligned, whatever the system calls their pitch.
#pragma once

#include <QString>
#include <QStringList>

namespace quorbel::qt {

// True when every printable ASCII character, the only ones a report line
// holds, is in the family itself (no other face filling in) and all of them
// advance alike. Faces such as IPAGothic or Noto Sans Mono CJK, whose CJK
// glyphs are twice as wide, are not of fixed pitch to fontconfig, yet draw
// the report as any fixed-pitch face does.
bool DrawsAlignedColumns(const QString& family);

// The families of the list, in its order and each once, that draw aligned
// columns; the system's private families left out.
QStringList AlignedFamilies(const QStringList& families);

}  // namespace quorbel::qt
