// A scan of a source that always answers (a fake, a copy of the mount table):
// through the inline letter workers, every letter asked on the spot, over
// the same seam the program's scans use.
#pragma once

#include "drives/drive_source.h"
#include "drives/scan.h"
#include "support/inline_letter_workers.h"

namespace quorbel::testing {

inline void ScanInTurn(DriveSource& source, const DriveBoxes& boxes, DriveTable& table) {
  InlineLetterWorkers workers(source);
  ScanDrives(workers, boxes, table);
}

}  // namespace quorbel::testing
