#pragma once
// The program's one SDL window with its OpenGL context, and the pump that
// turns SDL's events into the per-frame input tables.

#include "render/input_state.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <functional>
#include <string>

namespace bkn {

struct Window {
    std::function<void(const SDL_Event&)> eventListener;  // sees every event before the pump
    SDL_Window*   sdlWindow = nullptr;
    SDL_GLContext glContext = nullptr;

    // SDL's video, with the window hints it reads at its start; false with SDL's reason.
    // open() starts it too (a second start only counts up); a program that words
    // the failure itself starts it first.
    static bool startVideo(std::string& error);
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
