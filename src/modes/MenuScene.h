// The shape every menu scene shares: a step index (-1 before the first
// frame), a sub-state counter for the current step and a table of step
// routines. Step 0 draws the scene and fades it in; the last step fades out
// and hands over to the scene manager's next scene.
#pragma once

#include "core/Scene.h"
#include "core/SceneManager.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ulv {

// System text n of the project, or the fallback (UTF-8) when the project
// leaves it empty (CP932).
std::string MenuText(size_t n, const char* fallback);
// Characters of a CP932 text (a double-byte character counts once).
int TextChars(const std::string& cp932);
// Whether a system picture has its pixels.
bool HasSystemPicture(int n);
// Loads the listed system pictures a scene draws with that are not in
// memory yet; a game without its palette picture draws without them. False
// (the close is asked for) when one could not be loaded.
bool LoadScenePictures(std::initializer_list<int> numbers);
// A small window of choices centred on (centreX, y): one row of 32 dots
// each, the cursor row marked.
void DrawChoices(const std::vector<std::string>& items, int cursor, int centreX, int y);
// A message in a window across the screen's lower part.
void DrawMessage(const std::string& cp932);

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
