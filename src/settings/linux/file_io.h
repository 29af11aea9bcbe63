#pragma once

#include <optional>
#include <string>

namespace quorbel {

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // False when closing reported an error (a late write failure on some
  // filesystems).
  bool Close();

 private:
  int fd_;
};

enum class ReadStatus { kOk, kMissing, kFailed };

// The whole file, or why not: missing is told apart from unreadable so that
// a file we cannot read is never taken for an empty one and overwritten.
ReadStatus ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace quorbel
