// The notices a window follows: the mount table's change mark and the
// kernel's device events. Device events are sent here by the test itself,
// in a network namespace of its own, so no other listener on the machine
// hears them; the mount table is one of the test's own.
#include "drives/linux/drive_change_notices.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quorbel {
namespace {

using linux_drives::DriveChangeNotices;

// Makes this process's mount table a new empty tmpfs as its root with /proc
// and an empty /tmp, and nothing else. A private namespace alone still
// holds copies of the machine's mounts, and one of those goes away here too
// when its directory is removed outside (a package check deleting its
// chroot does), which moves the table's mark; this table only the test
// changes.
bool IntoMountTableOfItsOwn() {
  // Any existing directory will do for the new root: the mount is this
  // namespace's alone.
  const char* const root = "/tmp";
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", root, "tmpfs", 0, "size=1m,mode=755") == 0 &&
         ::mkdir("/tmp/proc", 0755) == 0 && ::mkdir("/tmp/tmp", 01777) == 0 &&
         ::mkdir("/tmp/old", 0700) == 0 && ::mount("proc", "/tmp/proc", "proc", 0, nullptr) == 0 &&
         ::syscall(SYS_pivot_root, root, "/tmp/old") == 0 && ::chdir("/") == 0 &&
         ::umount2("/old", MNT_DETACH) == 0 && ::rmdir("/old") == 0;
}

// Runs check in a child process with network and mount namespaces of its
// own; its exit status is the number of failed expectations, 100 when the
// namespaces could not be had.
int InPrivateNamespaces(int (*check)()) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 || !IntoMountTableOfItsOwn()) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SendEvent(const std::string& event) {
  const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (sender < 0) return false;
  sockaddr_nl to{};
  to.nl_family = AF_NETLINK;
  to.nl_groups = 1;
  const bool sent =
      ::sendto(sender, event.data(), event.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) == static_cast<ssize_t>(event.size());
  ::close(sender);
  return sent;
}

bool Ready(int fd, short events) {
  pollfd watch{fd, events, 0};
  return ::poll(&watch, 1, 100) > 0 && (watch.revents & events) != 0;
}

int CheckNotices() {
  int failures = 0;
  auto expect = [&](bool holds) { failures += holds ? 0 : 1; };
  DriveChangeNotices notices;
  expect(notices.device_events_fd() >= 0);
  expect(notices.mount_table_fd() >= 0);
  if (failures != 0) return failures;

  // Nothing happened: neither is ready, and draining finds nothing.
  expect(!Ready(notices.mount_table_fd(), POLLPRI));
  expect(!Ready(notices.device_events_fd(), POLLIN));
  expect(!notices.DrainDeviceEvents());

  // A disk's event is the drives'; a network card's is not.
  using namespace std::string_literals;
  const struct {
    std::string event;
    bool drives;
  } events[] = {
      {"add@/devices/virtual/block/ram9\0ACTION=add\0SUBSYSTEM=block\0DEVTYPE=disk\0"s, true},
      {"add@/devices/virtual/net/dummy9\0ACTION=add\0SUBSYSTEM=net\0"s, false},
      {"change@/devices/pci/sr0\0ACTION=change\0DISK_MEDIA_CHANGE=1\0SUBSYSTEM=block\0"s, true},
  };
  for (const auto& row : events) {
    expect(SendEvent(row.event));
    expect(Ready(notices.device_events_fd(), POLLIN));
    expect(notices.DrainDeviceEvents() == row.drives);
    expect(!Ready(notices.device_events_fd(), POLLIN));  // drained
  }

  // A mount sets the table's mark once; the poll that sees it clears it.
  char dir[] = "/tmp/quorbel_notice_XXXXXX";
  if (::mkdtemp(dir) == nullptr) return failures + 1;
  expect(::mount("tmpfs", dir, "tmpfs", 0, "size=1m") == 0);
  expect(Ready(notices.mount_table_fd(), POLLPRI));
  expect(!Ready(notices.mount_table_fd(), POLLPRI));
  ::umount(dir);
  ::rmdir(dir);
  return failures;
}

TEST(DriveChangeNotices, TellDriveEventsAndMountsFromEverythingElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "private namespaces need root";
  const int failures = InPrivateNamespaces(&CheckNotices);
  if (failures == 100) GTEST_SKIP() << "no private network and mount namespaces here";
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quorbel
