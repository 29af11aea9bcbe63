#include "drives/linux/child_measurement.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quorbel::linux_drives {
namespace {

// Raw system calls: glibc 2.36 declares these without C linkage, so C++ cannot link them.
int OpenPidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int SendSignalThroughPidfd(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

static_assert(sizeof(ChildReport) <= PIPE_BUF, "the answer must travel in one atomic write");

// The child's whole life. Only async-signal-safe calls: the parent may have
// had other threads holding locks at the moment of the fork.
[[noreturn]] void MeasureInChild(const char* mount_point, MountPointMeasure measure, int answer) {
  ChildReport report{};
  report.readable = measure(mount_point, report.space) ? 1 : 0;
  ssize_t written = -1;
  do {
    written = ::write(answer, &report, sizeof report);
  } while (written < 0 && errno == EINTR);
  ::_exit(0);
}

}  // namespace

std::optional<ChildMeasurement> ChildMeasurement::Start(const char* mount_point,
                                                        MountPointMeasure measure) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) MeasureInChild(mount_point, measure, write_end.get());
  write_end.reset();  // so that the pipe reports the end once the child is gone
  UniqueFd process(OpenPidfd(pid));
  // ESRCH: gone already, reaped by whoever ignores SIGCHLD; then no signal
  // may ever go to that pid.
  const bool kill_by_pid = !process && errno == ENOSYS;
  return ChildMeasurement(pid, std::move(process), kill_by_pid, std::move(read_end));
}

ChildMeasurement::ChildMeasurement(ChildMeasurement&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      process_(std::move(other.process_)),
      kill_by_pid_(other.kill_by_pid_),
      pipe_(std::move(other.pipe_)) {}

ChildMeasurement& ChildMeasurement::operator=(ChildMeasurement&& other) noexcept {
  if (this != &other) {
    Kill();
    pid_ = std::exchange(other.pid_, -1);
    process_ = std::move(other.process_);
    kill_by_pid_ = other.kill_by_pid_;
    pipe_ = std::move(other.pipe_);
  }
  return *this;
}

ChildMeasurement::~ChildMeasurement() {
  Kill();
}

void ChildMeasurement::Kill() const {
  if (pid_ <= 0) return;
  if (process_) {
    SendSignalThroughPidfd(process_.get(), SIGKILL);
  } else if (kill_by_pid_) {
    ::kill(pid_, SIGKILL);  // ours until reaped, unless SIGCHLD is ignored
  }
}

std::optional<ChildReport> ChildMeasurement::ReadAnswer() {
  ChildReport report{};
  ssize_t got = -1;
  do {
    got = ::read(pipe_.get(), &report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof report)) return std::nullopt;
  return report;
}

bool ChildMeasurement::Done() const {
  if (pid_ <= 0) return true;
  pollfd ready{pipe_.get(), POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

bool ChildMeasurement::TryReap() {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
  if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) {
    pid_ = -1;
    return true;
  }
  return false;
}

}  // namespace quorbel::linux_drives
