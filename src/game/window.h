#pragma once
// The program's one SDL window with its OpenGL context, and the pump that
// turns SDL's events into the per-frame input tables.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <functional>
#include <string>

namespace bkn {

inline constexpr int32_t kKeyCount = 512;
inline constexpr int32_t kMouseButtonCount = 6;  // SDL button numbers 1..5; entry 0 unused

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

struct Window {
    std::function<void(const SDL_Event&)> eventListener;  // sees every event before the pump
    SDL_Window*   sdlWindow = nullptr;
    SDL_GLContext glContext = nullptr;

    // Window, context (4.6 core, else 3.3 core) and the OpenGL entry points.
    bool open(const char* title, int32_t width, int32_t height);
    // Context, window, then SDL itself.
    void close();
    void pumpEvents(InputState& input);
    void swapBuffers();
    void setTitle(const char* text);
    void pixelSize(int32_t& width, int32_t& height) const;
    bool isFullscreen() const;
    void toggleFullscreen();
    void setTextInput(bool on);
};

}  // namespace bkn
