// Starts and ends. It names one thing from each library the program loads,
// so that the linker keeps the same ones, and calls none of them: its run
// time is what the dynamic loader and the C++ run time cost.
#include <systemd/sd-bus.h>

#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
  // Never true; the compiler cannot know that, so the references stay.
  if (argc > 1'000'000) {
    sd_bus_unref(nullptr);  // the session bus library of the notices
    throw std::runtime_error(std::string(argv[0]));
  }
  return 0;
}
