/*
 * Shows a message box either through SDL's modal dialog, mapping the pressed button back to an
 * answer, or, headless, prints it to standard error and returns the given default.
 */
#include "platform/MessageBox.h"

#include <SDL.h>
#include <cstdio>

namespace ulv {

MsgAnswer SdlMessageBox::Show(const std::string& text, const std::string& caption, MsgButtons buttons,
                              MsgAnswer defaultAnswer)
{
    SDL_MessageBoxButtonData ok = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
    // Button ids 1 and 2 are how the result is mapped back to Yes and No below.
    SDL_MessageBoxButtonData yesNo[2] = {{0, 1, "Yes"}, {0, 2, "No"}};
    (defaultAnswer == MsgAnswer::No ? yesNo[1] : yesNo[0]).flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    SDL_MessageBoxData data = {};
    data.flags = buttons == MsgButtons::Ok ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.window = m_parent;
    if (buttons == MsgButtons::Ok) {
        data.numbuttons = 1;
        data.buttons = &ok;
    } else {
        data.numbuttons = 2;
        data.buttons = yesNo;
    }
    int id = -1;
    // A failed dialog, or one closed without pressing a button, leaves the id negative and gives
    // the default answer.
    if (SDL_ShowMessageBox(&data, &id) != 0 || id < 0) return defaultAnswer;
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return id == 1 ? MsgAnswer::Yes : MsgAnswer::No;
}

MsgAnswer HeadlessMessageBox::Show(const std::string& text, const std::string& caption, MsgButtons,
                                   MsgAnswer defaultAnswer)
{
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return defaultAnswer;
}

}  // namespace ulv
