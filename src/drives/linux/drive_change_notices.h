// The system's own notices that drives may have come or gone, for a window
// that follows them without looking again and again: the mount table's
// change mark (an open /proc/self/mountinfo polls POLLPRI once a filesystem
// has been mounted or unmounted since the last poll) and the kernel's device
// events (a netlink socket that receives a message when a disk or partition
// appears or goes, or a medium is put in or taken out). While nothing
// happens, both only wait. Either may be missing (no /proc, a sandbox that
// refuses netlink); then its descriptor is -1 and that notice never comes.
#pragma once

#include "platform/linux/descriptor_notice.h"
#include "platform/linux/unique_fd.h"

namespace quorbel::linux_drives {

class DriveChangeNotices {
 public:
  DriveChangeNotices();

  // Ready for POLLPRI when the mount table has changed; the poll that says
  // so clears the mark.
  int mount_table_fd() const { return mount_table_.get(); }
  // Ready for POLLIN when device events have come.
  int device_events_fd() const { return device_events_.get(); }

  // Reads every device event waiting, without blocking. True when one of
  // them concerns a block device (the drives); events of other devices
  // (network, input, power) are dropped.
  bool DrainDeviceEvents();

  // Both, as an event loop watches them; they name this object, which must
  // outlive them.
  DescriptorNotices Watched();

 private:
  UniqueFd mount_table_;
  UniqueFd device_events_;
};

}  // namespace quorbel::linux_drives
