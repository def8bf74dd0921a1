// Palette entries written byte by byte from the documented layouts, for any
// data version: each column with its width and the version that added it.
#pragma once

#include "data/FileBytes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ulv::test {

struct Column {
    const char* name;
    int width;
    uint32_t since;
};

inline const std::vector<Column> kCharaColumns = {
    {"nInheritSrc", 1, 0},       {"nInheritNo", 2, 0},        {"nAppearMode", 1, 0},     {"bAppearOnce", 1, 0},
    {"nDir", 1, 0},              {"nCharaOpt6", 1, 0},        {"nCharaOpt7A", 2, 0},     {"nCharaOpt7B", 2, 0},
    {"nCharaOpt8A", 2, 0},       {"nCharaOpt8B", 2, 0},       {"nCharaOpt7C", 1, 0},     {"nCharaOpt8C", 1, 0},
    {"nImageNo", 2, 0},          {"nImageKind", 1, 0},        {"nAnimeNo", 2, 0},        {"nAnimeSetNo", 2, 0},
    {"nZ", 1, 0},                {"bTransparent", 1, 0},      {"nAppearEffectNo", 2, 0}, {"nAppearEffectKind", 1, 196},
    {"nAppearEffectParam", 1, 0}, {"nDeathEffectNo", 2, 0},   {"nDeathEffectKind", 1, 196}, {"bMark", 1, 0},
    {"nMarkNo", 2, 0},           {"nOperator", 1, 0},         {"nPlayerNo", 1, 0},       {"nGroup", 1, 0},
    {"nCharaId", 1, 0},          {"nFlying", 1, 0},           {"bDirFixed", 1, 0},       {"nInvincible", 1, 0},
    {"nInvincibleColor", 1, 285}, {"bBlockChara", 1, 0},      {"nGiant", 1, 0},          {"bScrollSync", 1, 210},
    {"nSightShape", 1, 0},       {"nSight", 1, 0},            {"nMaxHP", 4, 0},          {"nMaxSP", 4, 0},
    {"nStopEase", 2, 0},         {"nBoxMode", 1, 201},        {"nBodyPower", 4, 0},      {"nBodyImpact", 1, 0},
    {"nHitEffectNo", 2, 0},      {"nDefence", 4, 168},        {"nImpactResist", 1, 0},   {"nScore", 4, 0},
    {"nCharaOpt35", 1, 0},       {"bActGroup", 1, 0},         {"nActGroup", 2, 0},       {"nActRange", 1, 0},
    {"nActMode", 1, 0},
};

using Values = std::map<std::string, int64_t>;

inline void Columns(FileBytes& f, const std::vector<Column>& cols, uint32_t version, const Values& v)
{
    int n = 0;
    for (const Column& c : cols) n += version >= c.since ? 1 : 0;
    f.I32(n);
    for (const Column& c : cols) {
        if (version < c.since) continue;
        auto it = v.find(c.name);
        int64_t x = it == v.end() ? 0 : it->second;
        for (int i = 0; i < c.width; ++i) f.U8(static_cast<int>((static_cast<uint64_t>(x) >> (8 * i)) & 0xFF));
    }
}

// A character entry: generic part, position, carried item, flags, no
// appearance conditions, the given number of empty flows (trigger 0, no ID).
inline void Chara(FileBytes& f, uint32_t version, const Values& v, const std::vector<uint8_t>& flags,
                  const std::string& name = "", int emptyFlows = 0)
{
    Columns(f, kCharaColumns, version, v);
    f.I32(1).Str(name);
    f.I16(3).I16(4).I32(-1);
    f.I32(static_cast<int64_t>(flags.size()));
    for (uint8_t b : flags) f.U8(b);
    f.I32(0);
    f.I32(emptyFlows);
    for (int i = 0; i < emptyFlows; ++i) {
        // flow: 10 byte fields (v840), one string (memo), three empty lists
        f.I32(10);
        for (int k = 0; k < 10; ++k) f.U8(k == 8 ? 3 : 0);
        f.I32(1).Str("memo").I32(0).I32(0).I32(0);
    }
}

}  // namespace ulv::test
