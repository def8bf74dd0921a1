// docs/making-a-game.md, run as written so the guide cannot rot. The guide's
// fenced blocks are read in order: a block whose opening line carries
// "file=PATH" (```json file=src/System.dat.json) is written to PATH, a block
// opened with ```sh is run with `sh -e`, and every other block is only
// shown. They run in an empty folder with the built ulvoran and
// ulvoran-data first on PATH and DEMO naming the built demo game, as the
// guide asks its reader to set up.
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include <sys/wait.h>

namespace ulv {
namespace {

namespace fs = std::filesystem;

struct GuideBlock {
    std::string info;  // the opening line after the fence
    std::string body;
    int line = 0;      // the opening line's number in the guide
};

// The fenced blocks of a Markdown text; false when a block is never closed.
bool FencedBlocks(const std::string& text, std::vector<GuideBlock>& out)
{
    std::istringstream in(text);
    std::string line;
    GuideBlock* open = nullptr;
    for (int n = 1; std::getline(in, line); ++n) {
        const bool fence = line.rfind("```", 0) == 0;
        if (open && fence) {
            open = nullptr;
        } else if (open) {
            open->body += line + "\n";
        } else if (fence) {
            out.push_back({line.substr(3), {}, n});
            open = &out.back();
        }
    }
    return open == nullptr;
}

// The PATH of a "file=PATH" word of a block's opening line, or "".
std::string FileOf(const GuideBlock& b)
{
    std::istringstream words(b.info);
    std::string w;
    while (words >> w)
        if (w.rfind("file=", 0) == 0) return w.substr(5);
    return {};
}

std::string Quoted(const fs::path& p)
{
    return "'" + p.string() + "'";
}

struct MakingAGameGuide : ::testing::Test {
    test::TempDir work;     // the reader's empty folder
    test::TempDir tools;    // ulvoran and ulvoran-data, and the blocks as scripts
    test::TempDir runtime;  // the player's single-copy lock, apart from other runs

    void SetUp() override
    {
        fs::create_symlink(ULVORAN_PLAYER, tools.Path() / "ulvoran");
        fs::create_symlink(ULVORAN_DATA_TOOL, tools.Path() / "ulvoran-data");
    }

    // Runs one command block; its exit status, standard output and error.
    int RunBlock(const GuideBlock& b, std::string& out, std::string& err)
    {
        const fs::path script = tools.Path() / ("block-" + std::to_string(b.line) + ".sh");
        test::WriteText(script, b.body);
        const std::string cmd = "cd " + Quoted(work.Path()) + " && PATH=" + Quoted(tools.Path()) +
                                ":\"$PATH\" DEMO=" + Quoted(ULVORAN_DEMO_GAME) +
                                " XDG_RUNTIME_DIR=" + Quoted(runtime.Path()) + " sh -e " + Quoted(script) + " > " +
                                Quoted(tools.Path() / "out.txt") + " 2> " + Quoted(tools.Path() / "err.txt");
        const int status = std::system(cmd.c_str());
        out = test::ReadText(tools.Path() / "out.txt");
        err = test::ReadText(tools.Path() / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MakingAGameGuide, EveryCommandRunsAndTheTinyGamePlaysToItsStageClear)
{
    const fs::path guide = fs::path(ULVORAN_GAME_SOURCE).parent_path() / "docs" / "making-a-game.md";
    std::vector<GuideBlock> blocks;
    ASSERT_TRUE(FencedBlocks(test::ReadText(guide), blocks)) << guide << ": a fenced block is never closed";

    int files = 0, commands = 0;
    std::string allOut;
    for (const GuideBlock& b : blocks) {
        SCOPED_TRACE("making-a-game.md line " + std::to_string(b.line) + ": ```" + b.info);
        const std::string file = FileOf(b);
        if (!file.empty()) {
            // The guide's files stay inside the reader's folder.
            ASSERT_FALSE(fs::path(file).is_absolute() || file.find("..") != std::string::npos) << file;
            test::WriteText(work.Path() / file, b.body);
            ++files;
        } else if (b.info == "sh") {
            std::string out, err;
            ASSERT_EQ(RunBlock(b, out, err), 0) << b.body << "standard output:\n" << out << "standard error:\n" << err;
            allOut += out;
            ++commands;
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(commands, 0);
    // The headless play reaches the goal, and its replay plays back to it.
    EXPECT_NE(allOut.find("Stage clear"), std::string::npos) << allOut;
    EXPECT_NE(allOut.find("cleared score "), std::string::npos) << allOut;
}

}  // namespace
}  // namespace ulv
