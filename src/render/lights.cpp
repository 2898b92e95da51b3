/*
 * Ranks the queued effect lights for the lit programs and, separately, bakes the standing lamps
 * into a texel map. The two paths share no state. The effect path scores lights against the
 * camera, copies the best into fixed arrays and empties the queue, so it has to be filled again
 * before the next call. The bake sizes a grid from the map, adds up each lamp's light in the
 * texels it reaches, then widens only the lamp heights.
 */
#include "render/lights.h"

#include "base/numbers.h"

#include <algorithm>
#include <cmath>

namespace bkn {

// A light of brightness 2 and radius 10 scores 20 at the camera, 10 at 80 m and 5 at 240 m.
float lightImportance(const glm::vec3& camera, const EffectLight& light) {
    const float brightest = std::max(light.red, std::max(light.green, light.blue));
    const glm::vec3 d = glm::vec3(light.x, light.y, light.z) - camera;
    return brightest * light.radius / (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 80.0f + 1.0f);
}

void chooseLights(std::vector<EffectLight>& pending, const glm::vec3& camera, ChosenLights& chosen) {
    // With 8 or fewer the queue order stands; beyond that only the first 8 places need sorting.
    if (pending.size() > size_t(kMaxEffectLights)) {
        std::partial_sort(pending.begin(), pending.begin() + kMaxEffectLights, pending.end(),
                          [&camera](const EffectLight& a, const EffectLight& b) {
                              return lightImportance(camera, a) > lightImportance(camera, b);
                          });
    }
    chosen.count = int32_t(std::min(pending.size(), size_t(kMaxEffectLights)));
    for (int32_t i = 0; i < chosen.count; ++i) {
        const EffectLight& l = pending[size_t(i)];
        chosen.positions[i] = {l.x, l.y, l.z, l.radius};
        chosen.colours[i] = {l.red, l.green, l.blue};
    }
    pending.clear();
}

NightLightMap bakeNightLights(const std::vector<NightLight>& lights, float mapWidth, float mapDepth) {
    NightLightMap map;
    if (lights.empty()) return map;
    // 2 m texels up to a 2048 m map, coarser beyond; never more than 1024 a side.
    const float larger = std::max(mapWidth, mapDepth);
    // A 1000 m map gets 500 texels on its longer side, a 20 m map the minimum of 16.
    const int32_t n = std::clamp(truncateToInt(larger * 0.5f), 16, 1024);
    const float cell = larger / float(n);
    // Counts are whole, so the cell is then recomputed per axis to fit the map exactly: 3072 x
    // 1000 m gives cells of 3 m, 333 rows and a cellZ of about 3.003 m.
    map.columns = std::max(1, roundToInt(mapWidth / cell));
    map.rows = std::max(1, roundToInt(mapDepth / cell));
    const float cellX = mapWidth / float(map.columns);
    const float cellZ = mapDepth / float(map.rows);
    map.texels.assign(size_t(map.columns) * size_t(map.rows), glm::vec4(0.0f, 0.0f, 0.0f, kNoLampHeight));

    for (const NightLight& l : lights) {
        const float r = l.radius;
        // The lamp's square of reach, clipped to the grid, so a lamp near or past the edge writes
        // only to real texels.
        const int32_t row0 = std::max(0, truncateToInt((l.z - r) / cellZ));
        const int32_t row1 = std::min(map.rows - 1, truncateToInt((l.z + r) / cellZ));
        const int32_t col0 = std::max(0, truncateToInt((l.x - r) / cellX));
        const int32_t col1 = std::min(map.columns - 1, truncateToInt((l.x + r) / cellX));
        for (int32_t row = row0; row <= row1; ++row) {
            for (int32_t col = col0; col <= col1; ++col) {
                const float dx = (float(col) + 0.5f) * cellX - l.x;
                const float dz = (float(row) + 0.5f) * cellZ - l.z;
                const float e = std::sqrt(dx * dx + dz * dz);
                // Also skips a lamp of radius 0 before the division by r below.
                if (!(e < r)) continue;
                // Falls smoothly to 0 at the radius: halfway out q is 0.75 and k is 0.5625.
                const float q = 1.0f - (e / r) * (e / r);
                const float k = q * q;
                glm::vec4& t = map.texels[size_t(row) * size_t(map.columns) + size_t(col)];
                t.r += l.red * k;
                t.g += l.green * k;
                t.b += l.blue * k;
                t.a = std::max(t.a, l.y);
            }
        }
    }

    // Spread the lamp heights three texels, so walls just outside the lit
    // texels still know the lamps are below them.
    std::vector<float> previous(map.texels.size());
    // Each pass reads a copy of the heights; reading the live ones would carry a height right
    // across the map in one pass. The light in rgb does not spread.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < map.texels.size(); ++i) previous[i] = map.texels[i].a;
        for (int32_t row = 0; row < map.rows; ++row) {
            for (int32_t col = 0; col < map.columns; ++col) {
                const size_t i = size_t(row) * size_t(map.columns) + size_t(col);
                float a = previous[i];
                if (col > 0) a = std::max(a, previous[i - 1]);
                if (col + 1 < map.columns) a = std::max(a, previous[i + 1]);
                if (row > 0) a = std::max(a, previous[i - size_t(map.columns)]);
                if (row + 1 < map.rows) a = std::max(a, previous[i + size_t(map.columns)]);
                map.texels[i].a = a;
            }
        }
    }
    return map;
}

}  // namespace bkn
