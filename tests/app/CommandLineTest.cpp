/*
 * Tests ParseCommandLine on options with values, flags, a stage path taken from the leftover
 * arguments, relative paths made absolute against the current folder, and the refusal of bad
 * values with a message.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ulv {
namespace {

bool Parse(std::vector<const char*> args, Options& o, std::string& err)
{
    // Prepends a program name as argv[0], as a started process receives it.
    args.insert(args.begin(), "ulvoran");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o, err);
}

TEST(CommandLine, OptionsAndTheStagePath)
{
    Options o;
    std::string err;
    // 4294967295 is the largest uint32. The last two words are separate arguments, which the
    // parser joins with one space into the stage path.
    ASSERT_TRUE(Parse({"--game", "g", "--headless", "--fast", "--frames", "10", "--seed", "4294967295", "--answer",
                       "yes", "--editor", "/x/My", "Stage.stg4_001"},
                      o, err))
        << err;
    EXPECT_EQ(o.gameDir, "g");
    EXPECT_TRUE(o.headless && o.fast && o.editor);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.answer, true);
    EXPECT_EQ(o.stagePath, "/x/My Stage.stg4_001");  // the whole of it, never cut
}

TEST(CommandLine, FilePathsAreMadeAbsoluteBeforeTheGameFolderIsEntered)
{
    Options o;
    std::string err;
    ASSERT_TRUE(Parse({"--input", "keys.txt", "--screenshot", "shot.png", "--state", "s.json", "--hash-log", "h.log"},
                      o, err))
        << err;
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(o.inputScript, (here / "keys.txt").string());
    EXPECT_EQ(o.screenshot, (here / "shot.png").string());
    EXPECT_EQ(o.stateFile, (here / "s.json").string());
    EXPECT_EQ(o.hashLog, (here / "h.log").string());
    // An option whose value is missing fails.
    EXPECT_FALSE(Parse({"--input"}, o, err));
}

TEST(CommandLine, RelativeStagePathIsMadeAbsoluteAndLongPathsStayWhole)
{
    Options o;
    std::string err;
    std::string longName(600, 'a');
    ASSERT_TRUE(Parse({longName.c_str()}, o, err));
    EXPECT_EQ(o.stagePath, (std::filesystem::current_path() / longName).string());
}

TEST(CommandLine, BadValuesAreRefused)
{
    // Covers a missing value, a negative and a non-numeric frame count, a seed one past the uint32
    // range, an answer of "maybe", and an unknown option; each must fail and leave a message in
    // err.
    for (auto args : std::vector<std::vector<const char*>>{
             {"--frames"}, {"--frames", "-1"}, {"--frames", "x"}, {"--seed", "4294967296"}, {"--answer", "maybe"},
             {"--nope"}}) {
        Options o;
        std::string err;
        EXPECT_FALSE(Parse(args, o, err)) << args[0];
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
}  // namespace ulv
