// The rankings around a stage's end: the tables the stage's results are
// measured against (loaded when the stage is set up), the places its
// results take, and the result screen: the panel of result values, the
// registration by F3 or on closing, the name entry and the ranking display.
// The play scene runs it in its stage-clear state.
#pragma once

#include "data/Ranking.h"
#include "screens/NameEntry.h"
#include "screens/RankRegistration.h"

#include <array>
#include <memory>
#include <string>

namespace ulv {

class cEdStage;
class cInputDevice;
class InputBackend;

// The result values of a game so far, by ranking kind: the total score,
// the summed time left, the clear time, the summed HP and SP left.
using RankValues = std::array<int32_t, kRankTables>;

class cResultScreen {
public:
    // The stage is set up: its rankings for the play kind (0 story, 1
    // challenge, 2 free; others keep none) under the stage's key.
    void Prepare(int playKind, const std::string& key);

    // The stage ended. With `evaluate` the places the values take in each
    // kind the play kind and the stage record (-1: not placed); without it
    // (the editor's test play) only the values are kept. True when any
    // value placed.
    bool Evaluate(const RankValues& values, const cEdStage& stage, bool evaluate);

    // The result screen opens.
    void Open();
    // One frame of the result screen with the menu input words and the
    // keyboard (F3; typing in the name entry). True when it is to be left.
    bool Frame(const cInputDevice& dev, const InputBackend& keys);
    // Draws the result panel and what is open over it.
    void Draw(DDSURFACEDATA* dst) const;
    // The pause menu may open only over the plain result screen.
    bool Plain() const { return m_registration.Current() == cRankRegistration::Phase::Result; }

    const RankValues& Values() const { return m_values; }
    const std::array<int32_t, kRankTables>& Places() const { return m_places; }
    bool NewRanking() const { return m_newRanking; }
    const cRanking& Ranking() const { return m_ranking; }
    const cRankRegistration& Registration() const { return m_registration; }
    const cNameEntry* NameEntry() const { return m_nameEntry.get(); }
    int ShownKind() const { return m_shownKind; }

private:
    bool Handle(cRankRegistration::Action action);
    void Register(const std::string& name);

    int m_playKind = -1;
    std::string m_key;
    cRanking m_ranking;
    std::array<bool, kRankTables> m_kinds{};
    RankValues m_values{};
    std::array<int32_t, kRankTables> m_places{-1, -1, -1, -1, -1};
    bool m_newRanking = false;
    cRankRegistration m_registration;
    std::unique_ptr<cNameEntry> m_nameEntry;
    int m_shownKind = -1;
    uint16_t m_prevButtons = 0;
    bool m_f3Down = false;
};

}  // namespace ulv
