/*
 * Tests for the per-frame input device, the key configuration and scripted input. Most tests set
 * the direction and button words with SetWords and then run one processing step (repeat,
 * press-once, history, state lists), so each step is checked on its own. FakeInput serves the
 * fixed and configured polls with held keys and an optional joystick, and counts joystick reads so
 * the retry interval for a missing stick can be checked. Later tests cover the configuration's
 * 108-byte form and file errors, and scripts of frame, direction and button lines fed through
 * cInputSystem.
 */
#include "input/InputDevice.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"

#include "core/Process.h"
#include "core/Report.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

// Keys and joysticks set by the test.
struct FakeInput : InputBackend {
    // Virtual-key codes the fake reports as held.
    std::set<int> keys;
    bool joystick = false;
    JoyState joy;
    // Counts every ReadJoystick call, failed or not, so tests can see how often the poll tries the
    // stick.
    int joyReads = 0;
    bool KeyDown(int vk) const override { return keys.count(vk) != 0; }
    bool ReadJoystick(int, bool, JoyState& out) override
    {
        ++joyReads;
        // With no joystick, out is left as it was and false is returned.
        if (!joystick) return false;
        out = joy;
        return true;
    }
};

// A held direction passes on its first frame, again after 18 frames, then every 6 frames: 0, 18,
// 24, 30 in frames 0..31.
TEST(InputDevice, HeldDirectionRepeatsOnFrames0_18_24_30)
{
    cInputDevice d;
    std::vector<int> passed;
    for (int frame = 0; frame <= 31; ++frame) {
        d.SetWords(kDirRight, 0);
        d.ApplyRepeat();
        if (d.wDir & kDirRight) passed.push_back(frame);
    }
    EXPECT_EQ(passed, (std::vector<int>{0, 18, 24, 30}));
    // Releasing and pressing again counts at once; the other axis is independent.
    d.SetWords(0, 0);
    // One released frame resets the repeat, so the next press of right passes at once, and up
    // passes with it.
    d.ApplyRepeat();
    d.SetWords(kDirRight | kDirUp, 0);
    d.ApplyRepeat();
    EXPECT_EQ(d.wDir, kDirRight | kDirUp);
    // The second held frame of both falls inside the 18-frame wait, so neither passes.
    d.SetWords(kDirRight | kDirUp, 0);
    d.ApplyRepeat();
    EXPECT_EQ(d.wDir, 0);
}

TEST(InputDevice, DirectionNumberOfEveryWord)
{
    // Left wins over right, up over down.
    const int expected[16] = {5, 4, 6, 4, 2, 1, 3, 1, 8, 7, 9, 7, 2, 1, 3, 1};
    // All 16 combinations of the four direction bits are checked, including those with opposite
    // bits set, where one direction decides.
    for (int w = 0; w < 16; ++w) EXPECT_EQ(cInputDevice::DirNumber(static_cast<uint16_t>(w)), expected[w]) << w;
}

TEST(InputDevice, PressOnceLetsBothButtonsThroughOnlyOnTheirFirstFrame)
{
    cInputDevice d;
    std::vector<uint16_t> seen;
    // Mask 0x3 over button words 3, 3, 1, 0, 2: both bits pass on frame 0 and are held after that;
    // bit 2 was released on frame 2, so it passes again on frame 4.
    for (uint16_t b : {3, 3, 1, 0, 2}) {
        d.SetWords(0, b);
        d.PressOnce(0x3);
        seen.push_back(d.wButton);
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{3, 0, 0, 0, 2}));
}

TEST(InputDevice, HistoryKeepsTheLast32Runs)
{
    cInputDevice d;
    // 40 runs: run r holds value r for r + 1 frames.
    for (int r = 0; r < 40; ++r)
        for (int k = 0; k <= r; ++k) {
            // Run r holds value r for r + 1 frames, 820 frames in all; only the last 32 runs,
            // values 8..39, are kept.
            d.SetWords(static_cast<uint16_t>(r % 16), static_cast<uint16_t>(r));
            d.RecordHistory();
        }
    // Frames 0..39 ago fall in the newest run (value 39, 40 frames long), frames 40..78 in run 38
    // (39 frames), and frame 79 ago starts run 37.
    EXPECT_EQ(d.HeldAgo(1, 0), 39);
    EXPECT_EQ(d.HeldAgo(1, 39), 39);  // the newest run lasted 40 frames
    EXPECT_EQ(d.HeldAgo(1, 40), 38);
    EXPECT_EQ(d.HeldAgo(1, 40 + 38), 38);
    EXPECT_EQ(d.HeldAgo(1, 40 + 39), 37);
    // A frame older than the whole record gives the oldest kept run, value 8.
    EXPECT_EQ(d.HeldAgo(1, 100000), 8);  // older than the record: the oldest of 32 runs
}

TEST(InputDevice, StateListsPastTheirLength)
{
    cInputDevice d;
    // Button 1 toggles every frame for 40 frames: 40 runs, 32 kept.
    for (int f = 0; f < 40; ++f) {
        // Button word alternates 0, 1; frame 39 is odd, so the newest run has button 1 down for
        // one frame.
        d.SetWords(0, static_cast<uint16_t>(f % 2));
        d.UpdateStateLists();
    }
    const int button1 = kDirStates + 1;
    EXPECT_TRUE(d.KeyAt(button1, 0).pressed);
    EXPECT_EQ(d.KeyAt(button1, 0).held, 1);
    EXPECT_FALSE(d.KeyAt(button1, 1).pressed);
    // Index 31 is the oldest of the 32 kept runs, so there is no earlier run for heldBefore.
    EXPECT_TRUE(d.KeyAt(button1, 31).heldBefore == false);  // the 32nd run has nothing older
    EXPECT_FALSE(d.KeyAt(button1, 32).pressed);               // beyond the record: released, no hold
    EXPECT_EQ(d.KeyAt(button1, 32).held, 0);
    // Direction states: neutral held all along, "any direction" never.
    EXPECT_TRUE(d.KeyAt(0, 0).pressed);
    EXPECT_EQ(d.KeyAt(0, 0).held, 40);
    EXPECT_FALSE(d.KeyAt(kDirStates - 1, 0).pressed);
}

TEST(InputDevice, FixedKeysAndAMissingJoystickPolledEvery120Frames)
{
    FakeInput in;
    cKeyConfig cfg;
    cInputDevice d;
    in.keys = {vk::Left, vk::Right, vk::Down, 'Z', 'F'};
    d.PollFixed(in, cfg, 0, 3, 60);
    EXPECT_EQ(d.wDir, kDirLeft | kDirRight | kDirDown);  // opposite keys both count
    EXPECT_EQ(d.nDirNo, 8);
    EXPECT_EQ(d.wButton, 0x81);
    // The first poll tries the absent joystick once.
    EXPECT_EQ(in.joyReads, 1);
    // With frame 0 these are 240 polls, frames 0..239; the stick is tried only at 0 and 120.
    for (int f = 1; f < 240; ++f) d.PollFixed(in, cfg, 0, 3, 60);
    EXPECT_EQ(in.joyReads, 2);  // frames 0 and 120
    d.PollFixed(in, cfg, 0, 3, 60);
    EXPECT_EQ(in.joyReads, 3);  // frame 240
    // A joystick that appears is read at the next try and then every frame.
    in.joystick = true;
    // x 60000 is past the right threshold and y 32767 gives no vertical direction, so the stick
    // alone sets the direction.
    in.joy = {60000, 32767, 1u << 2};
    // These polls are frames 241..360: the try at 360 finds the stick, and the next poll reads it
    // again, giving 5 reads.
    for (int f = 0; f < 120; ++f) d.PollFixed(in, cfg, 0, 3, 60);
    EXPECT_EQ(d.wDir, kDirRight);  // the stick's direction replaces the keys
    EXPECT_EQ(d.wButton, 1u << 2);
    d.PollFixed(in, cfg, 0, 3, 60);
    EXPECT_EQ(in.joyReads, 5);
}

TEST(InputDevice, ConfiguredEntries)
{
    FakeInput in;
    cKeyConfig cfg;
    cfg.bUse = 1;
    cfg.vEntry[1] = {0, kStickRight, 0};  // right: stick of joystick 0
    cfg.vEntry[4] = {0, 1u << 3, 0};      // button 1: joystick button 4
    cfg.vEntry[5] = {kKeyboardDevice, 'Q', 0};
    cfg.vEntry[6] = {3, 1, 0};            // a joystick beyond the ones polled
    cfg.nEntries = 7;
    in.joystick = true;
    in.keys = {'Q'};
    cInputDevice d;
    struct Case {
        uint32_t x;
        uint32_t buttons;
        uint16_t dir, button;
    } cases[] = {{55534, 0, 0, 2}, {55535, 0, kDirRight, 2}, {32767, 1u << 3, 0, 3}};
    for (const Case& c : cases) {
        in.joy = {c.x, 32767, c.buttons};
        d.PollConfig(in, cfg, 60);
        EXPECT_EQ(d.wDir, c.dir) << c.x;
        EXPECT_EQ(d.wButton, c.button) << c.x;
    }
    // The fixed poll does nothing while the configuration is in use.
    d.PollFixed(in, cfg, 0, 3, 60);
    // wButton keeps the 3 from the last configured poll.
    EXPECT_EQ(d.wButton, 3);
}

TEST(KeyConfig, FileLayoutDefaultsAndClamps)
{
    cKeyConfig def;
    std::vector<uint8_t> bytes = def.ToBytes();
    // Twelve 8-byte entries fill bytes 0..95, followed by three 4-byte words: entry count,
    // joystick count and the use flag.
    ASSERT_EQ(bytes.size(), 108u);
    // Entry 4 (button 1): keyboard, 'Z'; then 12 entries, 1 joystick, not used.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 40),
              (std::vector<uint8_t>{8, 0, 0, 0, 'Z', 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 96, bytes.end()),
              (std::vector<uint8_t>{12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    cKeyConfig k;
    // Counts above the table are clamped on reading: 200 entries to 12, 99 joysticks to
    // kMaxJoysticks.
    bytes[96] = 200;   // entries beyond the table
    bytes[100] = 99;   // joysticks beyond the table
    bytes[104] = 1;
    ASSERT_TRUE(k.FromBytes(bytes));
    EXPECT_EQ(k.nEntries, 12);
    EXPECT_EQ(k.nJoysticks, kMaxJoysticks);
    EXPECT_EQ(k.bUse, 1);

    // A 107-byte input is refused, and k returns to the defaults.
    bytes.resize(107);
    EXPECT_FALSE(k.FromBytes(bytes));
    EXPECT_EQ(k.bUse, 0);
    EXPECT_EQ(k.vEntry[0].nCode, vk::Left);

    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    cKeyConfig saved;
    saved.bUse = 1;
    saved.vEntry[7].nCode = 'P';
    ASSERT_TRUE(saved.Save("KeyConfig.dat"));
    cKeyConfig loaded;
    // Saved as "KeyConfig.dat" and loaded as "keyconfig.dat"; the test expects the load to find
    // it.
    ASSERT_TRUE(loaded.Load("keyconfig.dat"));
    EXPECT_EQ(loaded.ToBytes(), saved.ToBytes());
    // A failed load also resets to the defaults.
    EXPECT_FALSE(loaded.Load("missing.dat"));
    EXPECT_EQ(loaded.ToBytes(), cKeyConfig{}.ToBytes());
}

TEST(KeyConfig, AFileThatIsThereButCannotBeReadIsNamedWithItsProblem)
{
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
    // A directory and a 5000-byte file trigger the two problems that are named.
    std::filesystem::create_directory(dir.Path() / "folder.dat");
    test::WriteText(dir.Path() / "big.dat", std::string(5000, 'x'));
    cKeyConfig k;
    EXPECT_FALSE(k.Load("folder.dat"));
    EXPECT_FALSE(k.Load("big.dat"));
    EXPECT_FALSE(k.Load("missing.dat"));
    ReportOpen("");
    const std::string report = test::ReadText(dir.Path() / "Report_Game.txt");
    // The report lines name KeyConfig.dat, not the path passed to Load.
    EXPECT_NE(report.find("KeyConfig.dat could not be read (not a regular file)"), std::string::npos) << report;
    EXPECT_NE(report.find("KeyConfig.dat could not be read (larger than 4096 bytes)"), std::string::npos) << report;
    EXPECT_EQ(report.find("missing"), std::string::npos) << "an absent file is the usual case";
}

TEST(ScriptedInput, WordsHoldUntilTheNextChangeAndBadLinesAreSkipped)
{
    // The '#' line, the empty line and the trailing "# down" are accepted without errors; the
    // errors are the repeated frame 2, "bad line" and direction 16.
    cScriptedInput s("# frame dir buttons\n0 0 0\n2 0x2 1\n\n2 1 1\n5 8 0  # down\nbad line\n7 16 0\n");
    EXPECT_EQ(s.Errors(), 3);  // frame 2 again, "bad line", direction 16
    cInputSystem input(std::make_unique<cScriptedInput>(s));
    std::vector<std::pair<int, int>> words;
    // Seven polls are frames 0..6: each word holds until the next accepted line, changing at
    // frames 2 and 5.
    for (int f = 0; f < 7; ++f) {
        input.Poll();
        words.push_back({input.Device().wDir, input.Device().wButton});
    }
    EXPECT_EQ(words, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {2, 1}, {2, 1}, {2, 1}, {8, 0}, {8, 0}}));
    // nDirNo matches DirNumber of word 8.
    EXPECT_EQ(input.Device().nDirNo, 8);
}

TEST(ScriptedInput, AFileOfBadLinesNamesTheFirstFewAndCountsTheRest)
{
    test::TempDir dir;
    ASSERT_TRUE(ReportOpen(dir / "Report_Game.txt"));
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "bad line\n";
    cScriptedInput s(text);
    ReportOpen("");
    EXPECT_EQ(s.Errors(), 5000);
    const std::string report = test::ReadText(dir.Path() / "Report_Game.txt");
    size_t named = 0;
    for (size_t at = 0; (at = report.find("line skipped", at)) != std::string::npos; ++at) ++named;
    // Only the first ten bad lines are named, the tenth among them, and one summary line gives the
    // total.
    EXPECT_EQ(named, 10u);
    EXPECT_NE(report.find("input script line 10: "), std::string::npos);
    EXPECT_NE(report.find("input script: 5000 lines skipped in all"), std::string::npos) << report;
}

TEST(ScriptedInput, NumbersAreDecimalOrHexAfter0xAndAByteOrderMarkIsSkipped)
{
    // "0400" is frame 400, not octal 256; "090" is ninety, not an error.
    cScriptedInput s("\xEF\xBB\xBF" "0400 0x0A 0xff\n0410 010 090\n0x1A4 0 0\n");
    // The leading byte-order mark is skipped, so the first line parses as well.
    EXPECT_EQ(s.Errors(), 0);
    ASSERT_EQ(s.Changes().size(), 3u);
    EXPECT_EQ(s.Changes()[0].nFrame, 400);
    EXPECT_EQ(s.Changes()[0].wDir, 10);
    EXPECT_EQ(s.Changes()[0].wButton, 255);
    EXPECT_EQ(s.Changes()[1].nFrame, 410);
    EXPECT_EQ(s.Changes()[1].wDir, 10);
    EXPECT_EQ(s.Changes()[1].wButton, 90);
    // 0x1A4 is 420.
    EXPECT_EQ(s.Changes()[2].nFrame, 420);
}

}  // namespace
}  // namespace ulv
