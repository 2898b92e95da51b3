// The easter-egg window: one top-storey front window of a pitched-roof house,
// picked from the town by a hash of the candidates' positions.

#include "town/easter_egg.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/town_defs.h"
#include "town/civic_buildings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bkn {

namespace {

// Candidates tried before the town is taken to have no window.
constexpr uint32_t kEggTrials = 64;
// A prop nearer than this in front of a window hides it.
constexpr float kEggPropReach = 6.0f;

bool eggCandidate(const TownBuilding& b, uint8_t kind) {
    return b.plot && !b.plot->facades.empty() && kind == kCivicOrdinary && b.roof > 0.0f && b.eaves >= 4.8f &&
           (b.plot->lot == LotGarden || b.plot->lot == LotTerrace);
}

// The offset along the width of the window column nearest the middle: columns
// stand at (1.5 + 3k) x width / l - width / 2 for 1.5 + 3k < l.
float middleColumnOffset(float width) {
    const int32_t columns = std::max(1, roundToInt(width / 3.0f));
    const float   l = float(columns) * 3.0f;
    // The magnitudes fall towards the middle and rise beyond it by about 3 m a
    // column, so only the columns round the middle can be the nearest.
    const int64_t middle = (int64_t(columns) - 1) / 2;
    float         offset = 0.0f;
    bool          first = true;
    for (int64_t k = std::max<int64_t>(0, middle - 1); k <= std::min<int64_t>(columns - 1, middle + 1); ++k) {
        const float o = (1.5f + 3.0f * float(k)) * width / l - width / 2.0f;
        if (first || std::fabs(o) < std::fabs(offset)) offset = o;
        first = false;
    }
    return offset;
}

EasterEggWindow eggWindow(const TownBuilding& b) {
    const int32_t storeys = roundToInt(b.eaves / 3.0f);
    float         storey = b.eaves / float(std::max(1, storeys));
    if (storey < 2.4f || storey > 3.4f) storey = 3.0f;
    const float s = detSin(b.yaw), c = detCos(b.yaw);
    const float o = middleColumnOffset(b.width);
    const float half = b.depth / 2.0f;

    EasterEggWindow window;
    window.found = true;
    window.position = {b.x + s * half + c * o, b.base + b.eaves - storey / 2.0f, b.z + c * half - s * o};
    window.normal = {s, 0.0f, c};
    return window;
}

bool hiddenByProp(const EasterEggWindow& window, std::span<const ClutterInstance> props) {
    for (const ClutterInstance& prop : props) {
        const float dx = prop.x - window.position.x, dz = prop.z - window.position.z;
        if (dx * dx + dz * dz < kEggPropReach * kEggPropReach && dx * window.normal.x + dz * window.normal.z > -0.5f)
            return true;
    }
    return false;
}

}  // namespace

EasterEggWindow pickEasterEgg(std::span<const TownBuilding> buildings, const CivicPlan& plan,
                              std::span<const ClutterInstance> props) {
    std::vector<uint32_t> candidates;
    uint32_t              a = uint32_t(buildings.size()) * 0x9E3779B1u;
    for (size_t i = 0; i < buildings.size(); ++i) {
        const TownBuilding& b = buildings[i];
        const uint8_t       kind = i < plan.kinds.size() ? plan.kinds[i] : uint8_t(kCivicOrdinary);
        if (!eggCandidate(b, kind)) continue;
        candidates.push_back(uint32_t(i));
        // Through int32 first: a position in the map's margins is negative.
        const uint32_t p = uint32_t(truncateToInt(b.z * 4.0f)) * 19349663u;
        const uint32_t q = uint32_t(truncateToInt(b.x * 4.0f)) * 73856093u;
        const uint32_t h = p == q ? 1u : (p ^ q);
        a ^= h + 0x9E3779B9u + (a << 6) + (a >> 2);
    }

    const uint64_t m = candidates.size();
    for (uint64_t k = 0; k < std::min<uint64_t>(kEggTrials, m); ++k) {
        const TownBuilding&   b = buildings[candidates[size_t((k + a) % m)]];
        const EasterEggWindow window = eggWindow(b);
        if (!hiddenByProp(window, props)) return window;
    }
    return {};
}

std::string easterEggLogLine(const EasterEggWindow& window) {
    const float degrees = detAtan2(window.normal.x, window.normal.z) * 57.29578f;
    char        line[160];
    std::snprintf(line, sizeof line, "Town: the easter-egg window at %.0f %.0f (%.1f m up), facing %.0f deg",
                  double(window.position.x), double(window.position.z), double(window.position.y), double(degrees));
    return line;
}

}  // namespace bkn
