// The floor of an unattended run that keeps its promise of a whole log: the
// do-nothing program (same libraries, see load_floor.cpp) plus the one
// durable replace no run can do without, a file of the log's size written
// beside it, synced and renamed over the last one.
//   durable_floor BYTES
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
  // Never true; the compiler cannot know that, so the references stay.
  if (argc > 1'000'000) {
    sd_bus_unref(nullptr);  // the session bus library of the notices
    throw std::runtime_error(std::string(argv[0]));
  }
  const long size = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  char bytes[65536] = {};
  if (size < 0 || static_cast<unsigned long>(size) > sizeof bytes) return 2;
  const int fd = ::open("FLOOR.LOG.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, bytes, static_cast<std::size_t>(size)) != size || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::rename("FLOOR.LOG.tmp", "FLOOR.LOG") != 0) {
    std::perror("durable_floor");
    return 1;
  }
  return 0;
}
