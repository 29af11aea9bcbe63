#include "drives/linux/child_measurement.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/system_text.h"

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

// Closes first..last (both included), straight through the kernel: the C
// library's wrapper needs glibc 2.34, and a kernel before 5.9 has no call at
// all, so the descriptors are then closed one by one up to the limit.
void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
  if (::syscall(SYS_close_range, first, last, 0) == 0) return;
  rlimit limit{};
  if (::syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, &limit) != 0) return;
  // No descriptor lies at or above the soft limit's value; the kernel allows
  // none above 2^20 unless raised (fs.nr_open), which the loop need not chase.
  constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;
  rlim_t end = limit.rlim_cur < kMostDescriptors ? limit.rlim_cur : kMostDescriptors;
  if (rlim_t{last} < end) end = rlim_t{last} + 1;
  for (rlim_t fd = first; fd < end; ++fd) ::close(static_cast<int>(fd));
}

// Closes every descriptor but keep_a and keep_b (-1 for none), standard
// ones included: a child stuck for hours must not hold the program's
// terminal, a pipe cron waits on, or anything else of the program's.
void CloseAllBut(int keep_a, int keep_b) {
  int low = keep_a < keep_b ? keep_a : keep_b;
  const int high = keep_a < keep_b ? keep_b : keep_a;
  if (low < 0) low = high;
  unsigned next = 0;
  for (const int keep : {low, high}) {
    if (keep < 0 || static_cast<unsigned>(keep) < next) continue;
    if (static_cast<unsigned>(keep) > next) CloseRange(next, static_cast<unsigned>(keep) - 1);
    next = static_cast<unsigned>(keep) + 1;
  }
  CloseRange(next, ~0U);
}

// The child's whole life. Only async-signal-safe calls: the parent may have
// had other threads holding locks at the moment of the fork.
[[noreturn]] void MeasureInChild(const ListedMount& mount, MountPointMeasure measure, int answer,
                                 int lock, pid_t parent) {
  // Ends with the program however the program ends (SIGTERM from a service
  // manager, SIGHUP from a closed terminal, SIGKILL): the same SIGKILL its
  // normal exit sends. A parent gone before this took hold is seen at once.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
  CloseAllBut(answer, lock);
  // Nor the program's working directory, which may be on the dead drive.
  // Where the root cannot be entered the child keeps the program's.
  const int entered = ::chdir("/");
  static_cast<void>(entered);
  ChildReport report{};
  const MountReading reading = measure(mount, report.space);
  report.outcome = reading.outcome;
  report.error = reading.error;
  // Let go of the drive before answering, so that a scan that follows the
  // answer at once finds the drive free.
  if (lock >= 0) ::close(lock);
  ssize_t written = -1;
  do {
    written = ::write(answer, &report, sizeof report);
  } while (written < 0 && errno == EINTR);
  ::_exit(0);
}

}  // namespace

std::optional<ChildMeasurement> ChildMeasurement::Start(const ListedMount& mount,
                                                        MountPointMeasure measure, UniqueFd lock,
                                                        std::string* failure) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    if (failure != nullptr) *failure = "pipe2: " + SystemErrorText(errno);
    return std::nullopt;
  }
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (failure != nullptr) *failure = "fork: " + SystemErrorText(errno);
    return std::nullopt;
  }
  if (pid == 0) MeasureInChild(mount, measure, write_end.get(), lock.get(), parent);
  write_end.reset();  // so that the pipe reports the end once the child is gone
  lock.reset();       // the child holds it now, for as long as it measures
  UniqueFd process(OpenPidfd(pid));
  // ESRCH: gone already, reaped by whoever ignores SIGCHLD; then no signal
  // may ever go to that pid. Any other failure (no pidfds before 5.3, no
  // descriptor to spare) leaves the pid to kill by.
  const bool kill_by_pid = !process && errno != ESRCH;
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
    // Only while the child is ours and has not ended: a child not yet
    // reaped keeps its pid, so the signal cannot reach anyone else. One
    // reaped behind our back (SIGCHLD ignored) is no longer our child and
    // is left alone.
    siginfo_t state{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        state.si_pid == 0) {
      ::kill(pid_, SIGKILL);
    }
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
