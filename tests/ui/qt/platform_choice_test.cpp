// The platform the window starts on: Qt's own order from the environment,
// and never one whose display did not answer.
#include "ui/qt/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorbel::qt {
namespace {

// Feeds made-up environments to PlatformCandidates and ChoosePlatform and checks the list of
// platforms to try, the one chosen, and the reason given when none will do. Each table row sets
// only the fields it is about, the others keep the defaults here, and Make() passes them on as a
// DisplayEnvironment. The second test also gives each row a TableProbe, which answers from the
// row's table instead of from a real display and notes what it was asked. Nothing carries over
// from one row to the next.
struct Environment {
  const char* qpa = "";
  const char* session = "";
  const char* desktop = "";
  const char* session_desktop = "";
  const char* x = "";
  const char* wayland = "";
  const char* runtime = "/run/user/1000";

  // All seven values are C strings passed by position, so the compiler cannot be relied on to
  // notice two that are swapped; keep the order in step with DisplayEnvironment.
  DisplayEnvironment Make() const {
    return {qpa, session, desktop, session_desktop, x, wayland, runtime};
  }
};

// The session decides which platform leads, and a named Wayland display adds "wayland" behind
// "xcb" where it is not listed yet: session "x11" with wayland "w" gives xcb, wayland. A GNOME
// desktop, found in either desktop field, turns a Wayland session back to xcb first. A platform
// list from the user replaces all of this, so qpa "wayland" in an X11 session yields wayland
// alone.
TEST(PlatformCandidates, FollowQtsOrderAndAddANamedWaylandDisplay) {
  const struct {
    const char* name;
    Environment environment;
    // Compared whole, so a wrong order, a repeat or an extra name fails the row too.
    std::vector<std::string> candidates;
  } cases[] = {
      {"nothing set", {}, {"xcb"}},
      {"X display", {.x = ":0"}, {"xcb"}},
      {"Wayland display outside a Wayland session", {.wayland = "wayland-1"}, {"xcb", "wayland"}},
      {"X11 session", {.session = "x11", .x = ":0", .wayland = "w"}, {"xcb", "wayland"}},
      {"Wayland session",
       {.session = "wayland", .desktop = "KDE", .wayland = "w"},
       {"wayland", "xcb"}},
      {"Wayland session without its variable", {.session = "wayland"}, {"wayland", "xcb"}},
      {"GNOME on Wayland stays on X11", {.session = "wayland", .desktop = "ubuntu:GNOME"}, {"xcb"}},
      {"GNOME by the session's desktop",
       {.session = "wayland", .session_desktop = "gnome-xorg", .wayland = "w"},
       {"xcb", "wayland"}},
      {"user's platform alone", {.qpa = "wayland", .session = "x11", .x = ":0"}, {"wayland"}},
      {"user's list", {.qpa = "wayland;xcb"}, {"wayland", "xcb"}},
      {"options kept, empty items dropped",
       {.qpa = ";vnc:size=800x600;;xcb;"},
       {"vnc:size=800x600", "xcb"}},
      {"offscreen", {.qpa = "offscreen", .x = ":0"}, {"offscreen"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformCandidates(c.environment.Make()), c.candidates) << c.name;
  }
}

// Answers from a table; records what was asked.
class TableProbe : public PlatformProbe {
 public:
  // Takes its own copy of the table, so the row it came from stays as it was.
  explicit TableProbe(std::map<std::string, PlatformState> states) : states_(std::move(states)) {}
  // A platform missing from the table counts as usable, which is how the offscreen row passes with
  // an empty table. The environment is ignored: a display such as :77 is dead only because the
  // row's table says so.
  PlatformState Probe(std::string_view platform, const DisplayEnvironment&) override {
    // Noted before the lookup, so platforms absent from the table are recorded as well; the string
    // made here outlives the view passed in.
    asked.emplace_back(platform);
    const auto found = states_.find(std::string(platform));
    return found == states_.end() ? PlatformState::kUsable : found->second;
  }
  std::vector<std::string> asked;

 private:
  std::map<std::string, PlatformState> states_;
};

// Each state below kUsable leads to its own wording in the rows: kDown names the display that did
// not open, kNoPlugin says that the support or the platform does not exist, and kBroken that it
// cannot be loaded.
constexpr PlatformState kUp = PlatformState::kUsable;
constexpr PlatformState kDown = PlatformState::kNoDisplay;
constexpr PlatformState kNoPlugin = PlatformState::kSupportMissing;
constexpr PlatformState kBroken = PlatformState::kSupportBroken;

// Either a platform or a reason comes back, never both. With session "wayland", X display :77 and
// both platforms down, wayland is asked first, then xcb, and the two failures are joined by "; "
// in that order. A failed X display is left out of the reason when the environment names none, as
// in the "dead Wayland display" row, although xcb was asked.
TEST(ChoosePlatform, TakesTheFirstDisplayThatAnswersAndNamesEveryOneThatDidNot) {
  const struct {
    const char* name;
    Environment environment;
    std::map<std::string, PlatformState> states;
    // Keeps the user's options although the probe gets the bare name: "xcb:nomitshm" is asked
    // about as "xcb" and chosen as "xcb:nomitshm".
    std::string platform;
    std::string reason;
    // Ends at the first usable platform, so a live X display leaves "wayland" out even when the
    // table has it usable.
    std::vector<std::string> asked;
  } cases[] = {
      {"dead X display", {.x = ":77"}, {{"xcb", kDown}}, "", "cannot open display :77", {"xcb"}},
      {"dead Wayland display",
       {.wayland = "nosuch"},
       {{"xcb", kDown}, {"wayland", kDown}},
       "",
       "cannot open Wayland display nosuch",
       {"xcb", "wayland"}},
      {"both dead in a Wayland session",
       {.session = "wayland", .x = ":77", .wayland = "nosuch"},
       {{"xcb", kDown}, {"wayland", kDown}},
       "",
       "cannot open Wayland display nosuch; cannot open display :77",
       {"wayland", "xcb"}},
      {"Wayland's default socket named",
       {.session = "wayland", .x = ":77"},
       {{"xcb", kDown}, {"wayland", kDown}},
       "",
       "cannot open Wayland display wayland-0; cannot open display :77",
       {"wayland", "xcb"}},
      {"live X display, Wayland never tried",
       {.x = ":0", .wayland = "w"},
       {{"xcb", kUp}, {"wayland", kUp}},
       "xcb",
       "",
       {"xcb"}},
      {"dead X, live Wayland",
       {.x = ":77", .wayland = "w"},
       {{"xcb", kDown}, {"wayland", kUp}},
       "wayland",
       "",
       {"xcb", "wayland"}},
      {"Wayland session on Wayland",
       {.session = "wayland", .x = ":0", .wayland = "w"},
       {{"wayland", kUp}},
       "wayland",
       "",
       {"wayland"}},
      {"Wayland without Qt's plugin falls back to X",
       {.session = "wayland", .x = ":0", .wayland = "w"},
       {{"wayland", kNoPlugin}, {"xcb", kUp}},
       "xcb",
       "",
       {"wayland", "xcb"}},
      {"Wayland without Qt's plugin and no X",
       {.session = "wayland", .x = ":77", .wayland = "w"},
       {{"wayland", kNoPlugin}, {"xcb", kDown}},
       "",
       "Qt's Wayland support is missing (Debian package qt6-wayland); cannot open display :77",
       {"wayland", "xcb"}},
      {"user's platform with options, probed by name",
       {.qpa = "xcb:nomitshm", .x = ":0"},
       {{"xcb", kUp}},
       "xcb:nomitshm",
       "",
       {"xcb"}},
      {"user's platform that is down: no other tried",
       {.qpa = "xcb", .x = ":77", .wayland = "w"},
       {{"xcb", kDown}, {"wayland", kUp}},
       "",
       "cannot open display :77",
       {"xcb"}},
      {"no runtime directory to find a Wayland socket in",
       {.wayland = "wayland-0", .runtime = ""},
       {{"xcb", kDown}, {"wayland", kDown}},
       "",
       "cannot open Wayland display wayland-0 (XDG_RUNTIME_DIR is not set)",
       {"xcb", "wayland"}},
      {"an absolute Wayland socket needs no runtime directory",
       {.wayland = "/srv/wayland.sock", .runtime = ""},
       {{"xcb", kDown}, {"wayland", kDown}},
       "",
       "cannot open Wayland display /srv/wayland.sock",
       {"xcb", "wayland"}},
      {"a platform no plugin offers",
       {.qpa = "nonsense", .x = ":0"},
       {{"nonsense", kNoPlugin}},
       "",
       "Qt has no platform named nonsense",
       {"nonsense"}},
      {"an X plugin that cannot be loaded",
       {.x = ":0"},
       {{"xcb", kBroken}},
       "",
       "Qt's support for xcb cannot be loaded (Debian package libqt6gui6)",
       {"xcb"}},
      {"a Wayland plugin that cannot be loaded falls back to X",
       {.session = "wayland", .x = ":0", .wayland = "w"},
       {{"wayland", kBroken}, {"xcb", kUp}},
       "xcb",
       "",
       {"wayland", "xcb"}},
      {"the user's list past a platform no plugin offers",
       {.qpa = "nonsense;offscreen"},
       {{"nonsense", kNoPlugin}},
       "offscreen",
       "",
       {"nonsense", "offscreen"}},
      {"offscreen needs no display",
       {.qpa = "offscreen", .x = ":77"},
       {},
       "offscreen",
       "",
       {"offscreen"}},
  };
  for (const auto& c : cases) {
    // A new probe for each row, so that asked holds this row's questions alone.
    TableProbe probe(c.states);
    const PlatformChoice choice = ChoosePlatform(c.environment.Make(), probe);
    EXPECT_EQ(choice.platform, c.platform) << c.name;
    EXPECT_EQ(choice.reason, c.reason) << c.name;
    // Platform and reason alone would not show a needless question put to a later platform; this
    // does.
    EXPECT_EQ(probe.asked, c.asked) << c.name;
  }
}

}  // namespace
}  // namespace quorbel::qt
