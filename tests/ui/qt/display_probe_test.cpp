// Trying displays for real: Wayland sockets in a private runtime directory,
// an X display number nobody serves, and Qt's plugins looked up where told.
#include "ui/qt/display_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace quorbel::qt {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Checks the PlatformState a SystemPlatformProbe reports for a Qt platform name, given a
// DisplayEnvironment and the directories to search for plugins. The Wayland cases bind real
// sockets in a scratch runtime directory and vary two conditions, somebody listening and a plugin
// that loads; the X cases use a display number first tried and found unanswered. Platforms without
// a display vary the plugin directories. Sockets and files have to be in place before Probe is
// called, and a listening socket has to outlive the call. The socket path and the default
// directories are also checked directly, without a probe.
DisplayEnvironment WaylandAt(const std::string& runtime_dir, const std::string& name) {
  DisplayEnvironment environment;
  environment.wayland_display = name;
  environment.runtime_dir = runtime_dir;
  return environment;
}

TEST(WaylandSocketPath, IsWhereLibwaylandConnects) {
  const struct {
    const char* wayland_display;
    const char* runtime_dir;
    const char* path;
  } cases[] = {
      {"", "/run/user/1000", "/run/user/1000/wayland-0"},
      {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
      {"/srv/compositor.sock", "", "/srv/compositor.sock"},
      {"/srv/compositor.sock", "/run/user/1000", "/srv/compositor.sock"},
      {"wayland-1", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WaylandSocketPath(WaylandAt(c.runtime_dir, c.wayland_display)), c.path)
        << c.wayland_display << " in " << c.runtime_dir;
  }
}

// A compositor that accepts connections and never speaks. Its path must fit
// a socket address (about 100 bytes), hence the test's short names.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison keeps a byte for the terminating null: where sun_path holds 108 bytes, a path
    // of 107 fits and one of 108 does not. A path too long leaves bound_ false, which the tests
    // assert on.
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket file, and listening is what lets a client connect. The backlog
    // completes connections although nobody calls accept.
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 4) == 0;
  }
  // Closing ends the listening but does not unlink the path, so the socket file outlives the
  // object.
  ~ListeningSocket() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

class DisplayProbeTest : public ::testing::Test {
 protected:
  DisplayProbeTest() {
    // dir_ is a member and so already built here. The directories must exist before the files are
    // written into them.
    std::filesystem::create_directories(dir_.path() / "runtime");
    std::filesystem::create_directories(dir_.path() / "no-plugins");
    // Files by the plugins' names that are no plugins at all.
    WriteBytes(dir_.File("no-plugins/libqwayland-generic.so"), "");
    // The tables expect kSupportMissing for this directory, not kSupportBroken: a matching file
    // name alone must not count as a plugin.
    WriteBytes(dir_.File("no-plugins/libqxcb.so"), "not a library");
  }
  std::string Runtime() const { return dir_.File("runtime"); }
  static std::string Plugins() { return QUORBEL_FAKE_PLUGINS_LOADING; }
  static std::string BrokenPlugins() { return QUORBEL_FAKE_PLUGINS_BROKEN; }
  std::string NoPlugins() const { return dir_.File("no-plugins"); }

  ScratchDir dir_;
};

TEST_F(DisplayProbeTest, WaylandNeedsListenerAndPlugin) {
  ListeningSocket compositor(Runtime() + "/wayland-5");
  ASSERT_TRUE(compositor.bound());
  // A socket file left behind by a compositor that has gone.
  {
    // The block ends before the table runs, so wayland-9 is by then a socket file on which a
    // connection is refused.
    ListeningSocket gone(Runtime() + "/wayland-9");
    ASSERT_TRUE(gone.bound());
  }
  WriteBytes(Runtime() + "/not-a-socket", "");

  // Where both the display and the plugin are lacking, the display decides: "nosuch" with
  // NoPlugins() gives kNoDisplay. An absolute display path needs no runtime directory, while the
  // bare name "wayland-5" without one leads nowhere.
  const struct {
    const char* name;
    std::string runtime_dir;
    std::string display;
    std::string plugin_dir;
    PlatformState state;
  } cases[] = {
      {"listening", Runtime(), "wayland-5", Plugins(), PlatformState::kUsable},
      {"absolute path", "", Runtime() + "/wayland-5", Plugins(), PlatformState::kUsable},
      {"listening, no plugin", Runtime(), "wayland-5", NoPlugins(), PlatformState::kSupportMissing},
      {"listening, plugin cannot load", Runtime(), "wayland-5", BrokenPlugins(),
       PlatformState::kSupportBroken},
      {"no such socket", Runtime(), "nosuch", Plugins(), PlatformState::kNoDisplay},
      {"no such socket, no plugin", Runtime(), "nosuch", NoPlugins(), PlatformState::kNoDisplay},
      {"compositor gone", Runtime(), "wayland-9", Plugins(), PlatformState::kNoDisplay},
      {"a plain file", Runtime(), "not-a-socket", Plugins(), PlatformState::kNoDisplay},
      {"no runtime directory", "", "wayland-5", Plugins(), PlatformState::kNoDisplay},
  };
  for (const auto& c : cases) {
    SystemPlatformProbe probe({c.plugin_dir});
    EXPECT_EQ(probe.Probe("wayland", WaylandAt(c.runtime_dir, c.display)), c.state) << c.name;
  }
}

// An X display number with no server: neither its socket file nor the
// abstract socket of the same name exists.
std::string UnservedXDisplay() {
  // Tries 7719 to 7818 and returns the first number that nobody answers.
  for (int number = 7719; number < 7819; ++number) {
    char socket[64];
    std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", number);
    if (std::filesystem::exists(socket)) continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(socket);
    // The copy starts one byte in, so the zero left by address{} stays in front. That leading zero
    // makes the name an abstract one, without a file.
    std::memcpy(address.sun_path + 1, socket, length);
    // An abstract name is as long as the length says, and trailing zeros would belong to it. For
    // X7719 the name has 20 characters, so the length is the offset of sun_path plus 21.
    const bool served =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0;
    ::close(fd);
    if (!served) {
      char display[16];
      std::snprintf(display, sizeof display, ":%d", number);
      return display;
    }
  }
  // Empty means that all the numbers were taken. The caller asserts against it, because an empty
  // display is a case of its own there.
  return "";
}

TEST_F(DisplayProbeTest, XWithNoServerOrNoDisplayIsNotUsable) {
  const std::string unserved = UnservedXDisplay();
  ASSERT_FALSE(unserved.empty());
  // The plugins given here are the loadable ones, so kNoDisplay has to come from the display
  // string.
  for (const std::string& display : {unserved, std::string(), std::string("not a display")}) {
    DisplayEnvironment environment;
    environment.x_display = display;
    SystemPlatformProbe probe({Plugins()});
    EXPECT_EQ(probe.Probe("xcb", environment), PlatformState::kNoDisplay) << display;
  }
}

TEST_F(DisplayProbeTest, PlatformsWithoutADisplayNeedAPluginThatLoads) {
  // Qt's own plugins, where the program finds them.
  SystemPlatformProbe installed;
  // The last name shows that upper and lower case are not told apart.
  for (const char* platform : {"offscreen", "minimal", "vnc", "OFFSCREEN"}) {
    EXPECT_EQ(installed.Probe(platform, {}), PlatformState::kUsable) << platform;
  }
  EXPECT_EQ(installed.Probe("nonsense", {}), PlatformState::kSupportMissing);
  // Unlike the platforms above, xcb needs a display, and the empty environment names none.
  EXPECT_EQ(installed.Probe("xcb", {}), PlatformState::kNoDisplay);

  // A plugin that fails to load decides the result when no other loads: NoPlugins() followed by
  // BrokenPlugins() is broken, not missing.
  const struct {
    std::vector<std::string> directories;
    PlatformState state;
  } cases[] = {
      {{Plugins()}, PlatformState::kUsable},
      {{NoPlugins()}, PlatformState::kSupportMissing},
      {{BrokenPlugins()}, PlatformState::kSupportBroken},
      // Qt takes the first plugin that loads, wherever it is.
      {{BrokenPlugins(), Plugins()}, PlatformState::kUsable},
      {{NoPlugins(), BrokenPlugins()}, PlatformState::kSupportBroken},
  };
  for (const auto& c : cases) {
    SystemPlatformProbe probe(c.directories);
    EXPECT_EQ(probe.Probe("quorbel-fake", {}), c.state) << c.directories.front();
  }
}

TEST(PlatformPluginDirectories, EndWithQtsOwn) {
  const std::vector<std::string> directories = PlatformPluginDirectories();
  // Stops here on an empty list, since back() needs an element.
  ASSERT_FALSE(directories.empty());
  EXPECT_TRUE(directories.back().ends_with("/platforms")) << directories.back();
  EXPECT_TRUE(std::filesystem::exists(directories.back() + "/libqxcb.so")) << directories.back();
}

}  // namespace
}  // namespace quorbel::qt
