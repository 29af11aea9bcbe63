// Smaller stand-ins for two corners of the statically linked C++ runtime,
// linked into the shipped program only (the test programs keep the stock
// ones). The linker takes these definitions before it searches the runtime's
// archive, so the runtime's own objects never come in:
//
// - The runtime's error reports (std::__throw_length_error and its siblings,
//   called by std::string and std::vector on a broken invariant) live in one
//   object that builds std::logic_error and friends, and those carry the
//   runtime's old reference-counted string: about 90 KB of code and unwind
//   tables for errors this program never expects. Here they throw a small
//   exception of our own that carries the same message; every guard in the
//   program catches std::exception, so such a failure is shown exactly as
//   before.
// - The default terminate handler prints the active exception's demangled
//   type on stderr, which a windowed program does not have, and brings the
//   whole demangler (about 45 KB) for it. Here it aborts, as the stock one
//   does after printing.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace quorbel {
namespace {

// What the runtime reports: its message, cut to a fixed size so that
// reporting needs no allocation.
class RuntimeFault : public std::exception {
 public:
  explicit RuntimeFault(const char* message) {
    std::snprintf(message_, sizeof message_, "%s", message != nullptr ? message : "");
  }
  RuntimeFault(const char* format, std::va_list arguments) {
    std::vsnprintf(message_, sizeof message_, format, arguments);
  }
  const char* what() const noexcept override { return message_; }

 private:
  char message_[256];
};

}  // namespace
}  // namespace quorbel

namespace std {

void __throw_bad_exception() {
  throw bad_exception();
}
void __throw_bad_alloc() {
  throw bad_alloc();
}
void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}
void __throw_bad_cast() {
  throw bad_cast();
}
void __throw_bad_typeid() {
  throw bad_typeid();
}
void __throw_logic_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_domain_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_invalid_argument(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_length_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_out_of_range(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_out_of_range_fmt(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  quorbel::RuntimeFault fault(format, arguments);
  va_end(arguments);
  throw fault;
}
void __throw_runtime_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_range_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_overflow_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}
void __throw_underflow_error(const char* message) {
  throw quorbel::RuntimeFault(message);
}

}  // namespace std

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx
