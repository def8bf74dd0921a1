/*
 * Checks the path helpers: extensions, file names, numbered copy names, absolute and relative
 * forms, and finding the newest numbered file on disk. Paths are read in the default code unless a
 * case passes PathCode::Utf8, and the disk cases run inside a temporary working directory.
 */
#include "core/Paths.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace ulv {
namespace {

TEST(Paths, ExtensionRules)
{
    // The cases below expect this pair to stay whole, so its 0x5C is never taken as a folder
    // separator, whether it ends a name or stands before one.
    const std::string hyou = "\x95\x5C";  // second byte 0x5C
    struct Case {
        std::string path;
        bool hasExt;
        std::string replaced;  // with "stg4"
        std::string removed;
        std::string ext;
    } cases[] = {
        {"stage.stg4_005", true, "stage.stg4", "stage", "stg4_005"},
        {"data\\stg4\\a.b.stg4_001", true, "data\\stg4\\a.b.stg4", "data\\stg4\\a.b", "stg4_001"},
        {"noext", false, "noext", "noext", ""},
        {"my.folder\\stage", false, "my.folder\\stage", "my.folder\\stage", ""},
        {"my.folder/stage", false, "my.folder/stage", "my.folder/stage", ""},
        {"bmp\\" + hyou + ".bmp", true, "bmp\\" + hyou + ".stg4", "bmp\\" + hyou, "bmp"},
        {hyou + "\\file", false, hyou + "\\file", hyou + "\\file", ""},
    };
    for (const Case& c : cases) {
        std::string dst;
        // dst is written even when there is no extension, and a dot inside a folder name, as in
        // my.folder, never counts as one.
        EXPECT_EQ(ReplaceExtension(dst, c.path, "stg4"), c.hasExt) << c.path;
        EXPECT_EQ(dst, c.replaced) << c.path;
        EXPECT_EQ(RemoveExtension(c.path), c.removed) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
    }
}

TEST(Paths, FileNameAndCopyNames)
{
    EXPECT_EQ(FileNameOnly("data\\stg4\\a.stg4_000"), "a.stg4_000");
    EXPECT_EQ(FileNameOnly("x\\\x95\x5C"), "\x95\x5C");
    EXPECT_EQ(FileNameOnly("plain"), "plain");
    // The number goes in brackets after a space, before the extension: game.rpl with 2 gives game
    // (2).rpl.
    EXPECT_EQ(NumberedCopyName("rpl4\\game.rpl", 2), "rpl4\\game (2).rpl");
}

TEST(Paths, UnicodeLocalPathsAreNotReadAsCp932)
{
    // "あ." in UTF-8 is E3 81 82 2E; read as CP932 the 0x82 would swallow the dot.
    EXPECT_EQ(ExtensionOf("/home/あ.stg4_001", PathCode::Utf8), "stg4_001");
    EXPECT_EQ(FileNameOnly("/home/ソ/x", PathCode::Utf8), "x");
}

TEST(Paths, AbsoluteAndRelative)
{
    test::TempDir dir;
    // Both conversions work against the working directory, so the expected strings are built from
    // what current_path reports inside the fresh folder.
    test::ScopedCwd cwd(dir.Path());
    std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(MakeAbsolute("data/x"), here + "/data/x");
    EXPECT_EQ(MakeAbsolute("/etc/x"), "/etc/x");
    EXPECT_EQ(MakeRelative(here + "/data/x"), "data/x");
    EXPECT_EQ(MakeRelative("data/x"), "data/x");
}

TEST(Paths, NewestVersionTakesTheHighestNumber)
{
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    for (const char* name : {"stage.stg4_003", "stage.stg4_010", "stage.stg4_005", "other.stg4_999"})
        test::WriteText(dir.Path() / "data" / "stg4" / name, "");
    // 010 wins over 003 and 005 whatever order the folder lists them in, and other.stg4_999 is
    // ignored for its different stem; upper-case folders and a name with no number still find 010.
    EXPECT_EQ(NewestVersion("data\\stg4\\stage.stg4_003", "stg4"), "data\\stg4\\stage.stg4_010");
    EXPECT_EQ(NewestVersion("DATA\\STG4\\stage.stg4", "stg4"), "DATA\\STG4\\stage.stg4_010");
    EXPECT_EQ(NewestVersion("data\\stg4\\missing.stg4_000", "stg4"), std::nullopt);
    std::string local = (dir.Path() / "data/stg4/stage.stg4_005").string();
    EXPECT_EQ(NewestVersion(local, "stg4", PathCode::Utf8), (dir.Path() / "data/stg4/stage.stg4_010").string());
}

}  // namespace
}  // namespace ulv
