// What flows need from the stage they run on. The characters of the stage
// implement cFlowChara; the play scene implements cStageHost. Tests drive
// flows through small fakes of both.
#pragma once

#include "core/Random.h"
#include "behaviour/FlowState.h"
#include "data/Variables.h"

#include <optional>
#include <string>

namespace ulv {

class cInputDevice;

// A character's box in dots (right and bottom exclusive).
struct cBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The character statuses conditions and commands read by number.
enum StatusNo : int {
    STATUS_VAR = 0,
    STATUS_HP = 1,
    STATUS_SP = 2,
    STATUS_MAXHP = 3,
    STATUS_MAXSP = 4,
    STATUS_CHARAID = 5,
    STATUS_Z = 6,
    STATUS_MARK = 7,
    STATUS_SIGHT = 8,
    STATUS_BODYPOWER = 9,
    STATUS_BODYIMPACT = 10,
    STATUS_DEFENCE = 11,
    STATUS_IMPACTRESIST = 12,
    STATUS_STOPEASE = 13,
    STATUS_SCORE = 14,
};

class cFlowChara {
public:
    virtual ~cFlowChara() = default;

    virtual cFlowSet& FlowSet() = 0;
    virtual cCharaVars& Vars() = 0;
    virtual int32_t Serial() const = 0;
    virtual int Operator() const = 0;  // 0 player-operated, 1 computer
    // The input device whose state the key conditions of its flows test.
    virtual int PlayerNo() const { return 0; }
    virtual int Facing() const = 0;  // 0 left, 1 right
    virtual int CloneValue() const { return 0; }
    virtual int32_t Hp() const = 0;
    virtual bool Removed() const { return false; }
    virtual bool Dead() const { return false; }
    // Statuses 1..14 (status 0, the character variable, is read through Vars()).
    virtual int32_t Status(int what) const = 0;
    // States 1..6 of ステータス条件2 (透明, 向き固定, 飛行, 無敵, 巨大化, オートスクロールとシンクロ).
    virtual int32_t StateValue(int what) const = 0;
    // Not flying, and on the ground or riding a block character.
    virtual bool Standing() const = 0;
    virtual bool OnScreen() const = 0;
    virtual cBox Box() const = 0;

    // Hooks the character runtime fills in.
    virtual void BeginFlowFrame() {}          // per-frame resets before its flows step
    virtual void ApplyQueuedFlowChanges() {}  // the hero's queued フローの変更
    virtual void ChooseAnimation() {}
    virtual void PrepareMove(cCmdState&) {}   // movement preparation when a flow is added
    virtual void StartAnimation(const cAnimEntry&, int32_t /*flowKey*/) {}
    virtual void PauseAnimations(int32_t /*flowKey*/) {}
    virtual void ResumeAnimations(int32_t /*flowKey*/) {}
    virtual void RemoveAnimations(int32_t /*flowKey*/) {}
};

class cStageHost {
public:
    virtual ~cStageHost() = default;

    // The live character with this serial number, or nullptr.
    virtual cFlowChara* FindChara(int32_t serial) = 0;
    virtual cFlowChara* Hero() = 0;
    virtual const cInputDevice& InputDevice(int n) = 0;
    virtual cRandom& Random() { return GameRandom(); }
    // Sub-steps per frame (N).
    virtual int SubSteps() const { return 1; }
    // System values 0..4 (time, scroll speeds, score, lives); nullopt makes
    // a condition that reads it false.
    virtual std::optional<int32_t> SystemValue(int what) const = 0;
    // Auto-scroll switch of an axis (0 horizontal, 1 vertical).
    virtual int32_t AutoScroll(int axis) const = 0;
    // Length of an animation in frames, up to its first control frame.
    virtual int32_t AnimFrames(int /*anim*/) const { return 0; }
    virtual bool GraphicLoaded(int /*graphic*/) const { return true; }
    virtual void PlaySound(int /*sound*/) {}
    // The stage-clear command ended the stage: the next stage by number and,
    // when a file was named, its base name (empty otherwise). The play scene
    // ends the stage after the sub-step.
    virtual void RequestStageEnd(int32_t /*nextStage*/, const std::string& /*nextStageName*/) {}
    // The trace-only error box: never shown to the player.
    virtual void TraceError(const std::string& text);
};

// The project settings the flows follow (from the project settings file).
struct cFlowSettings {
    uint8_t bTrigCheckFirst = 0;
    uint8_t bNoFireLimit = 0;
    uint8_t bLooseKeyOrder = 0;
    uint8_t bTestPlay = 0;  // the stage runs as an editor test play
};

}  // namespace ulv
