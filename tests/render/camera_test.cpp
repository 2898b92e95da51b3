/*
 * Cameras are built fresh for each test or case, fed hand-made input and flat terrain through
 * update with a fixed time step, and judged by their public fields, so no window or clock is
 * involved. Focus, distance and tilt are set before the update that turns them into a view. The
 * path tests load small text files from a temporary directory, and the flight test goes through
 * keyframes, startPath, scripted mode and then repeated updates.
 */
#include "render/camera.h"

#include "base/numbers.h"
#include "terrain/terrain.h"
#include "test_support.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

// The sides are cells x cellSize long: at the default 2 m, 512 cells make 1024 m and 2048 make
// 4096 m, from which the expected zoom limits follow.
Terrain flatTerrain(int32_t cells, float cellSize = 2.0f) {
    Terrain t;
    t.width = cells;
    t.depth = cells;
    t.cellSize = cellSize;
    t.heights.assign(size_t(t.vertexCount()), 0.0f);
    return t;
}

// The pointer rests in the exact centre, far from the edges that scroll, so a test sees only the
// input it adds.
InputState windowInput() {
    InputState in;
    in.pixelWidth = 800;
    in.pixelHeight = 600;
    in.mouseX = 400.0f;
    in.mouseY = 300.0f;
    return in;
}

float degrees(float radians) { return radians / kDegreesToRadians; }

TEST(CameraPitch, BasePitchFollowsTheDistance) {
    struct Case {
        float distance;
        float farthest;
        float degrees;
    };
    // Pitch climbs from 38 to 62 degrees between 25 and 160 m, then to 75 at a farther limit, and
    // holds outside that span. The midpoints fit straight lines: 92.5 m gives 50, and 387.2 m,
    // halfway from 160 to 614.4, gives 68.5.
    const Case cases[] = {
        {10.0f, 160.0f, 38.0f},  {25.0f, 160.0f, 38.0f},  {92.5f, 160.0f, 50.0f},
        {160.0f, 160.0f, 62.0f}, {160.0f, 614.4f, 62.0f}, {614.4f, 614.4f, 75.0f},
        {387.2f, 614.4f, 68.5f}, {900.0f, 614.4f, 75.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(degrees(cameraBasePitch(c.distance, c.farthest)), c.degrees, 1e-3f)
            << c.distance << " of " << c.farthest;
}

TEST(CameraPitch, UpdateSetsBasePitchPlusTiltWithinTheModeLimits) {
    const Terrain large = flatTerrain(2048);  // farthest zoom 614.4 m
    struct Case {
        float distance;
        float tilt;
        bool  scripted;
        float pitch;  // radians
    };
    const float far = 614.4f;
    // Tilts of 5 radians overshoot to hit the clamps: 0.14 to 1.45 normally, with the lower end at
    // 0.03 when scripted. The -0.2 case stays inside, at about 1.082 - 0.2 = 0.882.
    const Case cases[] = {
        {25.0f, 0.0f, false, 38.0f * kDegreesToRadians},
        {160.0f, 0.0f, false, 62.0f * kDegreesToRadians},
        {far, 0.0f, false, 75.0f * kDegreesToRadians},
        {25.0f, -5.0f, false, 0.14f},
        {far, 5.0f, false, 1.45f},
        {160.0f, -0.2f, false, 62.0f * kDegreesToRadians - 0.2f},
        {25.0f, -5.0f, true, 0.03f},
        {far, 5.0f, true, 1.45f},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.setScripted(c.scripted);
        cam.focus = {1000.0f, 1000.0f};
        // Both are set alike so that zoom easing can't shift the distance, and with it the base
        // pitch, during the update.
        cam.distance = cam.distanceTarget = c.distance;
        cam.tilt = c.tilt;
        cam.update(windowInput(), large, 0.001f, 1.0f);
        EXPECT_NEAR(cam.pitch, c.pitch, 2e-4f) << c.distance << " tilt " << c.tilt << " scripted " << c.scripted;
    }
}

TEST(CameraPitch, DirectPitchNeverLeavesItsRange) {
    const Terrain t = flatTerrain(2048);
    Camera cam;
    cam.focus = {500.0f, 500.0f};
    bool keys[kKeyCount] = {};
    InputState in = windowInput();
    in.keysHeld = keys;
    // Hold tilt up while zooming out, then tilt down while zooming in.
    for (int frame = 0; frame < 400; ++frame) {
        const bool up = frame < 200;
        keys[SDL_SCANCODE_F] = up;
        keys[SDL_SCANCODE_R] = !up;
        in.wheel = up ? -1.0f : 1.0f;
        cam.update(in, t, 0.05f, 1.0f);
        ASSERT_GE(cam.pitch, 0.14f - 1e-6f) << frame;
        ASSERT_LE(cam.pitch, 1.45f + 1e-6f) << frame;
    }
}

TEST(CameraZoom, WheelStopsAtTheNearestAndFarthestZoom) {
    struct Case {
        int32_t cells;
        float   rangeScale;
        bool    scripted;
        float   wheel;
        float   target;
    };
    // The farthest zoom is 0.15 of the side but at least 160 m: 512 cells give only 153.6, so 160
    // wins. A range scale of 4 doubles 614.4 to 1228.8. The nearest is 25 m, or 6 m when scripted.
    const Case cases[] = {
        {512, 1.0f, false, -100.0f, 160.0f},   // max(1024 x 0.15, 160)
        {512, 1.0f, false, 100.0f, 25.0f},
        {512, 1.0f, true, 100.0f, 6.0f},
        {2048, 1.0f, false, -100.0f, 614.4f},
        {2048, 4.0f, false, -100.0f, 1228.8f},  // sqrt of the range scale
        {512, 0.25f, false, -100.0f, 160.0f},   // a scale below 1 counts as 1
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.setScripted(c.scripted);
        InputState in = windowInput();
        in.wheel = c.wheel;
        cam.update(in, flatTerrain(c.cells), 0.016f, c.rangeScale);
        EXPECT_NEAR(cam.distanceTarget, c.target, 1e-2f) << c.cells << " " << c.wheel;
    }
}

TEST(CameraPan, EdgeScrollingNeedsFocusAndThePointerInside) {
    struct Case {
        bool  hasFocus;
        bool  inWindow;
        float mouseX;
        bool  moves;
    };
    // Each row that must stay still drops one condition: focus, pointer in the window, or pointer
    // near the edge.
    const Case cases[] = {
        {true, true, 3.0f, true},
        {false, true, 3.0f, false},
        {true, false, 3.0f, false},
        {true, true, 400.0f, false},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.focus = {500.0f, 500.0f};
        InputState in = windowInput();
        in.hasFocus = c.hasFocus;
        in.mouseInWindow = c.inWindow;
        in.mouseX = c.mouseX;
        cam.update(in, flatTerrain(512), 0.1f, 1.0f);
        EXPECT_EQ(cam.focus != glm::vec2(500.0f, 500.0f), c.moves) << c.hasFocus << c.inWindow << c.mouseX;
    }
}

TEST(CameraPan, RightClickWithoutAShortDragNeverPans) {
    struct Case {
        float dragX;
        bool  moves;
    };
    // 10 pixels still count as a click; only a longer move starts the drag.
    const Case cases[] = {{0.0f, false}, {9.0f, false}, {10.0f, false}, {11.0f, true}};
    for (const Case& c : cases) {
        Camera cam;
        cam.focus = {500.0f, 500.0f};
        InputState in = windowInput();
        in.mousePressed[3] = 1;
        in.mouseHeld[3] = 1;
        cam.update(in, flatTerrain(512), 0.1f, 1.0f);
        // The press and the move need separate updates: the first sees the button go down at the
        // old position, the second sees it still held with the pointer moved.
        in.mousePressed[3] = 0;
        in.mouseX += c.dragX;
        cam.update(in, flatTerrain(512), 0.1f, 1.0f);
        EXPECT_EQ(cam.focus != glm::vec2(500.0f, 500.0f), c.moves) << c.dragX;
        EXPECT_EQ(cam.dragging, c.moves);
    }
}

TEST(CameraProjection, WorldToScreenAndScreenRay) {
    Camera cam;
    cam.focus = {300.0f, 200.0f};
    // update has to run first, because worldToScreen and screenRay take no window size and the
    // checks read the eye and ground height.
    cam.update(windowInput(), flatTerrain(512), 0.016f, 1.0f);
    glm::vec2 pixel{0.0f};
    ASSERT_TRUE(cam.worldToScreen({300.0f, cam.groundHeight, 200.0f}, pixel));
    EXPECT_NEAR(pixel.x, 400.0f, 1e-2f);
    EXPECT_NEAR(pixel.y, 300.0f, 1e-2f);
    // This is the focus mirrored through the eye, straight behind the view. A bare perspective
    // divide would still yield a pixel there, so the false result matters.
    const glm::vec3 behind = cam.eye + (cam.eye - glm::vec3(300.0f, cam.groundHeight, 200.0f));
    EXPECT_FALSE(cam.worldToScreen(behind, pixel));

    const Ray ray = cam.screenRay(400.0f, 300.0f);
    const glm::vec3 toFocus = glm::normalize(glm::vec3(300.0f, cam.groundHeight, 200.0f) - cam.eye);
    EXPECT_NEAR(glm::dot(ray.direction, toFocus), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    const glm::vec2 right = cam.yawDirection();
    EXPECT_NEAR(right.x, std::cos(cam.yaw), 1e-6f);
    EXPECT_NEAR(right.y, -std::sin(cam.yaw), 1e-6f);
}

TEST(CameraPath, SecondsLinesAndKeyframes) {
    struct Case {
        const char* text;
        bool        loads;
        float       seconds;
        size_t      keyframes;
    };
    // seconds is held to 1..30, and a word in its place keeps the default 5. Blank lines, # lines
    // and words after the fifth number are skipped, while four numbers are too few for a keyframe.
    const Case cases[] = {
        {"seconds 0.5\n1 2 30 90 0\n", true, 1.0f, 1},
        {"seconds 90\n1 2 30 90 0\n", true, 30.0f, 1},
        {"seconds fast\n1 2 30 90 0\n", true, 5.0f, 1},
        {"# shots\n\n1 2 30 90 0 extra words\n3 4 40 0 10\n", true, 5.0f, 2},
        {"1 2 30 90\n", false, 5.0f, 0},
        {"seconds 7\n", false, 7.0f, 0},  // the setting stays though the load fails
        {"", false, 5.0f, 0},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        Camera cam;
        // A failed load must leave this keyframe in place, hence the 1u below; a good load must
        // replace it.
        cam.path = {CameraKeyframe{}};
        const std::string file = dir.write("shots.txt", c.text);
        // The old text must be gone even after a failed load, since these failures carry no
        // message.
        std::string error = "unchanged";
        EXPECT_EQ(cam.loadPath(file, error), c.loads) << c.text;
        EXPECT_EQ(error, "") << c.text;
        EXPECT_FLOAT_EQ(cam.secondsPerShot, c.seconds) << c.text;
        EXPECT_EQ(cam.path.size(), c.loads ? c.keyframes : 1u) << c.text;
    }
    Camera cam;
    std::string error;
    ASSERT_TRUE(cam.loadPath(dir.write("angles.txt", "10 20 30 90 -45\n"), error));
    EXPECT_FLOAT_EQ(cam.path[0].yaw, 90.0f * kDegreesToRadians);
    EXPECT_FLOAT_EQ(cam.path[0].tilt, -45.0f * kDegreesToRadians);
    EXPECT_FALSE(cam.loadPath(dir.str() + "/missing.txt", error));
}

TEST(CameraPath, NumbersThatAreNotFiniteFailTheLoadNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;  // after the file name
    };
    // Blank lines count towards the line number, and -1e99 fails because it is beyond the range of
    // a float.
    const Case cases[] = {
        {"seconds nan\n1 2 30 90 0\n", ":1: 'nan' is not a finite number"},
        {"1 2 30 90 0\n3 4 inf 0 0\n", ":2: 'inf' is not a finite number"},
        {"1 2 30 90 0\n\n3 4 30 0 -1e99\n", ":3: '-1e99' is not a finite number"},
        {"seconds 3\n1 2 30 NaN 0\n", ":2: 'NaN' is not a finite number"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        Camera cam;
        // The distance 50 marks the old path, so the second row shows that a good keyframe read
        // before the bad line is not kept.
        const std::vector<CameraKeyframe> before = {CameraKeyframe{.distance = 50.0f}};
        cam.path = before;
        const std::string file = dir.write("shots.txt", c.text);
        std::string error;
        EXPECT_FALSE(cam.loadPath(file, error)) << c.text;
        EXPECT_EQ(error, file + c.error);
        ASSERT_EQ(cam.path.size(), 1u);
        EXPECT_EQ(cam.path[0].distance, 50.0f);
        EXPECT_TRUE(std::isfinite(cam.secondsPerShot));
    }
}

TEST(CameraPath, FlightEasesThroughEveryKeyframe) {
    const Terrain t = flatTerrain(2048);
    struct Case {
        int   keyframes;
        // A shot takes the default 5 s, so two keyframes end at 5 s and three at 10 s; the check
        // at 7 s shows the camera resting on the last one.
        float checkAt;  // seconds
        float focusX;   // expected
    };
    // Keyframe k stands at x = 100 + 200 k.
    const Case cases[] = {
        {2, 0.0f, 100.0f}, {2, 5.0f, 300.0f}, {2, 7.0f, 300.0f}, {3, 5.0f, 300.0f}, {3, 10.0f, 500.0f},
    };
    for (const Case& c : cases) {
        Camera cam;
        for (int k = 0; k < c.keyframes; ++k)
            cam.path.push_back({.focusX = 100.0f + 200.0f * float(k), .focusZ = 400.0f, .distance = 3.0f});
        ASSERT_TRUE(cam.startPath());
        cam.setScripted(true);
        const int steps = int(std::lround(c.checkAt / 0.01f));
        float firstStep = -1.0f;
        for (int s = 0; s < steps; ++s) {
            cam.update(windowInput(), t, 0.01f, 1.0f);
            if (s == 0) firstStep = glm::length(cam.focus - glm::vec2(100.0f, 400.0f));
        }
        // A zero time step puts the camera on the first keyframe without advancing the flight.
        if (steps == 0) cam.update(windowInput(), t, 0.0f, 1.0f);
        EXPECT_NEAR(cam.focus.x, c.focusX, 0.05f) << c.keyframes << " at " << c.checkAt;
        EXPECT_FLOAT_EQ(cam.distance, 6.0f);  // keyframe distances below 6 m play as 6 m
        if (steps > 0) {
            // At constant speed the first step would cover 200 / 500 = 0.4 m, so less than 0.01 m
            // proves a slow start.
            EXPECT_LT(firstStep, 0.01f);  // starts at rest
        }
        EXPECT_EQ(cam.pathPlaying, c.checkAt < float(c.keyframes - 1) * 5.0f - 0.001f) << c.checkAt;
    }
    Camera one;
    one.path = {CameraKeyframe{}};
    EXPECT_FALSE(one.startPath());
}

TEST(CameraMode, LeavingScriptedModeStopsThePathAndKeepsTheZoomAtLeast25) {
    Camera cam;
    cam.path = {CameraKeyframe{}, CameraKeyframe{}};
    ASSERT_TRUE(cam.startPath());
    cam.setScripted(true);
    // 8 m is allowed when scripted but is below the normal minimum. No update follows, so
    // setScripted(false) itself has to raise the target, stop the path and clear the turning
    // speed.
    cam.distanceTarget = 8.0f;
    cam.yawVelocity = 1.0f;
    cam.setScripted(false);
    EXPECT_FALSE(cam.pathPlaying);
    EXPECT_EQ(cam.distanceTarget, 25.0f);
    EXPECT_EQ(cam.yawVelocity, 0.0f);
}

}  // namespace
}  // namespace bkn
