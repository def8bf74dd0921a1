/*
 * Keeps the option, start-up and window records' field lists and brings read values into range.
 * ReadExtra on the options runs once the fields are in, so every option read from a file passes
 * Normalize. Also maps a volume step to an attenuation, cuts CP932 names on character boundaries
 * and holds the one shared options object.
 */
#include "data/PlayerSettings.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

void cOptionData::Describe(cFieldList& f)
{
    f.Field("nColorSet", nColorSet);
    f.Field("bMusic", bMusic);
    f.Field("nSoundVolume", nSoundVolume);
    f.Field("nNameMode", nNameMode);
    f.String("strRankName", strRankName);
}

bool cOptionData::ReadExtra(ByteReader&, const cReadContext&)
{
    // Called after the generic fields are read, so out-of-range values from a damaged or
    // hand-edited file are corrected before any use.
    Normalize();
    return true;
}

void cOptionData::Normalize()
{
    nSoundVolume = std::clamp(nSoundVolume, 0, 10);
    // The colour sets are the 23 blend tables hbt00..hbt22.
    nColorSet = std::clamp(nColorSet, 0, 22);
    bMusic = bMusic != 0 ? 1 : 0;
    nNameMode = std::clamp(nNameMode, 0, 3);
    strRankName = CutCp932(strRankName, 3);
}

int SoundVolumeAttenuation(int step)
{
    // Eleven steps: step 0 gives -10000 hundredths, i.e. -100 dB, and step 10 gives 0. Any step
    // outside 0..10 is clamped first, so the index never leaves the table.
    static const int kSteps[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
    return kSteps[std::clamp(step, 0, 10)];
}

std::string CutCp932(const std::string& text, size_t chars)
{
    size_t i = 0;
    // A lead byte counts two bytes unless it is the last byte. Example: "a", a two-byte character,
    // "b" with chars 2 gives i = 1, then 3, so "a" and the character are kept.
    for (size_t n = 0; i < text.size() && n < chars; ++n)
        i += (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return text.substr(0, i);
}

void cBootData::Describe(cFieldList& f)
{
    f.Field("nDrawMode", nDrawMode);
    f.Field("bNoAsk", bNoAsk);
}

void cWindowData::Describe(cFieldList& f)
{
    f.Field("nLeft", nLeft);
    f.Field("nTop", nTop);
    f.Field("nWidth", nWidth);
    f.Field("nHeight", nHeight);
    f.Field("bMaximized", bMaximized);
}

void cWindowData::PlaceOnScreen(int screenWidth, int screenHeight)
{
    // A saved size from another desktop, or from a damaged file, never
    // passes the screen: the window could not be created at all.
    constexpr int kMinSide = 64;
    // std::max keeps the upper bound at or above 64, as std::clamp needs lo <= hi. Example: width
    // 2560 on a 1920 screen becomes 1920, and left 500 becomes 0.
    nWidth = std::clamp(nWidth, kMinSide, std::max(kMinSide, screenWidth));
    nHeight = std::clamp(nHeight, kMinSide, std::max(kMinSide, screenHeight));
    nLeft = std::clamp(nLeft, 0, std::max(0, screenWidth - std::max(nWidth, 0)));
    nTop = std::clamp(nTop, 0, std::max(0, screenHeight - std::max(nHeight, 0)));
}

cOptionData& OptionData()
{
    static cOptionData options;
    return options;
}

}  // namespace ulv
