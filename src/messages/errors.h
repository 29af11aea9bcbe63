// The failures that reach the user's error box, with the texts the program
// has always shown for them (UTF-8 here; each front end converts).
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace quorbel {

// Not a std::runtime_error: that keeps its text in the runtime's older
// reference-counted string, a sizeable part of a statically linked runtime
// that nothing else needs.
class QuorbelError : public std::exception {
 public:
  // message in the box's words; problem, when given, the same in English for
  // the monitoring outputs.
  explicit QuorbelError(std::string message, std::string problem = {})
      : message_(std::move(message)), problem_(std::move(problem)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& problem() const { return problem_.empty() ? message_ : problem_; }

 private:
  std::string message_;
  std::string problem_;
};

// A failure as --check and --json say it: in English, whatever language the
// window and the log speak, for the engines and scripts that read them.
std::string ProblemText(const std::exception& error);

std::string CannotCreateMessage(const std::string& path);  // file cannot be created
std::string StreamWriteMessage();                          // write to a file failed
std::string CannotWriteMessage(const std::string& path);   // settings cannot be written
// A drive the run could not measure because the system would not give it a
// process, a pipe or a lock (too many open files, too many processes, no
// memory): "E: cannot be measured (pipe2: Too many open files)". Not a dead
// drive, so never an alert.
std::string NotMeasuredMessage(char letter, const std::string& reason);
// The same without the letter, as the check's report gives a drive's
// reason: "cannot be measured (pipe2: Too many open files)".
std::string NotMeasuredReason(const std::string& reason);
// A message with the file it is about and the system's reason behind it,
// as a mail from cron has to say what went wrong: "ﾌｧｲﾙ … を作成できません.
// (/srv/QUORBEL.LOG: No space left on device)". The message alone when the
// system gave no reason.
std::string WithReason(const std::string& message, const std::string& path,
                       const std::string& reason);

// The file failures above in English, with the system's reason when it gave
// one: "cannot create /srv/QUORBEL.LOG (No space left on device)".
std::string CannotCreateProblem(const std::string& path, const std::string& reason);
std::string WriteFailedProblem(const std::string& path, const std::string& reason);
std::string CannotWriteProblem(const std::string& path, const std::string& reason);

// The error box's text: a period is added when the message is not empty and
// its last byte sorts after the period.
std::string ErrorBoxText(const std::string& message);

}  // namespace quorbel
