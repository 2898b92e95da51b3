// The match world's construction, its seats, alliances and start spots, and
// which props are road tiles' models.

#include "sim/match_world.h"

#include "data/rules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

MatchWorld::MatchWorld(const Rules& rulesIn) : rules(rulesIn) {}

int32_t MatchWorld::seatsInPlay() const {
    // The count comes from set-ups, replays and peers: never past the eight seat records.
    return std::clamp(playerCount, 1, kSeatCount);
}

std::vector<glm::vec2> MatchWorld::startSpots() const {
    return std::vector<glm::vec2>(starts.begin(), starts.begin() + seatsInPlay());
}

std::array<uint8_t, 8> MatchWorld::alliances() const {
    if (const Alliances* a = registry.ctx().find<Alliances>()) return a->group;
    return Alliances{}.group;
}

void MatchWorld::updateAlliances() {
    const int32_t n = seatsInPlay();
    Alliances     a;
    for (int32_t i = 1; i < n; ++i) {
        const int32_t team = seats[static_cast<size_t>(i)].team;
        if (team < 0) continue;
        for (int32_t j = 0; j < i; ++j) {
            if (seats[static_cast<size_t>(j)].team == team) {
                a.group[static_cast<size_t>(i)] = static_cast<uint8_t>(j);
                break;
            }
        }
    }
    registry.ctx().insertOrAssign(a);
    for (size_t i = 0; i < 8; ++i) fog.teamOf[i] = static_cast<int8_t>(a.group[i]);
}

bool MatchWorld::areEnemies(int32_t a, int32_t b) const {
    if (a < 0 || b < 0 || a == b || a >= kSeatCount || b >= kSeatCount) return false;
    const auto groups = alliances();
    return groups[static_cast<size_t>(a)] != groups[static_cast<size_t>(b)];
}

bool MatchWorld::sameSide(int32_t a, int32_t b) const {
    if (a == b) return true;
    if (a < 0 || b < 0 || a >= kSeatCount || b >= kSeatCount) return false;
    const auto groups = alliances();
    return groups[static_cast<size_t>(a)] == groups[static_cast<size_t>(b)];
}

ComputerPlayer* MatchWorld::findAiState(int32_t seat) {
    for (ComputerPlayer& p : computerPlayers)
        if (p.seat == seat) return &p;
    return nullptr;
}

glm::vec2 defaultStartSpot(float width, float depth, int32_t seat) {
    const float smaller = std::min(width, depth);
    // Insets grow with the map, so bases on large maps keep off the rim.
    const float c       = smaller >= 700.0f ? 100.0f : smaller >= 400.0f ? 84.0f : 60.0f;
    const glm::vec2 spots[8] = {
        {c, c},           {width - c, depth - c}, {width - c, c},          {c, depth - c},
        {width / 2.0f, c}, {width / 2.0f, depth - c}, {width - c, depth / 2.0f}, {c, depth / 2.0f},
    };
    return spots[std::clamp(seat, 0, 7)];
}

glm::vec2 startSpotOrDefault(const MapDef& map, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < map.starts.size())
        return {map.starts[static_cast<size_t>(index)].x, map.starts[static_cast<size_t>(index)].z};
    const float width = static_cast<float>(map.widthCells) * 2.0f;
    const float depth = map.depthCells > 0 ? static_cast<float>(map.depthCells) * 2.0f : width;
    return defaultStartSpot(width, depth, index);
}

bool MatchWorld::isRoadTileProp(const MapObject& prop) const {
    // A road tile's model stands exactly at the tile's centre; 0.01 m allows for rounding.
    // The square root rather than hypot: IEEE fixes its bits, the C library its hypot.
    constexpr float kSameSpot = 0.01f;
    return std::any_of(decorClearances.begin(), decorClearances.end(), [&](const std::array<float, 4>& tile) {
        const float dx = prop.x - tile[0], dz = prop.z - tile[1];
        return std::sqrt(dx * dx + dz * dz) < kSameSpot;
    });
}

}  // namespace bkn
