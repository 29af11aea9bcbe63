#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drives/drive_source.h"

namespace quorbel {

// Report lines live in 80-character buffers: 79 characters and the terminator.
inline constexpr std::size_t kLineSize = 80;
using LineBuffer = std::array<char, kLineSize>;

inline constexpr char kDiskReadError[] = "Disk Read Error";
inline constexpr char kLibraryLoadError[] = "KERNEL32.DLL Loading Error";

// The figures half of a drive's line: total, used and free space in thousands
// of bytes with the shares in per cent, or a message in their place. Returns
// MeasureText or a constant message; never fails otherwise.
const char* MeasureDrive(DriveSource& source, std::uint8_t index, LineBuffer& MeasureText);

}  // namespace quorbel
