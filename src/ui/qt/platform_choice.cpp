#include "ui/qt/platform_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace quorbel::qt {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string_view NameOf(std::string_view platform) {
  return platform.substr(0, platform.find(':'));
}

bool IsWayland(std::string_view platform) {
  return NameOf(platform).starts_with("wayland");
}

bool MentionsGnome(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("gnome") != std::string::npos;
}

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    if (end > 0) items.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return items;
}

std::string WaylandDisplayName(const DisplayEnvironment& environment) {
  // libwayland's own default when the variable is unset.
  return environment.wayland_display.empty() ? "wayland-0" : environment.wayland_display;
}

std::string Reason(std::string_view platform, PlatformState state,
                   const DisplayEnvironment& environment) {
  const bool wayland = IsWayland(platform);
  const std::string name(NameOf(platform));
  if (state == PlatformState::kSupportMissing) {
    if (wayland) return "Qt's Wayland support is missing (Debian package qt6-wayland)";
    if (name == "xcb") return "Qt's support for xcb is missing (Debian package libqt6gui6)";
    return "Qt has no platform named " + name;
  }
  if (state == PlatformState::kSupportBroken) {
    if (wayland) return "Qt's Wayland support cannot be loaded (Debian package qt6-wayland)";
    if (name == "xcb") return "Qt's support for xcb cannot be loaded (Debian package libqt6gui6)";
    return "Qt's support for " + name + " cannot be loaded";
  }
  if (wayland) {
    const std::string name = WaylandDisplayName(environment);
    // libwayland finds a relative name only in the runtime directory.
    const bool unplaced = name.front() != '/' && environment.runtime_dir.empty();
    return "cannot open Wayland display " + name +
           (unplaced ? " (XDG_RUNTIME_DIR is not set)" : "");
  }
  if (NameOf(platform) == "xcb") {
    return environment.x_display.empty() ? "DISPLAY is not set"
                                         : "cannot open display " + environment.x_display;
  }
  return "cannot start Qt's platform " + std::string(platform);
}

}  // namespace

DisplayEnvironment DisplayEnvironment::OfProcess() {
  return {Variable("QT_QPA_PLATFORM"),
          Variable("XDG_SESSION_TYPE"),
          Variable("XDG_CURRENT_DESKTOP"),
          Variable("XDG_SESSION_DESKTOP"),
          Variable("DISPLAY"),
          Variable("WAYLAND_DISPLAY"),
          Variable("XDG_RUNTIME_DIR")};
}

std::vector<std::string> PlatformCandidates(const DisplayEnvironment& environment) {
  // A platform the user named is taken as it stands, without additions.
  if (!environment.qpa_platform.empty()) return SplitList(environment.qpa_platform);

  // Qt's own order: X11 unless the session says Wayland, where GNOME is
  // kept on X11; X11 stays the fallback.
  std::vector<std::string> candidates;
  if (environment.session_type == "wayland" && !MentionsGnome(environment.current_desktop) &&
      !MentionsGnome(environment.session_desktop)) {
    candidates.emplace_back("wayland");
  }
  candidates.emplace_back("xcb");
  // Qt would not try a Wayland display outside a Wayland session and would
  // abort instead; a window there is better than none.
  if (!environment.wayland_display.empty() && candidates.front() != "wayland") {
    candidates.emplace_back("wayland");
  }
  return candidates;
}

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment, PlatformProbe& probe) {
  std::vector<std::string> reasons;
  for (const std::string& candidate : PlatformCandidates(environment)) {
    const PlatformState state = probe.Probe(NameOf(candidate), environment);
    if (state == PlatformState::kUsable) return {candidate, ""};
    std::string reason = Reason(candidate, state, environment);
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
      reasons.push_back(std::move(reason));
    }
  }
  // An X11 fallback without DISPLAY says nothing when another display was
  // named and failed.
  if (reasons.size() > 1) std::erase(reasons, std::string("DISPLAY is not set"));
  std::string joined;
  for (const std::string& reason : reasons) {
    if (!joined.empty()) joined += "; ";
    joined += reason;
  }
  if (joined.empty()) joined = "no Qt platform to open a window on";
  return {"", joined};
}

}  // namespace quorbel::qt
