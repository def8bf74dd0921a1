/*
 * Builds an SDL message box from a list of button labels and returns the index of the button
 * pressed.
 */
#include "platform/ChoiceBox.h"

#include <SDL.h>

namespace ulv {

int ShowChoiceBox(SDL_Window* parent, const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons, int defaultButton)
{
    if (buttons.empty()) return -1;
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Button ids are the vector indexes, so the id SDL reports maps straight back to a label.
        // The c_str pointers stay valid because `buttons` outlives the call.
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
        data[i].flags = 0;
    }
    if (defaultButton >= 0 && static_cast<size_t>(defaultButton) < data.size())
        data[static_cast<size_t>(defaultButton)].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // The last button always takes Escape; when it is also the default, it carries both flags.
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = parent;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int id = -1;
    if (SDL_ShowMessageBox(&box, &id) != 0) return -1;
    // Any id outside the button range, including the -1 that `id` starts with, is returned as -1.
    return id >= 0 && static_cast<size_t>(id) < buttons.size() ? id : -1;
}

}  // namespace ulv
