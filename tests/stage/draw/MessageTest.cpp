// Messages and pictures on their own: the variable escapes of a text, the
// window kept inside the screen, times in frames and scaled sizes.
#include "stage/draw/Message.h"

#include "core/Process.h"
#include "data/Flow.h"
#include "data/Variables.h"
#include "gfx/Surface.h"
#include "stage/draw/Picture.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

TEST(ExpandText, EscapesOfCommonVariable12Holding5AndMinus5)
{
    cVariables vars;
    struct Case {
        int32_t value;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {5, "#C12_3Z", "005"},  {5, "#C12_3", "  5"},     {5, "#C12_P", "+5"},
        {5, "#C12.3", "53"},    {5, "#c12", "5"},         {5, "#C0", "#C0"},
        {5, "#C1001", "#C1001"}, {5, "x#C12y#C12", "x5y5"}, {5, "#12", "#12"},
        {-5, "#C12_3", "-  5"}, {-5, "#C12_3ZP", "-005"}, {0, "#C12_P", "+0"},
        {5, "#C12_31", "5"},    // each digit replaces the one before
        {5, "#C00000000000000000012", "#C00000000000000000012"},  // a digit run past every variable
    };
    for (const Case& c : cases) {
        vars.SetCommon(12, c.value);
        EXPECT_EQ(ExpandText(c.text, vars), c.shown) << c.text;
    }
}

TEST(ExpandText, StageVariablesStopAt999AndAnEscapePastThemStaysAsWritten)
{
    cVariables vars;
    vars.SetStage(999, 42);
    vars.SetCommon(1000, 7);
    EXPECT_EQ(ExpandText("#S999 #C1000", vars), "42 7");
    // Once an index error that closed the game; now the escape is shown.
    TakeCloseRequest();
    EXPECT_EQ(ExpandText("#S1000", vars), "#S1000");
    EXPECT_FALSE(TakeCloseRequest());
}

TEST(ExpandText, DoubleByteCharactersAreSkippedWholeAndALoneLeadByteEndsTheText)
{
    cVariables vars;
    vars.SetCommon(1, 9);
    // 0x81 0x95 is "＃": its bytes are not an escape.
    EXPECT_EQ(ExpandText("\x81\x95" "C1 #C1", vars), "\x81\x95" "C1 9");
    const std::string lone = std::string("#C1") + '\x81';
    EXPECT_EQ(ExpandText(lone, vars), std::string("9") + '\x81');
}

TEST(MessageWindow, AWindowKeptOnTheScreenStaysBetweenRows20And480)
{
    struct Case {
        cMsgRect in;
        int x, y;
    };
    const Case cases[] = {
        {{100, 450, 200, 40}, 100, 440},  // reaching past 478: its bottom touches 480
        {{100, 10, 200, 40}, 100, 20},
        {{100, 19, 200, 40}, 100, 20},
        {{100, 438, 200, 40}, 100, 438},
        {{-5, 100, 200, 40}, 0, 100},
        {{500, 100, 200, 40}, 440, 100},
        {{438, 100, 200, 40}, 438, 100},
    };
    for (const Case& c : cases) {
        const cMsgRect r = ClampMessage(c.in);
        EXPECT_EQ(r.x, c.x) << c.in.x << ", " << c.in.y;
        EXPECT_EQ(r.y, c.y) << c.in.x << ", " << c.in.y;
    }
}

TEST(MessageWindow, TimesInFramesAndScaledPictureSizes)
{
    EXPECT_EQ(TenthsToFrames(10), 60);
    EXPECT_EQ(TenthsToFrames(INT32_MAX), INT32_MAX) << "kept within int32";
    EXPECT_EQ(ScaledSize(100, 250), 250);
    EXPECT_EQ(ScaledSize(40, 250), 100);
    EXPECT_EQ(ScaledSize(5, 50), 3) << "half away from zero";
    EXPECT_EQ(ScaledSize(-5, 50), -3);

    // A picture at 250 % of a 100 x 40 picture is drawn 250 x 100.
    DDSURFACEDATA surface;
    surface.Allocate(100, 40, PixFmt::X8R8G8B8, 0);
    cFlowCmd cmd;
    cmd.nKind = static_cast<int8_t>(CmdKind::Picture);
    cmd.vParam.assign(15, 0);
    cmd.vParam[0] = 1;
    cmd.vParam[7] = 250;
    cmd.vParam[9] = 4;
    const cPicture p = cPicture::FromCommand(cmd, &surface);
    EXPECT_EQ(p.nWidth, 250);
    EXPECT_EQ(p.nHeight, 100);
    EXPECT_TRUE(p.bScaled);
    EXPECT_EQ(p.nTime, 24);
}

}  // namespace
}  // namespace ulv
