/*
 * Builds the failure texts in two sets: messages for the error box, and English problem texts with
 * the system's reason in brackets. The functions only assemble strings, and an empty reason drops
 * the bracketed part in both sets, though not in the texts for unmeasured drives.
 */
#include "messages/errors.h"

namespace quorbel {

std::string CannotCreateMessage(const std::string& path) {
  return "ﾌｧｲﾙ " + path + " を作成できません";
}

std::string StreamWriteMessage() {
  return "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
}

std::string CannotWriteMessage(const std::string& path) {
  return path + " に書き込めません";
}

std::string NotMeasuredMessage(char letter, const std::string& reason) {
  std::string text(1, letter);
  text += ": ";
  return text + NotMeasuredReason(reason);
}

std::string NotMeasuredReason(const std::string& reason) {
  return "cannot be measured (" + reason + ")";
}

// The period goes on before the bracket: "Failed" with path "/a" and reason "full" becomes
// "Failed. (/a: full)".
std::string WithReason(const std::string& message, const std::string& path,
                       const std::string& reason) {
  // The program's own text stays as it has always read, period and all;
  // ')' sorts before the period, so the box adds none after the reason.
  if (reason.empty()) return message;
  return ErrorBoxText(message) + " (" + path + ": " + reason + ")";
}

namespace {

std::string Problem(const std::string& what, const std::string& reason) {
  return reason.empty() ? what : what + " (" + reason + ")";
}

}  // namespace

// Other exceptions have no separate English text, so their what() is used as it stands.
std::string ProblemText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const QuorbelError*>(&error)) return own->problem();
  return error.what();
}

std::string CannotCreateProblem(const std::string& path, const std::string& reason) {
  return Problem("cannot create " + path, reason);
}

std::string WriteFailedProblem(const std::string& path, const std::string& reason) {
  return Problem("cannot write " + path, reason);
}

std::string CannotWriteProblem(const std::string& path, const std::string& reason) {
  return Problem("cannot write the settings to " + path, reason);
}

std::string ErrorBoxText(const std::string& message) {
  // The cast matters for UTF-8: a message ending in "ん" has 0x93 as its last byte, which would be
  // negative as a signed char and get no period. A message already ending in a period gets no
  // second one.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace quorbel
