// Loading a stage file for play: the end-marker check, the read into a
// fresh record and the hero check before the current stage is replaced.
#include "core/GamePaths.h"
#include "core/Paths.h"
#include "core/Process.h"
#include "core/Report.h"
#include "data/Stage.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <optional>

namespace ulv {

namespace {

// The local file of a stage path; paths relative to the data folder come
// from data files and must stay inside the game folder.
std::optional<std::string> StageFile(const std::string& fullPath, bool relative)
{
    if (!relative) return ResolvePath(fullPath);
    std::optional<std::string> local = ResolveGamePath(fullPath);
    if (!local) Report("stage path %s leaves the game folder: refused", Cp932ToUtf8(fullPath).c_str());
    return local;
}

bool ReadStageFile(const std::string& local, cEdStage& fresh)
{
    std::vector<uint8_t> bytes;
    g_bNewerFile = 0;
    if (!ReadWholeFile(local, bytes)) return false;
    cPaletteView common = CommonPalette().View();
    return ReadStageBytes(bytes, fresh, &common);
}

}  // namespace

bool ReadStageBytes(std::span<const uint8_t> bytes, cEdStage& fresh, const cPaletteView* common)
{
    ByteReader r(bytes);
    cReadContext ctx;
    if (!ReadFileVersion(r, ctx)) return false;
    ctx.commonPalette = common;
    return fresh.Read(r, ctx) && !r.Failed();
}

bool CheckStageEndMarker(const std::string& cp932Path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(ResolvePath(cp932Path), bytes) || bytes.size() < 4) return true;
    ByteReader head(bytes);
    if (head.U32() < 174) return true;
    // The marker closes the stage record. A replay file carries its stage
    // first and its recording after it: the marker is where the stage ends.
    size_t end = bytes.size();
    if (ExtensionOf(cp932Path).rfind("rpl4", 0) == 0) {
        ByteReader r(bytes);
        cReadContext ctx;
        cEdStage stage;
        if (ReadFileVersion(r, ctx) && stage.Read(r, ctx) && !r.Failed()) end = r.Position();
    }
    ByteReader tail(std::span<const uint8_t>(bytes).subspan(end - 4));
    if (tail.I32() == kStageEndMarker) return true;
    ReportError("ステージファイル %s が破損しています！", Cp932ToUtf8(cp932Path).c_str());
    PostClose();
    return false;
}

bool LoadStage(const std::string& cp932Path, bool relative, cEdStage* keepCopy, cEdChara* heroCopy, bool testPlay)
{
    const std::string fullPath = relative ? std::string(paths::kData) + cp932Path : cp932Path;
    const std::string shown = Cp932ToUtf8(fullPath);
    std::optional<std::string> local = StageFile(fullPath, relative);
    if (!local) {
        ReportError("ステージファイル %s の読み込みに失敗しました！", shown.c_str());
        return false;
    }
    if (!CheckStageEndMarker(fullPath)) return false;

    // The current stage stays as it was until the new one is complete.
    cEdStage fresh;
    if (!ReadStageFile(*local, fresh)) {
        ReportError("ステージファイル %s の読み込みに失敗しました！", shown.c_str());
        return false;
    }
    const int hero = fresh.FindHero();
    if (hero < 0) {
        ReportError("主人公が配置されていないのでプレイできません！");
        PostClose();
        return false;
    }
    fresh.strPath = fullPath;
    fresh.bRelative = relative ? 1 : 0;
    fresh.PrepareForPlay(testPlay);
    if (keepCopy) *keepCopy = fresh.SettingsCopy();
    if (heroCopy) *heroCopy = fresh.vPutChara[static_cast<size_t>(hero)];
    CurrentStage() = std::move(fresh);
    return true;
}

}  // namespace ulv
