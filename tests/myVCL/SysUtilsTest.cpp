#include "myVCL/SysUtils.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateFolders.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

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

// A drop-down placed in a work area: the area's left and top edges win over its right and bottom.
TEST(FitRectToArea, MovesInsideTheAreaTheLeftAndTopEdgesWinning)
{
    const TRect area = Bounds(0, 0, 1000, 700);
    const struct {
        TRect in;
        TPoint placed;
    } cases[] = {
        {Bounds(100, 100, 200, 150), {100, 100}},  // fits
        {Bounds(900, 100, 200, 150), {800, 100}},  // pulled left to end at the right edge
        {Bounds(100, 650, 200, 150), {100, 550}},  // pulled up to end at the bottom
        {Bounds(950, 690, 200, 150), {800, 550}},  // the corner
        {Bounds(-30, -20, 200, 150), {0, 0}},      // pushed right and down
        {Bounds(500, 100, 1200, 150), {0, 100}},   // wider than the area: the left edge wins
        {Bounds(100, 300, 200, 900), {100, 0}},    // taller than the area: the top edge wins
    };
    for (const auto& c : cases) {
        const TRect r = FitRectToArea(c.in, area);
        EXPECT_EQ(r, Bounds(c.placed.X, c.placed.Y, c.in.Width(), c.in.Height())) << c.in.Left << "," << c.in.Top;
    }
}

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

// A restored window, frame and all, on a 1600 x 1000 monitor; beside it, on the right, a second
// one of 1920 x 1080 whose desktop bar takes its top 40 pixels. The frame: a 20-pixel title bar
// and 1-pixel borders.
const TFixedScreen kSmallScreen{1, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}};
const TFixedScreen kSideBySide{2, {0, 0, 1600, 1000}, {0, 0, 3520, 1080},
                                     {{0, 0, 1600, 1000}, {1600, 40, 3520, 1080}}};
constexpr vcl::TFrameMargins kFrame{1, 20, 1, 1};
constexpr vcl::TFrameMargins kFrameless{};

struct RestoreCase {
    const char* name;
    const TFixedScreen* screen;
    TRect client;
    vcl::TFrameMargins frame;
    std::vector<TRect> others;
    TRect expected;
};

class FitWindowToScreenTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(FitWindowToScreenTest, TheWholeFrameEndsOnTheMonitorTheWindowOpensOn)
{
    const RestoreCase& c = GetParam();
    TScreenScope scope(*c.screen);
    const TRect client = FitWindowToScreen(c.client, c.frame, c.others);
    EXPECT_EQ(client, c.expected);
    const TRect frame = WithFrame(client, c.frame);
    const TRect area = WorkAreaOf(frame, c.screen->WorkAreas());
    EXPECT_TRUE(frame.Left >= area.Left && frame.Top >= area.Top && frame.Right <= area.Right && frame.Bottom <= area.Bottom)
        << frame.Left << "," << frame.Top << "," << frame.Right << "," << frame.Bottom;
}

INSTANTIATE_TEST_SUITE_P(Cases, FitWindowToScreenTest, testing::Values(
    RestoreCase{"inside", &kSmallScreen, Bounds(100, 100, 800, 600), kFrame, {}, Bounds(100, 100, 800, 600)},
    // Saved on a larger screen (or at a smaller scale): made as large as the monitor, frame included.
    RestoreCase{"tooLarge", &kSmallScreen, Bounds(0, 0, 3100, 1920), kFrame, {}, TRect{1, 20, 1599, 999}},
    RestoreCase{"tooWideOnly", &kSmallScreen, Bounds(200, 100, 1700, 500), kFrame, {}, Bounds(1, 100, 1598, 500)},
    // A screen-sized window saved at its client's corner: the title bar no longer above the screen.
    RestoreCase{"screenSized", &kSmallScreen, Bounds(0, 0, 1600, 1000), kFrame, {}, TRect{1, 20, 1599, 999}},
    RestoreCase{"frameTopNegative", &kSmallScreen, Bounds(300, 5, 800, 600), kFrame, {}, Bounds(300, 20, 800, 600)},
    RestoreCase{"offLeft", &kSmallScreen, Bounds(-300, 100, 800, 600), kFrame, {}, Bounds(1, 100, 800, 600)},
    RestoreCase{"offRight", &kSmallScreen, Bounds(1200, 100, 800, 600), kFrame, {}, Bounds(799, 100, 800, 600)},
    RestoreCase{"offBottom", &kSmallScreen, Bounds(100, 700, 800, 600), kFrame, {}, Bounds(100, 399, 800, 600)},
    RestoreCase{"offTop", &kSmallScreen, Bounds(100, -400, 800, 600), kFrame, {}, Bounds(100, 20, 800, 600)},
    // A floating bar pulled in where another one already lies goes below it; one that lay on the
    // other where the user left them stays on it; where there is no room beside, it stays pulled in.
    RestoreCase{"barsWouldOverlap", &kSmallScreen, Bounds(2400, 100, 300, 30), kFrameless, {Bounds(1300, 100, 300, 30)},
                Bounds(1300, 130, 300, 30)},
    RestoreCase{"barAtTheBottom", &kSmallScreen, Bounds(1500, 1200, 300, 30), kFrameless, {Bounds(1300, 970, 300, 30)},
                Bounds(1300, 940, 300, 30)},
    RestoreCase{"barsOverlappedBefore", &kSmallScreen, Bounds(1400, 110, 300, 30), kFrameless, {Bounds(1300, 100, 300, 30)},
                Bounds(1300, 110, 300, 30)},
    // Below the first lies a second one: above the first is the nearest free room.
    RestoreCase{"thirdBar", &kSmallScreen, Bounds(2400, 100, 300, 30), kFrameless,
                {Bounds(1300, 100, 300, 30), Bounds(1300, 130, 300, 30)}, Bounds(1300, 70, 300, 30)},
    RestoreCase{"noRoomBeside", &kSmallScreen, Bounds(2400, 0, 1600, 1000), kFrameless, {Bounds(0, 0, 1600, 1000)},
                Bounds(0, 0, 1600, 1000)},
    // On the second monitor: fitted into that one's work area, not the first's nor the desktop.
    RestoreCase{"secondMonitor", &kSideBySide, Bounds(3000, 10, 800, 600), kFrame, {}, Bounds(2719, 60, 800, 600)},
    RestoreCase{"largerThanSecond", &kSideBySide, Bounds(1700, 100, 2400, 1200), kFrame, {},
                TRect{1601, 60, 3519, 1079}},
    RestoreCase{"monitorGone", &kSideBySide, Bounds(5000, 300, 800, 600), kFrame, {}, Bounds(2719, 300, 800, 600)}),
    [](const auto& info) { return info.param.name; });

TEST(WorkAreaOf, TheMonitorHoldingMostOfTheRectElseTheNearest)
{
    const std::vector<TRect> areas = kSideBySide.WorkAreas();
    EXPECT_EQ(WorkAreaOf(Bounds(1500, 100, 200, 100), areas), areas[0]);  // 100 pixels wide on each: the first
    EXPECT_EQ(WorkAreaOf(Bounds(1550, 100, 200, 100), areas), areas[1]);
    EXPECT_EQ(WorkAreaOf(Bounds(-900, -900, 100, 100), areas), areas[0]);
    EXPECT_EQ(WorkAreaOf(Bounds(1700, 0, 100, 30), areas), areas[1]);  // in the second's bar: nearest
    EXPECT_EQ(WorkAreaOf(Bounds(0, 0, 10, 10), {}), TRect{});
}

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

using namespace win::literals;

struct HistoryCase {
    const char* name;
    std::string value;
    std::string history;
    int max;
    std::string result;
};

class AddCommaHistoryTest : public testing::TestWithParam<HistoryCase> {};

TEST_P(AddCommaHistoryTest, PutsTheValueFirstOnce)
{
    const HistoryCase& c = GetParam();
    EXPECT_EQ(AddCommaHistory(c.value, c.history, c.max), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddCommaHistoryTest, testing::Values(
    // The old entry goes whatever its case, and the list is cut to the maximum.
    HistoryCase{"oldEntryInOtherCase", "abc", "x,ABC,y", 2, "abc,x"},
    HistoryCase{"emptyValueLeavesTheHistory", "", "x,ABC,y,z", 2, "x,ABC,y,z"},
    HistoryCase{"emptyHistory", "abc", "", 9, "abc"},
    HistoryCase{"movedUp", "b", "a,b,c", 9, "b,a,c"},
    HistoryCase{"oldestCutOff", "j", "a,b,c,d,e,f,g,h,i", 9, "j,a,b,c,d,e,f,g,h"},
    HistoryCase{"noRoom", "a", "x,y", 0, ""},
    HistoryCase{"quotedEntries", "a b", "\"c,d\",e", 9, "\"a b\",\"c,d\",e"},
    // The trail bytes of ア (83 41) and ャ (83 61) look like "A" and "a": two characters, two entries.
    HistoryCase{"trailByteLooksLikeALetter", "ア"_sj, "ャ,x"_sj, 9, "ア,ャ,x"_sj},
    HistoryCase{"sameDoubleByteText", "ア検索"_sj, "x,ア検索"_sj, 9, "ア検索,x"_sj},
    // Full-width letters differ in case as the half-width ones do.
    HistoryCase{"fullWidthLetters", "ａｂｃ"_sj, "ＡＢＣ,x"_sj, 9, "ａｂｃ,x"_sj}),
    [](const auto& info) { return info.param.name; });

// Deleting goes through the private folders' own check: this only shows that the routine reaches
// it with the program's texts (the refusals are tested with the private folders).
TEST(DeleteFolderTest, DeletesAFolderOfItsOwnWithATrailingSeparatorAndLeavesOthers)
{
    QTemporaryDir dir;
    const win::PrivateFolder own(QFile::encodeName(dir.path()), "orrelin-");
    const std::string sub = own.Path() + "/作業"_sj;
    const std::string outside = win::QStringToSjis(dir.path()) + "/外"_sj;
    for (const std::string& folder : {sub, outside})
        ASSERT_EQ(::mkdir(win::NativePath(folder).constData(), 0700), 0);
    std::ofstream(win::NativePath(sub + "/a.txt").toStdString()) << "x";
    struct stat st {};

    DeleteFolder("");
    DeleteFolder("/");
    DeleteFolder(outside + "/");
    EXPECT_EQ(::stat(win::NativePath(outside).constData(), &st), 0);
    DeleteFolder(sub + "/");
    EXPECT_NE(::stat(win::NativePath(sub).constData(), &st), 0);
    EXPECT_EQ(::stat(own.NativePath().constData(), &st), 0);
}

// One 1280 x 1024 monitor; the box was left on a second monitor to its right that is gone.
const TFixedScreen kLaptop{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};

TEST(MessageDlgPlacementTest, CentredOverTheFormInsideTheScreen)
{
    TScreenScope screen(kLaptop);
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrNo, "置換"_sj);
    const TRect form = Bounds(1000, 100, 400, 300);  // sticks out on the right
    EXPECT_EQ(MessageDlgCentered(form, "置換しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo), vcl::mrNo);

    ASSERT_EQ(prompter.Asked().size(), 1u);
    const auto& asked = prompter.Asked()[0];
    EXPECT_EQ(asked.type, vcl::mtConfirmation);
    EXPECT_EQ(asked.buttons, vcl::mbYesNo);
    ASSERT_TRUE(asked.placement);
    EXPECT_EQ(asked.placement->Over, form);
    EXPECT_FALSE(asked.placement->Position);
    ASSERT_TRUE(asked.placement->Place);
    // Where the real prompter would put a 400 x 150 box: centred, pulled back onto the screen.
    EXPECT_EQ(asked.placement->Place(form, std::nullopt, 400, 150), (TPoint{880, 175}));
    EXPECT_EQ(asked.placement->Place(std::nullopt, std::nullopt, 400, 150), (TPoint{440, 425}));
}

TEST(MessageDlgPlacementTest, TheRememberedPositionRoundTrips)
{
    TScreenScope screen(kLaptop);
    testsupport::ScriptedPrompter prompter;
    TPoint position;  // X 0: nothing remembered yet
    prompter.AnswerAt(vcl::mrYes, {700, 200});
    EXPECT_EQ(MessageDlgAt(std::nullopt, "置換しますか？"_sj, vcl::mtConfirmation, position, vcl::mbYesAllNoAllCancel),
              vcl::mrYes);
    EXPECT_EQ(position, (TPoint{700, 200})) << "where the user left the box";

    prompter.Answer(vcl::mrNo);
    EXPECT_EQ(MessageDlgAt(std::nullopt, "置換しますか？"_sj, vcl::mtConfirmation, position, vcl::mbYesAllNoAllCancel),
              vcl::mrNo);
    EXPECT_EQ(position, (TPoint{700, 200})) << "a box left where it opened";

    ASSERT_EQ(prompter.Asked().size(), 2u);
    EXPECT_FALSE(prompter.Asked()[0].placement->Position) << "nothing remembered: centred";
    EXPECT_EQ(prompter.Asked()[1].placement->Position, (TPoint{700, 200}));
    EXPECT_EQ(prompter.Asked()[1].placement->Place(std::nullopt, TPoint{700, 200}, 400, 150), (TPoint{700, 200}));
}

TEST(MessageDlgPlacementTest, APositionOnAMonitorThatIsGoneOpensOnTheScreen)
{
    TScreenScope screen(kLaptop);
    testsupport::ScriptedPrompter prompter;
    TPoint position{2100, -150};
    prompter.Answer(vcl::mrOk);
    MessageDlgAt(Bounds(100, 100, 400, 300), "見つかりません"_sj, vcl::mtInformation, position, vcl::TMsgDlgButtons{vcl::mbOK});
    const auto& placement = *prompter.Asked().at(0).placement;
    EXPECT_EQ(placement.Position, (TPoint{2100, -150}));
    EXPECT_EQ(placement.Place(placement.Over, placement.Position, 400, 150), (TPoint{880, 0}));
}

} // namespace
} // namespace orrelin
