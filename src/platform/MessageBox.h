// Modal message boxes: an error box with OK and questions with Yes/No.
// The windowed player shows them on screen; headless they are written out
// and answered at once.
#pragma once

#include <string>

struct SDL_Window;

namespace ulv {

enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Texts are UTF-8. `defaultAnswer` is the button that has the focus.
    virtual MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons,
                           MsgAnswer defaultAnswer) = 0;
};

// A box on screen through SDL; when it cannot be shown, the default button.
class SdlMessageBox final : public MessageBox {
public:
    void SetParent(SDL_Window* parent) { m_parent = parent; }
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgAnswer defaultAnswer) override;

private:
    SDL_Window* m_parent = nullptr;
};

// No screen: the box goes to standard error and its default button answers.
class HeadlessMessageBox final : public MessageBox {
public:
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgAnswer defaultAnswer) override;
};

}  // namespace ulv
