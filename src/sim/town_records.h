#pragma once
// Towns and town buildings as the world keeps them: the capturable towns, the
// laid-out buildings handed over by the town builder, and the registry context
// value that gives every building a box, hit points and a lookup grid.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ArmorDef;
struct PlotDef;

// A capture point: a named circle that pays its owner an income.
struct Town {
    std::string name;
    glm::vec2   centre         = glm::vec2(0.0f);
    float       radius         = 0.0f;
    int32_t     income         = 0;   // money per minute paid now
    int32_t     owner          = -1;  // seat, -1 none
    int32_t     capturer       = -1;  // seat taking the town, -1 none
    float       progress       = 0.0f;  // capture seconds
    float       incomeCarry    = 0.0f;  // earned, not yet paid (below 1)
    bool        contested      = false;
    bool        atSea          = false;  // centre below -2.2 m
    bool        fromStation    = false;  // made for a railway station
    bool        fromDistrict   = false;  // made from a town district
    int32_t     previousOwner  = -1;  // kept for the match record; nothing reads it yet
    int32_t     captureCount   = 0;   // kept for the match record; nothing reads it yet
    int32_t     baseIncome     = 0;   // income at the world build
    float       remainingWorth = 0.0f;  // worth of the standing buildings
    float       startWorth     = 0.0f;  // worth of the buildings at the world build
    int32_t     homeSeat       = -1;  // district towns: the start it belongs to, -1 contested or none
    uint32_t    seatMask       = 0;   // district towns: a bit per start seat that can reach it first
};

// One laid-out town building. Its front faces (sin yaw, cos yaw); the width runs
// along (cos yaw, -sin yaw) and the depth along (-sin yaw, -cos yaw).
struct TownBuilding {
    float          x          = 0.0f;
    float          z          = 0.0f;
    float          width      = 0.0f;  // along the street, at least 2 m
    float          depth      = 0.0f;  // away from the street, at least 2 m
    float          yaw        = 0.0f;
    float          base       = 0.0f;  // lowest ground under it
    float          eaves      = 0.0f;  // walls above base, the ground's rise included
    float          roof       = 0.0f;  // above the eaves; 0 flat
    const PlotDef* plot       = nullptr;  // null: not drawn
    uint8_t        colour     = 0;  // index into the plot's colours
    uint8_t        roofColour = 0;  // index into the plot's roof colours
    int32_t        style      = 0;  // a listed building's style number
};

// A layout as the town builder hands it over. Building i owns the terrain cells
// cells[cellStart[i] .. cellStart[i + 1]); no cell is owned twice.
struct TownBuildings {
    std::vector<TownBuilding> buildings;  // the index is the building's identity
    std::vector<uint8_t>      footprint;  // per terrain cell: 1 where some building claims it
    std::vector<int32_t>      cellStart;  // building count + 1 entries; empty for the empty value
    std::vector<int32_t>      cells;      // terrain cell indices, in building order
};

// A town building's oriented box.
struct TownBuildingBox {
    float x          = 0.0f;
    float z          = 0.0f;
    float halfLength = 0.0f;  // along the width
    float halfWidth  = 0.0f;  // along the depth
    float yaw        = 0.0f;
    float base       = 0.0f;
    float top        = 0.0f;  // base + eaves + half the roof
};

// Registry context value: the destructible town buildings, replaced whole by
// every MatchWorld::storeTownBuildings.
struct CityState {
    std::vector<TownBuildingBox> boxes;         // one per town building
    std::vector<float>           hitPoints;     // standing while above 0
    std::vector<float>           maxHitPoints;
    std::vector<int32_t>         cellBuilding;  // per navigation cell: building index, -1 none
    std::vector<uint32_t>        cellStart;     // building count + 1 offsets into cells
    std::vector<uint32_t>        cells;         // navigation cells under each building
    int32_t                      gridWidth  = 0;
    int32_t                      gridHeight = 0;
    float                        cellSize   = 2.0f;
    const ArmorDef*              armor      = nullptr;  // of every town building
    std::vector<int32_t>         fallen;                // fell during this tick

    // The standing town building whose grid cell holds the point; -1 none or outside.
    int32_t buildingAt(float x, float z) const;
    // From the point to the building's box; 0 inside it, 1e30 for no such building.
    float   distanceToBuilding(size_t index, glm::vec3 point) const;
    // Standing buildings with a grid cell in the square of cells round the point,
    // each once, in ascending order (the list is emptied first).
    void    buildingsNear(float x, float z, float radius, std::vector<int32_t>& out) const;
};

// A building's hit points: Health x width x depth / 100 x max(eaves / 6, 1);
// Health 200 without a plot.
float townBuildingHitPoints(const TownBuilding& building);
// A building's worth to its town: Worth x width x depth / 100; Worth 1 without a plot.
float townBuildingWorth(const TownBuilding& building);

}  // namespace bkn
