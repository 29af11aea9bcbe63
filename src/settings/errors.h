// The failures that reach the user's error box, with the texts the program
// has always shown for them (UTF-8 here; each front end converts).
#pragma once

#include <stdexcept>
#include <string>

namespace quorbel {

class QuorbelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string CannotCreateMessage(const std::string& path);  // file cannot be created
std::string StreamWriteMessage();                          // write to a file failed
std::string CannotWriteMessage(const std::string& path);   // settings cannot be written

// The error box's text: a period is added when the message is not empty and
// its last byte sorts after the period.
std::string ErrorBoxText(const std::string& message);

}  // namespace quorbel
