#pragma once
// The town's geometry by 256 m tile: every building through the building
// generator, the map's lot areas and boundaries, then each tile quantised.
// Also the props, their owners, the ground-cover mask and the barrier list of
// a full build.

#include "data/town_defs.h"
#include "defs/map_def.h"
#include "sim/town_records.h"
#include "terrain/clutter_instance.h"
#include "terrain/rivers.h"
#include "town/civic_buildings.h"
#include "town/town_build_context.h"
#include "town/town_mesh_builder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bkn {

struct Terrain;

inline constexpr float kTownTileSide = 256.0f;

struct TownTileSources {
    const Terrain&                 terrain;
    const TownHeightSampler&       heights;
    std::span<const TownBuilding>  buildings;
    std::span<const uint8_t>       standing;  // per building, 0 fallen; a building past its end stands
    const TownSettings&            settings;
    const CivicPlan&               plan;
    std::span<const MapLot>        lots;
    std::span<const MapArea>       areas;
    std::span<const MapBoundary>   boundaries;
    const TownStyleDef*            style = nullptr;
    std::span<const WorldRect>     footprints;  // structures to keep clear of
    int32_t                        tilesPerSide = 1;
    int32_t                        tile = -1;  // -1: every tile
    bool                           layered = false;
    bool                           furnishLots = true;  // off: the lots, areas and boundaries are skipped
};

// What only a full build collects.
struct TownTileExtras {
    std::vector<ClutterInstance> props;
    std::vector<int32_t>         propOwners;  // building index, or ~area index, per prop
    std::vector<uint8_t>         mask;        // ground cover per terrain vertex
    std::vector<BarrierSegment>  barriers;
};

// Tiles per side of the 256 m tiles covering a map whose larger side is `mapSide` metres.
int32_t townTilesPerSide(float mapSide);
// The tile of a point.
int32_t townTileOf(float x, float z, int32_t tilesPerSide);

// Every plot, in the settings' order, and the kit with the style's changes:
// lists the style gives replace the plot's, shares of 0 or more and a Pitch
// above 0 replace its values; facade slots and shares of 0 or more and sign
// cells with a column replace the kit's.
std::vector<PlotDef> styledPlots(const TownSettings& settings, const TownStyleDef* style);
TownKitDef           styledKit(const TownSettings& settings, const TownStyleDef* style);

// Rebuilds the requested tile (or all, after sizing the list to n x n);
// extras are filled on a full build only and may be null.
void buildTownTileMeshes(const TownTileSources& sources, std::vector<TownTileMesh>& tiles, TownTileExtras* extras);

}  // namespace bkn
