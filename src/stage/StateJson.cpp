// The play state as JSON, for authors and tests that want to see what a
// headless run did, not only its hash: the stage, the clocks, the score,
// the lives, the hero and every character, the shots and the variables.
#include "stage/PlayScene.h"

#include "platform/TextCodec.h"
#include "core/Random.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"
#include "stage/world/Item.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace ulv {

namespace {

// The numbers here are values as stored, not formatted.
nlohmann::json CharaJson(const cCharaBase& c)
{
    nlohmann::json j;
    j["serial"] = c.nSerial;
    j["hero"] = c.IsHero();
    j["operator"] = c.nOperator;
    j["group"] = c.nGroup;
    j["x"] = c.dLeft;
    j["y"] = c.dTop;
    j["vx"] = c.vx;
    j["vy"] = c.vy;
    j["dir"] = c.nDir;
    j["hp"] = c.nHp;
    j["maxHp"] = c.nMaxHp;
    j["sp"] = c.nStatus[STATUS_SP];
    j["alive"] = !c.bDead && !c.bRemoved;
    j["active"] = c.bActive != 0;
    j["flying"] = c.bFlying != 0;
    j["scale"] = c.nScale;
    j["invincible"] = c.nInvincible;
    j["charaId"] = c.nStatus[STATUS_CHARAID];
    // Where it came from: placed (its palette entry) or summoned (the entry
    // it was summoned from, and its parent).
    const bool summoned = c.summon.nParent >= 0;
    j["origin"] = summoned ? "summoned" : "placed";
    // Source 1 maps to "common", 2 to "stage", and any other value to "none".
    j["palette"] = c.nPaletteSrc == 1 ? "common" : c.nPaletteSrc == 2 ? "stage" : "none";
    j["paletteNo"] = c.nPaletteNo;
    // A placed character gets JSON null here rather than a missing key.
    j["parent"] = summoned ? nlohmann::json(c.summon.nParent) : nlohmann::json(nullptr);
    j["clone"] = c.nClone;
    nlohmann::json vars = nlohmann::json::array();
    // Array index 0 holds variable 1.
    for (int v = 1; v <= kCharaVars; ++v) vars.push_back(c.vars.Get(v));
    j["vars"] = vars;
    nlohmann::json targets = nlohmann::json::array();
    for (int32_t t : c.flows.nTarget) targets.push_back(t);
    j["targets"] = targets;
    return j;
}

nlohmann::json ShotJson(const cShot& s)
{
    nlohmann::json j;
    j["serial"] = s.nSerial;
    // A shot that does not move is reported as a sword.
    j["sword"] = !s.bMoving;
    j["group"] = s.nGroup;
    j["shooter"] = s.nShooter;
    j["x"] = s.dLeft;
    j["y"] = s.dTop;
    j["vx"] = s.vx;
    j["vy"] = s.vy;
    j["life"] = s.nLife;
    return j;
}

// Only the variables that are not 0, by number.
nlohmann::json NonZero(int count, const std::function<int32_t(int)>& get)
{
    // With every value 0 this gives an empty object, not null.
    nlohmann::json j = nlohmann::json::object();
    for (int i = 0; i < count; ++i)
        if (const int32_t v = get(i); v != 0) j[std::to_string(i)] = v;
    return j;
}

}  // namespace

std::string cPlayScene::StateJson() const
{
    nlohmann::json j;
    // The stage path is converted from CP932 to UTF-8 so that it is valid JSON text.
    j["stage"] = Cp932ToUtf8(CurrentStage().strPath);
    j["state"] = nState;
    j["frame"] = nPlayFrames;
    j["playTime"] = nPlayTime;
    // Null when the stage has no time limit.
    j["timeLeft"] = bNoTimeLimit ? nlohmann::json(nullptr) : nlohmann::json(nTimeLeft);
    j["score"] = nStageScore;
    j["totalScore"] = PlayRecord().nTotalScore;
    j["lives"] = PlayRecord().nLives;
    j["random"] = GameRandom().State();
    // The same value StateHash returns for this state.
    j["hash"] = StateHash();
    // With no hero the "hero" key is absent, not null.
    if (const cHero* h = world.heroes.empty() ? nullptr : world.heroes.front().get()) j["hero"] = CharaJson(*h);
    nlohmann::json charas = nlohmann::json::array();
    for (size_t i = 0; i < world.charas.Size(); ++i) charas.push_back(CharaJson(world.charas[i]));
    j["charas"] = charas;
    nlohmann::json shots = nlohmann::json::array();
    for (size_t i = 0; i < world.shots.Size(); ++i) shots.push_back(ShotJson(world.shots[i]));
    j["shots"] = shots;
    nlohmann::json items = nlohmann::json::array();
    for (size_t i = 0; i < world.items.Size(); ++i) {
        const cItem& it = world.items[i];
        nlohmann::json o;
        o["serial"] = it.nSerial;
        // Same mapping as for characters: 1 common, 2 stage, otherwise none.
        o["palette"] = it.entry.nInheritSrc == 1 ? "common" : it.entry.nInheritSrc == 2 ? "stage" : "none";
        o["paletteNo"] = it.entry.nInheritNo;
        o["x"] = it.dLeft;
        o["y"] = it.dTop;
        o["active"] = it.bActive != 0;
        o["life"] = it.nLife;
        items.push_back(o);
    }
    j["items"] = items;
    j["commonVars"] = NonZero(kCommonVars, [this](int i) { return vars.Common(i); });
    j["stageVars"] = NonZero(kStageVars, [this](int i) { return vars.Stage(i); });
    // One space of indentation per level, with a final newline.
    return j.dump(1) + "\n";
}

}  // namespace ulv
