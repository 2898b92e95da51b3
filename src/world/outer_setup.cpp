// The outskirts settings gathered from the data, the map and the world.

#include "world/outer_setup.h"

#include "data/scenery_defs.h"
#include "defs/map_def.h"
#include "sim/match_world.h"

namespace bkn {

// Flattens the scenery settings, the optional map and the match world into the one struct that
// buildOuterRing takes. Plain settings are copied straight across, and map values replace the
// defaults only when a map is given. Roads and fields stay borrowed pointers, while town buildings
// are reduced to a new list of x and z centres.
OuterSetup makeOuterSetup(const OutskirtsSettings& settings, const MapDef* map, const MatchWorld& world) {
    OuterSetup setup;
    setup.reach = settings.Reach;
    setup.farHills = settings.FarHills;
    setup.forest = settings.Forest;
    setup.fields = settings.Fields;
    setup.treeRange = settings.TreeRange;
    setup.treeSpacing = settings.TreeSpacing;
    setup.dim = settings.Dim;
    if (map != nullptr) {
        setup.seed = int32_t(map->seed);
        setup.noHeightmap = map->heights.empty();
        setup.countryFile = map->outer;
    }
    setup.roads = &world.roads;
    setup.farmFields = &world.fields;
    setup.buildings.reserve(world.townBuildings.size());
    for (const TownBuilding& b : world.townBuildings) setup.buildings.push_back({b.x, b.z});
    return setup;
}

}  // namespace bkn
