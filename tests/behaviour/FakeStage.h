// A stage and characters just rich enough to run flows in tests.
#pragma once

#include "behaviour/Behaviour.h"
#include "input/InputDevice.h"

#include <map>
#include <string>
#include <vector>

namespace ulv::test {

// FakeChara answers every cFlowChara query from plain public fields that a test sets directly, and
// StartAnimation appends a line to log instead of animating. Status with STATUS_HP returns hp; any
// other index reads status[what], so it must be 0 to 14.
struct FakeChara : cFlowChara {
    cFlowSet set;
    cCharaVars vars;
    // Add files the character under this serial as it stands at the time of the call; changing
    // serial afterwards does not move the entry.
    int32_t serial = 1;
    int op = 1;
    int facing = 1;
    int32_t hp = 10;
    // A removed character stays in the stage's map, but FindChara no longer returns it.
    bool removed = false;
    bool dead = false;
    int32_t status[15] = {};
    int32_t state[7] = {};
    bool standing = true;
    bool onScreen = true;
    cBox box{0, 0, 32, 32};
    // Each StartAnimation call adds one line here; for example, animation 4 with key 0 logs "anim
    // 4 key 0".
    std::vector<std::string> log;

    cFlowSet& FlowSet() override { return set; }
    cCharaVars& Vars() override { return vars; }
    int32_t Serial() const override { return serial; }
    int Operator() const override { return op; }
    int Facing() const override { return facing; }
    int32_t Hp() const override { return hp; }
    bool Removed() const override { return removed; }
    bool Dead() const override { return dead; }
    int32_t Status(int what) const override { return what == STATUS_HP ? hp : status[what]; }
    int32_t StateValue(int what) const override { return state[what]; }
    bool Standing() const override { return standing; }
    bool OnScreen() const override { return onScreen; }
    cBox Box() const override { return box; }
    void StartAnimation(const cAnimEntry& e, int32_t key) override
    {
        log.push_back("anim " + std::to_string(e.nAnim) + " key " + std::to_string(key));
    }
};

// FakeStage keeps raw pointers to the characters it was given, so each added character must
// outlive any lookup. It records sounds and trace errors in vectors rather than acting on them.
struct FakeStage : cStageHost {
    std::map<int32_t, FakeChara*> charas;
    FakeChara* hero = nullptr;
    cInputDevice device;
    cRandom random;
    // This is the number of sub-steps per frame that SubSteps reports.
    int n = 1;
    int32_t system[5] = {};
    int32_t autoScroll[2] = {};
    std::map<int, int32_t> animFrames;
    std::vector<int> sounds;
    std::vector<std::string> traceErrors;

    // A second character with the same serial replaces the first in the map.
    void Add(FakeChara& c) { charas[c.serial] = &c; }
    cFlowChara* FindChara(int32_t serial) override
    {
        auto it = charas.find(serial);
        // Returns nullptr both for an unknown serial and for a character whose removed flag is
        // set.
        return it == charas.end() || it->second->removed ? nullptr : it->second;
    }
    cFlowChara* Hero() override { return hero; }
    const cInputDevice& InputDevice(int) override { return device; }
    cRandom& Random() override { return random; }
    int SubSteps() const override { return n; }
    std::optional<int32_t> SystemValue(int what) const override
    {
        // Only indexes 0 to 4 have a value; any other index yields no value at all, not 0.
        if (what < 0 || what > 4) return std::nullopt;
        return system[what];
    }
    // axis & 1 picks the entry, so every odd axis reads [1] and every even axis reads [0]; axis 2,
    // for example, reads [0].
    int32_t AutoScroll(int axis) const override { return autoScroll[axis & 1]; }
    int32_t AnimFrames(int anim) const override
    {
        auto it = animFrames.find(anim);
        // An animation with no entry in animFrames counts as 0 frames.
        return it == animFrames.end() ? 0 : it->second;
    }
    void PlaySound(int sound) override { sounds.push_back(sound); }
    void TraceError(const std::string& text) override { traceErrors.push_back(text); }
};

// The kind is narrowed to int8_t. With the defaults, the command has time 0, no parameters and is
// blocking.
inline cFlowCmd Cmd(CmdKind kind, int16_t time = 0, std::vector<int32_t> params = {}, uint8_t nonBlocking = 0)
{
    cFlowCmd c;
    c.nKind = static_cast<int8_t>(kind);
    c.nTime = time;
    c.vParam = std::move(params);
    c.bNonBlocking = nonBlocking;
    return c;
}

inline cFlow FlowOf(uint8_t trigger, std::vector<cFlowCmd> cmds)
{
    cFlow f;
    f.nTrigger = trigger;
    f.vCmd = std::move(cmds);
    return f;
}

}  // namespace ulv::test
