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

// Why a mount point gave no figures, as the scan tells it.
void Explain(LetterAnswer& answer, const linux_drives::MountReading& reading) {
  using linux_drives::MountOutcome;
  switch (reading.outcome) {
    case MountOutcome::kNoAccess:
      answer.unread_cause = UnreadCause::kNoAccess;
      break;
    case MountOutcome::kGone:
      answer.unread_cause = UnreadCause::kGone;
      break;
    case MountOutcome::kFailed:
    case MountOutcome::kMeasured:
      answer.unread_cause = UnreadCause::kFailed;
      break;
  }
  answer.unread_reason = reading.error != 0 ? SystemErrorText(reading.error) : std::string();
}

LetterAnswer FromChild(DriveTypeCode type, const linux_drives::ChildReport& report) {
  LetterAnswer answer = Unreadable(type);
  if (report.outcome == linux_drives::MountOutcome::kMeasured) {
    answer.facts.reachable = true;
    answer.facts.extended = ExtendedQuery::kOk;
    answer.facts.space = report.space;
  } else {
    Explain(answer, {report.outcome, report.error});
  }
  return answer;
}

// How often a letter whose drive another run is measuring tries the drive's
// lock again: that run's child lets go of it the moment it has its answer.
constexpr std::int64_t kLockRetryMs = 20;

}  // namespace

LinuxLetterWorkers::LinuxLetterWorkers(LinuxDriveSource& source,
                                       linux_drives::MountPointMeasure measure,
                                       linux_drives::DriveLocks locks)
    : source_(source), measure_(measure), locks_(std::move(locks)) {}

void LinuxLetterWorkers::BeginScan() {
  ready_.clear();
  waiting_.clear();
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
    // Measured on the spot: a mount point that cannot be looked up for want
    // of memory is no unreadable drive.
    LetterAnswer answer = AnswerLetter(source_, index, boxes);
    if (answer.measured && !answer.facts.reachable && !drive.mount_point.empty()) {
      const linux_drives::MountReading reading = source_.last_reading();
      if (SystemIsShort(reading.error)) {
        answer.unmeasured_reason = SystemErrorText(reading.error);
      } else {
        Explain(answer, reading);
      }
    }
    ready_.push_back({index, std::move(answer)});
    return;
  }
  if (!StartChild(index, type)) {
    // Another run's child is measuring the drive, or is stuck on it: a
    // second child would only join a stuck one. The letter waits for that
    // child to let go, within this scan's deadline.
    waiting_.push_back({index, type});
  }
}

bool LinuxLetterWorkers::StartChild(std::uint8_t index, DriveTypeCode type) {
  const linux_drives::ListedMount mount = source_.Listed(index);
  auto lock = locks_.TryLock(mount);
  if (lock.outcome == linux_drives::DriveLocks::Outcome::kHeld) return false;
  if (lock.outcome == linux_drives::DriveLocks::Outcome::kRefused) {
    // Without its lock a child could be a second one stuck on the drive.
    ready_.push_back({index, Unmeasured(type, std::move(lock.reason))});
    return true;
  }
  std::string failure;
  auto child =
      linux_drives::ChildMeasurement::Start(mount, measure_, std::move(lock.lock), &failure);
  if (!child) {
    // No process or pipe to spare: asking here could hang the program.
    ready_.push_back({index, Unmeasured(type, std::move(failure))});
    return true;
  }
  running_.push_back({index, mount.mount_point, type, true, std::move(*child)});
  return true;
}

void LinuxLetterWorkers::TryWaitingLocks() {
  std::erase_if(waiting_,
                [this](const Waiting& letter) { return StartChild(letter.index, letter.type); });
}

std::optional<AnsweredLetter> LinuxLetterWorkers::WaitForAnswer(std::int64_t deadline_ms) {
  if (next_ready_ < ready_.size()) return ready_[next_ready_++];
  TryWaitingLocks();
  if (next_ready_ < ready_.size()) return ready_[next_ready_++];
  std::vector<pollfd> pipes;
  std::vector<std::size_t> owners;
  for (std::size_t i = 0; i < running_.size(); ++i) {
    if (!running_[i].awaited) continue;
    pipes.push_back({running_[i].child.answer_fd(), POLLIN, 0});
    owners.push_back(i);
  }
  if (pipes.empty() && waiting_.empty()) return std::nullopt;
  std::int64_t wait = std::clamp<std::int64_t>(deadline_ms - NowMs(), 0, INT_MAX);
  if (!waiting_.empty()) wait = std::min(wait, kLockRetryMs);
  // Time up, a lock to try again, or EINTR: the caller looks at the clock.
  if (::poll(pipes.data(), pipes.size(), static_cast<int>(wait)) <= 0) return std::nullopt;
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
  waiting_.clear();  // no answer in time: another run's child is stuck on the drive
  ready_.clear();
  next_ready_ = 0;
}

DriveTypeCode LinuxLetterWorkers::TypeWithoutAnswer(std::uint8_t index) {
  return source_.DriveType(index);
}

DrivePlace LinuxLetterWorkers::PlaceOf(std::uint8_t index) {
  if (index >= DriveCount) return {};
  const LinuxDrive& drive = source_.letters()[index];
  return {drive.mount_point, drive.filesystem};
}

}  // namespace quorbel
