#include "ui/qt/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace quorbel::qt {
namespace {

// The interface every platform plugin declares, whatever its file is called.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

// Whether the plugin file declares itself a platform plugin for platform,
// by the metadata Qt itself matches on (read without loading the file).
bool OffersPlatform(QPluginLoader& loader, std::string_view platform) {
  const QJsonObject meta = loader.metaData();
  if (!meta.value(QStringLiteral("IID")).toString().startsWith(QLatin1String(kPlatformInterface))) {
    return false;
  }
  const QString wanted =
      QString::fromUtf8(platform.data(), static_cast<qsizetype>(platform.size()));
  const QJsonArray keys =
      meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
  return std::any_of(keys.begin(), keys.end(), [&](const QJsonValue& key) {
    return key.toString().compare(wanted, Qt::CaseInsensitive) == 0;
  });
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

namespace {

// Qt's loader warns about every file it cannot read as a plugin; the probe
// looks at all of them and says what matters in its one line.
void Unheard(QtMsgType, const QMessageLogContext&, const QString&) {}

class QtMessagesUnheard {
 public:
  QtMessagesUnheard() : previous_(qInstallMessageHandler(Unheard)) {}
  ~QtMessagesUnheard() { qInstallMessageHandler(previous_); }
  QtMessagesUnheard(const QtMessagesUnheard&) = delete;
  QtMessagesUnheard& operator=(const QtMessagesUnheard&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace

PlatformState SystemPlatformProbe::PluginState(std::string_view platform) const {
  const QtMessagesUnheard unheard;
  // Qt aborts when no plugin offers the platform, and when every one that
  // does fails to load (a missing library, a damaged file); it takes the
  // first that loads. The plugin loaded here stays loaded, and Qt's own
  // loader finds it so.
  bool offered = false;
  for (const std::string& directory : plugin_directories_) {
    const QDir plugins(QString::fromStdString(directory));
    for (const QString& file : plugins.entryList({QStringLiteral("*.so")}, QDir::Files)) {
      QPluginLoader loader(plugins.absoluteFilePath(file));
      if (!OffersPlatform(loader, platform)) continue;
      offered = true;
      if (loader.load()) return PlatformState::kUsable;
    }
  }
  return offered ? PlatformState::kSupportBroken : PlatformState::kSupportMissing;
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
    if (const PlatformState plugin = PluginState(platform); plugin != PlatformState::kUsable) {
      return plugin;
    }
    x_connection_ = std::move(connection);
    return PlatformState::kUsable;
  }
  if (platform.starts_with("wayland")) {
    UniqueFd socket = ConnectUnixSocket(WaylandSocketPath(environment));
    if (!socket) return PlatformState::kNoDisplay;
    if (const PlatformState plugin = PluginState(platform); plugin != PlatformState::kUsable) {
      return plugin;
    }
    wayland_socket_ = std::move(socket);
    return PlatformState::kUsable;
  }
  // offscreen, vnc, eglfs and the like need no display of ours, but Qt
  // aborts on a name no plugin answers to just the same.
  return PluginState(platform);
}

}  // namespace quorbel::qt
