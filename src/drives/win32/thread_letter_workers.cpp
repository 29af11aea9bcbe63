#include "drives/win32/thread_letter_workers.h"

#include "drives/scan.h"

namespace quorbel {

struct ThreadLetterWorkers::Job {
  DriveSource* source;
  std::uint8_t index;
  DriveBoxes boxes;
  LetterAnswer answer;
  // The type as soon as the type query has answered (-1 until then), so that
  // a letter stuck further on is still listed under its own kind.
  LONG known_type = -1;
  HANDLE thread = nullptr;
  // The workers hold one reference and the thread the other; whichever lets
  // go last frees the job, so a thread that comes back after the workers are
  // gone still has somewhere to put its answer.
  LONG references = 2;
};

namespace {

using Job = ThreadLetterWorkers::Job;

void Release(Job* job) {
  if (InterlockedDecrement(&job->references) == 0) delete job;
}

// What AnswerLetter does, with the type handed over the moment it is known.
DWORD WINAPI RunJob(void* parameter) {
  Job* job = static_cast<Job*>(parameter);
  LetterAnswer& answer = job->answer;
  answer.type = job->source->DriveType(job->index);
  InterlockedExchange(&job->known_type, answer.type);
  answer.measured = ShouldMeasure(answer.type, job->boxes);
  if (answer.measured) answer.facts = AskDriveFacts(*job->source, job->index);
  Release(job);
  return 0;
}

// A stuck thread keeps only the stack it has touched; the reservation is
// small so that a few of them cost next to nothing.
constexpr SIZE_T kWorkerStackBytes = 64 * 1024;

// What a letter whose work cannot even be started says: that of a drive
// whose type and root cannot be had.
LetterAnswer Unstartable(const DriveBoxes& boxes) {
  LetterAnswer answer;
  answer.type = kDriveUnknown;
  answer.measured = ShouldMeasure(answer.type, boxes);
  return answer;
}

}  // namespace

ThreadLetterWorkers::ThreadLetterWorkers(DriveSource& source) : source_(source) {
  QueryPerformanceFrequency(&ticks_per_second_);
}

ThreadLetterWorkers::~ThreadLetterWorkers() {
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (jobs_[index] != nullptr) Drop(index);
  }
}

void ThreadLetterWorkers::BeginScan() {
  awaited_ = {};
  ready_ = {};
  source_.BeginScan();
}

std::int64_t ThreadLetterWorkers::NowMs() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const std::int64_t per_second = ticks_per_second_.QuadPart;
  return now.QuadPart / per_second * 1000 + now.QuadPart % per_second * 1000 / per_second;
}

bool ThreadLetterWorkers::StillRunning(std::uint8_t index) {
  if (index >= DriveCount || jobs_[index] == nullptr) return false;
  if (WaitForSingleObject(jobs_[index]->thread, 0) == WAIT_TIMEOUT) return true;
  Drop(index);  // came back since: its late answer is of no use now
  return false;
}

void ThreadLetterWorkers::Start(std::uint8_t index, const DriveBoxes& boxes) {
  if (index >= DriveCount || jobs_[index] != nullptr) return;
  Job* job = new Job{&source_, index, boxes, {}};
  job->thread = CreateThread(nullptr, kWorkerStackBytes, RunJob, job,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (job->thread == nullptr) {
    delete job;
    ready_[index] = Unstartable(boxes);
    return;
  }
  jobs_[index] = job;
  awaited_[index] = true;
}

std::optional<AnsweredLetter> ThreadLetterWorkers::WaitForAnswer(std::int64_t deadline_ms) {
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (!ready_[index]) continue;
    AnsweredLetter answered{index, *ready_[index]};
    ready_[index].reset();
    return answered;
  }

  // At most 26 letters, well under what one wait can watch.
  std::array<HANDLE, DriveCount> threads{};
  std::array<std::uint8_t, DriveCount> letters{};
  DWORD count = 0;
  for (std::uint8_t index = 0; index < DriveCount; ++index) {
    if (!awaited_[index]) continue;
    threads[count] = jobs_[index]->thread;
    letters[count] = index;
    ++count;
  }
  if (count == 0) return std::nullopt;

  // An answer already there is handed out without reading the clock.
  DWORD result = WaitForMultipleObjects(count, threads.data(), FALSE, 0);
  if (result == WAIT_TIMEOUT) {
    constexpr std::int64_t kLongestWait = INFINITE - 1;  // INFINITE itself means never
    const std::int64_t remaining = deadline_ms - NowMs();
    if (remaining <= 0) return std::nullopt;
    result = WaitForMultipleObjects(
        count, threads.data(), FALSE,
        static_cast<DWORD>(remaining < kLongestWait ? remaining : kLongestWait));
  }
  if (result >= WAIT_OBJECT_0 + count) return std::nullopt;  // time is up

  const std::uint8_t index = letters[result - WAIT_OBJECT_0];
  // The thread has ended, so everything it wrote is there to read.
  AnsweredLetter answered{index, jobs_[index]->answer};
  awaited_[index] = false;
  Drop(index);
  return answered;
}

void ThreadLetterWorkers::EndScan() {
  // Threads that did not answer keep their jobs: StillRunning from now on.
  awaited_ = {};
  ready_ = {};
}

DriveTypeCode ThreadLetterWorkers::TypeWithoutAnswer(std::uint8_t index) {
  if (index >= DriveCount || jobs_[index] == nullptr) return kDriveUnknown;
  const LONG known = InterlockedCompareExchange(&jobs_[index]->known_type, -1, -1);
  return known < 0 ? kDriveUnknown : known;
}

DrivePlace ThreadLetterWorkers::PlaceOf(std::uint8_t index) {
  if (index >= DriveCount) return {};
  return {std::string{static_cast<char>('A' + index), ':', '\\'}, {}};
}

void ThreadLetterWorkers::Drop(std::uint8_t index) {
  Job* job = jobs_[index];
  jobs_[index] = nullptr;
  CloseHandle(job->thread);
  Release(job);
}

}  // namespace quorbel
