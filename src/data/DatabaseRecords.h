// The records of the project's database: animation sets and animations,
// dedicated character pictures, sword types, effects, character and screen
// effects, pictures, sound effects and music. Everything else refers to
// them by their index in the database lists.
#pragma once

#include "data/Record.h"

#include <string>
#include <vector>

namespace ulv {

// One frame of an animation. nPattern is the pattern shown, or a control
// code: -1 stay on the previous frame, -2 continue with frame 0, -3 switch
// to the animation numbered nTime.
class cDbAnimeFrame : public cRecord {
public:
    int32_t nPattern = 0;
    int32_t nTime = 1;     // frames to show it
    int32_t bNoBreak = 0;  // a switch to another animation waits unless forced

    void Describe(cFieldList& f) override;
};

// One animation: a list of frames.
class cDbAnime : public cRecord {
public:
    int16_t nAnimeOptA = 0;
    uint8_t nAnimeOptB = 1;
    int16_t nAnimeOptC = 0;
    std::string strName;
    std::vector<cDbAnimeFrame> vFrame = std::vector<cDbAnimeFrame>(1);

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// A named set of animations for a character; at least four.
class cDbAnimeSet : public cRecord {
public:
    int32_t nOfsInvincible = 4;  // added to the animation number while invincible
    int32_t nOfsBlockChara = 8;  // ... while a block character
    int32_t nOfsFlying = 0;      // ... while flying
    std::string strName;
    std::vector<cDbAnime> vAnime = std::vector<cDbAnime>(4);

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// A dedicated character picture.
class cDbBmpCharaExc : public cRecord {
public:
    int32_t nDbOpt = 0;
    int32_t bOwnSize = 0;  // 0: cells of 32x32 dots
    int32_t nSize = 0;     // cell size in blocks when bOwnSize is set
    std::string strName, strFile;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// One frame of a sword's swing.
class cDbSwordFrame : public cRecord {
public:
    int32_t nSwOfsX = 0, nSwOfsY = 0;
    int32_t bSwMirrorX = 0, bSwMirrorY = 0;  // the offset is subtracted when the wielder faces right
    int32_t nSwPlace = 0;                    // 0 in front, 1 behind, 2 above, 3 below
    int32_t nSwSrcX = 0, nSwSrcY = 0;
    int32_t nSwWidth = 0, nSwHeight = 0;
    int32_t nSwTime = 0;  // tenths of a second

    void Describe(cFieldList& f) override;
};

// A sword: its two pictures and the frames of its swing.
class cDbSwordType : public cRecord {
public:
    int32_t nDbOpt = 0;
    std::string strName, strFile, strFile2;
    std::vector<cDbSwordFrame> vSwordFrame;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// One frame of an effect: the pattern cell and how many frames it shows.
class cDbEffectFrame : public cRecord {
public:
    int32_t nPattern = 0;
    int32_t nTime = 0;

    void Describe(cFieldList& f) override;
};

// An animated picture shown at a position; pattern i is the cell at
// x = i * nEffectOptA, y = 0, nEffectOptA x nEffectOptB dots large.
class cDbEffect : public cRecord {
public:
    int32_t nDbOpt = 0;
    int32_t nEffectOptA = 0, nEffectOptB = 0, nEffectOptC = 0;
    std::string strName, strFile;
    std::vector<cDbEffectFrame> vEffectFrame;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
    void WriteExtra(ByteWriter& w) const override;
    void ExtraToJson(nlohmann::json& out) const override;
    bool ExtraFromJson(const nlohmann::json& in, std::string& error) override;
};

// A character effect or a screen effect: a kind and its five parameters.
class cDbEffectKind : public cRecord {
public:
    int32_t nKind = 0;
    int32_t nParam[5] = {};
    std::string strName;

    void Describe(cFieldList& f) override;
};

class cDbCharaEffect : public cDbEffectKind {
public:
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

class cDbScrEffect : public cDbEffectKind {
public:
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// A full-screen picture (640x480).
class cDbPicture : public cRecord {
public:
    int32_t nDbOpt = 0;
    std::string strName, strFile;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// A sound effect (a WAV file).
class cDbSound : public cRecord {
public:
    int32_t nSoundOpt = 0;
    std::string strName, strFile;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

// A piece of music (".mid" or ".ogg").
class cDbBgm : public cRecord {
public:
    int32_t nDbOpt = 0;
    int32_t nMusicParam = 0;  // handed to the music player with the file
    std::string strName, strFile;

    void Describe(cFieldList& f) override;
    bool ReadExtra(ByteReader& r, const cReadContext& ctx) override;
};

}  // namespace ulv
