// The scenery props: the map's placed props, the station buildings and the
// trees and rocks scattered over the map.
//
// Index of this file:
// [SECTION] Transforms
// [SECTION] Rebuild
// [SECTION] Scatter

#include "game/game.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Every rebuild scatters from this state, so the same world gets the same props.
constexpr uint32_t kPropScatterSeed = 0x5EED1994u;
// Scattered props stay this far inside the map's edge, metres.
constexpr float kPropScatterInset = 2.0f;
// Ground this far above the water at least, metres.
constexpr float kPropScatterDryAbove = 0.4f;
// More track paint than this keeps the scatter off, 0..1.
constexpr float kPropScatterTrackPaint = 0.2f;
// Room kept round a keep-clear rectangle, and round a station in use, metres.
constexpr float kPropScatterClearMargin = 4.0f;
constexpr float kPropScatterStationClear = 36.0f;
// Scattered props sink a little so that their bases never float on a slope, metres.
constexpr float kPropScatterSink = 0.15f;
// Each prop wanted gets this many tries before the scatter gives up.
constexpr int64_t kPropScatterTries = 40;

// ---------------------------------------------------------------------------
// [SECTION] Transforms
// ---------------------------------------------------------------------------

// A translation, then a turn about the vertical axis; the same as glm::rotate but
// with the deterministic sine and cosine.
glm::mat4 propStandingAt(glm::vec3 position, float yaw) {
    const float c = detCos(yaw), s = detSin(yaw);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(c, 0.0f, -s, 0.0f);
    m[2] = glm::vec4(s, 0.0f, c, 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

// A turn about the local x axis.
glm::mat4 propPitchedBy(float pitch) {
    const float c = detCos(pitch), s = detSin(pitch);
    glm::mat4 m(1.0f);
    m[1] = glm::vec4(0.0f, c, s, 0.0f);
    m[2] = glm::vec4(0.0f, -s, c, 0.0f);
    return m;
}

glm::mat4 propScaledBy(glm::mat4 m, float scale) {
    m[0] *= scale;
    m[1] *= scale;
    m[2] *= scale;
    return m;
}

uint32_t propScatterStep(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float propScatterFrac(uint32_t r) { return float(r & 0xFFFFFFu) / 16777215.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Rebuild
// ---------------------------------------------------------------------------

void Game::rebuildScenery() {
    sceneryProps.clear();
    sceneryScatterState = kPropScatterSeed;
    if (!world) return;
    const Rules& data = world->rules;
    const Terrain& t = world->terrain;

    for (const MapObject& prop : world->decorProps) {
        const ModelDef* model = data.findModel(prop.id);
        if (model == nullptr) continue;  // the data do not hold it: dropped without a word
        glm::mat4 m = propStandingAt({prop.x, t.heightAt(prop.x, prop.z) + prop.lift, prop.z}, prop.yaw);
        if (prop.pitch != 0.0f) m = m * propPitchedBy(prop.pitch);
        if (prop.scale != 1.0f) m = propScaledBy(m, prop.scale);
        sceneryProps.push_back({model, m});
    }

    if (const ModelDef* station = data.findModel(data.railway.StationModel)) {
        for (const RailStation& s : world->stations) {
            if (s.line < 0) continue;
            const glm::vec2 p = s.platform;
            sceneryProps.push_back({station, propStandingAt({p.x, t.heightAt(p.x, p.y), p.y}, s.platformYaw)});
        }
    }

    sceneryScatterState = kPropScatterSeed;
    scatterProps(data.scenery.trees, data.scenery.TreeCount, 0.55f, 0.85f);
    scatterProps(data.scenery.rocks, data.scenery.RockCount, 0.2f, 0.8f);
}

// ---------------------------------------------------------------------------
// [SECTION] Scatter
// ---------------------------------------------------------------------------

void Game::scatterProps(const std::vector<ModelDef*>& models, int32_t count, float lowestNormalY,
                        float highestNormalY) {
    if (!world || models.empty() || count < 1) return;
    const Rules& data = world->rules;
    const Terrain& t = world->terrain;
    const float mapX = float(t.width) * t.cellSize, mapZ = float(t.depth) * t.cellSize;
    const bool painted = !t.paintLayers[0].empty();
    const uint32_t n = uint32_t(models.size());
    const auto [scaleLow, scaleHigh] = data.scenery.ScaleRange;
    uint32_t& state = sceneryScatterState;

    const auto keptClear = [&](float x, float z) {
        for (const std::array<float, 4>& r : world->decorClearances)
            if (std::fabs(x - r[0]) < r[2] + kPropScatterClearMargin &&
                std::fabs(z - r[1]) < r[3] + kPropScatterClearMargin)
                return true;
        for (const RailStation& s : world->stations) {
            if (s.line < 0) continue;
            const float dx = x - s.platform.x, dz = z - s.platform.y;
            if (std::sqrt(dx * dx + dz * dz) < kPropScatterStationClear) return true;
        }
        return false;
    };

    int32_t placed = 0;
    const int64_t tries = kPropScatterTries * int64_t(count);
    for (int64_t i = 0; i < tries && placed < count; ++i) {
        const float x = (mapX - 2.0f * kPropScatterInset) * propScatterFrac(propScatterStep(state)) + kPropScatterInset;
        const float z = (mapZ - 2.0f * kPropScatterInset) * propScatterFrac(propScatterStep(state)) + kPropScatterInset;
        const float normalY = t.groundNormalAt(x, z).y;
        if (normalY < lowestNormalY || normalY > highestNormalY) continue;
        if (t.waterLevelAt(x, z) + kPropScatterDryAbove > t.groundHeightAt(x, z)) continue;
        if (t.isOnDeck(x, z)) continue;
        if (painted && t.paintWeightAt(x, z, 0) > kPropScatterTrackPaint) continue;
        if (keptClear(x, z)) continue;

        const ModelDef* model = models[uint32_t(float(n) * propScatterFrac(propScatterStep(state))) % n];
        const float s = propScatterFrac(propScatterStep(state));
        const float scale = (1.0f - s) * scaleLow + s * scaleHigh;
        const float yaw = propScatterFrac(propScatterStep(state)) * kTwoPi;
        const glm::vec3 at(x, t.reliefHeightAt(reliefLayer, x, z) - kPropScatterSink, z);
        sceneryProps.push_back({model, propScaledBy(propStandingAt(at, yaw), scale)});
        ++placed;
    }
}

}  // namespace bkn
