// The pictures of a stage: where the picture of an image kind, number and
// pattern lies in its sheet, and loading every sheet the stage needs.
#include "stage/draw/StageDraw.h"

#include "core/Report.h"
#include "data/Database.h"
#include "data/Stage.h"
#include "gfx/Surfaces.h"
#include "gfx/SystemSurfaces.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace ulv {

namespace {

constexpr int kCell = 32;
constexpr int kShotCell = 16;

// System surfaces of the stage's sheets.
constexpr int kBlockSheet = 2;
constexpr int kCharaSheet = 4;  // Character1; sheet i at 4 + 2i, turned at 5 + 2i
constexpr int kShotSheet = 20;
constexpr int kShotMirror = 21;
constexpr int kItemSheet = 40;
constexpr int kMarkSheet = 43;
constexpr int kWordSheet = 51;

// Cell `index` of a sheet of square cells counted left to right, top to
// bottom.
cPictureRef GridCell(DDSURFACEDATA* sheet, int64_t index, int cell, int storedScale = 1)
{
    cPictureRef r;
    if (!sheet || !sheet->HasPixels() || index < 0 || cell <= 0) return r;
    const int cols = sheet->width / cell;
    if (cols <= 0) return r;
    const int64_t row = index / cols;
    if ((row + 1) * cell > sheet->height) return r;
    r.surface = sheet;
    r.sx = static_cast<int32_t>(index % cols) * cell;
    r.sy = static_cast<int32_t>(row) * cell;
    r.w = r.h = cell;
    r.storedScale = storedScale;
    return r;
}

}  // namespace

cPictureRef FindPicture(const cStagePictures& pics, int kind, int number, int pattern, bool facingRight)
{
    if (number <= 0) return {};
    pattern = std::max(pattern, 0);
    switch (kind) {
    case IMG_BLOCK:
        return GridCell(pics.block, int64_t{number} - 1 + pattern, kCell);
    case IMG_ITEM:
        return GridCell(pics.item, int64_t{number} - 1 + pattern, kCell);
    case IMG_SHOT:
        return GridCell(facingRight ? pics.shotMirror : pics.shot, int64_t{number} - 1 + pattern, kShotCell);
    case IMG_CHARA: {
        // Fifteen characters to a sheet, one row each; the pattern is the
        // column.
        const int sheet = (number - 1) / kCharaRows;
        if (sheet >= static_cast<int>(pics.chara.size())) return {};
        DDSURFACEDATA* sd = facingRight ? pics.charaMirror[size_t(sheet)] : pics.chara[size_t(sheet)];
        if (!sd || !sd->HasPixels()) return {};
        const int cols = sd->width / kCell;
        if (pattern >= cols) return {};
        return GridCell(sd, int64_t{(number - 1) % kCharaRows} * cols + pattern, kCell);
    }
    case IMG_DEDICATED: {
        const size_t n = static_cast<size_t>(number);
        if (n >= pics.dedicated.size() || n >= pics.dedicatedSize.size()) return {};
        const int size = std::max(pics.dedicatedSize[n], 1);
        DDSURFACEDATA* sd = facingRight ? pics.dedicatedMirror[n].get() : pics.dedicated[n].get();
        return GridCell(sd, pattern, size * kCell, size);
    }
    default:
        return {};
    }
}

void cStageDraw::ReportMissing(const std::string& what) const
{
    if (m_reported.insert(what).second) Report("%s", what.c_str());
}

void cStageDraw::LoadPictures(const cStageDrawSetup& setup)
{
    cStagePictures& p = m_pics;
    p.block = SystemSurface(kBlockSheet);
    for (int i = 0; i < 8; ++i) {
        p.chara[size_t(i)] = SystemSurface(kCharaSheet + 2 * i);
        p.charaMirror[size_t(i)] = SystemSurface(kCharaSheet + 1 + 2 * i);
    }
    p.shot = SystemSurface(kShotSheet);
    p.shotMirror = SystemSurface(kShotMirror);
    p.item = SystemSurface(kItemSheet);
    p.mark = SystemSurface(kMarkSheet);
    p.word = SystemSurface(kWordSheet);

    const cDatabase& db = *setup.db;
    // The database's pictures stay loaded from stage to stage.
    if (m_loadedDb != setup.db) {
        LoadDatabasePictures(db);
        m_loadedDb = setup.db;
    }

    // Background layers: a picture each unless the layer is a plain fill.
    p.background.clear();
    p.ownBackground.clear();
    for (const cEdBackground& b : setup.stage->vBackground) {
        auto sd = std::make_unique<DDSURFACEDATA>();
        if (!b.bFill && !b.strImage.empty() &&
            DDCreateSurfaceFromFile(sd.get(), b.strImage, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != SURFACE_OK)
            ReportMissing(Format("背景 %s 読み込み失敗！", Cp932ToUtf8(b.strImage).c_str()));
        p.background.push_back(sd.get());
        p.ownBackground.push_back(std::move(sd));
    }
}

void cStageDraw::LoadDatabasePictures(const cDatabase& db)
{
    cStagePictures& p = m_pics;
    // Dedicated pictures: the picture and its turned twin, in cells of
    // 32 dots or of their own size.
    p.dedicated.clear();
    p.dedicatedMirror.clear();
    p.dedicatedSize.clear();
    for (const cDbBmpCharaExc& e : db.vBmpCharaExc) {
        const int size = e.bOwnSize ? std::clamp(e.nSize, 1, 10) : 1;
        auto plain = std::make_unique<DDSURFACEDATA>();
        auto turned = std::make_unique<DDSURFACEDATA>();
        if (!e.strFile.empty()) {
            if (DDCreateSurfaceFromFile(plain.get(), e.strFile, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) !=
                    SURFACE_OK ||
                DDCreateSurfaceFromFile(turned.get(), e.strFile, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, size * kCell, 0,
                                        0) != SURFACE_OK)
                ReportMissing(Format("専用bmp %s 読み込み失敗！", Cp932ToUtf8(e.strFile).c_str()));
        }
        p.dedicated.push_back(std::move(plain));
        p.dedicatedMirror.push_back(std::move(turned));
        p.dedicatedSize.push_back(size);
    }

    // Effect pictures, and the two pictures of each sword.
    auto load = [&](const std::string& file, const char* label) {
        auto sd = std::make_unique<DDSURFACEDATA>();
        if (!file.empty() &&
            DDCreateSurfaceFromFile(sd.get(), file, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != SURFACE_OK)
            ReportMissing(Format("%s %s 読み込み失敗！", label, Cp932ToUtf8(file).c_str()));
        return sd;
    };
    p.effect.clear();
    for (const cDbEffect& e : db.vEffect) p.effect.push_back(load(e.strFile, "エフェクト"));
    p.sword.clear();
    p.sword2.clear();
    for (const cDbSwordType& e : db.vSwordType) {
        p.sword.push_back(load(e.strFile, "ソード"));
        p.sword2.push_back(load(e.strFile2, "ソード"));
    }

    // The database's pictures, 640x480 each.
    p.picture.clear();
    for (const cDbPicture& e : db.vPicture) {
        auto sd = std::make_unique<DDSURFACEDATA>();
        if (!e.strFile.empty() &&
            DDCreateSurfaceFromFile(sd.get(), e.strFile, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != SURFACE_OK)
            ReportMissing(Format("ピクチャー %s 読み込み失敗！", Cp932ToUtf8(e.strFile).c_str()));
        p.picture.push_back(std::move(sd));
    }
}

}  // namespace ulv
