// Which of Qt's display platforms the window starts on. Qt aborts the whole
// process when the platform it picks cannot reach its display (a DISPLAY
// naming no X server, a WAYLAND_DISPLAY with no compositor), so the choice
// is made here first, from the same environment Qt reads, with every
// candidate's display tried before the toolkit starts. The window then
// hands Qt the one platform chosen, so both always agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbel::qt {

// The environment Qt chooses its platform by.
struct DisplayEnvironment {
  std::string qpa_platform;     // QT_QPA_PLATFORM: the user's own choice
  std::string session_type;     // XDG_SESSION_TYPE
  std::string current_desktop;  // XDG_CURRENT_DESKTOP
  std::string session_desktop;  // XDG_SESSION_DESKTOP
  std::string x_display;        // DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string runtime_dir;      // XDG_RUNTIME_DIR, where Wayland sockets live

  static DisplayEnvironment OfProcess();
};

enum class PlatformState {
  kUsable,          // its display answered (or it needs none)
  kNoDisplay,       // its display could not be opened
  kSupportMissing,  // no installed Qt plugin offers it
  kSupportBroken,   // a plugin offers it, but none of them can be loaded
};

// Tries one platform's display. An implementation may keep the connection
// of a usable display open for as long as it lives, so that the display
// still has a client when Qt connects.
class PlatformProbe {
 public:
  virtual ~PlatformProbe() = default;
  // platform is a name without options ("xcb", "wayland", "offscreen").
  virtual PlatformState Probe(std::string_view platform, const DisplayEnvironment& environment) = 0;
};

// The platforms, with their options ("xcb", "wayland", "vnc:size=800x600"),
// that Qt would try in turn, plus any other display the environment names.
std::vector<std::string> PlatformCandidates(const DisplayEnvironment& environment);

struct PlatformChoice {
  std::string platform;  // what to pass to Qt; empty when none can be used
  std::string reason;    // when empty: why, one line naming the displays
};

// The first candidate whose display answers. Stops probing at that one.
PlatformChoice ChoosePlatform(const DisplayEnvironment& environment, PlatformProbe& probe);

}  // namespace quorbel::qt
