// The town building generator: one building's look, storeys, walls and roof,
// and the order in which its front, roof, civic details and lot are built.
//
// Index of this file:
// [SECTION] Storeys and walls
// [SECTION] Colours and facades
// [SECTION] Roof decision
// [SECTION] Lot furnishing
// [SECTION] The building

#include "town/town_building.h"

#include "base/numbers.h"
#include "town/building_fronts.h"
#include "town/church_body.h"
#include "town/lot_gardens.h"
#include "town/lot_yards.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

constexpr glm::vec3 kLightTrim{0.95f, 0.94f, 0.9f};
constexpr glm::vec3 kDarkTrim{0.32f, 0.27f, 0.22f};
// Used when the plot lists no roof colours. It shows only if no roof facade is chosen, since a
// facade brings its own colour.
constexpr glm::vec3 kPlainRoofGrey{0.35f};

// A plot whose gaps stay under a metre builds its houses wall to wall.
bool terracedHouses(const PlotDef& plot) { return plot.Gap.max < 1.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Storeys and walls
// ---------------------------------------------------------------------------

StoreyPlan storeyPlan(float eaves) {
    StoreyPlan plan;
    // At least one storey, even for very low eaves, so the division by the count below is always
    // defined.
    plan.count = std::max(1, roundToInt(eaves / 3.0f));
    // Whole 3 m storeys are taken off the top and the ground storey keeps the remainder, from 3 m
    // to just under 6 m. Eaves of 4 m give a 4 m ground storey, whose raised floor is then 4 - 3 =
    // 1 m.
    plan.ground = eaves < 3.0f ? eaves : eaves - std::floor((eaves - 3.0f) / 3.0f) * 3.0f;
    plan.scale = 1.0f;
    // Storeys between 2.4 and 3.4 m stretch the texture's 3 m storeys to fit.
    const float q = eaves / float(plan.count);
    // Eaves of 8 m round to 3 storeys of 2.67 m, which is in range: the scale becomes 0.89 and the
    // ground storey 2.67 m instead of the 5 m worked out above, so the raised floor drops to 0.
    // Outside the range the scale stays 1 and the ground storey takes up the difference.
    if (q >= 2.4f && q <= 3.4f) {
        plan.scale = q / 3.0f;
        plan.ground = eaves - float(plan.count - 1) * q;
    }
    return plan;
}

// The walls run round the building, the second corner of one being the first corner of the next,
// with the front at z = +D. Callers measure the texture from the first corner, so swapping a pair
// would reverse the bays on that wall.
void wallCorners(WallSide side, float W, float D, glm::vec2& first, glm::vec2& second) {
    switch (side) {
        case kWallFront:
            first = {-W, D};
            second = {W, D};
            break;
        case kWallRight:
            first = {W, D};
            second = {W, -D};
            break;
        case kWallBack:
            first = {W, -D};
            second = {-W, -D};
            break;
        case kWallLeft:
            first = {-W, -D};
            second = {-W, D};
            break;
    }
}

namespace {

// The four walls: a ground band up to G and an upper band to the eaves, the
// texture's bays and storeys lined up from each wall's first corner.
void buildStoreyWalls(TownBuildContext& context, const BuildingParts& parts) {
    TownMeshBuilder&    builder = *context.builder;
    const TownSettings& settings = *context.settings;
    const BuildingLook& look = parts.look;
    const float         G = parts.storeys.ground, L = parts.storeys.scale, F = parts.storeys.raisedFloor();
    // Terracing is a property of the plot, so both end walls of every building on it lose their
    // windows, including the outer ends of a row.
    const bool          terraced = terracedHouses(*context.plot);
    for (int32_t s = 0; s < 4; ++s) {
        const WallSide side = WallSide(s);
        glm::vec2      a, b;
        wallCorners(side, context.W, context.D, a, b);
        const float   length = side == kWallFront || side == kWallBack ? 2.0f * context.W : 2.0f * context.D;
        // Bays are rounded to a whole number so that no window is cut at a corner. A 10 m wall
        // gets 3 bays, stretched slightly, and uEnd = 9 / 12 = 0.75, as one texture width covers
        // four 3 m bays.
        const int32_t bays = std::max(1, roundToInt(length / 3.0f));
        const float   uEnd = 3.0f * float(bays) / 12.0f;
        const bool    endWall = side == kWallRight || side == kWallLeft;
        // A party wall or a narrow end shows no windows.
        const int32_t facade =
            endWall && (terraced || length < 6.0f) ? plainFacade(settings, look.upper) : look.upper;
        const TownMaterial wall{facade, look.wallColour};
        // Only the front can carry the separate ground facade, such as fire station doors; the
        // other three walls use the wall material from the ground up.
        const TownMaterial groundBand =
            side == kWallFront && look.ground >= 0 ? TownMaterial{look.ground, look.groundColour} : wall;
        builder.addWallBand(a, b, 0.0f, G, 0.0f, uEnd, F, L, groundBand);
        // A single storey has G equal to the eaves, so it gets no upper band, which would have no
        // height.
        if (G < context.E) builder.addWallBand(a, b, G, context.E, 0.0f, uEnd, G, L, wall);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Colours and facades
// ---------------------------------------------------------------------------

namespace {

bool sameFacadeColours(const TownSettings& settings, int32_t a, int32_t b) {
    const size_t count = settings.facades.size();
    // A missing or out-of-range facade counts as different, so the caller picks the ground colour
    // separately instead of reading past the list.
    if (a < 0 || b < 0 || size_t(a) >= count || size_t(b) >= count) return false;
    return settings.facades[size_t(a)].colours == settings.facades[size_t(b)].colours;
}

// The entry at an index the layout keeps within the list; the last for one past it.
glm::vec3 plotListColour(const std::vector<glm::vec3>& colours, uint8_t index, glm::vec3 none) {
    if (colours.empty()) return none;
    // The subtraction is safe from wrapping only because the empty list has already returned.
    return colours[std::min(colours.size() - 1, size_t(index))];
}

}  // namespace

// The look is settled in layers: plot colours first, then a facade pair if the plot has any, then
// the civic kind's overrides. It uses only the hash and takes no draws, so a fallen building gets
// the same look as when it stood and the random state is untouched.
BuildingLook buildingLook(const TownBuildContext& context, uint32_t h, CivicKind kind) {
    const TownSettings& settings = *context.settings;
    const TownKitDef&   kit = *context.kit;
    const PlotDef&      plot = *context.plot;
    const TownBuilding& building = *context.building;
    const glm::vec3     white(1.0f);

    BuildingLook look;
    look.wallColour = plotListColour(plot.colours, building.colour, white);
    look.roofColour = plotListColour(plot.roofColours, building.roofColour, kPlainRoofGrey);
    look.groundColour = look.wallColour;
    if (!plot.facades.empty()) {
        // Each choice reads the hash from a different shift (0, 8, 12, 16, 20), so that facade,
        // wall colour and roof do not simply follow one another. Changing a shift recolours
        // existing towns.
        const FacadePair pair = plot.facades[h % plot.facades.size()];
        look.upper = pair.upper;
        look.ground = pair.ground;
        look.wallColour = facadeColour(settings, pair.upper, h >> 8);
        // When both facades offer the same colours, the ground storey takes the wall's colour; a
        // second pick could give one building two clashing shades of the same list.
        look.groundColour = pair.ground < 0 || sameFacadeColours(settings, pair.upper, pair.ground)
                                ? look.wallColour
                                : facadeColour(settings, pair.ground, h >> 12);
        if (building.roof > 0.0f)
            look.roof = plot.roofFacades.empty() ? -1 : plot.roofFacades[(h >> 16) % plot.roofFacades.size()];
        else look.roof = settings.flatRoof;
        // Without a roof facade the colour from the plot's own roof list stays.
        if (look.roof >= 0) look.roofColour = facadeColour(settings, look.roof, h >> 20);
    }

    switch (kind) {
        case kCivicChurch:
            look.upper = kit.Church;
            look.wallColour = facadeColour(settings, kit.Church, h >> 8);
            look.ground = -1;
            // Hash 0 selects the first colour of the facade, so all churches with this kit share
            // one roof colour, while their walls still vary.
            if (kit.ChurchRoof >= 0) {
                look.roof = kit.ChurchRoof;
                look.roofColour = facadeColour(settings, kit.ChurchRoof, 0);
            }
            break;
        case kCivicSchool:
            if (kit.SchoolWall >= 0) {
                look.upper = kit.SchoolWall;
                look.wallColour = facadeColour(settings, kit.SchoolWall, h >> 8);
                // Clearing the ground facade makes the school's front use the same wall from
                // ground to eaves.
                look.ground = -1;
            }
            break;
        case kCivicHospital:
            if (kit.CivicWall >= 0) {
                look.upper = kit.CivicWall;
                look.wallColour = white;
            }
            break;
        case kCivicFireStation:
            // On a garden plot the station keeps the plot's upper walls and their colour, and only
            // the ground storey changes. On other plots the kit's wall replaces them and
            // everything is drawn white.
            if (plot.lot == LotGarden) {
                if (kit.FireDoors >= 0) look.ground = kit.FireDoors;
                look.groundColour = white;
            } else {
                if (kit.FireDoors >= 0) {
                    look.ground = kit.FireDoors;
                    if (kit.Wall >= 0) look.upper = kit.Wall;
                }
                look.wallColour = white;
                look.groundColour = white;
            }
            break;
        case kCivicPoliceStation:
            if (kit.CivicWall >= 0) {
                look.upper = kit.CivicWall;
                look.wallColour = facadeColour(settings, kit.CivicWall, h >> 8);
            }
            break;
        default: break;
    }
    return look;
}

// ---------------------------------------------------------------------------
// [SECTION] Roof decision
// ---------------------------------------------------------------------------

RoofPlan roofPlan(const TownBuildContext& context, const BuildingParts& parts, uint32_t& state) {
    const TownSettings& settings = *context.settings;
    const TownKitDef&   kit = *context.kit;
    const PlotDef&      plot = *context.plot;
    const TownBuilding& building = *context.building;
    const BuildingLook& look = parts.look;

    uint8_t kind = RoofGable;
    if (!plot.roofs.empty()) {
        // This draw is taken only when the plot lists roofs. A kind listed twice is twice as
        // likely; with three entries a draw of 0.7 gives 2.1, so the third. The minimum keeps the
        // index inside the list.
        const float  r = nextDraw(state);
        const size_t count = plot.roofs.size();
        kind = plot.roofs[std::min(count - 1, size_t(r * float(count)))];
    }
    // One draw serves two uses: the dormer test on a pitched roof and the parapet height on a flat
    // one. It is taken before the branches, and everything built later draws from the same state,
    // so adding or moving a draw changes the rest of the building.
    const float   d = nextDraw(state);
    const int32_t plain = plainFacade(settings, look.upper);

    RoofPlan plan;
    PitchedRoof& pitched = plan.pitchedRoof;
    pitched.gable = {plain, look.wallColour};
    pitched.storeyBase = parts.storeys.ground;
    pitched.terraced = terracedHouses(plot);
    pitched.clearance = parts.clearance;

    // A school skips this branch even when it has a roof height, and ends up with the low metal
    // roof or a flat one.
    if (building.roof > 0.0f && parts.kind != kCivicSchool) {
        // Drawn even if the building cannot have a chimney, so the lack of a plain facade does not
        // shift the later draws.
        const float c = nextDraw(state);
        plan.pitched = true;
        // Any kind other than hip becomes a gable here, including a shallow one drawn for a
        // building that has a roof height.
        pitched.kind = kind == RoofHip ? RoofHip : RoofGable;
        pitched.height = building.roof * plot.Pitch;
        pitched.roof = {look.roof, look.roofColour};
        // A building drawn in plain colours has no chimney facade, so no chimney.
        pitched.chimney = c < plot.Chimneys && plain >= 0;
        if (pitched.chimney) pitched.chimneyMaterial = {plain, look.wallColour};
        pitched.dormers = d < plot.Dormers;
        pitched.dormer = {look.upper, look.wallColour};
        pitched.trimColour = look.trim;
        return plan;
    }

    // Without a metal roof in the kit, a shallow roof falls through to the flat one.
    if (kind == RoofShallow && kit.MetalRoof >= 0) {
        plan.pitched = true;
        plan.metal = true;
        // A shed's rise: 7% of its short side, 0.6 to 2.5 m.
        const float rise = std::min(building.width, building.depth) * 0.07f;
        pitched.kind = RoofGable;
        // A short side of 20 m rises 1.4 m; one of 5 m would give 0.35 m and is raised to 0.6, and
        // one of 40 m would give 2.8 m and is held at 2.5.
        pitched.height = rise < 0.6f ? 0.6f : rise > 2.5f ? 2.5f : rise;
        pitched.roof = {kit.MetalRoof, facadeColour(settings, kit.MetalRoof, parts.hash >> 20)};
        pitched.trimColour = glm::vec3(0.45f);
        return plan;
    }

    FlatRoof& flat = plan.flatRoof;
    flat.parapetFacade = plain;
    flat.wallColour = look.wallColour;
    // Schools use fixed flat roof values and the town's flat roof facade, whatever the plot says.
    if (parts.kind == kCivicSchool) {
        flat.roof = {settings.flatRoof, facadeColour(settings, settings.flatRoof, parts.hash >> 20)};
        flat.parapet = 0.6f;
        flat.plantShare = 0.3f;
    } else {
        flat.roof = {look.roof, look.roofColour};
        // The draw blends between the plot's two parapet heights: 0.4 and 1.2 with a draw of 0.5
        // give 0.8 m.
        flat.parapet = plot.Parapet.x + d * (plot.Parapet.y - plot.Parapet.x);
        flat.plantShare = plot.Plant;
        flat.landingPad = parts.kind == kCivicHospital;
    }
    return plan;
}

// ---------------------------------------------------------------------------
// [SECTION] Lot furnishing
// ---------------------------------------------------------------------------

namespace {

void furnishBuildingLot(TownBuildContext& context, const BuildingParts& parts, uint32_t& state) {
    const PlotDef&      plot = *context.plot;
    const TownKitDef&   kit = *context.kit;
    const LotClearance& lot = parts.clearance;
    const std::vector<float>& doors = parts.doors;
    // The switch must be on only while the lot is built. A return added between here and the end
    // would leave it on for whatever the builder makes next.
    context.builder->polygonSwitch = true;
    // The civic kind decides first and the plot's lot type counts only for ordinary buildings,
    // except that a petrol station still checks for a yard.
    switch (parts.kind) {
        case kCivicSchool: buildSchoolGrounds(context, lot, state); break;
        // The 0.6 stands where an ordinary courtyard passes the plot's car share.
        case kCivicHospital: buildCourtyard(context, lot, state, doors, 0.6f); break;
        case kCivicFireStation: buildYard(context, lot, state, true, false); break;
        case kCivicPoliceStation:
            buildCourtyard(context, lot, state, doors, 0.0f);
            // The cars line up from the front left corner, 3.2 m apart: with W = 8 they stand at x
            // = -6, -2.8 and 0.4. They sit halfway into the front clearance, but at least 2.5 m
            // from the wall.
            if (kit.PoliceCar != nullptr)
                for (int32_t i = 0; i < 3; ++i)
                    context.addProp(kit.PoliceCar, 2.0f - context.W + 3.2f * float(i),
                                    context.D + std::max(lot.front / 2.0f, 2.5f), 0.0f, 1.25f, kit.PropRange);
            break;
        case kCivicPetrolStation:
            if (plot.lot == LotYard) buildYard(context, lot, state, false, true);
            else buildCarPark(context, lot, state, true);
            break;
        default:
            switch (plot.lot) {
                case LotNone: parkKerbCars(context, lot, state, plot.Cars); break;
                case LotGarden: buildGarden(context, lot, state, doors, false); break;
                case LotTerrace: buildGarden(context, lot, state, doors, true); break;
                case LotCourtyard: buildCourtyard(context, lot, state, doors, plot.Cars); break;
                case LotCarPark: buildCarPark(context, lot, state, false); break;
                case LotYard: buildYard(context, lot, state, false, false); break;
                default: break;
            }
            break;
    }
    context.builder->polygonSwitch = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The building
// ---------------------------------------------------------------------------

void buildTownBuilding(TownBuildContext& context, int32_t index, const CivicPlan& plan, bool standing) {
    // The barrier list, props and other context pointers are not checked here.
    if (context.builder == nullptr || context.settings == nullptr || context.kit == nullptr ||
        context.building == nullptr || context.plot == nullptr)
        return;
    const TownBuilding& building = *context.building;
    // Sizes come from data and map lines: one that is not a finite number has
    // no place to be drawn, and would put its vertices at the tile's centre.
    if (!std::isfinite(building.width) || !std::isfinite(building.depth) || !std::isfinite(building.eaves) ||
        !std::isfinite(building.roof))
        return;

    BuildingParts parts;
    // A negative index, one past the plan, or a kind beyond the petrol station is built as an
    // ordinary building, with default clearance if the plan has none for it.
    const bool listed = index >= 0 && size_t(index) < plan.kinds.size();
    parts.kind = listed && plan.kinds[size_t(index)] <= kCivicPetrolStation ? CivicKind(plan.kinds[size_t(index)])
                                                                             : kCivicOrdinary;
    if (index >= 0 && size_t(index) < plan.clearances.size()) parts.clearance = plan.clearances[size_t(index)];

    parts.hash = townBuildingHash(building);
    // The state starts from the building's own hash, so its draws do not depend on which buildings
    // were made before it.
    uint32_t state = townRandomState(parts.hash);
    // The context is reused, so these sizes must be set before any body reads them. L goes back to
    // 1 for rubble and churches, which return before the storey scale is known.
    context.W = building.width / 2.0f;
    context.D = building.depth / 2.0f;
    context.E = building.eaves;
    context.L = 1.0f;
    parts.look = buildingLook(context, parts.hash, parts.kind);

    if (!standing) {
        context.builder->detail = false;
        buildRubble(context, parts.hash, {parts.look.upper, parts.look.ground}, parts.look.roof, parts.look.wallColour,
                    parts.look.roofColour);
        return;
    }

    // The first draw of a standing building; rubble has returned by now and takes none from this
    // state.
    parts.look.trim = nextDraw(state) < 0.75f ? kLightTrim : kDarkTrim;

    // A church has its own body, so it gets no storey plan, fronts or roof plan, and its
    // churchyard replaces the lot.
    if (parts.kind == kCivicChurch) {
        buildChurch(context, state, parts.look.roof, parts.look.roofColour, parts.look.wallColour);
        if (context.furnishLots) {
            context.builder->polygonSwitch = true;
            buildChurchyard(context, parts.clearance, state);
            context.builder->polygonSwitch = false;
        }
        return;
    }

    parts.storeys = storeyPlan(context.E);
    // The storey scale must reach the context before the walls, fronts and roof, so that they all
    // work from the same storeys.
    context.L = parts.storeys.scale;
    buildStoreyWalls(context, parts);
    buildFronts(context, parts, state);

    const RoofPlan roof = roofPlan(context, parts, state);
    if (roof.pitched) buildPitchedRoof(context, roof.pitchedRoof, state);
    else buildFlatRoof(context, roof.flatRoof, state);

    buildCivicDetails(context, parts);
    // The lot comes last because it needs the front doors in parts, and its draws follow those of
    // the fronts and roof; turning furnishing off therefore leaves the building itself unchanged.
    if (context.furnishLots) furnishBuildingLot(context, parts, state);
}

}  // namespace bkn
