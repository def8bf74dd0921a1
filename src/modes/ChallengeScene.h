// The challenge mode's scene: the list of numbered challenge stages with
// their cleared marks and best scores, the summed best score, the ranking
// of the stage under the cursor, and the start of a challenge stage. The
// list reopens where it was left.
#pragma once

#include "data/Ranking.h"
#include "screens/RankingView.h"
#include "modes/MenuScene.h"

#include <string>

namespace ulv {

// The challenge game of the title: unless the play record already holds
// one, it is reset and the challenge's progress is read from its save.
void StartChallengeGame();
// Loads challenge stage `number` (1-based, "data\stg4\cNN-1") and sets the
// play record up for it. False when there is no such file (the message
// "ステージファイル %s が読み込めません！" is shown) or it did not load.
bool StartChallengeStage(int number);
// The number of stages the list offers: every challenge stage when any may
// be chosen, otherwise those opened so far (at least one when there are any).
int SelectableChallengeStages();

class cChallengeScene : public cMenuScene {
public:
    explicit cChallengeScene(cSceneManager& manager);

    void Init() override;

    int Cursor() const { return m_cursor; }
    int Top() const { return m_top; }
    int Selectable() const { return m_selectable; }
    int VisibleRows() const;
    bool RankingShown() const { return m_rankView.shown; }
    int RankKind() const { return m_rankView.kind; }

    static constexpr int kRows = 10;

private:
    void Main();
    void Draw() override;
    // The stage under the cursor: its ranking when rankings are recorded.
    void PrepareCursorStage();

    int m_cursor = 0;
    int m_top = 0;
    int m_selectable = 0;
    cRankingToggle m_rankView;
    cRanking m_ranking;
    uint16_t m_prevButtons = 0;
};

}  // namespace ulv
