#pragma once
// Which town buildings are drawn as churches, schools, hospitals, fire,
// police and petrol stations; the free ground round every building; and the
// map's Lot lines attached to the buildings they stand on.

#include "defs/map_def.h"
#include "sim/town_records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct Terrain;
struct TownHeightSampler;
struct TownSettings;

// Free depth round a building, metres, in its frame: side1 beyond local -x,
// side2 beyond +x, front towards the street (+z), back behind.
struct LotClearance {
    float   side1 = 0.0f;
    float   side2 = 0.0f;
    float   front = 0.0f;
    float   back = 0.0f;
    uint8_t onStreet = 0;  // the front measurement ended on a street

    bool operator==(const LotClearance&) const = default;
};

enum CivicKind : uint8_t {
    kCivicOrdinary = 0,
    kCivicChurch = 1,
    kCivicSchool = 2,
    kCivicHospital = 3,
    kCivicFireStation = 4,
    kCivicPoliceStation = 5,
    kCivicPetrolStation = 6,
};

struct CivicPlan {
    std::vector<LotClearance> clearances;  // one per town building
    std::vector<uint8_t>      kinds;       // CivicKind per town building
    std::vector<int32_t>      lotLine;     // index of the map's Lot line, or -1
    std::array<int32_t, 7>    counts{};    // buildings of each kind; counts[0] stays 0

    bool operator==(const CivicPlan&) const = default;
};

// A building's rectangle as the neighbourhood questions read it, and the
// block of grid cells that list it.
struct BuildingFrame {
    float   x = 0.0f;
    float   z = 0.0f;
    float   cosYaw = 1.0f;
    float   sinYaw = 0.0f;
    float   halfWidth = 0.0f;
    float   halfDepth = 0.0f;
    int32_t cellX0 = 0, cellX1 = -1, cellZ0 = 0, cellZ1 = -1;
};

// 32 m cells listing the buildings whose centre circle of half diagonal + 40 m reaches them.
struct BuildingGrid {
    int32_t                           side = 0;  // cells a side
    std::vector<std::vector<int32_t>> cells;
    std::span<const TownBuilding>     buildings;
    std::vector<BuildingFrame>        frames;  // one per building

    BuildingGrid(std::span<const TownBuilding> buildings, float mapSide);
};

// The nearest building to a point by rectangle distance (0 inside), among those of its cell.
struct NearestBuilding {
    int32_t index = -1;
    float   distance = 0.0f;
};
NearestBuilding nearestTownBuilding(const BuildingGrid& grid, glm::vec2 point);

// Free depth beyond one side of a building and whether a street ended it.
struct LotSide {
    float depth = 0.0f;
    bool  street = false;
};
// The side's direction is local (x, z); halfExtent is the building's half size along it.
LotSide measureLotSide(const Terrain& terrain, const TownHeightSampler& heights, const BuildingGrid& grid,
                       int32_t building, glm::vec2 direction, float halfExtent, float length, float limit);

// The BKN_TOWNLOG line of a building chosen as `kind`.
std::string civicLogLine(int32_t kind, const TownBuilding& building, const LotClearance& clearance);

CivicPlan placeCivicBuildings(const Terrain& terrain, const TownHeightSampler& heights,
                              std::span<const TownBuilding> buildings, const TownSettings& settings,
                              std::span<const MapLot> lots);

}  // namespace bkn
