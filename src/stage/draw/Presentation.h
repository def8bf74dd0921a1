// What the presentation commands put on a running stage: the message
// windows, the pictures, the running effects and the screen effect, and the
// wait record the play scene's wait loop reads. The play scene owns one; it
// is cleared at every stage set-up, stepped by the logic pass of every play
// frame (and by each frame of a wait, as a frame in which the game does not
// advance) and drawn at the places of the stage composition.
#pragma once

#include "stage/draw/Message.h"
#include "stage/draw/Picture.h"
#include "stage/draw/ScreenEffect.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ulv {

class cCharaBase;
class cDatabase;
class cDbEffectKind;
class cVariables;
struct cStageWorld;

// Kinds of waits.
enum : int32_t { WAIT_GAME = 0, WAIT_MESSAGE = 1, WAIT_EFFECT = 2, WAIT_PICTURE = 3 };

// What the wait loop waits for: frames during which the key is ignored,
// then the key, or a number of frames.
struct cWaitRec {
    int32_t nKind = WAIT_GAME;
    int32_t nKeyLock = 0;
    int32_t bWaitKey = 0;
    int32_t nFrames = 0;
    int32_t nSpare = 0;
};

// The live character with this serial number in the world (hero first).
const cCharaBase* FindInWorld(const cStageWorld& world, int32_t serial);

// What stepping and drawing read besides the lists.
struct cPresentScene {
    const cStageWorld* world = nullptr;
    const cVariables* vars = nullptr;
    const cDatabase* db = nullptr;
    // The background layers, back then front (the screen effect 点滅).
    std::function<void(DDSURFACEDATA& back)> fnBackgrounds;
};

class cPresentation {
public:
    std::vector<cMessage> messages;
    std::vector<cPicture> pictures;
    std::vector<cRunningEffect> effects;
    cScreenEffectRun screenEffect;
    cWaitRec wait;

    // Everything goes (a stage is set up).
    void Clear();

    // One frame: time, refresh, places and animations. `advancing` is off
    // in the frames of a wait: then only what stops the game moves on.
    void Step(const cPresentScene& scene, bool advancing);

    // The pictures of layer 0 or 1.
    void DrawPictures(DDSURFACEDATA& back, int layer) const;
    void DrawEffects(DDSURFACEDATA& back) const;
    void DrawScreenEffect(DDSURFACEDATA& back, const cPresentScene& scene) const;
    void DrawMessages(DDSURFACEDATA& back) const;

    // Index of the text message or picture with this ID, or -1.
    int FindMessage(int32_t id) const;
    int FindPicture(int32_t id) const;
    // A serial number for a new message or picture.
    int32_t NextSerial() { return ++m_serial; }
    // Removes the entry with this serial number (if it is still there).
    void RemoveMessage(int32_t serial);
    void RemovePicture(int32_t serial);
    // Starts a screen effect (number 0 switches it off at once).
    void StartScreenEffect(int32_t number, const cDbEffectKind* e, int32_t mode, bool repeat);
    // One frame of the screen effect alone (the stage's result, where
    // nothing else moves but an effect the clear started plays on).
    void StepScreenEffect();

private:
    void StepMessage(cMessage& m, const cPresentScene& scene, bool advancing);
    void StepPicture(cPicture& p, const cPresentScene& scene, bool advancing);

    int64_t m_frames = 0;
    int32_t m_serial = 0;
    // What the screen effect shows this frame (taken before it moves on).
    cScreenEffectRun m_screenShown;
    mutable DDSURFACEDATA m_screenWork;
};

}  // namespace ulv
