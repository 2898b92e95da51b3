#pragma once
// One frame's input tables as the window's pump leaves them: keys by SDL
// scancode, mouse buttons by SDL button number, positions in pixels. Below
// the game's window code because the camera reads them too.

#include <cstdint>
#include <string>

namespace bkn {

inline constexpr int32_t kKeyCount = 512;
inline constexpr int32_t kMouseButtonCount = 6;  // SDL button numbers 1..5; entry 0 unused
inline constexpr int32_t kLeftButton = 1;        // SDL's numbers of the two buttons the menus take
inline constexpr int32_t kRightButton = 3;

struct InputState {
    const bool* keysHeld = nullptr;          // SDL's array of kKeyCount, by scancode
    uint8_t     keysPressed[kKeyCount] = {};  // went down during this pump (first press only)
    float       mouseX = 0.0f;                // pixels: window coordinates times the density
    float       mouseY = 0.0f;
    float       mouseDeltaX = 0.0f;           // this pump's relative motion, pixels
    float       mouseDeltaY = 0.0f;
    uint8_t     mouseHeld[kMouseButtonCount] = {};
    uint8_t     mousePressed[kMouseButtonCount] = {};
    uint8_t     mouseReleased[kMouseButtonCount] = {};
    float       wheel = 0.0f;                 // SDL's wheel units, unscaled
    std::string typedText;                    // UTF-8, in order
    int32_t     pixelWidth = 1;
    int32_t     pixelHeight = 1;
    bool        quitRequested = false;        // never cleared by the pump
    bool        hasFocus = true;
    bool        mouseInWindow = false;
};

}  // namespace bkn
