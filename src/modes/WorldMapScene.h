// The story's world map: the player walks an icon over the map's cells and
// enters the stages placed on them. Which stage a cell offers follows the
// story's progress; a stage that needs no confirm starts by itself when the
// icon reaches it, the others open a small menu with the confirm button.
// Cancel opens the story menu. Returning from a stage saves the story into
// its slot when auto-save is on.
#pragma once

#include "data/Ranking.h"
#include "data/WorldMap.h"
#include "gfx/Surface.h"
#include "screens/RankingView.h"
#include "modes/MenuScene.h"

#include <string>

namespace ulv {

// The world map scene's steps.
enum WorldMapStep : int { WM_ENTER = 0, WM_MAP = 1, WM_SUBMENU = 2, WM_LEAVE = 3 };

class cWorldMapScene : public cMenuScene {
public:
    explicit cWorldMapScene(cSceneManager& manager);
    ~cWorldMapScene() override;

    void Init() override;
    // Draws and fades in; then a stage that starts by itself starts (not
    // when coming back from the story menu).
    void Enter() override;

    int IconX() const { return m_x; }
    int IconY() const { return m_y; }
    int Facing() const { return m_facing; }
    // The entry under the icon, or nullptr.
    const cMapEntry* Entry() const { return m_entry; }
    // The best score of the stage under the icon (-1: none).
    int32_t BestScore() const { return m_best; }
    int SubCursor() const { return m_subCursor; }
    bool RankingShown() const { return m_rankView.shown; }
    // The auto-save on the return from a stage failed.
    bool SaveFailed() const { return m_saveFailed; }

private:
    void MapStep();
    void SubMenu();
    void Draw() override;
    void DrawMap(DDSURFACEDATA* back);
    void DrawEntryInfo(DDSURFACEDATA* back);
    // The icon is on a new cell: its entry, ranking and best score.
    void Arrive(int x, int y);
    void OpenSubMenu();
    void CloseSubMenu();
    // The icon goes back to the cell it came from (when one is known).
    bool StepBack();
    bool LoadEntryStage();
    void StartStage();
    void LoadMapPicture();

    int m_x = 0, m_y = 0;
    int m_facing = 1;
    const cMapEntry* m_entry = nullptr;
    int32_t m_best = -1;
    bool m_stageLoaded = false;
    int m_subCursor = 0;
    // A stage that starts by itself whose menu was closed without a cell
    // to step back to: it waits until the icon moves.
    bool m_dismissed = false;
    cRankingToggle m_rankView;
    cRanking m_ranking;
    bool m_saveFailed = false;
    uint16_t m_prevButtons = 0;
    DDSURFACEDATA m_mapPicture;
};

}  // namespace ulv
