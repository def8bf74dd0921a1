// System.ini: the defaults from the project's key table, the reading rules
// (an "Exit" line or a NUL accepts the file), and the display decision and
// drawing-mode choice that follow from the settings.
#include "TestUtil.h"
#include "app/DisplayMode.h"
#include "core/Report.h"
#include "data/SystemIni.h"
#include "data/SystemData.h"
#include "gfx/Display.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

// The key table of a default record, built once and shared read-only by every test; a test that
// changes keys works on a copy.
const std::vector<cIniKey>& ProjectKeys()
{
    static const std::vector<cIniKey> keys = [] {
        cSystemData sys;
        return std::vector<cIniKey>(sys.vIniKey.begin(), sys.vIniKey.end());
    }();
    return keys;
}

TEST(SystemIni, DefaultsComeFromTheProjectTableByPositionAndEnglishStartsOff)
{
    SYSTEMINIDATA ini;
    // Defaults are taken by position in the table. The default record's first key has default 2,
    // which becomes Direct3D.
    SetSystemIniDefaults(ini, ProjectKeys());
    EXPECT_EQ(ini.Direct3D, 2);
    EXPECT_EQ(ini.WindowMode, 0);
    EXPECT_EQ(ini.Bpp, 0);
    EXPECT_EQ(ini.VSync, 2);
    EXPECT_EQ(ini.D3D_FontCache, 0);
    EXPECT_EQ(ini.DD_FontCache, 1);
    EXPECT_EQ(ini.DD_VideoStretch, 0);
    EXPECT_EQ(ini.ShowFps, 1);
    EXPECT_EQ(ini.FreeStage, "");
    EXPECT_EQ(ini.English, 0);

    // A project that renamed a key and changed defaults: the position counts.
    std::vector<cIniKey> keys = ProjectKeys();
    // Position 1 keeps feeding WindowMode after the rename, so its default 1 arrives there.
    keys[1].strKey = "Fenster";
    keys[1].nDefault = 1;
    keys[8].strDefault = "data\\stg4\\a.stg4";
    keys[9].nDefault = 1;
    SetSystemIniDefaults(ini, keys);
    EXPECT_EQ(ini.WindowMode, 1);
    EXPECT_EQ(ini.FreeStage, "data\\stg4\\a.stg4");
    EXPECT_EQ(ini.English, 0) << "English is off whatever the table says";
    SYSTEMINIDATA read = ini;
    // With this table, Fenster is the key for WindowMode and WindowMode= is an unknown key that is
    // skipped, so the earlier 0 stands.
    EXPECT_EQ(ParseSystemIni("Fenster=0\nWindowMode=1\nExit\n", keys, read), IniRead::Accepted);
    EXPECT_EQ(read.WindowMode, 0) << "the key is the table's";
}

TEST(SystemIni, ReadingRules)
{
    // Each case parses over fresh defaults (Direct3D 2, WindowMode 0, VSync 2, Bpp 0, English 0,
    // empty FreeStage) and lists what must remain. A failed parse keeps the values it read;
    // discarding them is LoadSystemIni's work.
    struct Case {
        const char* name;
        std::string text;
        IniRead result;
        int direct3D, windowMode, vsync, bpp, english;
        const char* freeStage;
    } cases[] = {
        {"two values and Exit", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n", IniRead::Accepted, 1, 1, 2, 0, 0, ""},
        {"without the Exit line the text just ends", "Direct3D=1\r\nWindowMode=1\r\n", IniRead::Failed, 1, 1, 2, 0, 0,
         ""},
        {"spaces around the equals sign", "VSync = 1\nExit\n", IniRead::Accepted, 2, 0, 1, 0, 0, ""},
        {"tabs too, and spaces inside the key", "V Sync\t=\t0\nExit\n", IniRead::Accepted, 2, 0, 0, 0, 0, ""},
        {"a comment after a space or a slash", "Bpp=16 // sixteen\nEnglish=1// on\nExit\n", IniRead::Accepted, 2, 0, 2,
         16, 1, ""},
        {"keys are exact and case-sensitive", "vsync=0\nVSYNC=0\nVSync=0\nExit\n", IniRead::Accepted, 2, 0, 0, 0, 0,
         ""},
        {"unknown keys and lines without a value are skipped", "Colour=3\njust words\nBpp=32\nExit\n",
         IniRead::Accepted, 2, 0, 2, 32, 0, ""},
        {"a NUL ends the file", std::string("Bpp=16\n\0Bpp=32\n", 15), IniRead::Accepted, 2, 0, 2, 16, 0, ""},
        {"a NUL ending a value ends the file", std::string("Bpp=16\0", 7), IniRead::Accepted, 2, 0, 2, 16, 0, ""},
        {"numbers are the leading digits", "Bpp=16bits\nVSync=x\nDirect3D=-1\nExit\n", IniRead::Accepted, -1, 0, 0,
         16, 0, ""},
        {"numbers stay within 32 bits", "Bpp=99999999999\nVSync=-99999999999\nExit\n", IniRead::Accepted, 2, 0,
         INT32_MIN, INT32_MAX, 0, ""},
        {"a carriage return inside a value is dropped", "Bpp=1\r6\nExit\n", IniRead::Accepted, 2, 0, 2, 16, 0, ""},
        {"a one-character FreeStage is ignored", "FreeStage=a\nExit\n", IniRead::Accepted, 2, 0, 2, 0, 0, ""},
        {"two characters are taken", "FreeStage=ab\nExit\n", IniRead::Accepted, 2, 0, 2, 0, 0, "ab"},
        {"the text ends inside a value", "Bpp=16", IniRead::Failed, 2, 0, 2, 0, 0, ""},
        {"an empty file", "", IniRead::Failed, 2, 0, 2, 0, 0, ""},
    };
    // Fresh defaults per case keep one case's values out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMINIDATA ini;
        SetSystemIniDefaults(ini, ProjectKeys());
        EXPECT_EQ(ParseSystemIni(c.text, ProjectKeys(), ini), c.result);
        EXPECT_EQ(ini.Direct3D, c.direct3D);
        EXPECT_EQ(ini.WindowMode, c.windowMode);
        EXPECT_EQ(ini.VSync, c.vsync);
        EXPECT_EQ(ini.Bpp, c.bpp);
        EXPECT_EQ(ini.English, c.english);
        EXPECT_EQ(ini.FreeStage, c.freeStage);
    }
}

// ini is shared across these calls, so each check sees what earlier calls left.
TEST(SystemIni, LongKeysAndValuesEndTheReadingThere)
{
    // Keys and values are at most 2047 bytes; a longer one is where the
    // text ends: no Exit is reached, so the file is not accepted.
    SYSTEMINIDATA ini;
    SetSystemIniDefaults(ini, ProjectKeys());
    EXPECT_EQ(ParseSystemIni("FreeStage=" + std::string(2047, 'a') + "\nExit\n", ProjectKeys(), ini),
              IniRead::Accepted);
    EXPECT_EQ(ParseSystemIni("FreeStage=" + std::string(2048, 'a') + "\nExit\n", ProjectKeys(), ini), IniRead::Failed);
    EXPECT_EQ(ParseSystemIni(std::string(2048, 'k') + "=1\nExit\n", ProjectKeys(), ini), IniRead::Failed);
    // FreeStage is stored only up to 259 characters. A 260-character value is read without failing
    // the file but leaves the previous 259-character value in place.
    const std::string freeStage259 = std::string(259, 'b');
    ParseSystemIni("FreeStage=" + freeStage259 + "\nExit\n", ProjectKeys(), ini);
    EXPECT_EQ(ini.FreeStage, freeStage259);
    ParseSystemIni("FreeStage=" + std::string(260, 'c') + "\nExit\n", ProjectKeys(), ini);
    EXPECT_EQ(ini.FreeStage, freeStage259) << "260 characters are too many";
}

TEST(SystemIni, AFileThatIsNotAcceptedGivesTheDefaultsAndIsReported)
{
    test::TempDir dir;
    std::string reportPath = dir / "report.txt";
    ASSERT_TRUE(ReportOpen(reportPath));
    std::vector<std::string> boxes;
    // Error boxes are collected instead of shown, so the message can be compared.
    SetErrorBoxHandler([&](const std::string& t) { boxes.push_back(t); });

    SYSTEMINIDATA ini;
    test::WriteText(dir.Path() / "System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
    LoadSystemIni(dir / "System.ini", ProjectKeys(), ini);
    EXPECT_EQ(ini.Direct3D, 1);
    EXPECT_EQ(ini.WindowMode, 1);
    EXPECT_TRUE(boxes.empty());

    test::WriteText(dir.Path() / "System.ini", "Direct3D=1\nWindowMode=1\n");
    LoadSystemIni(dir / "System.ini", ProjectKeys(), ini);
    // Parsing stopped without Exit, so LoadSystemIni puts the defaults back over the values that
    // parsing had set.
    EXPECT_EQ(ini.Direct3D, 2) << "values read before the failure are discarded";
    EXPECT_EQ(ini.WindowMode, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"System.ini の読み込みに失敗しました！"});

    // A game folder without the file fails to read it the same way, and
    // plays on the project's settings.
    boxes.clear();
    // A missing file gives the same box, and the report names the cause.
    LoadSystemIni(dir / "none.ini", ProjectKeys(), ini);
    EXPECT_EQ(ini.Direct3D, 2);
    EXPECT_EQ(boxes, std::vector<std::string>{"System.ini の読み込みに失敗しました！"});
    SetErrorBoxHandler(nullptr);
    ReportOpen("");
    EXPECT_NE(test::ReadText(reportPath).find("失敗しました！\nSystem.ini : not in the game folder"), std::string::npos)
        << test::ReadText(reportPath);
}

TEST(DisplayMode, DecisionRulesForDepthSyncAndWindow)
{
    // The one message every rejected mode gives.
    const char* kGeneralMessage = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
    // The inputs are four ini values and three project settings; the expected results are
    // acceptance, the Bpp and VSync stored back into ini, and the error. For example, a palette
    // project with DirectDraw choice 2 runs at 8 bits full screen but takes 32 in a window.
    struct Case {
        const char* name;
        int direct3D, windowMode, bpp, vsync;
        int depthD3D, depthDD, rgbTransparent;
        bool ok;
        int outBpp, outVsync;
        const char* error;
    } cases[] = {
        {"palette-index project, DirectDraw choice 2, full screen: 8 bits", 0, 0, 0, 2, 0, 2, 0, true, 8, 0, ""},
        {"the same in a window takes the window's depth", 0, 1, 0, 2, 0, 2, 0, true, 32, 0, ""},
        {"8 bits asked for in a window", 0, 1, 8, 2, 0, 2, 0, false, 8, 0, kGeneralMessage},
        {"an RGB-colour project with choice 2 runs at 32", 0, 0, 0, 2, 0, 2, 1, true, 32, 0, ""},
        {"DirectDraw choice 1 gives 16", 0, 0, 0, 1, 0, 1, 0, true, 16, 1, ""},
        {"Direct3D choice 1 gives 16 and automatic sync is on", 1, 0, 0, 2, 1, 0, 0, true, 16, 1, ""},
        {"Direct3D otherwise 32", 1, 0, 0, 0, 0, 0, 0, true, 32, 0, ""},
        {"Direct3D never at 8", 1, 0, 8, 2, 0, 0, 0, false, 8, 1, kGeneralMessage},
        {"a DirectDraw window never syncs", 0, 1, 16, 1, 0, 0, 0, true, 16, 0, ""},
        {"24 bits full screen", 0, 0, 24, 2, 0, 0, 0, false, 24, 0, kGeneralMessage},
        {"24 bits in a window", 1, 1, 24, 2, 0, 0, 0, false, 24, 1, kGeneralMessage},
        {"24 bits under Direct3D full screen", 1, 0, 24, 2, 0, 0, 0, false, 24, 1, kGeneralMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMINIDATA ini;
        ini.Direct3D = c.direct3D;
        ini.WindowMode = c.windowMode;
        ini.Bpp = c.bpp;
        ini.VSync = c.vsync;
        // Starts at 1 so the check below can see it cleared at 8 bits.
        ini.DD_VideoStretch = 1;
        cSystemData sys;
        sys.nDepthD3D = c.depthD3D;
        sys.nDepthDD = c.depthDD;
        sys.bRgbTransparent = c.rgbTransparent;
        cDisplayDecision out;
        std::string error;
        EXPECT_EQ(DecideDisplayMode(ini, sys, out, error), c.ok);
        EXPECT_EQ(error, c.error);
        // Bpp and VSync are written back even when the mode is refused.
        EXPECT_EQ(ini.Bpp, c.outBpp) << "the depth is stored back";
        EXPECT_EQ(ini.VSync, c.outVsync);
        // The decision itself is checked only for accepted modes.
        if (!c.ok) continue;
        EXPECT_EQ(out.bpp, c.outBpp);
        EXPECT_EQ(out.windowed, c.windowMode != 0);
        EXPECT_EQ(out.backEnd, c.direct3D ? BACKEND_DIRECT3D : BACKEND_DIRECTDRAW);
        EXPECT_EQ(ini.DD_VideoStretch, c.outBpp == 8 ? 0 : 1) << "no video stretch at 8 bits";
    }
    // A window shows 16 and 32 bits alike (it converts to the desktop's
    // format); Direct3D in window mode 2 gets a sizing border.
    SYSTEMINIDATA ini;
    ini.Direct3D = 1;
    ini.WindowMode = 2;
    ini.Bpp = 16;
    cDisplayDecision out;
    std::string error;
    EXPECT_TRUE(DecideDisplayMode(ini, cSystemData{}, out, error));
    EXPECT_TRUE(out.sizingBorder);
}

TEST(DisplayMode, TheRefreshRateDecidesVerticalSyncAndFlipping)
{
    // The inputs are the back end, window, whether sync is wanted and the reported rate; the
    // expected results are the fields of the present plan.
    struct Case {
        bool d3d, windowed, vsyncWanted;
        int rate;
        bool vsync, copy, refused;
    };
    const Case cases[] = {
        // Direct3D: vertical sync only at 60 Hz; elsewhere the timer paces.
        {true, true, true, 60, true, true, false},
        {true, true, true, 50, false, true, true},
        {true, true, true, 75, false, true, true},
        {true, false, true, 144, false, true, true},
        {true, true, false, 50, false, true, false},
        {true, true, true, 0, true, true, false},  // a display that does not say: 60
        // DirectDraw full screen: a flip waits for the display at 60 Hz and
        // above; below it, and in a window, presenting copies.
        {false, false, true, 75, true, false, false},
        {false, false, true, 60, true, false, false},
        {false, false, true, 50, false, true, false},
        {false, false, false, 75, false, true, false},
        {false, true, true, 60, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.d3d ? "Direct3D " : "DirectDraw ") << (c.windowed ? "window " : "full ")
                                        << (c.vsyncWanted ? "vsync " : "") << c.rate << " Hz");
        const cPresentPlan p = PlanPresent(c.d3d, c.windowed, c.vsyncWanted, c.rate);
        EXPECT_EQ(p.vsync, c.vsync);
        EXPECT_EQ(p.copyInsteadOfFlip, c.copy);
        EXPECT_EQ(p.rateRefused, c.refused);
        // A reported rate of 0 is planned as 60.
        EXPECT_EQ(p.refreshRate, c.rate > 0 ? c.rate : 60);
    }
}

TEST(DisplayMode, TheDrawingModeChoiceIsKeptInTheBootRecord)
{
    // One entry per box shown: its buttons and its focused button.
    struct Asked {
        std::vector<std::string> buttons;
        int defaultButton;
    };
    std::vector<Asked> asked;
    // Builds a callback that gives the listed answers in order, then -1. Each callback keeps its
    // own position n, while every callback appends to the same asked list.
    auto answering = [&](std::vector<int> answers) {
        return [&asked, answers, n = size_t{0}](const std::string&, const std::string&,
                                                 const std::vector<std::string>& buttons, int def) mutable {
            asked.push_back({buttons, def});
            return n < answers.size() ? answers[n++] : -1;
        };
    };
    cBootData boot;  // Direct3D, ask
    // The answers are 1, then 0, and exactly two boxes are shown.
    EXPECT_TRUE(AskDrawingMode(boot, answering({1, 0}), "demo", false));
    EXPECT_EQ(boot.nDrawMode, 0) << "DirectDraw chosen";
    EXPECT_EQ(boot.bNoAsk, 1) << "not asked again";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Direct3D", "DirectDraw", "ゲーム中止"}));
    EXPECT_EQ(asked[0].defaultButton, 0) << "the focus on the mode of the boot record";

    asked.clear();
    // bNoAsk is now set, so no box appears and the call still succeeds.
    EXPECT_TRUE(AskDrawingMode(boot, answering({}), "demo", false));
    EXPECT_TRUE(asked.empty()) << "the record says not to ask";

    asked.clear();
    cBootData again;
    again.nDrawMode = 0;
    // With the last argument true the buttons end in "Cancel". With nDrawMode 0 the focus is on
    // button 1. Answer 2 picks the last button and the call fails.
    EXPECT_FALSE(AskDrawingMode(again, answering({2}), "demo", true));
    EXPECT_EQ(asked[0].buttons.back(), "Cancel");
    EXPECT_EQ(asked[0].defaultButton, 1);
    EXPECT_FALSE(AskDrawingMode(again, answering({-1}), "demo", true)) << "a box that could not be shown";
}

}  // namespace
}  // namespace ulv
