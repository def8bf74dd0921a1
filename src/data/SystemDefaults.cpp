// The values of a new project: what the constructor of the project settings
// gives every field and list.
#include "data/GameText.h"
#include "data/SystemData.h"

namespace ulv {

namespace {

const char* const kSysTexts[SYS_TEXT_COUNT] = {
    "ワールド",        "ステージ",       "スコア",           "ハイスコア",       "トータルスコア",
    "スコア",          "残り時間",       "クリア時間",       "残りHP",           "残りSP",
    "ステージに挑む",  "やっぱりやめる", "セーブする",       "やっぱりやめる",   "オートセーブＯＮ",
    "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！", "タイトルへ戻る",
    "やっぱりやめる",  "しゅうりょう",   "つづける",         "リトライ",         "",
    "リトライ",        "マップへ戻る",   "Vキーでジャンルの切り替え", "スペースキーでタイトルへ戻る",
    "スペースキーで終了", "F3キーでランキングへ登録",
};

const char* const kTitleMenu[] = {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション",
                                  "しゅうりょう"};
const char* const kStoryMenu[] = {"セーブ", "オートセーブ", "もどる", "タイトルへ"};
const char* const kOptionMenu[] = {"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""};
const char* const kRankModeTexts[] = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                      "自動登録（登録名固定）"};

struct IniKeyDefault {
    const char* key;
    int32_t value;
};
const IniKeyDefault kIniKeys[INI_KEY_COUNT] = {
    {"Direct3D", 2},      {"WindowMode", 0},   {"Bpp", 0},     {"VSync", 2},     {"D3D_FontCache", 0},
    {"DD_FontCache", 1},  {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0}, {"English", 0},
};

const int32_t kStatusDigits[STATUS_ITEM_COUNT] = {4, 3, 0, 0, 2};
const char* const kStatusLabels[STATUS_ITEM_COUNT] = {"スコア", "スコア", "HP", "SP", "人"};

template <size_t N>
CheckedVector<cMenuItem> Menu(const char* const (&texts)[N])
{
    CheckedVector<cMenuItem> items(N);
    for (size_t i = 0; i < N; ++i) items[i].strText = GameText(texts[i]);
    return items;
}

}  // namespace

cStatusItem cSystemData::DefaultStatusItem(size_t i)
{
    cStatusItem item;
    if (i < STATUS_ITEM_COUNT) {
        item.nDigits = kStatusDigits[i];
        item.strLabel = GameText(kStatusLabels[i]);
    }
    return item;
}

cMenuItem cSystemData::DefaultStoryMenuItem(size_t i)
{
    cMenuItem item;
    if (i < std::size(kStoryMenu)) item.strText = GameText(kStoryMenu[i]);
    return item;
}

void cSystemData::SetDefaults()
{
    Clear();
    nExtendScore = 100;
    bPauseFrontOnly = 1;
    nFontFace = 60;  // "ＭＳ Ｐゴシック"
    bReplay = 1;
    bMenuPicture = 1;
    bSaveSlots = 1;
    bMapLivesInit = 1;
    bContinue = 1;
    bMapShowLives = 1;
    nChallengeStages = 40;
    bChallengeFree = 1;
    bMapShowBest = 1;
    bStoryShowSum = 1;
    bRestoreVarsStory = 1;
    bRetryStory = 1;
    bChallengeShowBest = 1;
    bChallengeShowSum = 1;
    bRestoreVarsChallenge = 1;
    bRetryChallenge = 1;
    bRestoreVarsFree = 1;
    nFlashStep = 16;
    bMapReturnStory = 1;
    nDepthDD = 2;

    vCarry.assign(CARRY_COUNT, 0);
    for (int k : {CARRY_IMAGE, CARRY_ANIME_SET, CARRY_MAX_HP, CARRY_MAX_SP, CARRY_BODY_POWER, CARRY_BODY_IMPACT,
                  CARRY_IMPACT_RESIST, CARRY_STOP_EASE, CARRY_FLOWS})
        vCarry[static_cast<size_t>(k)] = 1;
    vDropOnMiss.assign(CARRY_COUNT, 0);
    vDropOnMiss[CARRY_HP] = 1;
    vDropOnMiss[CARRY_SP] = 1;

    vStatusItem.clear();
    for (size_t i = 0; i < STATUS_ITEM_COUNT; ++i) vStatusItem.push_back(DefaultStatusItem(i));
    vLivesInit = {5, 5, 5, 99};
    vLivesInfinite = {1, 1, 1, 1};
    vPlayKind.assign(PLAYKIND_COUNT, cPlayKind{});
    for (size_t k = 0; k < PLAYKIND_COUNT; ++k) {
        uint8_t on = k < 3 ? 1 : 0;  // story, challenge and free play keep rankings; replays do not
        vPlayKind[k].bRanking = on;
        vPlayKind[k].vRankKind.assign(cPlayKind::kRankKinds, on);
    }
    vSysText.clear();
    for (const char* t : kSysTexts) vSysText.push_back(GameText(t));
    vSysSound.assign(SYS_SOUND_COUNT, std::string());
    vSceneBgm.assign(SCENE_BGM_COUNT, 0);
    vSceneBgmLoop.assign(SCENE_BGM_COUNT, 1);
    vTitleMenu = Menu(kTitleMenu);
    vStoryMenu = Menu(kStoryMenu);
    vOptionMenu = Menu(kOptionMenu);
    vRankModeText.clear();
    for (const char* t : kRankModeTexts) vRankModeText.push_back(GameText(t));
    vIniKey.assign(INI_KEY_COUNT, cIniKey{});
    for (size_t i = 0; i < INI_KEY_COUNT; ++i) {
        vIniKey[i].strKey = kIniKeys[i].key;
        vIniKey[i].nDefault = kIniKeys[i].value;
    }
}

}  // namespace ulv
