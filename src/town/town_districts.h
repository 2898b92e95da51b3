#pragma once
// Town buildings grouped into districts that become capturable towns, with
// homes for every start, contested towns between starts and balanced incomes.

#include "sim/town_records.h"

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;
struct TownSettings;

// The towns of the districts, and per input building its town's index there or -1.
struct TownDistricts {
    std::vector<Town>    towns;
    std::vector<int32_t> buildingTown;
};

// Groups the buildings into district towns; none without buildings, with fewer
// than 2 starts or with an empty grid. The caller offsets the indices by the
// towns it already holds when it appends these.
TownDistricts clusterTownDistricts(const NavGrid& navGrid, const std::vector<TownBuilding>& buildings,
                                   const std::vector<glm::vec2>& starts, const TownSettings& settings);

// depth x width x the plot's Worth / 100 (Worth 1 without a plot).
float townBuildingWeight(const TownBuilding& building);

// Splits `total` over the weights in proportion, no share above `cap`.
std::vector<float> cappedShares(const std::vector<float>& weights, float total, float cap);

}  // namespace bkn
