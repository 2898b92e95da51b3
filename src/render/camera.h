#pragma once
// The strategy camera: looks down at a ground point from a distance, turns,
// tilts, zooms, pans, keeps above the ground, shakes, and flies scripted
// paths of keyframes read from a camera path file.

#include "render/input_state.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace bkn {

struct Terrain;

// One shot of a path; angles in radians.
struct CameraKeyframe {
    float focusX   = 0.0f;
    float focusZ   = 0.0f;
    float distance = 0.0f;
    float yaw      = 0.0f;
    float tilt     = 0.0f;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

struct Camera {
    float                       zoomOutFactor  = 0.15f;   // farthest zoom as a share of the larger map side
    float                       zoomOutMin     = 160.0f;  // the farthest zoom is never below this, metres
    bool                        scripted       = false;
    glm::vec2                   panVelocity{0.0f};        // m/s, scripted mode
    float                       yawVelocity    = 0.0f;    // rad/s, scripted mode
    float                       tiltVelocity   = 0.0f;    // rad/s, scripted mode
    std::vector<CameraKeyframe> path;
    bool                        pathPlaying    = false;
    float                       pathTime       = 0.0f;    // seconds since playback started
    float                       secondsPerShot = 5.0f;
    glm::vec2                   focus{0.0f};              // ground point looked at (x, z)
    float                       shake          = 0.0f;    // amplitude, metres
    float                       shakeTime      = 0.0f;
    bool                        smoothGround   = false;
    float                       groundHeight   = 0.0f;    // smoothed ground or water under the focus
    float                       yaw            = 0.78539819f;  // pi / 4
    float                       distance       = 80.0f;
    float                       distanceTarget = 80.0f;
    float                       tilt           = 0.0f;    // added to the distance's base pitch
    float                       pitch          = 0.0f;    // eye elevation above the look point
    glm::vec2                   dragStart{0.0f};
    bool                        dragging       = false;
    int32_t                     viewportWidth  = 1;
    int32_t                     viewportHeight = 1;
    glm::vec3                   eye{0.0f};
    glm::mat4                   viewProj{1.0f};
    glm::mat4                   invViewProj{1.0f};

    // One frame; rangeScale is the rules' RangeScale, handed in by the owner.
    void      update(const InputState& input, const Terrain& terrain, float dt, float rangeScale);
    // The scripted step inside update; farthest is the farthest zoom.
    void      updateScripted(const InputState& input, float dt, float farthest);
    Ray       screenRay(float px, float py) const;
    // False when the point is at or behind the eye plane.
    bool      worldToScreen(const glm::vec3& point, glm::vec2& pixel) const;
    glm::vec2 yawDirection() const;
    // True when at least one keyframe was read. A number that is not finite
    // fails the load and names the line in error; otherwise error is left empty.
    bool      loadPath(const std::string& file, std::string& error);
    bool      startPath();
    void      setScripted(bool on);
};

// Farthest zoom for a map of the given larger side in metres.
float cameraFarthestZoom(const Camera& camera, float largerSideMetres, float rangeScale);
// Base pitch in radians at a distance, before the tilt.
float cameraBasePitch(float distance, float farthest);

float catmullRom(float p0, float p1, float p2, float p3, float t);

}  // namespace bkn
