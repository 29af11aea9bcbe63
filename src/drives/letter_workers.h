// Where a letter's work runs when the drive may never answer. A network share
// whose server is gone, a dying USB disk or an optical drive spinning up a bad
// disc can block a system call for minutes or for ever; the scan hands every
// letter's work to LetterWorkers, which runs it where a stuck call cannot hold
// the scan (a thread on Windows, a child process on Linux) and hands back the
// answers that come in time. The scan itself never starts, waits for or
// stops anything: it says what to start and how long it may still wait.
//
// One scan goes: BeginScan; NowMs; StillRunning and Start for every letter,
// A to Z; WaitForAnswer until every started letter has answered or the time
// is up; EndScan; TypeWithoutAnswer for the letters that did not answer;
// PlaceOf for every letter.
// Everything is called from one thread, the one that runs the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_boxes.h"
#include "drives/drive_source.h"
#include "drives/measure.h"

namespace quorbel {

// Why a measured drive gave no figures, where its worker can tell more than
// that it failed.
enum class UnreadCause : std::uint8_t {
  kFailed,    // the drive answered with a failure, or the worker cannot tell
  kNoAccess,  // this user may not reach it (a mount in another user's
              // directory): the drive itself is not at fault
  kGone,      // it was unmounted or covered by another mount after it was listed
};

// The outcome of a letter's whole work: its type code and, when the type and
// the boxes ask for it (ShouldMeasure), what the drive said when measured.
struct LetterAnswer {
  DriveTypeCode type = kDriveUnknown;
  bool measured = false;  // facts hold the drive's answers
  DriveFacts facts;
  // Set when the work could not even be started because the system refused
  // what it needs (a process, a pipe, a lock: too many open files or
  // processes, no memory), in the system's words: the drive was never
  // asked, so its unreadable line says nothing about the drive.
  std::string unmeasured_reason;
  // When measured and not reachable: why, and the system's words for it
  // when it gave any ("Input/output error").
  UnreadCause unread_cause = UnreadCause::kFailed;
  std::string unread_reason;
};

// Where a letter's drive lives, for reports that name it: the mount point
// or root path, and the filesystem's type when it is known without asking
// the drive. Empty strings when unknown.
struct DrivePlace {
  std::string path;
  std::string filesystem;
  friend bool operator==(const DrivePlace&, const DrivePlace&) = default;
};

struct AnsweredLetter {
  std::uint8_t index = 0;
  LetterAnswer answer;
};

class LetterWorkers {
 public:
  virtual ~LetterWorkers() = default;

  // Called once at the start of every scan, before any other call of the
  // scan; a source whose letters can change (Linux mounts) takes its picture
  // here. Must answer at once: it may read the system's tables, never a
  // drive.
  virtual void BeginScan() = 0;

  // Milliseconds on a clock that never goes back; only differences count.
  virtual std::int64_t NowMs() = 0;

  // Is the work started for this letter in an earlier scan still stuck in
  // the system? While it is, the scan starts nothing new for the letter and
  // counts it as not answered. Work that has ended since is forgotten here
  // (its late answer dropped) and the letter is free again. Must answer at
  // once.
  virtual bool StillRunning(std::uint8_t index) = 0;

  // Starts the letter's whole work for this scan with these boxes: what
  // AnswerLetter (scan.h) does, or the same by other means. The answer comes
  // out of WaitForAnswer, possibly at once (a letter with no drive, a kind
  // that cannot hang). Called at most once per letter and scan, and never
  // while StillRunning(index). Never blocks on a drive; when the work cannot
  // be started at all, its answer is that of an unreadable drive, with the
  // system's reason in unmeasured_reason.
  virtual void Start(std::uint8_t index, const DriveBoxes& boxes) = 0;

  // The next answer of a letter started in this scan that has not answered
  // yet. Waits at most until NowMs() reaches deadline_ms; a deadline already
  // past takes only what is there. An answer that is there already is handed
  // out without looking at the clock. Returns nothing when the time ran out,
  // when no started letter is left to answer, or early when the wait was
  // interrupted; the caller looks at the clock and decides whether to ask
  // again.
  virtual std::optional<AnsweredLetter> WaitForAnswer(std::int64_t deadline_ms) = 0;

  // Ends the scan. The work of letters that did not answer is left to finish
  // in the background and is StillRunning from now on, until it ends. Nothing
  // here or later waits for it, the destructor included.
  virtual void EndScan() = 0;

  // The type code of a letter that did not answer in this scan (its work is
  // stuck, or still stuck from an earlier one), from what is known without
  // asking the drive. Linux knows every type from the mount table; on
  // Windows the type query itself may be what hangs, and 0, "the type
  // cannot be determined", is the answer. Must answer at once.
  virtual DriveTypeCode TypeWithoutAnswer(std::uint8_t index) = 0;

  // Where the letter's drive is, as this scan's picture knows it: Linux's
  // mount point and filesystem type from the mount table, Windows' root
  // path. Asked after EndScan, for every letter; must answer at once.
  virtual DrivePlace PlaceOf(std::uint8_t /*index*/) { return {}; }
};

}  // namespace quorbel
