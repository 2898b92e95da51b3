// The window's OpenGL context and the input pump's tables.

#include "game/heartbeat.h"
#include "game/window.h"
#include "render/gl_api.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace bkn::window_gl_test {

// Feeds made-up SDL events through a window's input pump and checks what arrives in an InputState,
// after a look at the OpenGL context. One window is opened for the whole suite and shared by the
// tests, while gtest builds a new fixture, and with it a new InputState, for each test. A test
// pushes events on SDL's queue, calls pumpEvents and then reads the tables. State kept in the
// window itself, such as an event listener, lasts into the next test unless it is taken off.
class WindowPump : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(window.open("pump test", 320, 200)); }
    static void TearDownTestSuite() { window.close(); }
    // SDL's queue belongs to the process, so this also drains events an earlier test left
    // unpumped.
    void SetUp() override {
        // Whatever the window system queued at opening is not the test's.
        window.pumpEvents(input);
    }

    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on. The other push helpers behave alike.
    static void pushKey(SDL_Scancode scancode, bool repeat) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = scancode;
        e.key.repeat = repeat;
        e.key.down = true;
        ASSERT_TRUE(SDL_PushEvent(&e));
    }
    // The event type and the down field come from one flag, so they cannot disagree.
    static void pushButton(uint8_t button, bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.button = button;
        e.button.down = down;
        e.button.x = x;
        e.button.y = y;
        ASSERT_TRUE(SDL_PushEvent(&e));
    }
    // The relative motion is given apart from the position, so a test can tell summed deltas from
    // a difference of positions.
    static void pushMotion(float x, float y, float dx, float dy) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        ASSERT_TRUE(SDL_PushEvent(&e));
    }
    static void pushWheel(float y) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_WHEEL;
        e.wheel.y = y;
        ASSERT_TRUE(SDL_PushEvent(&e));
    }
    static void pushType(SDL_EventType type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_TRUE(SDL_PushEvent(&e));
    }

    // Static because the suite's set-up and tear-down are static and run outside any fixture
    // object.
    static inline Window window;
    InputState input;
};

TEST_F(WindowPump, OpensACoreContextWithTheEntryPoints) {
    EXPECT_NE(window.sdlWindow, nullptr);
    EXPECT_NE(window.glContext, nullptr);
    ASSERT_NE(glGetString, nullptr);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_GE(version.size(), 3u);
    // Starts at zero so that a query which writes nothing fails the check below.
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    EXPECT_GE(major, 3);
}

TEST_F(WindowPump, KeysPressOnceAndRepeatsAddNothing) {
    pushKey(SDL_SCANCODE_A, false);
    window.pumpEvents(input);
    EXPECT_EQ(input.keysPressed[SDL_SCANCODE_A], 1);
    pushKey(SDL_SCANCODE_A, true);
    window.pumpEvents(input);
    EXPECT_EQ(input.keysPressed[SDL_SCANCODE_A], 0);
    // The first scancode past the table. The whole table is compared with zeros, so an index that
    // was wrapped or clamped into range would show.
    pushKey(static_cast<SDL_Scancode>(kKeyCount), false);
    window.pumpEvents(input);
    uint8_t none[kKeyCount] = {};
    EXPECT_EQ(std::memcmp(input.keysPressed, none, sizeof(none)), 0);
    EXPECT_NE(input.keysHeld, nullptr);
}

TEST_F(WindowPump, ButtonsWithinOnePumpAndOutOfRange) {
    struct Case {
        uint8_t button;
        bool pressed, released, held;
    };
    // A press and release within one pump leaves both flags and nothing held.
    pushButton(SDL_BUTTON_LEFT, true, 10, 20);
    // The release is later in the queue, so its position 12, 22 replaces the press's 10, 20.
    pushButton(SDL_BUTTON_LEFT, false, 12, 22);
    window.pumpEvents(input);
    EXPECT_EQ(input.mousePressed[SDL_BUTTON_LEFT], 1);
    EXPECT_EQ(input.mouseReleased[SDL_BUTTON_LEFT], 1);
    EXPECT_EQ(input.mouseHeld[SDL_BUTTON_LEFT], 0);
    EXPECT_EQ(input.mouseX, 12.0f);
    EXPECT_EQ(input.mouseY, 22.0f);
    // Held carries over; pressed does not.
    pushButton(SDL_BUTTON_RIGHT, true, 0, 0);
    window.pumpEvents(input);
    window.pumpEvents(input);
    EXPECT_EQ(input.mouseHeld[SDL_BUTTON_RIGHT], 1);
    EXPECT_EQ(input.mousePressed[SDL_BUTTON_RIGHT], 0);
    EXPECT_EQ(input.mouseReleased[SDL_BUTTON_LEFT], 0);
    pushButton(SDL_BUTTON_RIGHT, false, 0, 0);
    // Button 6 and above change no table.
    pushButton(6, true, 0, 0);
    window.pumpEvents(input);
    EXPECT_EQ(input.mouseHeld[SDL_BUTTON_RIGHT], 0);
    for (int b = 0; b < kMouseButtonCount; ++b) EXPECT_EQ(input.mousePressed[b], 0) << b;
    EXPECT_EQ(input.mouseHeld[0], 0);
}

TEST_F(WindowPump, MotionWheelTextAndWindowState) {
    std::vector<uint32_t> seen;
    window.eventListener = [&seen](const SDL_Event& e) { seen.push_back(e.type); };
    // The two deltas add up to 6 and 2, while the position is the last one, 101 and 52. The
    // positions differ by just 1 in x, so a delta taken from them would fail.
    pushMotion(100, 50, 3, 0);
    pushMotion(101, 52, 3, 2);
    pushWheel(1.0f);
    pushWheel(-0.5f);
    pushType(SDL_EVENT_WINDOW_FOCUS_LOST);
    pushType(SDL_EVENT_WINDOW_MOUSE_ENTER);
    pushType(SDL_EVENT_QUIT);
    window.pumpEvents(input);
    // The listener refers to a local vector and the window outlives this test, so it must come off
    // before the vector goes.
    window.eventListener = nullptr;
    // SDL gives window coordinates and the input holds pixels: at a density of 2, x would be 202.
    const float density = SDL_GetWindowPixelDensity(window.sdlWindow);
    EXPECT_EQ(input.mouseX, 101.0f * density);
    EXPECT_EQ(input.mouseY, 52.0f * density);
    EXPECT_EQ(input.mouseDeltaX, 6.0f * density);
    EXPECT_EQ(input.mouseDeltaY, 2.0f * density);
    EXPECT_EQ(input.wheel, 0.5f);
    EXPECT_FALSE(input.hasFocus);
    EXPECT_TRUE(input.mouseInWindow);
    EXPECT_TRUE(input.quitRequested);
    // Seven events were pushed; the window system may add its own, hence no exact count.
    EXPECT_GE(seen.size(), 7u);

    // An empty pump clears this pump's tables and keeps the rest.
    input.typedText = "left over";
    window.pumpEvents(input);
    EXPECT_EQ(input.wheel, 0.0f);
    EXPECT_EQ(input.mouseDeltaX, 0.0f);
    EXPECT_TRUE(input.typedText.empty());
    EXPECT_EQ(input.mouseX, 101.0f * density);
    EXPECT_TRUE(input.quitRequested);
    EXPECT_GT(lastFrameHeartbeat(), 0);
    int32_t w = 0, h = 0;
    window.pixelSize(w, h);
    EXPECT_EQ(input.pixelWidth, w);
    EXPECT_EQ(input.pixelHeight, h);
    EXPECT_GT(w, 0);
}

}  // namespace bkn::window_gl_test
