// Collects failed expectations and prints each with its context, so that
// one run shows everything that is wrong.
#pragma once

#include <cstdio>
#include <string>

namespace quorbel::gui {

class Checker {
 public:
  bool Expect(bool condition, const std::string& what) {
    if (!condition) {
      std::printf("FAILED: %s\n", what.c_str());
      ++failures_;
    }
    return condition;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

}  // namespace quorbel::gui
