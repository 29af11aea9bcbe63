#include "drives/linux/drive_change_notices.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace quorbel::linux_drives {
namespace {

// The kernel's own group of device events (udev re-sends them on another).
constexpr unsigned kKernelEvents = 1;

UniqueFd OpenDeviceEvents() {
  UniqueFd socket(
      ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT));
  if (!socket) return socket;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kKernelEvents;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    socket.reset();
  }
  return socket;
}

// An event is "ACTION@DEVPATH" and then "KEY=VALUE" fields, each ended by
// a NUL.
bool ConcernsBlockDevice(std::string_view event) {
  while (!event.empty()) {
    const std::size_t end = event.find('\0');
    if (event.substr(0, end) == "SUBSYSTEM=block") return true;
    if (end == std::string_view::npos) break;
    event.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

DriveChangeNotices::DriveChangeNotices()
    : mount_table_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)),
      device_events_(OpenDeviceEvents()) {}

bool DriveChangeNotices::DrainDeviceEvents() {
  if (!device_events_) return false;
  bool block = false;
  char event[8192];
  while (true) {
    const ssize_t got = ::recv(device_events_.get(), event, sizeof event, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      // ENOBUFS: events were lost while nobody read; some may have been ours.
      if (errno == ENOBUFS) {
        block = true;
        continue;
      }
      return block;  // EAGAIN: all read
    }
    if (ConcernsBlockDevice(std::string_view(event, static_cast<std::size_t>(got)))) block = true;
  }
}

DescriptorNotices DriveChangeNotices::Watched() {
  return {
      {mount_table_fd(), true, {}},
      {device_events_fd(), false, [this] { return DrainDeviceEvents(); }},
  };
}

}  // namespace quorbel::linux_drives
