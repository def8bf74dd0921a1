/*
 * Reads, writes, converts and checks the extra part of a character entry. ReadExtra reads the
 * binary tail, then in order adjusts fields from older file versions, applies the inheritance
 * groups, and validates unless the context defers it; WriteExtra writes the same tail. The JSON
 * pair carries the tail together with readable aliases of the group-member fields. CopyGroup maps
 * each inheritance group number to the fields it copies. Validate clamps out-of-range values and
 * clears references that fall outside the loaded database lists.
 */
#include "data/CharaEntry.h"

#include "data/Database.h"
#include "data/Palette.h"
#include "data/RecordJson.h"

#include <algorithm>
#include <limits>

namespace ulv {

namespace {

// A group added by a later version: its flag is inserted at `pos` (set, so
// the new group inherits by default) and the later flags move up by one.
void InsertInheritFlag(std::vector<uint8_t>& flags, size_t pos)
{
    // After padding or cutting to kGroups, each flag from pos upward moves one slot up and the
    // last one drops off: [a,b,c,d] with pos 1 gives [a,1,b,c].
    flags.resize(cEdChara::kGroups, 0);
    for (size_t i = flags.size() - 1; i > pos; --i) flags[i] = flags[i - 1];
    flags[pos] = 1;
}

template <class T>
bool JsonList(const nlohmann::json& in, const char* key, std::vector<T>& out, std::string& error)
{
    auto it = in.find(key);
    // An absent key is a success and leaves the list as it was.
    return it == in.end() || ListFromJson(out, *it, key, error);
}

}  // namespace

void cEdChara::Describe(cFieldList& f)
{
    f.Field("nInheritSrc", nInheritSrc);
    f.Field("nInheritNo", nInheritNo);
    f.Field("nAppearMode", nAppearMode);
    f.Field("bAppearOnce", bAppearOnce);
    f.Field("nDir", nDir);
    f.Field("nCharaOpt6", nCharaOpt6);
    f.Field("nCharaOpt7A", nCharaOpt7A);
    f.Field("nCharaOpt7B", nCharaOpt7B);
    f.Field("nCharaOpt8A", nCharaOpt8A);
    f.Field("nCharaOpt8B", nCharaOpt8B);
    f.Field("nCharaOpt7C", nCharaOpt7C);
    f.Field("nCharaOpt8C", nCharaOpt8C);
    f.Field("nImageNo", nImageNo);
    f.Field("nImageKind", nImageKind);
    f.Field("nAnimeNo", nAnimeNo);
    f.Field("nAnimeSetNo", nAnimeSetNo);
    f.Field("nZ", nZ);
    f.Field("bTransparent", bTransparent);
    f.Field("nAppearEffectNo", nAppearEffectNo);
    // These thresholds equal the versions below which ApplyCorrections resets the same fields
    // (196, 285, 210, 201, 168).
    f.Field("nAppearEffectKind", nAppearEffectKind, 196);
    f.Field("nAppearEffectParam", nAppearEffectParam);
    f.Field("nDeathEffectNo", nDeathEffectNo);
    f.Field("nDeathEffectKind", nDeathEffectKind, 196);
    f.Field("bMark", bMark);
    f.Field("nMarkNo", nMarkNo);
    f.Field("nOperator", nOperator);
    f.Field("nPlayerNo", nPlayerNo);
    f.Field("nGroup", nGroup);
    f.Field("nCharaId", nCharaId);
    f.Field("nFlying", nFlying);
    f.Field("bDirFixed", bDirFixed);
    f.Field("nInvincible", nInvincible);
    f.Field("nInvincibleColor", nInvincibleColor, 285);
    f.Field("bBlockChara", bBlockChara);
    f.Field("nGiant", nGiant);
    f.Field("bScrollSync", bScrollSync, 210);
    f.Field("nSightShape", nSightShape);
    f.Field("nSight", nSight);
    f.Field("nMaxHP", nMaxHP);
    f.Field("nMaxSP", nMaxSP);
    f.Field("nStopEase", nStopEase);
    f.Field("nBoxMode", nBoxMode, 201);
    f.Field("nBodyPower", nBodyPower);
    f.Field("nBodyImpact", nBodyImpact);
    f.Field("nHitEffectNo", nHitEffectNo);
    f.Field("nDefence", nDefence, 168);
    f.Field("nImpactResist", nImpactResist);
    f.Field("nScore", nScore);
    f.Field("nCharaOpt35", nCharaOpt35);
    f.Field("bActGroup", bActGroup);
    f.Field("nActGroup", nActGroup);
    f.Field("nActRange", nActRange);
    f.Field("nActMode", nActMode);
    f.String("strName", strName);
}

bool cEdChara::ReadExtra(ByteReader& r, const cReadContext& ctx)
{
    // The read order must match WriteExtra: position, carried item, inherit flags, appear
    // conditions, flows.
    ReadPosition(r, nPosX, nPosY);
    nCarryItemNo = r.I32();
    if (r.Failed() || !ReadByteVector(r, vInherit) || !ReadRecordList(r, ctx, vAppearCond) ||
        !ReadRecordList(r, ctx, vFlow))
        return false;
    // Memos of every flow read from the binary are dropped.
    for (cFlow& f : vFlow) f.strMemo.clear();
    // Corrections come before inheritance, so the flags are in the current group layout when
    // groups are copied.
    ApplyCorrections(ctx.fileVersion);
    ApplyInheritance(ctx);
    // With validateLater, the caller runs Validate afterwards.
    if (!ctx.validateLater) Validate(ctx);
    return true;
}

void cEdChara::ApplyCorrections(uint32_t v)
{
    // Current data needs no correction.
    if (v >= DATA_VERSION) return;
    // Three groups were added over time (final groups 29, 25 and 21): each
    // insertion sets the new group's flag so it inherits by default.
    if (v <= 167) {
        nDefence = 0;
        InsertInheritFlag(vInherit, 27);
    }
    if (v < 196) {
        nAppearEffectKind = 0;
        nDeathEffectKind = 0;
    }
    if (v <= 200) {
        nBoxMode = 0;
        InsertInheritFlag(vInherit, 24);
    }
    // Box modes 2 and up move up by one (2 becomes 3); 0 and 1 stay. A file of version 200 or
    // older already had the mode set to 0 above.
    if (v < 206 && nBoxMode > 1) ++nBoxMode;
    if (v < 210) {
        bScrollSync = 0;
        InsertInheritFlag(vInherit, 21);
    }
    ShiftShotImage(v, nImageKind, nImageNo);
    if (v < 285) nInvincibleColor = 1;
}

void cEdChara::WriteExtra(ByteWriter& w) const
{
    // Positions are written as two 16-bit values, the inverse of ReadPosition's order.
    w.U16(static_cast<uint16_t>(nPosX));
    w.U16(static_cast<uint16_t>(nPosY));
    w.I32(nCarryItemNo);
    WriteByteVector(w, vInherit);
    WriteRecordList(w, vAppearCond);
    WriteRecordList(w, vFlow);
}

namespace {

// The group-member fields under the names that say what they hold; the JSON
// carries both, and the two must agree when both are given.
struct cMemberAlias {
    const char* alias;
    const char* field;
};
// Seven alias pairs, in the order ExtraToJson and ExtraFromJson index them.
constexpr cMemberAlias kMemberAliases[] = {
    {"nMemberCount", "nCharaOpt6"},   {"nMemberOffsetX", "nCharaOpt7A"}, {"nMemberStepX", "nCharaOpt7B"},
    {"bMemberMirrorX", "nCharaOpt7C"}, {"nMemberOffsetY", "nCharaOpt8A"}, {"nMemberStepY", "nCharaOpt8B"},
    {"bMemberMirrorY", "nCharaOpt8C"},
};

template <class T>
bool MemberAliasFromJson(const nlohmann::json& in, const cMemberAlias& a, T& field, std::string& error)
{
    auto it = in.find(a.alias);
    if (it == in.end()) return true;
    // The value is range-checked against the field's type before the cast, so it is never wrapped.
    if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<T>::min() ||
        it->get<int64_t>() > std::numeric_limits<T>::max()) {
        error = std::string(a.alias) + ": value out of range";
        return false;
    }
    const T value = static_cast<T>(it->get<int64_t>());
    // Disagreement is an error only when the field's own key is present too. If only the alias is
    // given, it sets the field.
    if (in.contains(a.field) && value != field) {
        error = std::string(a.alias) + " and " + a.field + " disagree";
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void cEdChara::ExtraToJson(nlohmann::json& out) const
{
    // Each option field is written under its alias, so the JSON names what it holds.
    out[kMemberAliases[0].alias] = nCharaOpt6;
    out[kMemberAliases[1].alias] = nCharaOpt7A;
    out[kMemberAliases[2].alias] = nCharaOpt7B;
    out[kMemberAliases[3].alias] = nCharaOpt7C;
    out[kMemberAliases[4].alias] = nCharaOpt8A;
    out[kMemberAliases[5].alias] = nCharaOpt8B;
    out[kMemberAliases[6].alias] = nCharaOpt8C;
    out["nPosX"] = nPosX;
    out["nPosY"] = nPosY;
    out["nCarryItemNo"] = nCarryItemNo;
    out["vInherit"] = vInherit;
    out["vAppearCond"] = ListToJson(vAppearCond);
    out["vFlow"] = ListToJson(vFlow);
}

bool cEdChara::ExtraFromJson(const nlohmann::json& in, std::string& error)
{
    if (!MemberAliasFromJson(in, kMemberAliases[0], nCharaOpt6, error) ||
        !MemberAliasFromJson(in, kMemberAliases[1], nCharaOpt7A, error) ||
        !MemberAliasFromJson(in, kMemberAliases[2], nCharaOpt7B, error) ||
        !MemberAliasFromJson(in, kMemberAliases[3], nCharaOpt7C, error) ||
        !MemberAliasFromJson(in, kMemberAliases[4], nCharaOpt8A, error) ||
        !MemberAliasFromJson(in, kMemberAliases[5], nCharaOpt8B, error) ||
        !MemberAliasFromJson(in, kMemberAliases[6], nCharaOpt8C, error))
        return false;
    if (auto it = in.find("nCarryItemNo"); it != in.end()) {
        // Anything but a whole number within the 32-bit range is rejected.
        if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
            error = "nCarryItemNo: expected a 32-bit whole number";
            return false;
        }
        nCarryItemNo = static_cast<int32_t>(it->get<int64_t>());
    }
    if (auto it = in.find("vInherit"); it != in.end() && !ByteListFromJson(vInherit, *it, "vInherit", error))
        return false;
    // The checks stop at the first failure, and fields assigned before it keep their new values.
    return EntryJsonInt16(in, "nPosX", nPosX, error) && EntryJsonInt16(in, "nPosY", nPosY, error) &&
           JsonList(in, "vAppearCond", vAppearCond, error) && JsonList(in, "vFlow", vFlow, error);
}

void cEdChara::CopyGroup(int g, const cEdChara& s)
{
    // Groups 0 to 36 are known; other numbers copy nothing. One group can carry several fields,
    // such as 4 with the conditions, the mode and the once flag.
    switch (g) {
    case 0: strName = s.strName; break;
    case 1:
        nOperator = s.nOperator;
        nPlayerNo = s.nPlayerNo;
        break;
    case 2: nGroup = s.nGroup; break;
    case 3: nCharaId = s.nCharaId; break;
    case 4:
        vAppearCond = s.vAppearCond;
        nAppearMode = s.nAppearMode;
        bAppearOnce = s.bAppearOnce;
        break;
    case 5: nDir = s.nDir; break;
    case 6: nCharaOpt6 = s.nCharaOpt6; break;
    case 7:
        nCharaOpt7A = s.nCharaOpt7A;
        nCharaOpt7B = s.nCharaOpt7B;
        nCharaOpt7C = s.nCharaOpt7C;
        break;
    case 8:
        nCharaOpt8A = s.nCharaOpt8A;
        nCharaOpt8B = s.nCharaOpt8B;
        nCharaOpt8C = s.nCharaOpt8C;
        break;
    case 9:
        nImageKind = s.nImageKind;
        nImageNo = s.nImageNo;
        nAnimeNo = s.nAnimeNo;
        break;
    case 10: nAnimeSetNo = s.nAnimeSetNo; break;
    case 11: nZ = s.nZ; break;
    case 12: bTransparent = s.bTransparent; break;
    case 13:
        nAppearEffectNo = s.nAppearEffectNo;
        nAppearEffectKind = s.nAppearEffectKind;
        nAppearEffectParam = s.nAppearEffectParam;
        break;
    case 14:
        nDeathEffectNo = s.nDeathEffectNo;
        nDeathEffectKind = s.nDeathEffectKind;
        break;
    case 15:
        bMark = s.bMark;
        nMarkNo = s.nMarkNo;
        break;
    case 16: bDirFixed = s.bDirFixed; break;
    case 17: nFlying = s.nFlying; break;
    case 18:
        nInvincible = s.nInvincible;
        nInvincibleColor = s.nInvincibleColor;
        break;
    case 19: bBlockChara = s.bBlockChara; break;
    case 20: nGiant = s.nGiant; break;
    case 21: bScrollSync = s.bScrollSync; break;
    case 22:
        nSightShape = s.nSightShape;
        nSight = s.nSight;
        break;
    case 23: nMaxHP = s.nMaxHP; break;
    case 24: nMaxSP = s.nMaxSP; break;
    case 25: nBoxMode = s.nBoxMode; break;
    case 26: nBodyPower = s.nBodyPower; break;
    case 27: nBodyImpact = s.nBodyImpact; break;
    case 28: nHitEffectNo = s.nHitEffectNo; break;
    case 29: nDefence = s.nDefence; break;
    case 30: nImpactResist = s.nImpactResist; break;
    case 31: nStopEase = s.nStopEase; break;
    case 32:
        nActRange = s.nActRange;
        nActMode = s.nActMode;
        break;
    case 33:
        nActGroup = s.nActGroup;
        bActGroup = s.bActGroup;
        break;
    case 34: nScore = s.nScore; break;
    case 35: nCharaOpt35 = s.nCharaOpt35; break;
    case 36: vFlow = s.vFlow; break;
    default: break;
    }
}

void cEdChara::ApplyInheritance(const cReadContext& ctx)
{
    InheritGroups(*this, ctx);
}

void cEdChara::Validate(const cReadContext& ctx)
{
    ValidateInheritance(*this, ctx);
    const cDatabase& db = Database();
    // Example: with 5 dedicated pictures, number 9 becomes 1 if index 1 exists, else 0. Number 0
    // is never changed.
    if (db.bLoaded && nImageKind == IMG_DEDICATED && nImageNo != 0 && !db.vBmpCharaExc.InRange(nImageNo)) {
        // The fall-back picture 1 must exist itself; otherwise none.
        int16_t fallback = db.vBmpCharaExc.InRange(1) ? 1 : 0;
        NoteBrokenReference("dedicated picture %d outside the %zu pictures: now %d", nImageNo, db.vBmpCharaExc.size(),
                       fallback);
        nImageNo = fallback;
    }
    // Clamped into range: 0 becomes 1 and 12 becomes 10.
    if (nGiant < 1 || nGiant > 10) {
        NoteCorrection("nGiant %d outside 1..10", nGiant);
        nGiant = static_cast<uint8_t>(std::clamp<int>(nGiant, 1, 10));
    }
    if (nGroup > 7) {
        NoteCorrection("nGroup %d outside 0..7: now 7", nGroup);
        nGroup = 7;
    }
    // References are checked only once the database is loaded; 0 always means none and is kept.
    if (db.bLoaded) {
        if (nAnimeSetNo != 0 && !db.vAnimeSet.InRange(nAnimeSetNo)) {
            NoteBrokenReference("nAnimeSetNo %d outside the %zu animation sets: now 0", nAnimeSetNo, db.vAnimeSet.size());
            nAnimeSetNo = 0;
        }
        if (nAppearEffectNo != 0 && !db.vCharaEffect.InRange(nAppearEffectNo)) {
            NoteBrokenReference("nAppearEffectNo %d outside the %zu character effects: now 0", nAppearEffectNo,
                           db.vCharaEffect.size());
            nAppearEffectNo = 0;
        }
        if (nDeathEffectNo != 0 && !db.vCharaEffect.InRange(nDeathEffectNo)) {
            NoteBrokenReference("nDeathEffectNo %d outside the %zu character effects: now 0", nDeathEffectNo,
                           db.vCharaEffect.size());
            nDeathEffectNo = 0;
        }
        if (nHitEffectNo != 0 && !db.vEffect.InRange(nHitEffectNo)) {
            NoteBrokenReference("nHitEffectNo %d outside the %zu effects: now 0", nHitEffectNo, db.vEffect.size());
            nHitEffectNo = 0;
        }
    }
    // With operator 0, the block flag and the member count are cleared.
    if (nOperator == 0) {
        bBlockChara = 0;
        nCharaOpt6 = 0;
    }
    // Tidying runs last, after every field fix.
    TidyFlows();
}

void cEdChara::TidyFlows()
{
    // Removes only flows with no trigger, id or group and with all three lists empty; the others
    // keep their order.
    std::erase_if(vFlow, [](const cFlow& f) {
        return f.nTrigger == 0 && f.nFlowId == 0 && f.nGroup == 0 && f.vCond.empty() && f.vKeyCond.empty() &&
               f.vCmd.empty();
    });
}

}  // namespace ulv
