#include "modes/FreePlay.h"

#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "data/PlayRecord.h"
#include "data/Stage.h"

namespace ulv {

namespace {

// The loader asks to close the game for a stage without a hero or a damaged
// one; a mode only chose the wrong file. A close asked for before the load
// is kept.
template <class Load>
bool LoadKeepingGame(Load load)
{
    const bool closeBefore = TakeCloseRequest();
    const bool loaded = load();
    const bool loaderClosed = TakeCloseRequest();
    if (closeBefore || (loaded && loaderClosed)) PostClose();
    return loaded;
}

}  // namespace

bool LoadModeStage(const std::string& cp932Path, bool testPlay)
{
    return LoadKeepingGame([&] { return LoadStage(cp932Path, false, nullptr, nullptr, testPlay); });
}

bool StartFree(const std::string& cp932Path, bool relative, bool testPlay)
{
    // A relative path comes from the game's data and stays inside its folder.
    const std::string path = relative ? std::string(paths::kStageFolder) + cp932Path : cp932Path;
    const bool loaded = LoadKeepingGame([&] {
        return relative ? LoadStage("stg4\\" + cp932Path, true, nullptr, nullptr, testPlay)
                        : LoadStage(path, false, nullptr, nullptr, testPlay);
    });
    if (!loaded) return false;

    cPlayRecord& rec = PlayRecord();
    rec.ResetForNewGame(PLAYKIND_FREE);
    rec.nMapStageNo = 1;
    rec.nStageNo = 1;
    if (testPlay) rec.nLivesInit = rec.nLives = kUnlimitedLives;
    rec.strStageBase = RemoveExtension(path);
    return true;
}

}  // namespace ulv
