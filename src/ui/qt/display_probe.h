// Trying a display the way Qt's platforms will connect to it, without
// starting Qt: an X server through xcb, a Wayland compositor through its
// socket. Also whether a Qt plugin for a platform is installed and loads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/unique_fd.h"
#include "ui/qt/platform_choice.h"

struct xcb_connection_t;

namespace quorbel::qt {

// The socket a Wayland client connects to: WAYLAND_DISPLAY when it is an
// absolute path, otherwise that name (wayland-0 when unset) under
// XDG_RUNTIME_DIR; empty when there is no runtime directory to look in.
std::string WaylandSocketPath(const DisplayEnvironment& environment);

// Where Qt looks for its platform plugins, in its order: the directories
// named by QT_QPA_PLATFORM_PLUGIN_PATH and QT_PLUGIN_PATH, then its own.
std::vector<std::string> PlatformPluginDirectories();

// The platforms' displays, tried for real. A usable display's connection is
// kept open while the probe lives: an X server started for one client (as
// xinit and xvfb-run do) resets when its last client leaves, and would turn
// Qt away if the probe had been that client and just left.
class SystemPlatformProbe : public PlatformProbe {
 public:
  explicit SystemPlatformProbe(
      std::vector<std::string> plugin_directories = PlatformPluginDirectories());
  ~SystemPlatformProbe() override;
  SystemPlatformProbe(const SystemPlatformProbe&) = delete;
  SystemPlatformProbe& operator=(const SystemPlatformProbe&) = delete;

  PlatformState Probe(std::string_view platform, const DisplayEnvironment& environment) override;

 private:
  struct XDisconnect {
    void operator()(xcb_connection_t* connection) const;
  };

  PlatformState PluginState(std::string_view platform) const;

  std::vector<std::string> plugin_directories_;
  std::unique_ptr<xcb_connection_t, XDisconnect> x_connection_;
  UniqueFd wayland_socket_;
};

}  // namespace quorbel::qt
