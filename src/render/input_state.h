#pragma once
// One frame's input as the window's pump leaves it: keys by SDL scancode,
// mouse buttons by SDL button number, positions in pixels.
//
// It sits below the game's window code because the camera reads it too.

#include <cstdint>
#include <string>

namespace bkn {

inline constexpr int kInputKeyCount    = 512;  // SDL scancodes kept
inline constexpr int kInputButtonCount = 6;    // entry 0 unused; 1 left, 2 middle, 3 right, 4 and 5 side

struct InputState {
    const bool*  keysHeld = nullptr;            // SDL's own table of keys down now; null: none held
    uint8_t      keysPressed[kInputKeyCount]{};  // 1 for a first key-down this pump
    float        mouseX      = 0.0f;
    float        mouseY      = 0.0f;
    float        mouseDeltaX = 0.0f;  // summed relative motion this pump
    float        mouseDeltaY = 0.0f;
    uint8_t      mouseHeld[kInputButtonCount]{};
    uint8_t      mousePressed[kInputButtonCount]{};
    uint8_t      mouseReleased[kInputButtonCount]{};
    float        wheel       = 0.0f;  // positive away from the user
    std::string  typedText;
    int32_t      pixelWidth  = 1;
    int32_t      pixelHeight = 1;
    bool         quitRequested = false;
    bool         hasFocus      = true;
    bool         mouseInWindow = false;

    bool held(int scancode) const {
        return keysHeld != nullptr && scancode >= 0 && scancode < kInputKeyCount && keysHeld[scancode];
    }
    bool pressed(int scancode) const {
        return scancode >= 0 && scancode < kInputKeyCount && keysPressed[scancode] != 0;
    }
};

}  // namespace bkn
