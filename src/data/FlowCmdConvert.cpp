// Corrections that bring commands of older files to today's meaning, one
// line per change, in the order the program made them.
#include "data/Flow.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ulv {

namespace {

// Resizing keeps the first n parameters and appends zeros.
void Resize(std::vector<int32_t>& p, size_t n)
{
    p.resize(n, 0);
}

// Inserts a value; the list keeps its length (the last entry drops out).
void InsertKeep(std::vector<int32_t>& p, size_t at, int32_t value)
{
    if (at > p.size()) return;
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(at), value);
    p.pop_back();
}

// Parameter access for the corrections: a missing parameter reads 0, and a
// write to a parameter the list does not hold is dropped (after a report).
struct Params {
    cFlowCmd& c;
    int32_t operator[](long long i) const { return c.Param(i); }
    void Set(long long i, int32_t v) { c.SetParam(i, v); }
    void Add(long long i, int32_t d)
    {
        c.SetParam(i, static_cast<int32_t>(std::clamp<int64_t>(int64_t{c.Param(i)} + d, INT32_MIN, INT32_MAX)));
    }
};

// A status number that gained an entry at `a` moves one place, on both the
// changed side and the operand side of ステータスの操作.
void StatusShift(Params p, int a)
{
    if (p[0] == 0 && p[3] != 2 && p[4] > a) p.Add(4, 1);
    if (p[6] == 2 && p[12] != 2 && p[13] > a) p.Add(13, 1);
}

}  // namespace

void cFlowCmd::Convert(uint32_t v)
{
    if (v >= DATA_VERSION) return;
    auto& list = vParam;
    Params p{*this};
    // Before 734 there was no 消滅: stored kinds from 24 (items from 9) up are
    // one lower than today until the 734 step renumbers them.
    bool renumbered = v >= 734;
    const int oldFirst = bItemList ? 9 : 24;
    auto is = [&](CmdKind k) {
        int stored = nKind;
        if (!renumbered && stored >= oldFirst) ++stored;
        return stored <= INT8_MAX && FlowKindOf(bItemList, static_cast<int8_t>(stored)) == k;
    };

    if (v < 145 && is(CmdKind::StageClear)) Resize(list, 9);
    if (v < 166 && is(CmdKind::Bgm)) Resize(list, 2), p.Set(1, 1);
    if (v < 168 && is(CmdKind::Status)) StatusShift(p, 9);
    if (v < 189 && is(CmdKind::SetTarget)) Resize(list, 16), InsertKeep(list, 2, 0);
    if (v < 194 && is(CmdKind::Picture)) Resize(list, 15), InsertKeep(list, 6, 1);
    if (v < 195 && (is(CmdKind::CharaEffect) || is(CmdKind::ScreenEffect))) Resize(list, 3), InsertKeep(list, 1, 0);
    if (v < 203 && (is(CmdKind::SummonChara) || is(CmdKind::SummonItem))) list.clear();
    if (v < 203 && is(CmdKind::FlowOp)) Resize(list, 4);
    if (v < 203 && is(CmdKind::Status)) StatusShift(p, 4);
    if (v < 210 && is(CmdKind::Status2) && p[0] != 2 && p[1] > 5) p.Add(1, 1);
    if (v < 219 && is(CmdKind::Graphic) && p[0] == 3) p.Set(1, static_cast<int32_t>(std::min<int64_t>(int64_t{p[1]} + 1, 119)));
    if (v < 220 && is(CmdKind::Shot) && pShot) pShot->nGraphic = static_cast<int16_t>(std::min(pShot->nGraphic + 1, 119));
    if (v < 514 && is(CmdKind::Charge) && pMove) pMove->nAngle = 0, pMove->nAngleInc = 0, pMove->nDirMode = 1;
    if (v < 545 && is(CmdKind::Message)) Resize(list, 18), p.Set(10, 1);
    if (v < 545 && is(CmdKind::Picture)) Resize(list, 15), p.Set(11, 0);
    if (v < 546 && is(CmdKind::Message)) p.Set(10, (p[0] == 0 || p[0] == 7) ? 1 : 0);
    if (v < 547 && is(CmdKind::Message)) {
        Resize(list, 18);
        for (int i : {11, 12, 13, 15}) p.Set(i, 0);
        p.Set(14, 1);
    }
    if (v < 547 && is(CmdKind::Picture)) Resize(list, 15), p.Set(12, 0), p.Set(13, 0);
    if (v < 556 && is(CmdKind::Message)) Resize(list, 18), p.Set(16, 1);
    if (v < 722 && is(CmdKind::StageClear) && p[0] > 1) p.Add(0, 1);
    if (v < 723 && is(CmdKind::Message)) Resize(list, 18), p.Set(17, 0);
    if (v < 723 && is(CmdKind::Picture)) Resize(list, 15), p.Set(14, 0);
    if (v < 726 && is(CmdKind::Arrange)) Resize(list, 5), p.Set(0, 11);
    if (v < 727 && is(CmdKind::Arrange) && p[0] == 11)
        for (int a : {1, 2, 3, 13, 14, 15, 16})
            if (p[1] > a) p.Add(1, 1);
    if (v < 734) {
        if (nKind >= oldFirst && nKind < INT8_MAX) ++nKind;
        renumbered = true;
        if (is(CmdKind::Arrange) && p[0] > 23) p.Add(0, 1);
    }
    if (v < 747 && is(CmdKind::SetTarget)) Resize(list, 16), p.Set(10, 0), p.Set(11, 1), p.Set(14, 0);
    if (v < 760 && is(CmdKind::FlowOp)) Resize(list, 4), p.Set(3, 0);
    if (v < 764 && is(CmdKind::FlowOp)) pCond = std::make_unique<cCondList>();
    if (v < 767 && is(CmdKind::Turn) && p[0] > 3) p.Add(0, 6);
    if (v < 767 && is(CmdKind::Warp) && pMove && pMove->nDirMode > 1) pMove->nDirMode = static_cast<uint8_t>(pMove->nDirMode + 3);
    if (v < 767 && is(CmdKind::SetTarget)) Resize(list, 16), InsertKeep(list, 0, 0);
    if (v < 767 && is(CmdKind::Status)) {
        if (p[0] == 0 && p[3] > 1) p.Add(3, 3);
        if (p[6] == 2 && p[12] > 1) p.Add(12, 3);
    }
    if (v < 767 && is(CmdKind::Status2) && p[0] > 1) p.Add(0, 3);
    if (v < 820 && is(CmdKind::Status2)) Resize(list, 5);
}

}  // namespace ulv
