#pragma once

#include <cstddef>
#include <string>

#include "settings/program_files.h"

namespace quorbel {

enum class ReadStatus { kOk, kMissing, kFailed };

// More than any settings file needs; past it a file is taken as unreadable.
inline constexpr std::size_t kMaxReadSize = std::size_t{16} << 20;

// The whole file, or why not: missing is told apart from unreadable so that
// a file we cannot read is never taken for an empty one and overwritten.
// Only a regular file of at most kMaxReadSize bytes is read; anything else
// at the path (a FIFO, a device) is unreadable and is never waited on. When
// unreadable, reason (when given) says why, in the system's words where it
// gave any.
ReadStatus ReadWholeFile(const std::string& path, std::string& contents,
                         std::string* reason = nullptr);

// The name a write to path lands on: the end of its chain of symbolic
// links, which need not exist yet. Empty when the links go round in a loop.
std::string LinkTarget(std::string path);

// The whole of a regular file already open, as ReadWholeFile reads it.
ReadStatus ReadOpenFile(int file, std::string& contents, std::string* reason = nullptr);

// Whether ReplaceFileContents would be let replace the file at path (after
// its links), found without writing anything: kOk, or its failure and
// reason. For a file whose contents need no change, so that a file that
// may not be written is reported alike whether or not it had to be.
ReplaceResult CheckReplaceable(const std::string& path, std::string* reason);

}  // namespace quorbel
