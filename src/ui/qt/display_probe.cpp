#include "ui/qt/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace quorbel::qt {
namespace {

// The file of Qt's plugin for a platform, for the platforms whose absence
// would make Qt abort; others are left to Qt.
const char* PluginFileName(std::string_view platform) {
  if (platform == "xcb") return "libqxcb.so";
  if (platform == "wayland") return "libqwayland-generic.so";
  if (platform == "wayland-egl") return "libqwayland-egl.so";
  return nullptr;
}

}  // namespace

std::vector<std::string> PlatformPluginDirectories() {
  std::vector<std::string> directories;
  if (const char* path = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); path != nullptr && *path) {
    directories.emplace_back(path);
  }
  if (const char* list = std::getenv("QT_PLUGIN_PATH"); list != nullptr) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find(':'), rest.size());
      if (end > 0) directories.push_back(std::string(rest.substr(0, end)) + "/platforms");
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  directories.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  return directories;
}

namespace {

UniqueFd ConnectUnixSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return {};
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  return socket;
}

}  // namespace

std::string WaylandSocketPath(const DisplayEnvironment& environment) {
  const std::string name =
      environment.wayland_display.empty() ? "wayland-0" : environment.wayland_display;
  if (name.front() == '/') return name;
  if (environment.runtime_dir.empty()) return "";
  return environment.runtime_dir + "/" + name;
}

void SystemPlatformProbe::XDisconnect::operator()(xcb_connection_t* connection) const {
  xcb_disconnect(connection);
}

SystemPlatformProbe::SystemPlatformProbe(std::vector<std::string> plugin_directories)
    : plugin_directories_(std::move(plugin_directories)) {}
SystemPlatformProbe::~SystemPlatformProbe() = default;

bool SystemPlatformProbe::HavePlugin(std::string_view platform) const {
  const char* file = PluginFileName(platform);
  if (file == nullptr) return true;
  for (const std::string& directory : plugin_directories_) {
    if (::access((directory + "/" + file).c_str(), R_OK) == 0) return true;
  }
  return false;
}

PlatformState SystemPlatformProbe::Probe(std::string_view platform,
                                         const DisplayEnvironment& environment) {
  // The display first: a dead one is the thing to tell, whatever is installed.
  if (platform == "xcb") {
    if (environment.x_display.empty()) return PlatformState::kNoDisplay;
    // xcb reads the authority file and any host name as Qt's xcb plugin will.
    std::unique_ptr<xcb_connection_t, XDisconnect> connection(
        xcb_connect(environment.x_display.c_str(), nullptr));
    if (connection == nullptr || xcb_connection_has_error(connection.get()) != 0) {
      return PlatformState::kNoDisplay;
    }
    if (!HavePlugin(platform)) return PlatformState::kSupportMissing;
    x_connection_ = std::move(connection);
    return PlatformState::kUsable;
  }
  if (platform.starts_with("wayland")) {
    UniqueFd socket = ConnectUnixSocket(WaylandSocketPath(environment));
    if (!socket) return PlatformState::kNoDisplay;
    if (!HavePlugin(platform)) return PlatformState::kSupportMissing;
    wayland_socket_ = std::move(socket);
    return PlatformState::kUsable;
  }
  // offscreen, vnc, eglfs and the like need no display of ours.
  return HavePlugin(platform) ? PlatformState::kUsable : PlatformState::kSupportMissing;
}

}  // namespace quorbel::qt
