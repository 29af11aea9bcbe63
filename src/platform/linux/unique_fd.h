// Owns one open file descriptor and closes it on every path out. Movable, so
// an owner can hand it on (a pidfd to the child's record, a kept-open mount
// table to its watcher).
#pragma once

#include <utility>

namespace quorbel {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes what is held (ignoring what close says) and takes fd.
  void reset(int fd = -1);
  // Closes now and reports it: false when close failed, which some
  // filesystems use to report a late write failure. The destructor cannot.
  bool Close();

 private:
  int fd_ = -1;
};

}  // namespace quorbel
