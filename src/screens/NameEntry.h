// The ranking-name entry, drawn over the game as a small window: three
// characters, each chosen with the direction keys (up and down run through
// the letters, digits and a few signs; left and right move between the
// characters) or typed on the keyboard. Button 1 or Return accepts the
// name once the last character is reached, button 2 goes back a character
// and, on the first one, cancels. Works alike on a gamepad and a keyboard.
#pragma once

#include "gfx/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ulv {

class InputBackend;

class cNameEntry {
public:
    enum class State { Open, Done, Cancelled };
    static constexpr int kLength = 3;

    // Starts from the proposed name (CP932, cut or padded to three
    // characters; an empty one proposes "aaa").
    explicit cNameEntry(const std::string& proposed);

    // One frame with the menu input words (key repeat applied, buttons
    // pressed once) and, when there is one, the keyboard for typing.
    State Frame(uint16_t dir, uint16_t buttons, const InputBackend* keyboard = nullptr);
    void Draw(DDSURFACEDATA* dst) const;

    State Current() const { return m_state; }
    // The name as entered (CP932), trailing spaces removed; the proposal
    // when nothing else is left.
    std::string Name() const;
    int Cursor() const { return m_cursor; }

    // The characters up and down run through.
    static const std::string& Alphabet();

private:
    void Step(int delta);
    void Put(char c);
    // A key typed this frame (a letter, digit, space, Return or BackSpace),
    // or 0.
    int TypedKey(const InputBackend& keyboard);

    std::vector<std::string> m_chars;
    std::string m_proposed;
    int m_cursor = 0;
    State m_state = State::Open;
    std::vector<uint8_t> m_keysDown;
};

}  // namespace ulv
