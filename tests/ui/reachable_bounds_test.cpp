// Where a window with bounds from a screen that is gone opens.
#include "ui/reachable_bounds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quorbel {

void PrintTo(const WindowBounds& b, std::ostream* out) {
  *out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

namespace {

constexpr std::int32_t kTitle = 24;

// 1024x768 with a 32-pixel task bar at the bottom.
const std::vector<WindowBounds> kOneScreen{{0, 0, 1024, 736}};
// A second screen to the right, taller, and one to the left with a task bar
// at its top.
const std::vector<WindowBounds> kThreeScreens{
    {0, 0, 1024, 736}, {1024, -200, 1280, 1024}, {-800, 30, 800, 570}};

struct Case {
  const char* name;
  const std::vector<WindowBounds>* screens;
  WindowBounds stored;
  WindowBounds opened;
};

const Case kCases[] = {
    // Reachable: applied exactly as stored, however much of the rest is off.
    {"Defaults", &kOneScreen, {0, 0, 450, 250}, {0, 0, 450, 250}},
    {"WhollyInside", &kOneScreen, {100, 200, 500, 300}, {100, 200, 500, 300}},
    {"HangingOffTheRight", &kOneScreen, {1024 - 48, 100, 450, 250}, {1024 - 48, 100, 450, 250}},
    {"HangingOffTheLeft", &kOneScreen, {-450 + 48, 100, 450, 250}, {-450 + 48, 100, 450, 250}},
    {"TitleHalfAboveTheTop", &kOneScreen, {10, -12, 450, 250}, {10, -12, 450, 250}},
    {"BodyBelowTheTaskBar", &kOneScreen, {10, 700, 450, 250}, {10, 700, 450, 250}},
    {"OnTheSecondScreen", &kThreeScreens, {1500, -150, 450, 250}, {1500, -150, 450, 250}},
    {"AcrossTwoScreens", &kThreeScreens, {900, 100, 450, 250}, {900, 100, 450, 250}},
    // Not reachable: moved onto the nearest work area, size kept.
    {"FarBelowAndRight", &kOneScreen, {3000, 2000, 450, 250}, {1024 - 450, 736 - 250, 450, 250}},
    {"FarAboveAndLeft", &kOneScreen, {-2500, -1800, 450, 250}, {0, 0, 450, 250}},
    {"JustRightOfTheScreen", &kOneScreen, {1024, 100, 450, 250}, {1024 - 450, 100, 450, 250}},
    {"TooLittleOfTheTitleOnTheRight",
     &kOneScreen,
     {1024 - 47, 100, 450, 250},
     {1024 - 450, 100, 450, 250}},
    {"TitleAboveBodyOnScreen", &kOneScreen, {200, -100, 450, 250}, {200, 0, 450, 250}},
    {"TitleUnderTheTaskBar", &kOneScreen, {200, 736 - 11, 450, 250}, {200, 736 - 250, 450, 250}},
    // Larger than the work area it lands on: cut to it.
    {"TooLargeAndGone", &kOneScreen, {5000, 100, 1500, 900}, {0, 0, 1024, 736}},
    // The nearest of several.
    {"BeyondTheRightScreen", &kThreeScreens, {4000, 0, 450, 250}, {2304 - 450, 0, 450, 250}},
    {"BelowTheLeftScreen", &kThreeScreens, {-780, 700, 300, 250}, {-780, 600 - 250, 300, 250}},
    // Only the axis that needs it moves.
    {"OnlyTooHighUp", &kOneScreen, {-72, -184, 450, 250}, {-72, 0, 450, 250}},
    {"OnlyTooFarLeft", &kOneScreen, {-440, 300, 450, 250}, {0, 300, 450, 250}},
    // Larger than the screen it is on: cut to it, and moved onto it along
    // the axis that was cut.
    {"LargerThanTheScreen", &kOneScreen, {-10, 0, 2000, 2000}, {0, 0, 1024, 736}},
    {"AsLargeAsTheFileAllows", &kOneScreen, {0, 0, 100000, 100000}, {0, 0, 1024, 736}},
    {"LargeAndAboveTheScreen", &kOneScreen, {-975, -1212, 20000, 20000}, {0, 0, 1024, 736}},
    {"OnlyTooTall", &kOneScreen, {100, 50, 450, 2000}, {100, 0, 450, 736}},
    {"AsTallAsTheScreenBelowItsTop", &kOneScreen, {10, 20, 450, 736}, {10, 0, 450, 736}},
    {"OnlyTooWideOnTheSecondScreen", &kThreeScreens, {1100, 10, 3000, 250}, {1024, 10, 1280, 250}},
    {"InTheGapAboveTheLeftScreen", &kThreeScreens, {-600, -300, 300, 250}, {-600, 30, 300, 250}},
    // Numbers no screen ever had.
    {"Extreme", &kOneScreen, {INT32_MAX, INT32_MIN, 450, 250}, {1024 - 450, 0, 450, 250}},
};

class ReachableBoundsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReachableBoundsTest, OpensWithItsTitleBarOnAScreen) {
  const Case& c = GetParam();
  EXPECT_EQ(ReachableBounds(c.stored, kTitle, *c.screens), c.opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachableBoundsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST(ReachableBounds, WithoutScreensTheBoundsStayAsStored) {
  const WindowBounds stored{3000, 2000, 450, 250};
  EXPECT_EQ(ReachableBounds(stored, kTitle, {}), stored);
}

// Whatever was stored, the result's title bar can be grabbed.
TEST(ReachableBounds, EveryResultIsReachableAndStaysPut) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const WindowBounds opened = ReachableBounds(c.stored, kTitle, *c.screens);
    EXPECT_EQ(ReachableBounds(opened, kTitle, *c.screens), opened);
  }
}

}  // namespace
}  // namespace quorbel
