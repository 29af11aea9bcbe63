#include "ui/freedesktop/session_bus_notifier.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>

namespace quorbel {
namespace {

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Owns what a failed call may leave in an error.
class BusError {
 public:
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error* get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// The freedesktop urgency levels: 1 normal, 2 critical (kept on screen by
// most services until clicked).
std::uint8_t Urgency(DriveState state) {
  return state == DriveState::kCritical ? 2 : 1;
}

}  // namespace

bool SessionBusNotifier::Show(const DesktopNotice& notice) {
  sd_bus* opened = nullptr;
  if (sd_bus_open_user(&opened) < 0) return false;
  const Bus bus(opened);
  sd_bus_message* made = nullptr;
  if (sd_bus_message_new_method_call(bus.get(), &made, "org.freedesktop.Notifications",
                                     "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify") < 0) {
    return false;
  }
  const Message call(made);
  // Application, the notice it replaces (none), icon, summary, body, no
  // actions, hints, the server's own time-out.
  const std::uint32_t replaces = 0;
  const std::int32_t expire_timeout = -1;
  if (sd_bus_message_append(call.get(), "susss", "Quorbel", replaces, "quorbel",
                            notice.summary.c_str(), notice.body.c_str()) < 0 ||
      sd_bus_message_append(call.get(), "as", 0) < 0 ||
      sd_bus_message_append(call.get(), "a{sv}", 2, "urgency", "y", Urgency(notice.state),
                            "desktop-entry", "s", "quorbel") < 0 ||
      sd_bus_message_append(call.get(), "i", expire_timeout) < 0) {
    return false;
  }
  BusError error;
  sd_bus_message* reply = nullptr;
  const int called = sd_bus_call(
      bus.get(), call.get(), std::uint64_t{kNotifyReplySeconds} * 1'000'000, error.get(), &reply);
  const Message answer(reply);
  return called >= 0;
}

}  // namespace quorbel
