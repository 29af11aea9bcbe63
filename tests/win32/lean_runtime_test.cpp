// The shipped program's stand-ins for the runtime's error reports: a broken
// container invariant still arrives as a std::exception that carries the
// runtime's message, arguments formatted in, and nothing else changes. A
// plain program: googletest brings the runtime's own versions.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps the compiler from seeing through the arguments, so that each failure
// happens when the program runs.
template <typename T>
T Opaque(T value) {
  volatile T kept = value;
  return kept;
}

class Checks {
 public:
  // Expects work to throw a std::exception whose what() is exactly message.
  template <typename Work>
  void ExpectReport(const char* name, Work work, const char* message) {
    try {
      work();
      Fail(name, "nothing was thrown");
    } catch (const std::exception& error) {
      if (std::strcmp(error.what(), message) == 0) {
        std::printf("ok: %s\n", name);
      } else {
        Fail(name, "a different message");
        std::printf("  expected: %s\n  actual:   %s\n", message, error.what());
      }
    } catch (...) {
      Fail(name, "not a std::exception");
    }
  }
  int failures() const { return failures_; }

 private:
  void Fail(const char* name, const char* why) {
    std::printf("FAILED: %s: %s\n", name, why);
    ++failures_;
  }
  int failures_ = 0;
};

}  // namespace

int main() {
  Checks checks;
  checks.ExpectReport(
      "vector::at past the end",
      [] {
        std::vector<int> values(3);
        return values.at(Opaque<std::size_t>(5));
      },
      "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)");
  checks.ExpectReport(
      "string::substr past the end",
      [] {
        const std::string text = "abc";
        return text.substr(Opaque<std::size_t>(7));
      },
      "basic_string::substr: __pos (which is 7) > this->size() (which is 3)");
  checks.ExpectReport(
      "string_view::substr past the end",
      [] { return std::string_view("abcd").substr(Opaque<std::size_t>(9)); },
      "basic_string_view::substr: __pos (which is 9) > __size (which is 4)");
  checks.ExpectReport(
      "string longer than it can be",
      [] {
        std::string text;
        text.reserve(Opaque(text.max_size()) + 1);
        return text;
      },
      "basic_string::_M_create");
  checks.ExpectReport(
      "string from a null pointer", [] { return std::string(Opaque<const char*>(nullptr)); },
      "basic_string: construction from null is not valid");
  std::printf("%d failed\n", checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
