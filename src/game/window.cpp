/*
 * Opens the window and an OpenGL context with fallbacks for weaker drivers, then once a frame
 * boils SDL's event queue down to an InputState. open() has to succeed before the drawing calls,
 * because it also makes the context current and loads the GL entry points. After that a frame runs
 * pumpEvents() to refresh input and swapBuffers() to show what was drawn. The two handles are the
 * shared state, and close() resets them to null.
 */
#include "game/window.h"

#include "game/heartbeat.h"
#include "render/gl_api.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>

namespace bkn {

namespace {

void* glAddress(const char* name) { return reinterpret_cast<void*>(SDL_GL_GetProcAddress(name)); }

// These attributes are only stored by SDL and take effect at the next context creation, so open()
// can call this again with a lower version before it retries.
void requestContext(int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

}  // namespace

bool Window::startVideo(std::string& error) {
    // The icons come from the executable's icon resource 1.
    SDL_SetHint("SDL_WINDOWS_INTRESOURCE_ICON", "1");
    SDL_SetHint("SDL_WINDOWS_INTRESOURCE_ICON_SMALL", "1");
    if (SDL_Init(SDL_INIT_VIDEO)) return true;
    error = SDL_GetError();
    return false;
}

// A false return undoes nothing: a window or context already made stays in its member until
// close(), which checks each handle before destroying it.
bool Window::open(const char* title, int32_t width, int32_t height) {
    std::string error;
    if (!startVideo(error)) {
        SDL_Log("SDL_Init failed: %s", error.c_str());
        return false;
    }
    requestContext(4, 6);
    // Buffer attributes must be set before SDL_CreateWindow, since the window's pixel format may
    // be chosen from them there.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    const SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    sdlWindow = SDL_CreateWindow(title, width, height, flags);
    if (sdlWindow == nullptr) {
        // A driver without a 4-sample format can refuse the window, so the second try asks for no
        // multisampling.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        sdlWindow = SDL_CreateWindow(title, width, height, flags);
        if (sdlWindow == nullptr) {
            SDL_Log("SDL_CreateWindow failed: %s", SDL_GetError());
            return false;
        }
    }
    glContext = SDL_GL_CreateContext(sdlWindow);
    if (glContext == nullptr) {
        // Mesa's llvmpipe refuses 4.6 and gives 4.5 for a 3.3 request.
        requestContext(3, 3);
        glContext = SDL_GL_CreateContext(sdlWindow);
        if (glContext == nullptr) {
            SDL_Log("SDL_GL_CreateContext failed: %s", SDL_GetError());
            return false;
        }
    }
    // Both the function loading and glGetString below need a current context.
    SDL_GL_MakeCurrent(sdlWindow, glContext);
    // Only the variable's presence counts: BKN_NOVSYNC=0 turns vsync off too.
    SDL_GL_SetSwapInterval(std::getenv("BKN_NOVSYNC") != nullptr ? 0 : 1);
    std::string missing;
    if (!loadGlFunctions(glAddress, &missing)) {
        SDL_Log("OpenGL function not available: %s", missing.c_str());
        return false;
    }
    SDL_Log("OpenGL %s on %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Window::close() {
    if (glContext != nullptr) SDL_GL_DestroyContext(glContext);
    if (sdlWindow != nullptr) SDL_DestroyWindow(sdlWindow);
    glContext = nullptr;
    sdlWindow = nullptr;
    SDL_Quit();
}

// What belongs to one frame (presses, releases, wheel, text, deltas) is cleared first; held
// buttons, the mouse position, focus and the quit request carry over until an event changes them.
void Window::pumpEvents(InputState& input) {
    std::memset(input.keysPressed, 0, sizeof(input.keysPressed));
    std::memset(input.mousePressed, 0, sizeof(input.mousePressed));
    std::memset(input.mouseReleased, 0, sizeof(input.mouseReleased));
    input.wheel = 0.0f;
    input.typedText.clear();
    input.mouseDeltaX = input.mouseDeltaY = 0.0f;
    // SDL reports the mouse in window units while the input is kept in pixels: at density 2, x =
    // 100 becomes 200.
    const float density = sdlWindow != nullptr ? SDL_GetWindowPixelDensity(sdlWindow) : 1.0f;
    frameHeartbeat();

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (eventListener) eventListener(event);
        switch (event.type) {
            case SDL_EVENT_QUIT: input.quitRequested = true; break;
            case SDL_EVENT_WINDOW_MOUSE_ENTER: input.mouseInWindow = true; break;
            case SDL_EVENT_WINDOW_MOUSE_LEAVE: input.mouseInWindow = false; break;
            case SDL_EVENT_WINDOW_FOCUS_GAINED: input.hasFocus = true; break;
            case SDL_EVENT_WINDOW_FOCUS_LOST: input.hasFocus = false; break;
            case SDL_EVENT_KEY_DOWN:
                // Key repeats are dropped, so holding a key counts as one press; the bound keeps
                // the scancode inside the table.
                if (!event.key.repeat && event.key.scancode < kKeyCount) input.keysPressed[event.key.scancode] = 1;
                break;
            case SDL_EVENT_TEXT_INPUT:
                if (event.text.text != nullptr) input.typedText += event.text.text;
                break;
            case SDL_EVENT_MOUSE_MOTION:
                input.mouseX = event.motion.x * density;
                input.mouseY = event.motion.y * density;
                // Several motions can arrive in one frame, so the deltas add up while the position
                // keeps the latest.
                input.mouseDeltaX += event.motion.xrel * density;
                input.mouseDeltaY += event.motion.yrel * density;
                break;
            case SDL_EVENT_MOUSE_BUTTON_DOWN:
                input.mouseX = event.button.x * density;
                input.mouseY = event.button.y * density;
                if (event.button.button < kMouseButtonCount) {
                    input.mouseHeld[event.button.button] = 1;
                    input.mousePressed[event.button.button] = 1;
                }
                // Capture keeps motion and the release coming when a drag leaves the window.
                SDL_CaptureMouse(true);
                break;
            case SDL_EVENT_MOUSE_BUTTON_UP:
                input.mouseX = event.button.x * density;
                input.mouseY = event.button.y * density;
                if (event.button.button < kMouseButtonCount) {
                    input.mouseHeld[event.button.button] = 0;
                    input.mouseReleased[event.button.button] = 1;
                }
                // Capture ends only with the last button: with left and right down, releasing left
                // keeps it.
                if (SDL_GetMouseState(nullptr, nullptr) == 0) SDL_CaptureMouse(false);
                break;
            case SDL_EVENT_MOUSE_WHEEL: input.wheel += event.wheel.y; break;
            default: break;
        }
    }
    input.keysHeld = SDL_GetKeyboardState(nullptr);
    if (sdlWindow != nullptr) SDL_GetWindowSizeInPixels(sdlWindow, &input.pixelWidth, &input.pixelHeight);
}

void Window::swapBuffers() { SDL_GL_SwapWindow(sdlWindow); }

void Window::setTitle(const char* text) { SDL_SetWindowTitle(sdlWindow, text); }

void Window::pixelSize(int32_t& width, int32_t& height) const { SDL_GetWindowSizeInPixels(sdlWindow, &width, &height); }

bool Window::isFullscreen() const { return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::toggleFullscreen() { SDL_SetWindowFullscreen(sdlWindow, !isFullscreen()); }

void Window::setTextInput(bool on) {
    // Doing nothing when the state already matches lets callers repeat the request without
    // restarting text input.
    if (sdlWindow == nullptr || SDL_TextInputActive(sdlWindow) == on) return;
    if (on) {
        SDL_StartTextInput(sdlWindow);
    } else {
        SDL_StopTextInput(sdlWindow);
    }
}

}  // namespace bkn
