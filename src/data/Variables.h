// The variables flows compute with: 1001 common variables (kept across
// stages, saved with the game), 1000 stage variables (cleared at every stage
// set-up) and 8 character variables per character, numbered 1..8. Every
// written value is kept within -999999..999999.
#pragma once

#include "core/Checked.h"

#include <algorithm>
#include <cstdint>

namespace ulv {

constexpr int32_t kVarMin = -999999;
constexpr int32_t kVarMax = 999999;
constexpr int kCommonVars = 1001;
constexpr int kStageVars = 1000;
constexpr int kCharaVars = 8;

inline int32_t ClampVar(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, kVarMin, kVarMax));
}

// Reads and writes by index; an index outside the list is a data error
// (reported; the read gives element 0, the write goes to element 0).
class cVariables {
public:
    cVariables() : m_common(kCommonVars, 0), m_stage(kStageVars, 0) {}

    int32_t Common(long long i) const { return m_common.At(i); }
    int32_t Stage(long long i) const { return m_stage.At(i); }
    void SetCommon(long long i, int64_t v) { m_common.At(i) = ClampVar(v); }
    void SetStage(long long i, int64_t v) { m_stage.At(i) = ClampVar(v); }
    // kind 0 common, 1 stage (the variable kinds of conditions and commands).
    int32_t Get(int kind, long long i) const { return kind == 0 ? Common(i) : Stage(i); }
    static bool InRange(int kind, long long i) { return i >= 0 && i < (kind == 0 ? kCommonVars : kStageVars); }

    void ClearStage() { std::fill(m_stage.begin(), m_stage.end(), 0); }
    void ClearCommon() { std::fill(m_common.begin(), m_common.end(), 0); }

private:
    CheckedVector<int32_t> m_common;
    CheckedVector<int32_t> m_stage;
};

class cCharaVars {
public:
    cCharaVars() : m_v(kCharaVars, 0) {}
    // Variable number 1..8.
    int32_t Get(long long number) const { return m_v.At(number - 1); }
    void Set(long long number, int64_t v) { m_v.At(number - 1) = ClampVar(v); }
    static bool InRange(long long number) { return number >= 1 && number <= kCharaVars; }

private:
    CheckedVector<int32_t> m_v;
};

}  // namespace ulv
