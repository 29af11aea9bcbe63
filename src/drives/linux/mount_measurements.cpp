/*
 * Measures in two steps: a pass over the mounts settles the quick ones and starts children for
 * those that may hang, then a poll loop collects the children's answers until the deadline. Each
 * child carries the index of its result, so answers may arrive in any order while the results keep
 * the order of the mounts.
 */
#include "drives/linux/mount_measurements.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

namespace quorbel::linux_drives {
namespace {

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

MountAnswer AnswerOf(MountOutcome outcome) {
  switch (outcome) {
    case MountOutcome::kMeasured:
      return MountAnswer::kFigures;
    case MountOutcome::kNoAccess:
      return MountAnswer::kNoAccess;
    case MountOutcome::kGone:
      return MountAnswer::kGone;
    case MountOutcome::kFailed:
      break;
  }
  return MountAnswer::kUnreadable;
}

struct Pending {
  std::size_t index = 0;
  ChildMeasurement child;
};

}  // namespace

std::vector<MountMeasurement> MeasureMounts(const std::vector<MonitoredMount>& mounts,
                                            bool ids_known, std::int64_t deadline_ms,
                                            MountPointMeasure measure) {
  // deadline_ms is a duration, fixed here as a point in time, so measuring on the spot and
  // starting children use up the same allowance.
  const std::int64_t end = NowMs() + deadline_ms;
  std::vector<MountMeasurement> results(mounts.size());
  std::vector<Pending> pending;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MonitoredMount& mount = mounts[i];
    MountMeasurement& result = results[i];
    if (!mount.mounted) {
      result.answer = MountAnswer::kNotMounted;
      continue;
    }
    // Borrows the name's characters, so mounts must stay unchanged while this is in use.
    const ListedMount listed{mount.name.c_str(), ids_known, mount.mount_id};
    if (!mount.may_hang) {
      const MountReading reading = measure(listed, result.space);
      result.answer = AnswerOf(reading.outcome);
      result.error = reading.error;
      continue;
    }
    auto child = ChildMeasurement::Start(listed, measure, UniqueFd(), &result.reason);
    if (!child) {
      result.answer = MountAnswer::kNotMeasured;
      continue;
    }
    // Provisional: it stands unless the loop below reads an answer before time runs out.
    result.answer = MountAnswer::kNoAnswer;
    pending.push_back({i, std::move(*child)});
  }
  while (!pending.empty()) {
    const std::int64_t left = end - NowMs();
    if (left <= 0) break;
    std::vector<pollfd> pipes;
    for (const Pending& each : pending) pipes.push_back({each.child.answer_fd(), POLLIN, 0});
    const int ready =
        ::poll(pipes.data(), pipes.size(), static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
    // After EINTR every revents is still 0, so the pass below does nothing and the loop recomputes
    // the time left.
    if (ready < 0 && errno != EINTR) break;
    // Runs backwards because pipes[p] must keep matching pending[p]: with 0 and 2 ready out of
    // three, erasing 2 first leaves 0 in place.
    for (std::size_t p = pipes.size(); p-- > 0;) {
      if (pipes[p].revents == 0) continue;
      Pending& each = pending[p];
      MountMeasurement& result = results[each.index];
      const std::optional<ChildReport> report = each.child.ReadAnswer();
      if (report) {
        result.answer = AnswerOf(report->outcome);
        result.error = report->error;
        if (result.answer == MountAnswer::kFigures) result.space = report->space;
      } else {
        // The pipe woke the poll but gave no report, so there is no errno to pass on and error
        // stays 0.
        result.answer = MountAnswer::kUnreadable;
      }
      each.child.TryReap();
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(p));
    }
  }
  return results;
}

}  // namespace quorbel::linux_drives
