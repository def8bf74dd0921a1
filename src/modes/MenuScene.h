// The shape every menu scene shares: a step index (-1 before the first
// frame), a sub-state counter for the current step and a table of step
// routines. Step 0 draws the scene and fades it in; the last step fades out
// and hands over to the scene manager's next scene.
#pragma once

#include "app/Scene.h"
#include "app/SceneManager.h"

#include <vector>

namespace ulv {

class cMenuScene : public cScene {
public:
    cMenuScene(cSceneManager& manager, int kind) : m_manager(manager), m_kind(kind) {}

    // Key repeat for directions and press-once for buttons 1 and 2, Init on
    // the first frame, then the current step.
    void Frame() override;
    // One fade-in step a frame over the drawn scene; step 1 when done.
    void Enter() override;
    // One fade-out step a frame; when done the screen is cleared and the
    // manager switches to nNextScene.
    void Leave() override;

    int Step() const { return m_step; }

protected:
    using StepRoutine = void (cMenuScene::*)();
    // The scene's steps: index 0 is Enter and the last is Leave.
    void SetSteps(std::vector<StepRoutine> steps) { m_steps = std::move(steps); }
    void GoTo(int step)
    {
        m_step = step;
        m_subState = 0;
    }
    void GoToLeave() { GoTo(static_cast<int>(m_steps.size()) - 1); }
    // Draws the scene as it stands (for Enter, under the fade).
    virtual void Draw() {}
    // Called when Leave has finished, before the switch.
    virtual void ResetCursor() {}

    cSceneManager& m_manager;
    int m_kind;
    int m_step = -1;
    int m_subState = 0;

private:
    std::vector<StepRoutine> m_steps;
};

}  // namespace ulv
