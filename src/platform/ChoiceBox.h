// A question with buttons of its own (more than Yes and No), shown as a
// system message box over the window.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace ulv {

// Shows the box (texts UTF-8, buttons left to right, `defaultButton` on
// Return, the last button on Escape) and returns the index of the button
// chosen; -1 when the box could not be shown or was closed without one.
int ShowChoiceBox(SDL_Window* parent, const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons, int defaultButton);

}  // namespace ulv
