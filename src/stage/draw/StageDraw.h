// The stage drawing of the play scene, in two passes.
//
// What it needs: the stage record, the world (map, scroll axes, hero and
// characters, each carrying its cLook), the database, the system pictures
// loaded at start-up (blocks 2, characters 4..19, shots 20/21, items 40,
// marks 43, words 51), the system texts and fonts for the caption, whether
// this is a test play from the command line or a start by the editor, and
// the stage's frame rate (the hero's death waits one second of it).
//
// How the play scene uses it:
//   1. Set-up, once per SetStage, after the world holds the map, the hero and
//      the placed characters:
//          cStageDrawSetup s;
//          s.stage = &stage; s.db = &Database();
//          s.testPlay = ...; s.fromEditor = ...; s.fps = stage.nFps;
//          draw.Setup(s, world);
//      Setup loads every picture the stage needs (block, character, item,
//      shot and dedicated pictures by image kind and number, the background
//      layers, the pictures of the database's picture list), readies every
//      character's look (animation set, gauges, appearance effect) and
//      builds the hero's sight. A picture that cannot be loaded is reported
//      once and drawn as nothing; Setup never fails because of a picture.
//      Characters summoned later are readied by the next Step by
//      themselves (or at once with AttachLook).
//   2. Step(world), once per play frame after the sub-steps, also headless
//      and in fast mode. It is the logic the drawing used to carry: the
//      animation players, character effects and death animations, image
//      rectangles, the blocks' appearance latches, the gauge counters,
//      background scrolling and the screen colour. A character whose bDead
//      is set plays its death effect; when it is over a computer character
//      is marked removed (keep dead characters in the list until then; the
//      play scene sweeps them) and HeroDeathFinished() turns true for the
//      hero one second after its effect, when the play scene goes on with
//      the hero's death handling. Not called while the game stands still
//      (pause menu, message waits): Render then shows the frame as it
//      stands.
//   3. Render(back, world, frame), whenever a window shows the frame. It
//      reads the world and this object and writes only pixels of `back`:
//      nothing the game can observe changes, so a headless run that never
//      renders plays the same game.
// The play scene and the commands set in each character's look: bInactive
// (outside activation), bHidden (hidden by a command), nRequestAnime (an
// animation a command asks for), bInvincible (while invincible), and
// start character effects with look.effect.Start. The sight follows the
// hero's sight shape and status at every Step (RebuildSight(world) makes
// it follow at once).
//
// Items draw in each pass before its characters; shots and sword strokes
// draw in the pass of their Z order, after the characters of that pass. Pictures,
// effects, the screen effect and the status window draw through fnDrawAt
// at their places (DRAW_AT_*).
#pragma once

#include "gfx/Surface.h"
#include "stage/world/Look.h"
#include "stage/draw/ScreenColor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ulv {

class cDatabase;
class cEdStage;
class cCharaBase;
class cShot;
struct cStageWorld;
struct cBlockCell;

// What the stage drawing needs besides the world.
struct cStageDrawSetup {
    const cEdStage* stage = nullptr;
    const cDatabase* db = nullptr;
    bool testPlay = false;    // a stage given on the command line
    bool fromEditor = false;  // started by the editor
    int32_t fps = 60;
    // Loads the pictures from the game folder (tests hand them in instead).
    bool loadFiles = true;
};

// Places in the composition where the objects of the presentation commands
// (pictures, effects), the screen effect and the status window draw.
enum : int {
    DRAW_AT_BACK_PICTURES = 0,   // over the back background, under the blocks
    DRAW_AT_FRONT_PICTURES = 1,  // over the sight mask
    DRAW_AT_EFFECTS = 2,         // running effects and the scene's character effects
    DRAW_AT_SCREEN_EFFECT = 3,   // the screen effect, over the whole stage
    DRAW_AT_STATUS = 4,          // the status window, under the time
};

// What a frame shows besides the world.
struct cRenderFrame {
    int32_t nTimeLeft = 0;           // whole seconds left when the stage has a time limit
    bool bPauseMenu = false;         // the pause menu is open
    bool bPauseFrontOnly = false;    // the project shows only the front background then
};

// One picture of a stage object: the surface, the cell and the cell's size,
// and the size the picture is stored at (in blocks).
struct cPictureRef {
    DDSURFACEDATA* surface = nullptr;
    int32_t sx = 0, sy = 0, w = 0, h = 0;
    int32_t storedScale = 1;
    bool Valid() const { return surface && surface->HasPixels() && w > 0 && h > 0; }
};

// The sheets the stage draws from. Setup fills them from the system
// surfaces and the game folder; a test may fill them itself.
struct cStagePictures {
    DDSURFACEDATA* block = nullptr;
    std::array<DDSURFACEDATA*, 8> chara{};        // Character1..8, as drawn
    std::array<DDSURFACEDATA*, 8> charaMirror{};  // the same, each cell turned round
    DDSURFACEDATA* shot = nullptr;
    DDSURFACEDATA* shotMirror = nullptr;
    DDSURFACEDATA* item = nullptr;
    DDSURFACEDATA* mark = nullptr;
    DDSURFACEDATA* word = nullptr;
    // Dedicated pictures (Bmp_CharaExc), each with its turned twin.
    std::vector<std::unique_ptr<DDSURFACEDATA>> dedicated, dedicatedMirror;
    std::vector<int32_t> dedicatedSize;  // cell side in blocks
    // Background layers, in the stage's order.
    std::vector<DDSURFACEDATA*> background;
    std::vector<std::unique_ptr<DDSURFACEDATA>> ownBackground;
    // The database's picture list (640x480 each), effect pictures and the
    // two pictures of each sword, by entry number.
    std::vector<std::unique_ptr<DDSURFACEDATA>> picture;
    std::vector<std::unique_ptr<DDSURFACEDATA>> effect;
    std::vector<std::unique_ptr<DDSURFACEDATA>> sword, sword2;
};

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
// Cells the screen shows: 16 rows of 21 columns (one more for the part
// of a cell that scrolls in).
constexpr int kScreenRows = 16;
constexpr int kScreenCols = 21;
// The widest sight range, in half blocks: its hole covers the screen.
constexpr int kMaxSightRange = 40;
// Drawing passes of the layer mode, by Z order.
constexpr int kZPasses = 8;
// Length of a full HP or SP gauge, dots.
constexpr int kGaugeDots = 50;

// The hole of the hero's sight on the screen: the top-left corner of its
// 2r x 2r square (the circle's bounding box). Shape 0: no mask.
struct cSightWindow {
    int32_t shape = 0;
    int32_t radius = 0;
    int32_t left = 0, top = 0;
};

// Characters to a character sheet: one row of 32-dot cells each.
constexpr int kCharaRows = 15;
// The digits 0..9 of the time display: 32x32 cells in this row of the
// word picture.
constexpr int kWordDigitsY = 160;

// Where the picture of image kind/number with pattern lies; `facingRight`
// picks the turned sheet for characters, shots and dedicated pictures.
cPictureRef FindPicture(const cStagePictures& pics, int kind, int number, int pattern, bool facingRight);

// The tint of a character's picture this frame: under Direct3D, with the
// project's flashing colours on, an invincible character flashes in its
// colour (every other four frames); otherwise none.
cBlendPair BlendPairOf(const cCharaBase& c);

class cStageDraw {
public:
    cStageDraw();
    ~cStageDraw();

    bool Setup(const cStageDrawSetup& setup, cStageWorld& world);
    // Readies the look of a character that came onto the stage after Setup
    // (summons): its animation set, gauges and appearance effect. Create
    // has already copied the entry's picture settings into the look.
    void AttachLook(cCharaBase& c) const;
    void Step(cStageWorld& world);
    void Render(DDSURFACEDATA& back, const cStageWorld& world, const cRenderFrame& frame) const;

    bool HeroDeathFinished(const cStageWorld& world) const;
    void RebuildSight(const cStageWorld& world);

    // Both background layers, back then front (the screen effect 点滅
    // hides the stage behind them).
    void DrawBackgroundLayers(DDSURFACEDATA& back, const cStageWorld& world) const
    {
        DrawBackground(back, world, 0);
        DrawBackground(back, world, 1);
    }

    cStagePictures& Pictures() { return m_pics; }
    const cStagePictures& Pictures() const { return m_pics; }

    // Drawing of the objects that live elsewhere, called at each place of
    // the composition in turn. Like Render it must change nothing.
    std::function<void(DDSURFACEDATA& back, int place)> fnDrawAt;

    // The screen colour of 画面の色を変更.
    cScreenColor screenColor;
    // Background offsets of the layers that scroll by themselves.
    struct cBackScroll {
        double dx = 0, dy = 0;
    };
    std::vector<cBackScroll> backScroll;
    std::vector<uint8_t> backShown;  // 背景の変更 shows and hides layers

    // The sight of the hero: shape and radius in dots (range clamped).
    int32_t SightShape() const { return m_sightShape; }
    int32_t SightRadius() const { return m_sightRadius; }
    // Where the hole of the sight lies on the screen this frame.
    cSightWindow SightWindow(const cStageWorld& world) const;

private:
    void BindAnimeSet(cLook& l) const;
    void StepLook(cCharaBase& c, cStageWorld& world);
    static void StepGauge(cGauge& g, int32_t value, int32_t max);
    // The animation アニメの実行 plays over the action's own.
    void StepCommandAnime(cLook& l) const;
    void StepBlocks(cStageWorld& world);
    void StepBackgrounds();
    // The animation of the character's action (standing, moving, flying,
    // a command's animation) with the set's offsets.
    int32_t ActionAnime(const cCharaBase& c) const;
    void StartDeath(cCharaBase& c);
    void EndDeathEffect(cCharaBase& c);

    void LoadPictures(const cStageDrawSetup& setup);
    // Dedicated pictures and the picture list, once per database.
    void LoadDatabasePictures(const cDatabase& db);
    // Reports once each placed picture that is missing.
    void CheckPictures(const cStageWorld& world);
    void ReportMissing(const std::string& what) const;

    static int ZPass(const cCharaBase& c);
    void DrawBackground(DDSURFACEDATA& back, const cStageWorld& world, int layer) const;
    void DrawBlocks(DDSURFACEDATA& back, int layer) const;
    void DrawChara(DDSURFACEDATA& back, const cCharaBase& c) const;
    // The picture drawn through the character effect of this frame
    // (CharaEffectDraw.cpp), tinted by the character's blend pair.
    void DrawThroughEffect(DDSURFACEDATA& back, const cPictureRef& pic, const cPictureRef& turned, int x, int y,
                           int w, int h, int scale, const cEffectShot& s, const cBlendPair& pair) const;
    // The character's picture put into the work surface at (0, 0), w x h,
    // tinted by the blend pair; the work surface is at least minW x minH
    // and clear around it.
    DDSURFACEDATA* StageInWork(const cPictureRef& pic, int w, int h, const cBlendPair& pair, int minW = 0,
                               int minH = 0) const;
    void DrawGauges(DDSURFACEDATA& back, const cCharaBase& c) const;
    void DrawItems(DDSURFACEDATA& back, const cStageWorld& world, int pass) const;
    void DrawShots(DDSURFACEDATA& back, const cStageWorld& world, int pass) const;
    // The cell of a sword stroke's present frame, or nothing.
    cPictureRef SwordPicture(const cShot& s, bool facingRight) const;
    void DrawSight(DDSURFACEDATA& back, const cStageWorld& world) const;
    void DrawTime(DDSURFACEDATA& back, const cRenderFrame& frame) const;
    void DrawCaption(DDSURFACEDATA& back) const;
    void DrawScreenColor(DDSURFACEDATA& back) const;

    cStageDrawSetup m_setup;
    cStagePictures m_pics;
    const cDatabase* m_loadedDb = nullptr;
    int32_t m_sightShape = 0;
    int32_t m_sightRadius = 0;
    // Block animations by animation number, stepped once per frame.
    std::vector<cAnimPlayer> m_blockAnims;
    std::vector<int32_t> m_blockPatterns;
    // The blocks the logic pass found present and shown on the screen.
    struct cVisibleBlock {
        int16_t x = 0, y = 0;  // screen position
        uint8_t layer = 0;
        uint8_t kind = 0;
        int16_t number = 0;
        int16_t anime = 0;
        uint8_t mark = 0;
        int16_t markNo = 0;
    };
    std::vector<cVisibleBlock> m_blocks;
    mutable std::set<std::string> m_reported;
    // Scratch surface of the effects on stretched pictures (drawing only).
    mutable DDSURFACEDATA m_work;
};

}  // namespace ulv
