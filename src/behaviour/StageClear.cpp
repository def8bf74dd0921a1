#include "behaviour/StageClear.h"

#include "core/Paths.h"
#include "core/Report.h"
#include "behaviour/Behaviour.h"
#include "data/PlayRecord.h"
#include "data/WorldMap.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

namespace {

// Where the clear leads ("次のステージへ", "番号で指定", "パスで指定", "ワールドクリア").
enum ClearMode : int { CLEAR_NEXT = 0, CLEAR_NUMBER = 1, CLEAR_PATH = 2, CLEAR_WORLD = 3 };

int32_t Saturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The base name of the stage a command text names: the text without its
// extension. A name the game may not open (empty, or leaving the game
// folder) is reported and gives no name.
std::string NamedStage(const std::string& text)
{
    if (!text.empty() && !ResolveGamePath(text)) {
        Report("stage path %s named by ステージクリア leaves the game folder: refused", Cp932ToUtf8(text).c_str());
    } else if (!text.empty()) {
        return RemoveExtension(text);
    }
    ReportError("ステージファイル %s が不正です。\nステージファイルとして認識できません。", Cp932ToUtf8(text).c_str());
    return {};
}

// A world-map coordinate kept on the map (0 .. size - 1).
int32_t OnMap(int32_t v, int32_t size)
{
    return std::max(0, std::min(v, size - 1));
}

int StageClear(cBehaviour& b, cFlowChara& chara, cCmdState& cs)
{
    const cFlowCmd& cmd = *cs.pCmd;
    cPlayRecord& rec = PlayRecord();

    int32_t next = 0;
    std::string name;
    switch (cmd.Param(0)) {
    case CLEAR_NEXT: next = Saturated(int64_t{rec.nStageNo} + 1); break;
    case CLEAR_NUMBER: next = cmd.Param(1); break;
    case CLEAR_PATH:
        next = rec.nStageNo;
        name = NamedStage(cmd.strText);
        break;
    default: break;  // "ワールドクリア": no next stage
    }

    if (cmd.Param(2)) {
        const cWorldMap& map = WorldMap();
        rec.nMapX = OnMap(cmd.Param(3), map.nWidth);
        rec.nMapY = OnMap(cmd.Param(4), map.nHeight);
        rec.nRecOpt220 = 0;
    }
    if (cmd.Param(5)) {
        rec.bStartPos = 1;
        rec.nStartX = cmd.Param(6);
        rec.nStartY = cmd.Param(7);
        // 2: "ステージクリア時の向きと同じ", the hero's facing at the clear.
        cFlowChara* hero = b.Host().Hero();
        rec.nStartDir = cmd.Param(8) == 2 ? (hero ? hero : &chara)->Facing() : cmd.Param(8);
    } else {
        rec.bStartPos = 0;
    }

    b.Host().RequestStageEnd(next, name);
    return kItemStageEnd;
}

}  // namespace

void RegisterStageClearExecutors(cBehaviour& b)
{
    b.SetExecutor(CmdKind::StageClear, {ParamBlock::None, 0, StageClear});
}

}  // namespace ulv
