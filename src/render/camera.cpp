// Index of this file:
// [SECTION] Input helpers
// [SECTION] Update
// [SECTION] Scripted mode
// [SECTION] Projection queries
// [SECTION] Paths

#include "render/camera.h"

#include "base/file_read.h"
#include "base/ini.h"
#include "base/numbers.h"
#include "terrain/terrain.h"

#include <SDL3/SDL_scancode.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bkn {

namespace {

constexpr int kMiddleButton = 2;
constexpr int kRightButton  = 3;

// Closest the wheel zooms in each mode, metres.
constexpr float kDirectNearest   = 25.0f;
constexpr float kScriptedNearest = 6.0f;
// Highest pitch in either mode; the lowest depends on the mode.
constexpr float kHighestPitch       = 1.45f;
constexpr float kDirectLowestPitch  = 0.14f;
constexpr float kScriptedLowestPitch = 0.03f;


//-----------------------------------------------------------------------------
// [SECTION] Input helpers
//-----------------------------------------------------------------------------

bool held(const InputState& input, int scancode) {
    return input.keysHeld != nullptr && scancode >= 0 && scancode < kKeyCount && input.keysHeld[scancode];
}

bool pressed(const InputState& input, int scancode) {
    return scancode >= 0 && scancode < kKeyCount && input.keysPressed[scancode] != 0;
}

struct PanInput {
    float forward = 0.0f;
    float right   = 0.0f;
};

PanInput keyPan(const InputState& input) {
    PanInput pan;
    if (held(input, SDL_SCANCODE_W) || held(input, SDL_SCANCODE_UP)) pan.forward += 1.0f;
    if (held(input, SDL_SCANCODE_S) || held(input, SDL_SCANCODE_DOWN)) pan.forward -= 1.0f;
    if (held(input, SDL_SCANCODE_D) || held(input, SDL_SCANCODE_RIGHT)) pan.right += 1.0f;
    if (held(input, SDL_SCANCODE_A) || held(input, SDL_SCANCODE_LEFT)) pan.right -= 1.0f;
    return pan;
}

bool tiltDownHeld(const InputState& input) {
    return held(input, SDL_SCANCODE_R) || held(input, SDL_SCANCODE_PAGEUP);
}
bool tiltUpHeld(const InputState& input) {
    return held(input, SDL_SCANCODE_F) || held(input, SDL_SCANCODE_PAGEDOWN);
}

// The right-button drag pans faster the farther it is dragged; a click that
// never passes 10 pixels does not pan at all.
void applyDrag(Camera& camera, const InputState& input, PanInput& pan) {
    if (input.mousePressed[kRightButton]) {
        camera.dragStart = {input.mouseX, input.mouseY};
        camera.dragging = false;
    }
    if (!input.mouseHeld[kRightButton]) return;
    const glm::vec2 offset = glm::vec2(input.mouseX, input.mouseY) - camera.dragStart;
    if (glm::length(offset) > 10.0f) camera.dragging = true;
    if (!camera.dragging) return;
    pan.right += offset.x / 120.0f;
    pan.forward += -offset.y / 120.0f;
}

// Ground direction of the pan input, before any speed.
glm::vec2 panDirection(const PanInput& pan, float yaw) {
    return pan.right * glm::vec2(std::cos(yaw), -std::sin(yaw)) + pan.forward * glm::vec2(-std::sin(yaw), -std::cos(yaw));
}

float groundOrWater(const Terrain& terrain, float x, float z) {
    return std::max(terrain.waterLevelAt(x, z), terrain.heightAt(x, z));
}

}  // namespace

float catmullRom(float p0, float p1, float p2, float p3, float t) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
}

float cameraFarthestZoom(const Camera& camera, float largerSideMetres, float rangeScale) {
    return std::max(largerSideMetres * camera.zoomOutFactor, camera.zoomOutMin) * std::sqrt(std::max(1.0f, rangeScale));
}

float cameraBasePitch(float distance, float farthest) {
    const float a = clampUnit((distance - 25.0f) / 135.0f);
    const float b = farthest > 160.0f ? clampUnit((distance - 160.0f) / (farthest - 160.0f)) : 0.0f;
    return (38.0f + 24.0f * a + 13.0f * b) * kDegreesToRadians;
}

//-----------------------------------------------------------------------------
// [SECTION] Update
//-----------------------------------------------------------------------------

void Camera::update(const InputState& input, const Terrain& terrain, float dt, float rangeScale) {
    viewportWidth = input.pixelWidth;
    viewportHeight = input.pixelHeight;
    const float farthest = cameraFarthestZoom(*this, terrain.longestSide(), rangeScale);

    if (scripted) {
        updateScripted(input, dt, farthest);
    } else {
        if (held(input, SDL_SCANCODE_Q)) yaw += 1.6f * dt;
        if (held(input, SDL_SCANCODE_E)) yaw -= 1.6f * dt;
        if (tiltDownHeld(input)) tilt -= 0.8f * dt;
        if (tiltUpHeld(input)) tilt += 0.8f * dt;
        if (pressed(input, SDL_SCANCODE_HOME)) tilt = 0.0f;
        if (input.mouseHeld[kMiddleButton]) {
            yaw -= input.mouseDeltaX * 0.006f;
            tilt += input.mouseDeltaY * 0.004f;
        }
        distanceTarget = std::min(farthest, std::max(kDirectNearest, distanceTarget * std::pow(0.87f, input.wheel)));
        distance += (distanceTarget - distance) * (1.0f - std::exp(-12.0f * dt));

        PanInput pan = keyPan(input);
        if (input.hasFocus && input.mouseInWindow) {
            // Edge scrolling within 6 pixels of the window's sides.
            if (input.mouseX <= 6.0f) pan.right = -1.0f;
            if (input.mouseX >= float(viewportWidth) - 6.0f) pan.right = 1.0f;
            if (input.mouseY <= 6.0f) pan.forward = 1.0f;
            if (input.mouseY >= float(viewportHeight) - 6.0f) pan.forward = -1.0f;
        }
        applyDrag(*this, input, pan);
        focus += panDirection(pan, yaw) * 1.1f * distance * dt;
    }

    focus = terrain.clampToMap(focus.x, focus.y, 10.0f);

    float ground = 0.0f;
    if (smoothGround) {
        for (const float oz : {-25.0f, 0.0f, 25.0f}) {
            for (const float ox : {-25.0f, 0.0f, 25.0f}) {
                const glm::vec2 p = terrain.clampToMap(focus.x + ox, focus.y + oz, 0.0f);
                ground += groundOrWater(terrain, p.x, p.y);
            }
        }
        ground /= 9.0f;
    } else {
        ground = groundOrWater(terrain, focus.x, focus.y);
    }
    const float rate = smoothGround ? 0.5f : (scripted ? 2.0f : 6.0f);
    groundHeight += (ground - groundHeight) * (1.0f - std::exp(-rate * dt));

    const float base = cameraBasePitch(distance, farthest);
    const float lowest = scripted ? kScriptedLowestPitch : kDirectLowestPitch;
    tilt = std::min(kHighestPitch - base, std::max(lowest - base, tilt));
    pitch = base + tilt;

    float lookHeight = groundHeight;
    // Close up in a scripted flight the camera looks a little above the ground.
    if (scripted) lookHeight += 2.5f * clampUnit((40.0f - distance) / 34.0f);

    eye = {focus.x + std::sin(yaw) * std::cos(pitch) * distance, lookHeight + std::sin(pitch) * distance,
           focus.y + std::cos(yaw) * std::cos(pitch) * distance};

    const glm::vec2 under = terrain.clampToMap(eye.x, eye.z, 0.0f);
    const float floor = std::max(-1.2f, terrain.heightAt(under.x, under.y)) + (scripted ? 1.5f : 8.0f);
    eye.y = std::max(eye.y, floor);

    glm::vec3 shakeOffset{0.0f};
    if (shake > 0.01f) {
        shakeTime += dt;
        const float t = shakeTime;
        shakeOffset = glm::vec3(std::sin(61.0f * t), std::sin(47.0f * t + 1.3f), std::sin(53.0f * t + 2.1f)) * shake;
        eye += shakeOffset;
        shake *= std::exp(-4.0f * dt);
    }

    const glm::vec3 target = glm::vec3(focus.x, lookHeight, focus.y) + shakeOffset * 0.5f;
    const glm::mat4 view = glm::lookAtRH(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const float aspect = float(viewportWidth) / float(std::max(1, viewportHeight));
    const glm::mat4 projection = glm::perspectiveRH_NO(45.0f * kDegreesToRadians, aspect, 1.0f, 6000.0f);
    viewProj = projection * view;
    invViewProj = glm::inverse(viewProj);
}

//-----------------------------------------------------------------------------
// [SECTION] Scripted mode
//-----------------------------------------------------------------------------

void Camera::updateScripted(const InputState& input, float dt, float farthest) {
    const size_t n = path.size();
    if (pathPlaying && n < 2) pathPlaying = false;
    if (pathPlaying) {
        pathTime += dt;
        const float span = float(n - 1);
        const float u = std::min(1.0f, pathTime / (span * secondsPerShot));
        const float s = (3.0f - 2.0f * u) * u * u * span;  // eased over the whole flight
        const size_t i = std::min(n - 2, size_t(std::max(0.0f, std::floor(s))));
        const float t = s - float(i);
        const CameraKeyframe& k0 = path[i == 0 ? 0 : i - 1];
        const CameraKeyframe& k1 = path[i];
        const CameraKeyframe& k2 = path[i + 1];
        const CameraKeyframe& k3 = path[std::min(i + 2, n - 1)];
        focus.x = catmullRom(k0.focusX, k1.focusX, k2.focusX, k3.focusX, t);
        focus.y = catmullRom(k0.focusZ, k1.focusZ, k2.focusZ, k3.focusZ, t);
        distance = std::max(kScriptedNearest, catmullRom(k0.distance, k1.distance, k2.distance, k3.distance, t));
        distanceTarget = distance;
        yaw = catmullRom(k0.yaw, k1.yaw, k2.yaw, k3.yaw, t);
        tilt = catmullRom(k0.tilt, k1.tilt, k2.tilt, k3.tilt, t);
        panVelocity = glm::vec2(0.0f);
        yawVelocity = 0.0f;
        tiltVelocity = 0.0f;
        if (u >= 1.0f) pathPlaying = false;
        return;
    }

    const float k = 1.0f - std::exp(-2.5f * dt);
    PanInput pan = keyPan(input);
    const float turn = (held(input, SDL_SCANCODE_Q) ? 1.0f : 0.0f) - (held(input, SDL_SCANCODE_E) ? 1.0f : 0.0f);
    const float tiltInput = (tiltUpHeld(input) ? 1.0f : 0.0f) - (tiltDownHeld(input) ? 1.0f : 0.0f);
    if (pressed(input, SDL_SCANCODE_HOME)) tilt = 0.0f;
    if (input.mouseHeld[kMiddleButton]) {
        yaw -= input.mouseDeltaX * 0.003f;
        tilt += input.mouseDeltaY * 0.002f;
    }
    applyDrag(*this, input, pan);
    panVelocity = panVelocity * (1.0f - k) + panDirection(pan, yaw) * distance * 0.45f * k;
    yawVelocity = yawVelocity * (1.0f - k) + turn * 0.5f * k;
    tiltVelocity = tiltVelocity * (1.0f - k) + tiltInput * 0.3f * k;
    focus += panVelocity * dt;
    yaw += yawVelocity * dt;
    tilt += tiltVelocity * dt;
    distanceTarget = std::min(farthest, std::max(kScriptedNearest, distanceTarget * std::pow(0.93f, input.wheel)));
    distance = distance * (1.0f - k) + distanceTarget * k;
}

void Camera::setScripted(bool on) {
    scripted = on;
    panVelocity = glm::vec2(0.0f);
    yawVelocity = 0.0f;
    tiltVelocity = 0.0f;
    if (!on) {
        pathPlaying = false;
        distanceTarget = std::max(distanceTarget, kDirectNearest);
    }
}

bool Camera::startPath() {
    if (path.size() < 2) return false;
    pathPlaying = true;
    pathTime = 0.0f;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Projection queries
//-----------------------------------------------------------------------------

Ray Camera::screenRay(float px, float py) const {
    const float nx = 2.0f * px / float(viewportWidth) - 1.0f;
    const float ny = 1.0f - 2.0f * py / float(viewportHeight);
    const glm::vec4 nearPoint = invViewProj * glm::vec4(nx, ny, -1.0f, 1.0f);
    const glm::vec4 farPoint = invViewProj * glm::vec4(nx, ny, 1.0f, 1.0f);
    const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

bool Camera::worldToScreen(const glm::vec3& point, glm::vec2& pixel) const {
    const glm::vec4 c = viewProj * glm::vec4(point, 1.0f);
    if (c.w <= 0.0f) return false;
    pixel = {(c.x / c.w + 1.0f) * 0.5f * float(viewportWidth), (1.0f - c.y / c.w) * 0.5f * float(viewportHeight)};
    return true;
}

glm::vec2 Camera::yawDirection() const { return {std::cos(yaw), -std::sin(yaw)}; }

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

enum class NumberRead { None, Finite, NotFinite };

// One number after optional white space, as a scanf "%f" takes it, without
// the locale; `text` gets the characters read. A value too large for a float
// counts as not finite.
NumberRead readNumber(std::string_view line, size_t& at, float& value, std::string_view& text) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const size_t start = at;
    size_t p = at;
    bool negative = false;
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) negative = line[p++] == '-';
    if (p >= line.size() || line[p] == '+' || line[p] == '-') return NumberRead::None;
    float v = 0.0f;
    const auto r = std::from_chars(line.data() + p, line.data() + line.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return NumberRead::None;
    at = size_t(r.ptr - line.data());
    text = line.substr(start, at - start);
    if (r.ec == std::errc::result_out_of_range) {
        double d = 0.0;
        std::from_chars(line.data() + p, r.ptr, d, std::chars_format::general);
        if (std::fabs(d) >= 1.0) return NumberRead::NotFinite;
        v = 0.0f;  // too small: rounds to zero as scanf does
    }
    value = negative ? -v : v;
    return std::isfinite(value) ? NumberRead::Finite : NumberRead::NotFinite;
}

std::string notFinite(const std::string& file, int line, std::string_view text) {
    return file + ":" + std::to_string(line) + ": '" + escapeControlBytes(text) + "' is not a finite number";
}

}  // namespace

bool Camera::loadPath(const std::string& file, std::string& error) {
    error.clear();
    std::string bytes;
    std::string readError;
    if (!readRegularFile(file, bytes, readError)) return false;

    std::vector<CameraKeyframe> read;
    int lineNumber = 0;
    size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        size_t lineEnd = bytes.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = bytes.size();
        const std::string_view line(bytes.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++lineNumber;

        size_t at = 0;
        float value = 0.0f;
        std::string_view text;
        if (line.size() >= 7 && line.substr(0, 7) == "seconds") {
            while (at < line.size() && !isBlank(line[at])) ++at;  // the word itself
            const NumberRead r = readNumber(line, at, value, text);
            if (r == NumberRead::NotFinite) {
                error = notFinite(file, lineNumber, text);
                return false;
            }
            if (r == NumberRead::Finite) secondsPerShot = std::min(30.0f, std::max(1.0f, value));
            continue;
        }

        float numbers[5] = {};
        int count = 0;
        for (; count < 5; ++count) {
            const NumberRead r = readNumber(line, at, numbers[count], text);
            if (r == NumberRead::None) break;
            if (r == NumberRead::NotFinite) {
                error = notFinite(file, lineNumber, text);
                return false;
            }
        }
        if (count < 5) continue;  // not a keyframe line: comments and blanks pass quietly
        read.push_back({.focusX = numbers[0],
                        .focusZ = numbers[1],
                        .distance = numbers[2],
                        .yaw = numbers[3] * kDegreesToRadians,
                        .tilt = numbers[4] * kDegreesToRadians});
    }
    if (read.empty()) return false;
    path = std::move(read);
    pathPlaying = false;
    return true;
}

}  // namespace bkn
