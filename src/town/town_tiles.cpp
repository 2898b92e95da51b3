// The town tile meshes: styled copies of the plots and the kit, every
// building, lot area and boundary of a tile through its builder, and the
// tile's quantisation.
//
// Index of this file:
// [SECTION] Tiles
// [SECTION] Styled plots and kit
// [SECTION] buildTownTileMeshes

#include "town/town_tiles.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "terrain/terrain.h"
#include "town/lot_areas.h"
#include "town/lot_edges.h"
#include "town/town_building.h"

#include <algorithm>
#include <unordered_map>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Tiles
// ---------------------------------------------------------------------------

int32_t townTilesPerSide(float mapSide) { return 1 + std::max(0, truncateToInt(mapSide / kTownTileSide)); }

// Tiles are numbered row by row: with 4 per side, the point (300, 600) falls in column 1, row 2
// and so tile 9. A point beyond the map's edge is clamped into the border tile, and a side count
// of 0 gives tile 0.
int32_t townTileOf(float x, float z, int32_t tilesPerSide) {
    const int32_t last = std::max(0, tilesPerSide - 1);
    const int32_t col = std::clamp(truncateToInt(x / kTownTileSide), 0, last);
    const int32_t row = std::clamp(truncateToInt(z / kTownTileSide), 0, last);
    return col + row * tilesPerSide;
}

// ---------------------------------------------------------------------------
// [SECTION] Styled plots and kit
// ---------------------------------------------------------------------------

std::vector<PlotDef> styledPlots(const TownSettings& settings, const TownStyleDef* style) {
    // The copies keep the settings' order, because both the style's changes and StyledPlotIndex
    // address them by position.
    std::vector<PlotDef> copies;
    copies.reserve(settings.plots.size());
    for (const PlotDef& plot : settings.plots) copies.push_back(plot);
    if (style == nullptr) return copies;
    for (const PlotStyleDef& change : style->plotStyles) {
        // A change for a plot number the settings do not have is ignored. Two changes to one plot
        // apply in order, so the later one wins where both give a value.
        if (change.plot < 0 || size_t(change.plot) >= copies.size()) continue;
        PlotDef& plot = copies[size_t(change.plot)];
        // A list replaces the plot's list whole, nothing is merged, and an empty one leaves the
        // plot's own in place.
        if (!change.facades.empty()) plot.facades = change.facades;
        if (!change.roofFacades.empty()) plot.roofFacades = change.roofFacades;
        if (!change.roofs.empty()) plot.roofs = change.roofs;
        // A negative share means "not given", so a style can still set 0.
        if (change.Chimneys >= 0.0f) plot.Chimneys = change.Chimneys;
        if (change.Dormers >= 0.0f) plot.Dormers = change.Dormers;
        if (change.Porches >= 0.0f) plot.Porches = change.Porches;
        if (change.Garages >= 0.0f) plot.Garages = change.Garages;
        // Bays.x alone decides; the whole Bays value is then taken over.
        if (change.Bays.x >= 0.0f) plot.Bays = change.Bays;
        // Unlike the shares, a Pitch of 0 counts as not given.
        if (change.Pitch > 0.0f) plot.Pitch = change.Pitch;
    }
    return copies;
}

TownKitDef styledKit(const TownSettings& settings, const TownStyleDef* style) {
    // The kit is copied out of the settings, so the style's changes below never reach the settings
    // themselves.
    TownKitDef kit = settings;
    if (style == nullptr) return kit;
    // Slot 0 is a valid value, so a negative number is what leaves the kit's own slot.
    const auto facade = [](int32_t& slot, int32_t value) {
        if (value >= 0) slot = value;
    };
    facade(kit.Church, style->Church);
    facade(kit.ChurchPlain, style->ChurchPlain);
    facade(kit.ChurchRoof, style->ChurchRoof);
    facade(kit.SchoolWall, style->SchoolWall);
    facade(kit.CivicWall, style->CivicWall);
    facade(kit.Wall, style->Wall);
    // The column alone marks a cell as given; the cell is then replaced as a whole.
    const auto sign = [](SignCell& slot, SignCell value) {
        if (value.column >= 0) slot = value;
    };
    sign(kit.SchoolSign, style->SchoolSign);
    sign(kit.PoliceSign, style->PoliceSign);
    sign(kit.FireSign, style->FireSign);
    if (style->CopperSpires >= 0.0f) kit.CopperSpires = style->CopperSpires;
    return kit;
}

namespace {

// The styled copies of the plots, found by the original's address.
struct StyledPlotIndex {
    // find hands out pointers into this list, so it must not grow or shrink once the index is
    // built.
    std::vector<PlotDef>                       copies;
    // The keys are addresses inside settings.plots, so that list must stay where it is while the
    // index is in use.
    std::unordered_map<const PlotDef*, size_t> byOriginal;

    StyledPlotIndex(const TownSettings& settings, const TownStyleDef* style) : copies(styledPlots(settings, style)) {
        size_t i = 0;
        // Position i in the settings is position i in the copies, as styledPlots neither skips nor
        // reorders plots.
        for (const PlotDef& plot : settings.plots) byOriginal[&plot] = i++;
    }
    // A plot that is not in the settings' list comes back as it is, without the style.
    const PlotDef* find(const PlotDef* original) const {
        const auto it = byOriginal.find(original);
        return it == byOriginal.end() ? original : &copies[it->second];
    }
};

// One tile's lists while it is built.
struct TileWork {
    // Both index lists belong to these positions; the three are handed to finishTownTile together
    // once the tile is complete.
    std::vector<glm::vec3> positions;
    std::vector<uint32_t>  mainIndices;
    std::vector<uint32_t>  detailIndices;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] buildTownTileMeshes
// ---------------------------------------------------------------------------

void buildTownTileMeshes(const TownTileSources& sources, std::vector<TownTileMesh>& tiles, TownTileExtras* extras) {
    const int32_t n = std::max(1, sources.tilesPerSide);
    const size_t  tileCount = size_t(n) * size_t(n);
    // A tile number past the end also means a full rebuild: with 4 per side, tile 16 rebuilds all
    // 16.
    const bool    all = sources.tile < 0 || size_t(sources.tile) >= tileCount;
    // On a single-tile rebuild of a list that already has the right size, the other tiles keep
    // their meshes.
    tiles.resize(tileCount);
    if (all) std::fill(tiles.begin(), tiles.end(), TownTileMesh{});
    else tiles[size_t(sources.tile)] = TownTileMesh{};
    // A single-tile rebuild leaves the extras untouched, since it could supply one tile's part of
    // them at best.
    const bool full = all && extras != nullptr;
    const Terrain& terrain = sources.terrain;
    if (full) {
        extras->props.clear();
        extras->propOwners.clear();
        extras->barriers.clear();
        extras->mask.assign(size_t(terrain.width + 1) * size_t(terrain.depth + 1), 0);
    }
    // A single-tile rebuild needs one set of lists, kept in slot 0 whatever the tile's number.
    std::vector<TileWork> work(all ? tileCount : 1);
    // Null means the tile is not being rebuilt; the loops below use that to skip what lies
    // elsewhere.
    const auto            workOf = [&](int32_t tile) -> TileWork* {
        if (all) return &work[size_t(tile)];
        return tile == sources.tile ? &work[0] : nullptr;
    };

    const StyledPlotIndex plots(sources.settings, sources.style);
    const TownKitDef  kit = styledKit(sources.settings, sources.style);
    // A plan of another town reads as no civic building, no clearance and no Lot line.
    CivicPlan                      emptyPlan;
    const std::span<const TownBuilding> buildings = sources.buildings;
    const bool planFits = sources.plan.kinds.size() == buildings.size() &&
                          sources.plan.clearances.size() == buildings.size() &&
                          sources.plan.lotLine.size() == buildings.size();
    // All three lists are filled to the building count, because they are looked up by building
    // index.
    if (!planFits) {
        emptyPlan.clearances.resize(buildings.size());
        emptyPlan.kinds.assign(buildings.size(), kCivicOrdinary);
        emptyPlan.lotLine.assign(buildings.size(), -1);
    }
    // emptyPlan is declared outside the branch so that this reference stays valid to the end of
    // the build.
    const CivicPlan& plan = planFits ? sources.plan : emptyPlan;

    // One builder serves the whole run, so prepare must point it at the right tile before each
    // thing is built.
    TownMeshBuilder builder;
    builder.layered = sources.layered;
    std::vector<WorldRect> nearby;
    // A fresh context of the tile for one thing, with or without the lists of a full build.
    const auto prepare = [&](TownBuildContext& context, TileWork& lists, int32_t tile, bool withProps) {
        // These settings are put back because the previous thing may have changed them. The
        // origin, base height and yaw are not touched here; the building loop sets them itself.
        builder.detail = false;
        builder.polygonSwitch = false;
        builder.uvOrigin = glm::vec2(0.0f);
        // This points into the tile list, which must therefore not be resized after the start of
        // the build.
        builder.mesh = &tiles[size_t(tile)];
        builder.positions = &lists.positions;
        builder.mainIndices = &lists.mainIndices;
        builder.detailIndices = &lists.detailIndices;
        context.builder = &builder;
        context.sampler = &sources.heights;
        context.settings = &sources.settings;
        context.kit = &kit;
        context.furnishLots = sources.furnishLots;
        context.maskColumns = terrain.width;
        context.maskRows = terrain.depth;
        if (full && withProps) {
            context.props = &extras->props;
            context.propOwners = &extras->propOwners;
            context.mask = &extras->mask;
        }
        // Barriers are collected even for things prepared without props, as the boundaries are.
        if (full) context.barriers = &extras->barriers;
    };

    for (size_t i = 0; i < buildings.size(); ++i) {
        const TownBuilding& building = buildings[i];
        if (building.plot == nullptr) continue;
        // The whole building goes to the tile of its position, even where its walls reach over the
        // tile's edge.
        const int32_t tile = townTileOf(building.x, building.z, n);
        TileWork*     lists = workOf(tile);
        if (lists == nullptr) continue;

        builder.originX = building.x;
        builder.originZ = building.z;
        builder.baseHeight = building.base;
        builder.cosYaw = detCos(building.yaw);
        builder.sinYaw = detSin(building.yaw);
        nearby.clear();
        // Keeps the footprints that touch a 160 m square around the building. At x = 100 the
        // square spans 20 to 180, so one from 10 to 25 stays and one from 185 to 200 is left out.
        for (const WorldRect& r : sources.footprints)
            if (r.maxX > building.x - 80.0f && r.minX < building.x + 80.0f && r.maxZ > building.z - 80.0f &&
                r.minZ < building.z + 80.0f)
                nearby.push_back(r);
        builder.exclusionRects = nearby;
        builder.exclusionPolygons = sources.areas;

        TownBuildContext context;
        prepare(context, *lists, tile, true);
        context.building = &building;
        context.plot = plots.find(building.plot);
        // W and D are half extents: a building 12 m wide has W = 6.
        context.W = building.width / 2.0f;
        context.D = building.depth / 2.0f;
        context.E = building.eaves;
        context.index = int32_t(i);
        const int32_t lotLine = plan.lotLine[i];
        // A negative line means the building has no lot, and one past the lot list is treated the
        // same way.
        if (lotLine >= 0 && size_t(lotLine) < sources.lots.size()) {
            context.lot = &sources.lots[size_t(lotLine)];
            context.without = context.lot->without;
        }
        const bool standing = i >= sources.standing.size() || sources.standing[i] != 0;
        // A fallen building is still passed on, with standing false.
        buildTownBuilding(context, int32_t(i), plan, standing);
    }

    if (sources.furnishLots) {
        // The last building's short list is replaced by all footprints, and the area polygons are
        // dropped while the areas themselves are built.
        builder.exclusionRects = sources.footprints;
        builder.exclusionPolygons = {};
        for (size_t i = 0; i < sources.areas.size(); ++i) {
            const MapArea& area = sources.areas[i];
            if (area.points.size() < 3) continue;
            // The plain mean of the corners only chooses the tile; the whole area is built into
            // that one.
            MapPoint mean{0.0f, 0.0f};
            for (const MapPoint& p : area.points) {
                mean.x += p.x;
                mean.z += p.z;
            }
            mean.x /= float(area.points.size());
            mean.z /= float(area.points.size());
            const int32_t tile = townTileOf(mean.x, mean.z, n);
            TileWork*     lists = workOf(tile);
            if (lists == nullptr) continue;
            TownBuildContext context;
            prepare(context, *lists, tile, true);
            // The complement keeps areas apart from buildings, whose index is 0 or more: area 3
            // becomes -4, and ~(-4) gives 3 back.
            context.index = ~int32_t(i);
            context.without = area.without;
            buildLotArea(context, area);
        }
        for (const MapBoundary& boundary : sources.boundaries) {
            if (boundary.points.size() < 2) continue;
            // The tile is that of the midpoint between the two end points; a boundary that closes
            // on itself goes by its starting point.
            const MapPoint& a = boundary.points.front();
            const MapPoint& b = boundary.points.back();
            const int32_t   tile = townTileOf((a.x + b.x) / 2.0f, (a.z + b.z) / 2.0f, n);
            TileWork*       lists = workOf(tile);
            if (lists == nullptr) continue;
            TownBuildContext context;
            prepare(context, *lists, tile, false);
            context.index = -1;
            buildBoundary(context, boundary);
        }
    }

    // Tiles are finished last, when every building, area and boundary has added its share. A
    // rebuilt tile that received nothing is finished too, with empty lists.
    for (size_t t = 0; t < tileCount; ++t) {
        TileWork* lists = workOf(int32_t(t));
        if (lists == nullptr) continue;
        finishTownTile(tiles[t], lists->positions, lists->mainIndices, lists->detailIndices);
    }
}

}  // namespace bkn
