/*
 * Reduces the play state to one 64-bit FNV-1a value. It feeds in the scene clocks, score, end
 * request, random state and scroll positions. Then come the first hero, every character, shot and
 * item, and finally the stage and common variables. Each list is preceded by its size, so moving
 * entries from one list to another changes the result.
 */
#include "stage/PlayScene.h"

#include "core/Random.h"

#include <cstring>

namespace ulv {

namespace {

// FNV-1a over the bytes of the values fed in.
class cHasher {
public:
    template <class T>
    void Add(const T& v)
    {
        // Raw object bytes in memory order, so the value depends on the platform's byte order and
        // the types' sizes.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            m_h ^= b;
            // The 64-bit FNV prime.
            m_h *= 1099511628211ull;
        }
    }
    uint64_t Value() const { return m_h; }

private:
    // The 64-bit FNV offset basis.
    uint64_t m_h = 14695981039346656037ull;
};

void AddChara(cHasher& h, const cCharaBase& c)
{
    h.Add(c.nSerial);
    h.Add(c.bRemoved);
    h.Add(c.dLeft);
    h.Add(c.dTop);
    h.Add(c.vx);
    h.Add(c.vy);
    h.Add(c.ax);
    h.Add(c.ay);
    h.Add(c.kbx);
    h.Add(c.kby);
    h.Add(c.nHp);
    h.Add(c.bDead);
    h.Add(c.nDir);
    h.Add(c.nScale);
    h.Add(c.bJumping);
    h.Add(c.bActive);
    h.Add(c.act.bActing);
    h.Add(c.nInvincible);
    h.Add(c.nGroup);
    // The size goes first so that two memo lists of different lengths cannot feed identical byte
    // runs.
    const uint64_t memos = c.vAttackers.size();
    h.Add(memos);
    for (const cAttackerMemo& m : c.vAttackers) {
        h.Add(m.nSerial);
        h.Add(m.nLeft);
    }
    // Character variables are numbered from 1.
    for (int v = 1; v <= kCharaVars; ++v) h.Add(c.vars.Get(v));
    for (int32_t t : c.flows.nTarget) h.Add(t);
    for (const cFlowState& st : c.flows.vState) {
        h.Add(st.bRunning);
        h.Add(st.nCursor);
        h.Add(st.nFlowFrame);
    }
}

void AddShot(cHasher& h, const cShot& s)
{
    h.Add(s.nSerial);
    h.Add(s.bEnded);
    h.Add(s.dLeft);
    h.Add(s.dTop);
    h.Add(s.nWidth);
    h.Add(s.nHeight);
    h.Add(s.vx);
    h.Add(s.vy);
    h.Add(s.vxOwn);
    h.Add(s.vyOwn);
    h.Add(s.nLife);
    h.Add(s.nRange);
    h.Add(s.nSwordFrame);
    h.Add(s.nSwordSteps);
    // Only the number of hit entries counts, not their contents.
    const uint64_t hits = s.vHit.size();
    h.Add(hits);
}

void AddItem(cHasher& h, const cItem& it)
{
    h.Add(it.nSerial);
    h.Add(it.bRemoved);
    h.Add(it.dLeft);
    h.Add(it.dTop);
    h.Add(it.nLife);
    h.Add(it.bActive);
    h.Add(it.bTouched);
}

}  // namespace

uint64_t cPlayScene::StateHash() const
{
    cHasher h;
    h.Add(nPlayFrames);
    h.Add(nSubStepCount);
    h.Add(nTimeLeft);
    h.Add(nStageScore);
    h.Add(nEndRequest);
    h.Add(GameRandom().State());
    h.Add(world.sx.dPos);
    h.Add(world.sy.dPos);
    // Only the front hero is hashed.
    if (!world.heroes.empty()) AddChara(h, *world.heroes.front());
    const uint64_t count = world.charas.Size();
    h.Add(count);
    for (size_t i = 0; i < world.charas.Size(); ++i) AddChara(h, world.charas[i]);
    const uint64_t shots = world.shots.Size();
    h.Add(shots);
    for (size_t i = 0; i < world.shots.Size(); ++i) AddShot(h, world.shots[i]);
    const uint64_t items = world.items.Size();
    h.Add(items);
    for (size_t i = 0; i < world.items.Size(); ++i) AddItem(h, world.items[i]);
    // Every variable, including zeros, unlike the JSON dump.
    for (int i = 0; i < kStageVars; ++i) h.Add(vars.Stage(i));
    for (int i = 0; i < kCommonVars; ++i) h.Add(vars.Common(i));
    return h.Value();
}

}  // namespace ulv
