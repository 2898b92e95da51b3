/*
 * Turns camera, weather and map settings into the numbers the world passes draw with, without GL
 * calls. The shadow square takes two steps: updateShadowFocus adjusts a focus the caller keeps
 * between frames, then shadowViewProjection builds the matrix from it. Grass chains too: grassGrid
 * picks the cells, and grassRuns turns them into instance ranges that must follow the tuft
 * program's numbering.
 */
#include "render/world_pass_math.h"

// Index
//   [SECTION] Atmosphere
//   [SECTION] Shadow square
//   [SECTION] Grass and precipitation
//   [SECTION] Ground looks
//   [SECTION] World-data checks

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Atmosphere
//-----------------------------------------------------------------------------

AtmosphereValues atmosphereValues(const AtmosphereInputs& in) {
    constexpr float kLn10 = 2.302585f;        // haze reaches nine tenths at hazeEnd
    constexpr float kDriftLength = 1.0594810f; // length of (1, 0.35), the drift's heading
    AtmosphereValues v;
    // The default range gives 2.302585 / 1280, about 0.0018 per metre. The floor of 1 keeps the
    // density finite when the end is not past the start; hazeLift moves the start without changing
    // the density.
    v.haze = {in.hazeStart + in.hazeLift, in.hazeOn ? kLn10 / std::max(1.0f, in.hazeEnd - in.hazeStart) : 0.0f};
    v.weather = {in.wetness, in.snowCover, in.precipKind == 1 ? in.precipAmount : 0.0f, in.time};
    v.clouds = {in.cloudCover, in.cloudScale, in.cloudShadowsOn ? in.cloudShadow : 0.0f, in.cloudAltitude};
    // Dividing by the heading's length makes the drift exactly speed times time long: speed 8 at
    // time 10 gives 80.
    v.cloudDrift = in.cloudSpeed * in.time * glm::vec2(1.0f, 0.35f) / kDriftLength;
    return v;
}

//-----------------------------------------------------------------------------
// [SECTION] Shadow square
//-----------------------------------------------------------------------------

void updateShadowFocus(ShadowFocus& focus, const glm::vec2& mapSize, const glm::mat4& unjitteredViewProj,
                       const glm::vec3& eye) {
    constexpr float kWholeMapUpTo = 1100.0f;  // metres a side the one map-wide square still resolves
    constexpr float kStep = 64.0f;            // the square grows in these steps
    constexpr float kShrinkSlack = 96.0f;     // and shrinks only past this much
    constexpr float kSmallest = 320.0f;
    const float side = std::max(mapSize.x, mapSize.y);
    // Three quarters of the side exceeds a square map's half diagonal (750 against 707 m for 1000
    // m), so the whole map fits however the sun turns the square.
    const float largest = 0.75f * side;
    if (side <= kWholeMapUpTo) {
        focus.centre = mapSize * 0.5f;
        focus.halfExtent = largest;
        return;
    }
    const glm::mat4 inverse = glm::inverse(unjitteredViewProj);
    const glm::vec4 nearPoint = inverse * glm::vec4(0.0f, 0.0f, -1.0f, 1.0f);
    const glm::vec4 farPoint = inverse * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    const glm::vec3 dir = glm::normalize(glm::vec3(farPoint) / farPoint.w - glm::vec3(nearPoint) / nearPoint.w);
    // Distance along the view to the plane y = 0. A view near or above the horizon would meet it
    // very far off or never, so it takes a fixed 400 m. From 100 m up with dir.y = -0.5 it is 200
    // m.
    const float look = dir.y >= -0.05f ? 400.0f : std::min(eye.y / -dir.y, 600.0f);
    const glm::vec2 target(eye.x + dir.x * look, eye.z + dir.z * look);

    const float wanted = std::min(std::max(kSmallest, 2.0f * look + 150.0f), largest);
    // A look of 200 m wants 550, rounded up to 576; the extent then holds until wanted passes 576
    // or drops below 480. That gap stops small camera moves from flipping the size back and forth.
    if (wanted > focus.halfExtent || wanted < focus.halfExtent - kShrinkSlack) {
        focus.halfExtent = std::clamp(std::ceil(wanted / kStep) * kStep, kSmallest, largest);
    }
    // The default centre lies so far away that the first call on a large map takes the target at
    // once.
    if (glm::length(target - focus.centre) > 0.1f * focus.halfExtent) focus.centre = target;
}

// sunDir must be a unit vector pointing towards the sun, since the corner distances are dot
// products with it.
glm::mat4 shadowViewProjection(const ShadowFocus& focus, const glm::vec3& sunDir, int32_t shadowSize) {
    constexpr float kLowest = -10.0f;  // metres: the band of heights the square must hold
    constexpr float kHighest = 60.0f;
    const glm::vec3 centre(focus.centre.x, 0.0f, focus.centre.y);
    const float e = focus.halfExtent;
    // Corners measured along the sun from the square's centre.
    float nearest = 1.0e30f, farthest = -1.0e30f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(((i & 1) ? e : -e), (i & 2) ? kHighest : kLowest, ((i & 4) ? e : -e));
        const float along = glm::dot(corner, sunDir);
        nearest = std::min(nearest, along);
        farthest = std::max(farthest, along);
    }
    // With the sun overhead, farthest is 60 and nearest -10: the eye stands at 80 m, the corners
    // lie 20 to 90 m away, and the planes at 10 and 100 leave 10 m spare at both ends.
    const glm::vec3 lightEye = centre + sunDir * (farthest + 20.0f);
    // lookAt breaks down when up is parallel to the view, so a sun near the zenith switches to the
    // z axis.
    const glm::vec3 up = std::fabs(sunDir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 view = glm::lookAt(lightEye, centre, up);
    glm::mat4 projection = glm::ortho(-e, e, -e, e, 10.0f, farthest - nearest + 30.0f);

    // Snap the world origin to whole texels so edges do not crawl as the square moves.
    const float half = static_cast<float>(shadowSize) * 0.5f;
    const glm::vec4 origin = projection * view * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec2 texel = glm::vec2(origin) * half;
    // An origin at texel 307.25 is shifted by -0.25 / half and lands on 307. The texel grid then
    // stays fixed to the world while the half extent and the sun direction hold still.
    const glm::vec2 offset = (glm::round(texel) - texel) / half;
    projection = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f)) * projection;
    return projection * view;
}

double stillShadowChecksum(int32_t modelGeneration, const std::vector<glm::mat4>& stillInstances) {
    double sum = static_cast<double>(modelGeneration);
    for (const glm::mat4& m : stillInstances) {
        // Unequal weights make trading x for z show: x 10, z 20 adds 28.5, but x 20, z 10 adds
        // 33.9. m[3] is the translation column.
        sum += static_cast<double>(m[3][0]) * 1.31 + static_cast<double>(m[3][2]) * 0.77 +
               static_cast<double>(m[3][1]) + static_cast<double>(m[0][0]);
    }
    return sum;
}

//-----------------------------------------------------------------------------
// [SECTION] Grass and precipitation
//-----------------------------------------------------------------------------

GrassGrid grassGrid(float radius, bool detail) {
    constexpr float kBaseRadius = 60.0f;  // the radius the grid densities are made for
    // Between 60 and 90 m the grid adds cells to hold its spacing; beyond that the spacing grows
    // instead. Radius 120 without detail has 450 cells 0.533 m apart against 0.4 m at radius 60,
    // and widen is the same ratio, 1.33.
    const float w = std::clamp(radius / kBaseRadius, 1.0f, 1.5f);
    GrassGrid g;
    g.cells = static_cast<int32_t>((detail ? 460.0f : 300.0f) * w);
    g.spacing = g.cells > 0 ? 2.0f * radius / static_cast<float>(g.cells) : 0.0f;
    g.widen = std::max(1.0f, (radius / kBaseRadius) / w);
    return g;
}

std::vector<GrassRun> grassRuns(const GrassGrid& grid, glm::vec2 centre, float radius) {
    std::vector<GrassRun> runs;
    const int32_t n = grid.cells;
    const float   spacing = grid.spacing;
    // The negated test also turns away a NaN spacing.
    if (n <= 0 || !(spacing > 0.0f)) return runs;
    // The tuft program's own numbering: instance k is cell (k % n, k / n) from the grid's corner.
    const float baseX = std::floor(centre.x / spacing) - static_cast<float>(n / 2);
    const float baseZ = std::floor(centre.y / spacing) - static_cast<float>(n / 2);
    // A tuft stands anywhere in its cell; a cell of margin keeps float rounding on the safe side.
    const float reach = radius + spacing;
    for (int32_t row = 0; row < n; ++row) {
        const float z0 = (baseZ + static_cast<float>(row)) * spacing;
        const float dz = std::max({z0 - centre.y, centre.y - (z0 + spacing), 0.0f});
        if (dz > reach) continue;
        // Half the circle's chord at the row's nearest edge. With 300 cells of 0.4 m, radius 60
        // and centre (0, 0), row 0 lies 59.6 m off, half is 9.8 m and the run is {124, 52}.
        const float half = std::sqrt(reach * reach - dz * dz);
        // The clamps keep a run inside its own row; past the end, the numbers would belong to the
        // next row.
        const int32_t first = std::max(0, static_cast<int32_t>(std::floor((centre.x - half) / spacing - baseX)) - 1);
        const int32_t last = std::min(n - 1, static_cast<int32_t>(std::floor((centre.x + half) / spacing - baseX)) + 1);
        if (last < first) continue;
        runs.push_back({row * n + first, last - first + 1});
    }
    return runs;
}

std::vector<float> buildGrassTuft() {
    constexpr float kTipHeights[5] = {1.0f, 0.72f, 0.86f, 0.6f, 0.93f};
    constexpr float kRootHalfWidth = 0.032f;
    std::vector<float> v;
    v.reserve(45);
    for (int i = 0; i < 5; ++i) {
        // 2.5133 radians is 144 degrees, so the five blades go twice round and end up 72 degrees
        // apart.
        const float a = 0.3f + 2.5133f * static_cast<float>(i);
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float lean = (i % 2 == 1) ? 0.04f : 0.0f;
        const float t = 0.08f + 0.05f * static_cast<float>(i % 3);
        const float blade[9] = {-lean * s - kRootHalfWidth * c, 0.0f, lean * c - kRootHalfWidth * s,
                                kRootHalfWidth * c - lean * s,  0.0f, kRootHalfWidth * s + lean * c,
                                -(t + lean) * s,               kTipHeights[i], (t + lean) * c};
        v.insert(v.end(), blade, blade + 9);
    }
    return v;
}

PrecipitationBox precipitationBox(int32_t kind, float amount, float wind, const glm::vec3& focus,
                                  float cameraDistance, const glm::vec3& eye) {
    PrecipitationBox box;
    box.snow = kind == 2;
    const float side = std::clamp(1.6f * cameraDistance, 70.0f, 260.0f);
    const float bottom = focus.y - 15.0f;
    const float top = std::max(focus.y + 40.0f, eye.y + 10.0f);
    box.centre = {0.7f * focus.x + 0.3f * eye.x, (top + bottom) * 0.5f, 0.7f * focus.z + 0.3f * eye.z};
    box.size = {side, top - bottom, side};
    box.fall = {0.94f * wind, box.snow ? -1.4f : -9.0f, 0.34f * wind};
    const float cap = box.snow ? 40000.0f : 60000.0f;
    const float density = box.snow ? 0.012f : 0.02f;  // per cubic metre at full amount
    // Camera distance 50 gives a side of 80; with the focus at height 0 and the eye at 20 the box
    // is 55 m high, so full rain counts 352000 x 0.02 = 7040. The cap bounds the count for large
    // boxes.
    box.count = static_cast<int32_t>(std::min(cap, (top - bottom) * side * side * amount * density));
    return box;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground looks
//-----------------------------------------------------------------------------

int32_t groundLayerSize(int32_t grassSize) { return std::clamp(grassSize, 256, 2048); }

std::vector<int32_t> groundVariantSlots(const std::vector<int32_t>& variantGrounds) {
    std::array<int32_t, 5> counts{};
    std::vector<int32_t> slots;
    slots.reserve(variantGrounds.size());
    for (const int32_t g : variantGrounds) {
        // Each ground from 0 to 4 owns three slots, so {0, 2, 0, 0, 0} gives {0, 6, 1, 2, -1}.
        // Pushing -1 for a skipped variant keeps the result parallel to the input.
        if (g < 0 || g > 4 || counts[static_cast<size_t>(g)] >= 3) {
            slots.push_back(-1);
            continue;
        }
        slots.push_back(g * 3 + counts[static_cast<size_t>(g)]++);
    }
    return slots;
}

//-----------------------------------------------------------------------------
// [SECTION] World-data checks
//-----------------------------------------------------------------------------

bool texelsMatch(int32_t width, int32_t height, size_t count) {
    // The 64-bit product cannot wrap for two positive 32-bit sides, and testing the signs first
    // keeps a negative side from turning into a huge unsigned one.
    return width > 0 && height > 0 &&
           static_cast<uint64_t>(count) == static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

bool rectInside(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, int32_t height) {
    // The sums are widened so that an x near the 32-bit limit cannot overflow and pass.
    return w > 0 && h > 0 && x >= 0 && y >= 0 && static_cast<int64_t>(x) + w <= width &&
           static_cast<int64_t>(y) + h <= height;
}

bool aerialSizeAllowed(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kAerialMaxSide && height <= kAerialMaxSide;
}

glm::vec3 aerialMeanColour(const std::vector<uint8_t>& rgba) {
    constexpr size_t kStride = 28;  // every seventh RGBA pixel
    if (rgba.empty()) return glm::vec3(0.0f);
    glm::dvec3 sum(0.0);
    for (size_t i = 0; i + 2 < rgba.size(); i += kStride) {
        for (int c = 0; c < 3; ++c) sum[c] += std::pow(static_cast<double>(rgba[i + c]) / 255.0, 2.2);
    }
    // Rounds up to match the loop's count: 64 bytes are sampled at 0, 28 and 56, and (64 + 27) /
    // 28 is 3. The empty case returned earlier, so this is never 0.
    const double samples = static_cast<double>((rgba.size() + kStride - 1) / kStride);
    return glm::vec3(sum / samples);
}

}  // namespace bkn
