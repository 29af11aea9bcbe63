#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "drives/drive_source.h"

namespace quorbel {

// Report lines live in 80-character buffers: 79 characters and the terminator.
inline constexpr std::size_t kLineSize = 80;
using LineBuffer = std::array<char, kLineSize>;

inline constexpr char kDiskReadError[] = "Disk Read Error";
// The system library the extended query comes from; a system without it
// (Windows 95 before OSR2 had no GetDiskFreeSpaceEx) answers with the
// legacy figures or this library's name in the line.
inline constexpr char kKernelLibrary[] = "KERNEL32.DLL";
const char* LibraryLoadErrorText();  // "KERNEL32.DLL Loading Error"

// Everything the drive said when it was measured: plain values that can be
// gathered in one place (a worker thread, a child process) and turned into
// text in another. A field the drive was not asked for keeps its default.
struct DriveFacts {
  bool reachable = false;
  bool no_medium = false;  // not reachable because the drive holds no medium
  ExtendedQuery extended = ExtendedQuery::kFailed;
  DiskSpace space;                // when extended is kOk
  std::int32_t legacy_size = -1;  // when extended is kEntryMissing
  std::int32_t legacy_free = -1;
};

// Asks the drive what MeasureDrive needs, in its order: the root first, the
// size only when the root answered, the legacy query only when the extended
// one is missing.
DriveFacts AskDriveFacts(DriveSource& source, std::uint8_t index);

// The figures half of a drive's line from what the drive said: total, used
// and free space in thousands of bytes with the shares in per cent, or a
// message in their place. Returns MeasureText or a constant message.
const char* FiguresText(const DriveFacts& facts, LineBuffer& MeasureText);

// The used share in per cent that FiguresText shows for these facts, or
// nothing when it shows a message in place of figures. Checks made on the
// report's figures go through this, so they agree with what the line says.
std::optional<int> ShownUsedShare(const DriveFacts& facts);

// The bytes behind the figures FiguresText shows, or nothing when it shows a
// message in their place. free is what the user may still write; used is
// the rest.
struct SpaceBytes {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  std::uint64_t used() const { return total - free; }
};
std::optional<SpaceBytes> ShownBytes(const DriveFacts& facts);

// Both in one: asks the drive and returns its figures text. Never fails
// otherwise.
const char* MeasureDrive(DriveSource& source, std::uint8_t index, LineBuffer& MeasureText);

}  // namespace quorbel
