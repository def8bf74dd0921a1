/*
 * Tests the platform file layer. It splits CP932 paths without cutting a double-byte character,
 * resolves game paths to UTF-8 names on disk ignoring case, and refuses paths that leave the game
 * folder. It converts CP932 text both ways and reads little-endian bytes with a bound. It writes
 * files through a temporary file until committed, and reads whole files with a size bound while
 * refusing pipes, devices and folders. It also keeps links inside the game folder from carrying
 * writes outside it. Failures are read back through ReadErrorText, LastWriteError and
 * WriteErrorText right after the call that set them, and the write confinement is switched off
 * again at the end of its test.
 */
#include "platform/ByteReader.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

namespace ulv {
namespace {

using test::TempDir;

TEST(SplitCp932Path, SeparatesOnBothSlashesButNotOnASecondByte)
{
    // "表" is 0x95 0x5C in CP932: its second byte looks like a backslash.
    const std::string hyou = "\x95\x5C";
    // A leading separator gives an empty first part, a doubled one gives no empty part, and the
    // second byte of "表" is never a split point.
    struct Case {
        std::string path;
        std::vector<std::string> parts;
    } cases[] = {
        {"data\\stg4\\a.stg4_000", {"data", "stg4", "a.stg4_000"}},
        {"data/stg4/a", {"data", "stg4", "a"}},
        {"bmp\\" + hyou + ".bmp", {"bmp", hyou + ".bmp"}},
        {hyou + "\\x", {hyou, "x"}},
        {"/abs/x", {"", "abs", "x"}},
        {"a\\\\b", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCp932Path(c.path), c.parts) << c.path;
}

TEST(ResolvePath, FindsNamesIgnoringCaseAndConvertsToUtf8)
{
    TempDir dir;
    test::WriteText(dir.Path() / "Data" / "Stg4" / "Stage.STG4_001", "x");
    test::WriteText(dir.Path() / "bmp" / "表.bmp", "y");
    test::ScopedCwd cwd(dir.Path());
    // Each part is matched against the names on disk ignoring case, and the result uses the names
    // as found, joined with forward slashes.
    EXPECT_EQ(ResolvePath("data\\stg4\\stage.stg4_001"), "Data/Stg4/Stage.STG4_001");
    // The CP932 name "表" is found as its UTF-8 file name.
    EXPECT_EQ(ResolvePath("bmp\\\x95\x5C.bmp"), "bmp/表.bmp");
    // A missing name is kept as given so that the open fails with it.
    EXPECT_EQ(ResolvePath("data\\missing\\x"), "Data/missing/x");
}

TEST(ResolveGamePath, RefusesPathsThatLeaveTheGameFolder)
{
    // Rooted paths in either slash style, a drive letter, a climb above the root and an empty path
    // are refused; a ".." that stays inside, as in bmp\..\wave, is allowed.
    EXPECT_FALSE(ResolveGamePath("/etc/passwd"));
    EXPECT_FALSE(ResolveGamePath("\\windows\\x"));
    EXPECT_FALSE(ResolveGamePath("C:\\x.bmp"));
    EXPECT_FALSE(ResolveGamePath("..\\x.bmp"));
    EXPECT_FALSE(ResolveGamePath("bmp\\..\\..\\x.bmp"));
    EXPECT_FALSE(ResolveGamePath(""));
    EXPECT_TRUE(ResolveGamePath("bmp\\..\\wave\\a.wav"));
    EXPECT_TRUE(ResolveGamePath("bmp\\a.bmp"));
}

TEST(TextCodec, ConvertsCp932BothWays)
{
    EXPECT_EQ(Cp932ToUtf8("\x83\x51\x81\x5B\x83\x80"), "ゲーム");
    EXPECT_EQ(Utf8ToCp932("ゲーム"), "\x83\x51\x81\x5B\x83\x80");
    EXPECT_EQ(Cp932ToUtf8("a\\b~"), "a\\b~");  // CP932 keeps 0x5C and 0x7E as ASCII
    EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "①");     // an NEC special character
    // A lead byte with no second byte becomes U+FFFD, written EF BF BD in UTF-8, and a character
    // CP932 lacks becomes "?".
    EXPECT_EQ(Cp932ToUtf8("ok\x81"), "ok\xEF\xBF\xBD");  // a cut-off character
    EXPECT_EQ(Utf8ToCp932("Ü"), "?");
    EXPECT_EQ(Cp932ToUtf32("A\x82\xA0"), U"Aあ");
}

TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEnd)
{
    // Read little-endian, the first four bytes 48 03 00 00 give 0x348, which is 840.
    const uint8_t bytes[] = {0x48, 0x03, 0, 0, 0xFF, 0xFF, 0x01};
    ByteReader r(bytes);
    EXPECT_EQ(r.I32(), 840);
    EXPECT_EQ(r.U16(), 0xFFFF);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.U32(), 0u);  // only one byte is left
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Remaining(), 0u);
    ByteReader big(bytes);
    EXPECT_EQ(big.String(0xFFFFFFFFull), "");  // nothing allocated for a huge length
    EXPECT_TRUE(big.Failed());
}

TEST(WriteFileAtomic, ReplacesTheFileAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string path = dir / "Option.dat";
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("old")));
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("new contents")));
    EXPECT_EQ(test::ReadText(path), "new contents");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A missing parent folder makes the write fail rather than creating the folder.
    EXPECT_FALSE(WriteFileAtomic(dir / "no-such-folder/x.dat", std::string_view("x")));
}

TEST(WriteFileAtomic, FollowsALinkAndNeverReplacesASpecialFile)
{
    TempDir dir;
    const std::string target = dir / "real.dat", link = dir / "link.dat";
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old")));
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(WriteFileAtomic(link, std::string_view("through the link")));
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(test::ReadText(target), "through the link");

    // Writing to a character device succeeds without replacing it by a regular file.
    ASSERT_TRUE(WriteFileAtomic("/dev/null", std::string_view("discarded")));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(AtomicFile, WritesPieceByPieceAndLeavesTheOldFileUntilCommitted)
{
    TempDir dir;
    const std::string path = dir / "music.wav";
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("old")));
    {
        cAtomicFile f;
        ASSERT_TRUE(f.Open(path));
        const uint8_t a[] = {'x', 'x', 'c', 'd'};
        ASSERT_TRUE(f.Write(a));
        EXPECT_EQ(test::ReadText(path), "old") << "not yet committed";
    }
    EXPECT_EQ(test::ReadText(path), "old") << "abandoned";
    cAtomicFile f;
    ASSERT_TRUE(f.Open(path));
    const uint8_t a[] = {'x', 'x', 'c', 'd'}, head[] = {'a', 'b'};
    ASSERT_TRUE(f.Write(a));
    // WriteAt rewrites bytes already written: "xxcd" with "ab" at offset 0 becomes "abcd".
    ASSERT_TRUE(f.WriteAt(0, head));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(test::ReadText(path), "abcd");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ReadWholeFile, RefusesFilesOverTheBound)
{
    TempDir dir;
    test::WriteText(dir.Path() / "f", "0123456789");
    std::vector<uint8_t> out;
    // The bound is inclusive: a 10-byte file passes with a bound of 10 and fails with 9.
    EXPECT_TRUE(ReadWholeFile(dir / "f", out, 10));
    EXPECT_EQ(out.size(), 10u);
    EXPECT_FALSE(ReadWholeFile(dir / "f", out, 9));
    EXPECT_EQ(ReadErrorText(), "larger than 9 bytes");
    // Without a bound argument, a missing file fails with the text "missing".
    EXPECT_FALSE(ReadWholeFile(dir / "missing", out));
    EXPECT_EQ(ReadErrorText(), "missing");
}

TEST(ReadWholeFile, RefusesAPipeADeviceOrAFolderAtOnce)
{
    // A pipe nobody writes to would block a plain open for good; a link to
    // an endless device would be read up to the bound.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "zero");
    std::filesystem::create_directory(dir.Path() / "folder");
    for (const char* name : {"pipe", "zero", "folder"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> out;
        EXPECT_FALSE(ReadWholeFile(dir / name, out));
        EXPECT_EQ(ReadErrorText(), "not a regular file");
        // Write and append opens are refused too, while a name that does not exist yet is created.
        for (const char* mode : {"rb", "ab", "wb"}) EXPECT_EQ(OpenRegularFile(dir / name, mode), nullptr) << mode;
    }
    FILE* f = OpenRegularFile(dir / "new", "wb");
    ASSERT_NE(f, nullptr) << "a new file is made";
    std::fclose(f);
}

TEST(ConfinedWrites, LinksInsideTheGameFolderThatLeadOutAreNotWrittenThrough)
{
    namespace fs = std::filesystem;
    TempDir game, outside;
    const fs::path g = game.Path(), o = outside.Path();
    test::WriteText(o / "secret.txt", "keep");
    fs::create_directories(g / "user_data");
    // Three links lead out of the game folder (file links for Option.dat and the report, a folder
    // link for bmp) and one link stays inside.
    fs::create_symlink(o / "secret.txt", g / "user_data" / "Option.dat");
    fs::create_symlink(o / "secret.txt", g / "Report_Game.txt");
    fs::create_symlink(o, g / "bmp");
    test::WriteText(g / "data" / "inner.txt", "x");
    fs::create_symlink(g / "data" / "inner.txt", g / "user_data" / "inside.dat");
    // From here on, writes are checked against g until the empty call at the end turns the check
    // off again for later tests.
    ConfineWritesToGameFolder(g.string());

    // Out through a file link, a folder link, and for the report.
    EXPECT_FALSE(WriteFileAtomic((g / "user_data" / "Option.dat").string(), "new"));
    EXPECT_EQ(LastWriteError(), kWriteLeavesGameFolder);
    EXPECT_EQ(WriteErrorText(LastWriteError()), "a link leads out of the game folder");
    EXPECT_FALSE(WriteFileAtomic((g / "bmp" / "shot.png").string(), "new"));
    EXPECT_EQ(OpenRegularFile((g / "Report_Game.txt").string(), "wb"), nullptr);
    EXPECT_EQ(ReadErrorText(), "a link leads out of the game folder");
    EXPECT_EQ(test::ReadText(o / "secret.txt"), "keep");
    EXPECT_FALSE(fs::exists(o / "shot.png"));

    // A link that stays inside, a file named outside the game folder, and
    // user_data kept elsewhere on purpose are written.
    EXPECT_TRUE(WriteFileAtomic((g / "user_data" / "inside.dat").string(), "in"));
    EXPECT_EQ(test::ReadText(g / "data" / "inner.txt"), "in");
    EXPECT_TRUE(WriteFileAtomic((o / "state.json").string(), "{}"));
    fs::remove_all(g / "user_data");
    fs::create_directories(o / "saves");
    fs::create_symlink(o / "saves", g / "user_data");
    EXPECT_TRUE(WriteFileAtomic((g / "user_data" / "Option.dat").string(), "opt"));
    EXPECT_EQ(test::ReadText(o / "saves" / "Option.dat"), "opt");

    ConfineWritesToGameFolder("");
    // With the check off, writing through the bmp folder link succeeds again.
    EXPECT_TRUE(WriteFileAtomic((g / "bmp" / "shot.png").string(), "new"));
}

}  // namespace
}  // namespace ulv
