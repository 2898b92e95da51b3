#pragma once
// Fog of war: per fog team (the alliance group of a seat) what it sees now and
// what it has ever seen, on 4 m cells; the submarines each team detects; and
// which seats have seen each structure.

#include "ecs/registry.h"

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

constexpr float kFogCellSize = 4.0f;  // metres

// A sight disc given by a mission.
struct FogReveal {
    int32_t seat   = 0;
    float   x      = 0.0f;
    float   z      = 0.0f;
    float   radius = 0.0f;
};

struct VisibilityGrids {
    std::vector<FogReveal>                  reveals;
    int32_t                                 width   = 0;  // columns along x
    int32_t                                 height  = 0;  // rows along z
    bool                                    enabled = true;
    std::array<std::vector<uint8_t>, 8>     visibleNow;   // per fog team, column + row * width
    std::array<std::vector<uint8_t>, 8>     explored;
    std::array<int8_t, 8>                   teamOf = {0, 1, 2, 3, 4, 5, 6, 7};

    // Sizes the grids for a map of extent metres; all 0 with fog on, all 1 with it off.
    void reset(glm::vec2 extent, bool fogOn);
    // Redraws what every team sees (every fifth tick).
    void update(Registry& registry);
    void revealDisc(int32_t seat, glm::vec2 centre, float radius);

    // Fog team of a seat, or -1 for a seat outside 0..7 (which sees nothing).
    int32_t teamOfSeat(int32_t seat) const;
    bool    isVisibleAt(int32_t seat, glm::vec2 point) const;
    bool    isExploredAt(int32_t seat, glm::vec2 point) const;
    int32_t cellState(int32_t seat, int32_t column, int32_t row) const;  // 2 visible, 1 explored, 0 never
    bool    isEntityVisibleTo(const Registry& registry, int32_t seat, Entity e) const;

private:
    size_t clampedCell(glm::vec2 point) const;
};

bool entitySeenByPlayer(const VisibilityGrids& grids, const Registry& registry, int32_t seat, Entity e,
                        glm::vec2 point);

}  // namespace bkn
