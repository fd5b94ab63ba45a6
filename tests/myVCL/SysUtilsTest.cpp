#include "myVCL/SysUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orrelin {
namespace {

using vcl::Bounds;
using vcl::TFixedScreen;
using vcl::TPoint;
using vcl::TRect;
using vcl::TScreenScope;

// One 1920 x 1080 monitor with a 40-pixel panel at the bottom; two side by side, the second
// smaller and higher; and one whose desktop starts left of and above the origin.
const TFixedScreen kOne{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
const TFixedScreen kTwo{2, {0, 0, 1920, 1040}, {0, -200, 3200, 1080}};
const TFixedScreen kOffOrigin{2, {0, 0, 1280, 1024}, {-1280, -100, 1280, 1024}};

struct FitCase {
    const char* name;
    const TFixedScreen* screen;
    TRect in;
    TRect out;
};

class FitRectToScreenTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitRectToScreenTest, MovesWithoutResizing)
{
    const FitCase& c = GetParam();
    TScreenScope scope(*c.screen);
    const TRect r = FitRectToScreen(c.in);
    EXPECT_EQ(r, c.out);
    EXPECT_EQ(r.Width(), c.in.Width());
    EXPECT_EQ(r.Height(), c.in.Height());
}

INSTANTIATE_TEST_SUITE_P(Cases, FitRectToScreenTest, testing::Values(
    FitCase{"inside", &kOne, Bounds(100, 100, 400, 300), Bounds(100, 100, 400, 300)},
    FitCase{"pastRight", &kOne, Bounds(1800, 100, 400, 300), Bounds(1520, 100, 400, 300)},
    FitCase{"belowPanel", &kOne, Bounds(100, 900, 400, 300), Bounds(100, 740, 400, 300)},
    FitCase{"leftAndAbove", &kOne, Bounds(-50, -20, 400, 300), Bounds(0, 0, 400, 300)},
    FitCase{"largerThanArea", &kOne, Bounds(300, 300, 2500, 1500), Bounds(0, 0, 2500, 1500)},
    FitCase{"onSecondMonitor", &kTwo, Bounds(2500, -150, 400, 300), Bounds(2500, -150, 400, 300)},
    FitCase{"goneMonitor", &kOne, Bounds(2500, -150, 400, 300), Bounds(1520, 0, 400, 300)},
    FitCase{"leftOfOrigin", &kOffOrigin, Bounds(-1300, -120, 400, 300), Bounds(-1280, -100, 400, 300)}),
    [](const auto& info) { return info.param.name; });

struct CentreCase {
    const char* name;
    const TFixedScreen* screen;
    std::optional<TRect> over;
    int width;
    int height;
    TPoint at;
};

class CalcCenteredPosTest : public testing::TestWithParam<CentreCase> {};

TEST_P(CalcCenteredPosTest, CentresInsideTheScreen)
{
    const CentreCase& c = GetParam();
    TScreenScope scope(*c.screen);
    EXPECT_EQ(CalcCenteredPos(c.over, c.width, c.height), c.at);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalcCenteredPosTest, testing::Values(
    CentreCase{"overScreen", &kOne, std::nullopt, 400, 300, {760, 370}},
    CentreCase{"overForm", &kOne, Bounds(100, 100, 800, 600), 400, 300, {300, 250}},
    // The form's right edge touches the screen's: the box is pulled left until it fits.
    CentreCase{"formAtRightEdge", &kOne, Bounds(1720, 100, 200, 200), 400, 300, {1520, 50}},
    // Partly off screen to the left: never left of the screen, never wrapped to the right.
    CentreCase{"formOffLeft", &kOne, Bounds(-700, 100, 600, 400), 400, 300, {0, 150}},
    // Below the screen's bottom by more than the screen's height: kept at the bottom.
    CentreCase{"formFarBelow", &kOne, Bounds(100, 2400, 600, 400), 400, 300, {200, 740}},
    CentreCase{"boxLargerThanScreen", &kOne, Bounds(100, 100, 600, 400), 2400, 1200, {0, 0}},
    CentreCase{"secondMonitor", &kTwo, Bounds(2000, -100, 1000, 800), 400, 300, {2300, 150}}),
    [](const auto& info) { return info.param.name; });

TEST(ScreenTest, AskingWithoutAScreenRaisesAndAScopePutsBackTheOneBefore)
{
    EXPECT_THROW(ScreenArea(), std::logic_error);
    {
        TScreenScope outer(kOne);
        {
            TScreenScope inner(kTwo);
            EXPECT_EQ(ScreenArea(), kTwo.DesktopRect());
        }
        EXPECT_EQ(ScreenArea(), kOne.WorkArea());
    }
    EXPECT_THROW(ScreenArea(), std::logic_error);
}

} // namespace
} // namespace orrelin

namespace orrelin {
namespace {

TEST(AddCommaHistory, PutsTheValueFirstWithoutDuplicatesAndCutsToTheMaximum)
{
    const struct {
        const char* value;
        const char* history;
        int max;
        const char* expected;
    } cases[] = {
        {"abc", "x,ABC,y", 2, "abc,x"},  // the old ABC removed ignoring case, y cut off
        {"", "x,y", 1, "x,y"},           // an empty value changes nothing, not even the length
        {"a", "", 9, "a"},
        {"b", "a,b,c", 9, "b,a,c"},
        {"j", "a,b,c,d,e,f,g,h,i", 9, "j,a,b,c,d,e,f,g,h"},
        {"two words", "x", 9, "\"two words\",x"},  // comma text quotes what needs it
        {"a", "x,y", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddCommaHistory(c.value, c.history, c.max), c.expected) << c.value << " / " << c.history;
}

} // namespace
} // namespace orrelin
