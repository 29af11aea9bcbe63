#include "drives/linux/linux_letter_workers.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "drives/scan.h"
#include "platform/linux/system_text.h"

namespace quorbel {
namespace {

LetterAnswer Unreadable(DriveTypeCode type) {
  LetterAnswer answer;
  answer.type = type;
  answer.measured = true;  // facts say: not reachable
  return answer;
}

// The system refused what measuring takes; the drive was never asked.
LetterAnswer Unmeasured(DriveTypeCode type, std::string reason) {
  LetterAnswer answer = Unreadable(type);
  answer.unmeasured_reason = std::move(reason);
  return answer;
}

LetterAnswer FromChild(DriveTypeCode type, const linux_drives::ChildReport& report) {
  LetterAnswer answer = Unreadable(type);
  if (report.readable != 0) {
    answer.facts.reachable = true;
    answer.facts.extended = ExtendedQuery::kOk;
    answer.facts.space = report.space;
  }
  return answer;
}

}  // namespace

LinuxLetterWorkers::LinuxLetterWorkers(LinuxDriveSource& source,
                                       linux_drives::MountPointMeasure measure,
                                       linux_drives::DriveLocks locks)
    : source_(source), measure_(measure), locks_(std::move(locks)) {}

void LinuxLetterWorkers::BeginScan() {
  ready_.clear();
  next_ready_ = 0;
  ForgetEnded();
  source_.BeginScan();
}

std::int64_t LinuxLetterWorkers::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void LinuxLetterWorkers::ForgetEnded() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (!it->awaited && it->child.Done()) {
      ending_.push_back(std::move(it->child));
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(ending_, [](linux_drives::ChildMeasurement& child) { return child.TryReap(); });
}

bool LinuxLetterWorkers::StillRunning(std::uint8_t index) {
  if (index >= DriveCount) return false;
  const std::string& mount_point = source_.letters()[index].mount_point;
  if (mount_point.empty()) return false;
  return std::any_of(running_.begin(), running_.end(),
                     [&](const Running& running) { return running.mount_point == mount_point; });
}

void LinuxLetterWorkers::Start(std::uint8_t index, const DriveBoxes& boxes) {
  if (index >= DriveCount) return;
  const LinuxDrive& drive = source_.letters()[index];
  const DriveTypeCode type = source_.DriveType(index);
  if (!ShouldMeasure(type, boxes) || !drive.may_hang || drive.mount_point.empty()) {
    // Measured on the spot: a mount point that cannot be opened for want of
    // a descriptor is no unreadable drive. The failed call is the last one
    // made, so errno still tells.
    errno = 0;
    LetterAnswer answer = AnswerLetter(source_, index, boxes);
    if (answer.measured && !answer.facts.reachable && SystemIsShort(errno)) {
      answer.unmeasured_reason = SystemErrorText(errno);
    }
    ready_.push_back({index, std::move(answer)});
    return;
  }
  const linux_drives::ListedMount mount = source_.Listed(index);
  auto lock = locks_.TryLock(mount);
  if (lock.outcome == linux_drives::DriveLocks::Outcome::kHeld) {
    // Still stuck from an earlier run: a second child would only join it.
    ++held_elsewhere_;
    ready_.push_back({index, Unreadable(type)});
    return;
  }
  if (lock.outcome == linux_drives::DriveLocks::Outcome::kRefused) {
    // Without its lock a child could be a second one stuck on the drive.
    ready_.push_back({index, Unmeasured(type, std::move(lock.reason))});
    return;
  }
  std::string failure;
  auto child =
      linux_drives::ChildMeasurement::Start(mount, measure_, std::move(lock.lock), &failure);
  if (!child) {
    // No process or pipe to spare: asking here could hang the program.
    ready_.push_back({index, Unmeasured(type, std::move(failure))});
    return;
  }
  ++children_started_;
  running_.push_back({index, drive.mount_point, type, true, std::move(*child)});
}

std::optional<AnsweredLetter> LinuxLetterWorkers::WaitForAnswer(std::int64_t deadline_ms) {
  if (next_ready_ < ready_.size()) return ready_[next_ready_++];
  std::vector<pollfd> pipes;
  std::vector<std::size_t> owners;
  for (std::size_t i = 0; i < running_.size(); ++i) {
    if (!running_[i].awaited) continue;
    pipes.push_back({running_[i].child.answer_fd(), POLLIN, 0});
    owners.push_back(i);
  }
  if (pipes.empty()) return std::nullopt;
  const int timeout = static_cast<int>(std::clamp<std::int64_t>(deadline_ms - NowMs(), 0, INT_MAX));
  if (::poll(pipes.data(), pipes.size(), timeout) <= 0) return std::nullopt;  // time up, or EINTR
  for (std::size_t p = 0; p < pipes.size(); ++p) {
    if (pipes[p].revents == 0) continue;
    Running& running = running_[owners[p]];
    const auto report = running.child.ReadAnswer();
    const AnsweredLetter answered{
        running.index, report ? FromChild(running.type, *report) : Unreadable(running.type)};
    ending_.push_back(std::move(running.child));
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(owners[p]));
    std::erase_if(ending_, [](linux_drives::ChildMeasurement& child) { return child.TryReap(); });
    return answered;
  }
  return std::nullopt;
}

void LinuxLetterWorkers::EndScan() {
  for (Running& running : running_) running.awaited = false;
  ready_.clear();
  next_ready_ = 0;
}

DriveTypeCode LinuxLetterWorkers::TypeWithoutAnswer(std::uint8_t index) {
  return source_.DriveType(index);
}

}  // namespace quorbel
