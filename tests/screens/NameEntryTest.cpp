// The ranking-name entry on a gamepad (directions and two buttons) and on a
// keyboard (typing, BackSpace, Return).
#include "platform/InputBackend.h"
#include "input/InputDevice.h"
#include "screens/NameEntry.h"

#include <gtest/gtest.h>

#include <set>

namespace ulv {
namespace {

struct Keys : InputBackend {
    std::set<int> down;
    bool KeyDown(int vk) const override { return down.count(vk) != 0; }
    bool ReadJoystick(int, bool, JoyState&) override { return false; }
};

TEST(NameEntry, TheGamepadChoosesEachCharacterAndAcceptsOnTheLast)
{
    cNameEntry e("aaa");
    e.Frame(kDirUp, 0);  // a -> Z
    e.Frame(0, 1);
    e.Frame(kDirDown, 0);  // a -> b
    e.Frame(kDirDown, 0);  // b -> c
    e.Frame(kDirRight, 0);
    EXPECT_EQ(e.Cursor(), 2);
    e.Frame(kDirRight, 0);
    EXPECT_EQ(e.Cursor(), 2) << "the cursor stays on the last character";
    EXPECT_EQ(e.Frame(0, 1), cNameEntry::State::Done);
    EXPECT_EQ(e.Name(), "Zca");
}

TEST(NameEntry, TheSecondButtonGoesBackAndCancelsOnTheFirstCharacter)
{
    cNameEntry e("xyz");
    e.Frame(0, 1);
    e.Frame(0, 2);
    EXPECT_EQ(e.Cursor(), 0);
    EXPECT_EQ(e.Frame(0, 2), cNameEntry::State::Cancelled);
    EXPECT_EQ(e.Frame(0, 1), cNameEntry::State::Cancelled) << "an ended entry stays ended";
}

TEST(NameEntry, TypedKeysTakeThePlaceOfTheButtonsTheyStandFor)
{
    cNameEntry e("aaa");
    Keys keys;
    // Z is also button 1 of the keyboard: typed, it is a letter.
    keys.down = {'Z'};
    e.Frame(0, 1, &keys);
    keys.down = {};
    e.Frame(0, 0, &keys);
    keys.down = {'1', 0x10};  // a digit, with Shift held
    e.Frame(0, 0, &keys);
    keys.down = {0x10, 'Q'};
    e.Frame(0, 0, &keys);
    EXPECT_EQ(e.Name(), "z1Q");
    keys.down = {0x08};  // BackSpace moves back one character
    e.Frame(0, 0, &keys);
    EXPECT_EQ(e.Cursor(), 1);
    keys.down = {0x0D};
    EXPECT_EQ(e.Frame(0, 0, &keys), cNameEntry::State::Done);
}

TEST(NameEntry, AProposalIsCutToThreeCharactersAndAnEmptyNameKeepsIt)
{
    EXPECT_EQ(cNameEntry("abcdef").Name(), "abc");
    EXPECT_EQ(cNameEntry("").Name(), "aaa");
    // A double-byte character counts as one.
    EXPECT_EQ(cNameEntry("\x82\xa0" "bcd").Name(), "\x82\xa0" "bc");
    cNameEntry spaces("a");
    EXPECT_EQ(spaces.Name(), "a") << "trailing blanks are dropped";
}

}  // namespace
}  // namespace ulv
