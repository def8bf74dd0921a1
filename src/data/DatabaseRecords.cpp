/*
 * Declares, for each database record, the fields that cFieldList handles, and adds the extra parts
 * some records carry: lists of animation frames, animations, sword frames or effect frames. These
 * lists are read, written and turned to and from JSON after the described fields. ReadExtra also
 * brings values from older files up to date: option words from before version 153 are reset, and
 * animation sets from before version 128 are cut or padded to four animations. Effect kinds from
 * version 510 or older get default roughness parameters. These corrections test and overwrite
 * described fields such as nKind and nDbOpt, so they rely on those fields having been read first.
 */
#include "data/DatabaseRecords.h"

#include "data/GameText.h"
#include "data/RecordJson.h"

namespace ulv {

namespace {

// The option words of the resource records were reused in version 153:
// whatever an older file holds there means nothing today.
void ForgetOldOption(int32_t& option, const cReadContext& ctx)
{
    // Takes the file version from the read context only. For example, a version 152 file holding 7
    // here ends with 0, while a version 153 file keeps 7.
    if (ctx.fileVersion < 153) option = 0;
}

// A missing key is not an error: the list keeps what it already holds, such as the single default
// frame of cDbAnime. A present key goes to ListFromJson, which gets the key name for its error
// text.
template <class T>
bool ListFromJsonKey(std::vector<T>& list, const nlohmann::json& in, const char* name, std::string& error)
{
    auto it = in.find(name);
    return it == in.end() || ListFromJson(list, *it, name, error);
}

}  // namespace

void cDbAnimeFrame::Describe(cFieldList& f)
{
    f.Field("nPattern", nPattern);
    f.Field("nTime", nTime);
    f.Field("bNoBreak", bNoBreak);
}

void cDbAnime::Describe(cFieldList& f)
{
    f.Field("nAnimeOptA", nAnimeOptA, 55);
    f.Field("nAnimeOptB", nAnimeOptB, 55);
    f.Field("nAnimeOptC", nAnimeOptC, 55);
    f.String("strName", strName);
}

bool cDbAnime::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    return ReadRecordList(r, ctx, vFrame);
}

void cDbAnime::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vFrame);
}

void cDbAnime::ExtraToJson(nlohmann::json& out) const
{
    out["vFrame"] = ListToJson(vFrame);
}

bool cDbAnime::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return ListFromJsonKey(vFrame, in, "vFrame", error);
}

void cDbAnimeSet::Describe(cFieldList& f)
{
    f.Field("nOfsInvincible", nOfsInvincible);
    f.Field("nOfsBlockChara", nOfsBlockChara);
    f.Field("nOfsFlying", nOfsFlying, 119);
    f.String("strName", strName);
}

bool cDbAnimeSet::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // If the list fails to read, this returns at once and the version correction below is not
    // applied.
    if (!ReadRecordList(r, ctx, vAnime)) return false;
    // Sets of older files have exactly the four standard animations; before
    // version 128 the last two are the flying ones.
    if (ctx.fileVersion < 128) {
        // resize cuts a longer list down to four or appends default animations, each with one
        // default frame. Entries 0 and 1 keep whatever names they were read with.
        vAnime.resize(4);
        // GameText converts the UTF-8 literal to CP932, so these names are stored in the same
        // encoding as names read from files.
        vAnime[2].strName = GameText("飛行");
        vAnime[3].strName = GameText("飛行移動");
    }
    return true;
}

void cDbAnimeSet::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vAnime);
}

void cDbAnimeSet::ExtraToJson(nlohmann::json& out) const
{
    out["vAnime"] = ListToJson(vAnime);
}

bool cDbAnimeSet::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return ListFromJsonKey(vAnime, in, "vAnime", error);
}

void cDbBmpCharaExc::Describe(cFieldList& f)
{
    f.Field("nDbOpt", nDbOpt, 152);
    f.Field("bOwnSize", bOwnSize, 172);
    f.Field("nSize", nSize, 172);
    f.String("strName", strName);
    f.String("strFile", strFile);
}

// Reads no bytes beyond the described fields, matching the lack of a WriteExtra override for this
// type. It only applies the option correction.
bool cDbBmpCharaExc::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    ForgetOldOption(nDbOpt, ctx);
    return true;
}

void cDbSwordFrame::Describe(cFieldList& f)
{
    f.Field("nSwOfsX", nSwOfsX);
    f.Field("nSwOfsY", nSwOfsY);
    f.Field("bSwMirrorX", bSwMirrorX, 138);
    f.Field("bSwMirrorY", bSwMirrorY, 138);
    f.Field("nSwPlace", nSwPlace);
    f.Field("nSwSrcX", nSwSrcX);
    f.Field("nSwSrcY", nSwSrcY);
    f.Field("nSwWidth", nSwWidth);
    f.Field("nSwHeight", nSwHeight);
    f.Field("nSwTime", nSwTime);
}

void cDbSwordType::Describe(cFieldList& f)
{
    f.Field("nDbOpt", nDbOpt, 151);
    f.String("strName", strName);
    f.String("strFile", strFile);
    f.String("strFile2", strFile2);
}

bool cDbSwordType::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // The option is corrected before the frame list is read, so it holds even if reading the list
    // then fails.
    ForgetOldOption(nDbOpt, ctx);
    return ReadRecordList(r, ctx, vSwordFrame);
}

void cDbSwordType::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vSwordFrame);
}

void cDbSwordType::ExtraToJson(nlohmann::json& out) const
{
    out["vSwordFrame"] = ListToJson(vSwordFrame);
}

bool cDbSwordType::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return ListFromJsonKey(vSwordFrame, in, "vSwordFrame", error);
}

void cDbEffectFrame::Describe(cFieldList& f)
{
    f.Field("nPattern", nPattern);
    f.Field("nTime", nTime);
}

void cDbEffect::Describe(cFieldList& f)
{
    f.Field("nDbOpt", nDbOpt, 151);
    f.Field("nEffectOptA", nEffectOptA);
    f.Field("nEffectOptB", nEffectOptB);
    f.Field("nEffectOptC", nEffectOptC);
    f.String("strName", strName);
    f.String("strFile", strFile);
}

bool cDbEffect::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    ForgetOldOption(nDbOpt, ctx);
    return ReadRecordList(r, ctx, vEffectFrame);
}

void cDbEffect::WriteExtra(ByteWriter& w) const
{
    WriteRecordList(w, vEffectFrame);
}

void cDbEffect::ExtraToJson(nlohmann::json& out) const
{
    out["vEffectFrame"] = ListToJson(vEffectFrame);
}

bool cDbEffect::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    return ListFromJsonKey(vEffectFrame, in, "vEffectFrame", error);
}

void cDbEffectKind::Describe(cFieldList& f)
{
    f.Field("nKind", nKind);
    f.Field("nParam", nParam);
    f.String("strName", strName);
}

// Parameters that later versions added to some kinds take their defaults in
// files of version 510 or older (parameter n is nParam[n - 1]).
bool cDbCharaEffect::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // The test is inclusive, unlike the 153 check above. For example, a kind 4 read from a version
    // 510 file gets nParam[4] = 2, whatever the file held, while a version 511 file keeps its own
    // value.
    if (ctx.fileVersion <= 510) {
        if (nKind == 4 || nKind == 5) nParam[4] = 2;  // "波" : roughness
        if (nKind == 10) nParam[3] = 2;               // "円" : roughness
    }
    return true;
}

bool cDbScrEffect::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // Screen effect kinds are numbered apart from character effect kinds and get other defaults.
    // Kind 10 gets 8 here, where a character effect of kind 10 gets 2.
    if (ctx.fileVersion <= 510) {
        if (nKind == 6) nParam[4] = 8;   // horizontal wave: roughness
        if (nKind == 7) nParam[4] = 10;  // vertical wave: roughness
        if (nKind == 10) nParam[3] = 8;  // circle: roughness
    }
    return true;
}

void cDbPicture::Describe(cFieldList& f)
{
    f.Field("nDbOpt", nDbOpt, 151);
    f.String("strName", strName);
    f.String("strFile", strFile);
}

bool cDbPicture::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    ForgetOldOption(nDbOpt, ctx);
    return true;
}

void cDbSound::Describe(cFieldList& f)
{
    f.Field("nSoundOpt", nSoundOpt, 151);
    f.String("strName", strName);
    f.String("strFile", strFile);
}

bool cDbSound::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    // This record stores its option word as nSoundOpt, but it gets the same reset as nDbOpt
    // elsewhere.
    ForgetOldOption(nSoundOpt, ctx);
    return true;
}

void cDbBgm::Describe(cFieldList& f)
{
    f.Field("nDbOpt", nDbOpt, 151);
    f.Field("nMusicParam", nMusicParam, 814);
    f.String("strName", strName);
    f.String("strFile", strFile);
}

bool cDbBgm::ReadExtra(ByteReader&, const cReadContext& ctx)
{
    ForgetOldOption(nDbOpt, ctx);
    return true;
}

}  // namespace ulv
