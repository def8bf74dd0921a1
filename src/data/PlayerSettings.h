// The player's small settings files under user_data: the options, the
// drawing-mode choice of the start-up dialog and the window placement.
// A missing or unreadable file leaves the defaults in place.
#pragma once

#include "data/Record.h"

namespace ulv {

// user_data\Option.dat: music, sound volume, colour set, ranking name.
struct cOptionData : cRecord {
    int32_t nColorSet = 0;
    int32_t bMusic = 1;
    int32_t nSoundVolume = 7;  // step 0..10
    int32_t nNameMode = 0;     // 0 and 2: ask for the ranking name each time
    std::string strRankName = "aaa";

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    // Volume within 0..10, colour set within 0..22, music 0 or 1, the
    // registration mode within 0..3, the ranking name at most three
    // characters (cut on a character boundary).
    void Normalize();
};

// Attenuation of a sound-effect volume step, in hundredths of a decibel.
int SoundVolumeAttenuation(int step);

// Cuts a CP932 text to at most `chars` characters, never inside one.
std::string CutCp932(const std::string& text, size_t chars);

// user_data\Boot.dat: the drawing mode chosen at start and "do not ask again".
struct cBootData : cRecord {
    int32_t nDrawMode = 1;  // 1 Direct3D, 0 DirectDraw
    int32_t bNoAsk = 0;

    void Describe(cFieldList& f) override;
};

// user_data\Window.dat: the window's normal placement.
struct cWindowData : cRecord {
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t bMaximized = 0;

    void Describe(cFieldList& f) override;
    // Keeps the window on a screen of the given size: its size within
    // 64 .. the screen's, its top-left corner so that it fits, so a
    // placement saved on a larger desktop never restores off-screen.
    void PlaceOnScreen(int screenWidth, int screenHeight);
};

// The process-wide options (user_data\Option.dat).
cOptionData& OptionData();

}  // namespace ulv
