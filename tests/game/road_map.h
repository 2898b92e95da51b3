#pragma once
// A small flat map with a lit Street and a wooden power line, for the road build tests.

#include "defs/map_def.h"

namespace bkn::test {

// 256 m at 2 m: a 100 m Street along z = 128 lit by "Town" (three lamps), a
// three-pole "WoodPole" line (two wires a span) along z = 200.
inline MapDef litRoadMap() {
    MapDef map;
    map.id = "Lamplit";
    map.seed = 5;
    map.widthCells = 128;
    map.border = false;
    map.starts = {{40.0f, 40.0f}, {216.0f, 216.0f}};
    map.heights.assign(129u * 129u, 2.0f);
    RoadPath street;
    street.kind = RoadKind::Street;
    street.points = {{78.0f, 128.0f}, {178.0f, 128.0f}};
    street.lights = "Town";
    map.roadPaths = {street};
    map.powerLines = {{"WoodPole", {{40.0f, 200.0f}, {90.0f, 200.0f}, {140.0f, 200.0f}}}};
    return map;
}

}  // namespace bkn::test
