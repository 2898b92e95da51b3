// Lot areas and car parks.
//
// Index of this file:
// [SECTION] Area plans
// [SECTION] Areas
// [SECTION] Prop scatter
// [SECTION] Car park layout
// [SECTION] Car parks

#include "town/lot_areas.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "town/ground_surfaces.h"
#include "town/boundary_strips.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <SDL3/SDL_log.h>

namespace bkn {

namespace {

// Fixed-step runs along a car park (bays, lamps, bollards) stop here whatever
// the rectangle: 8 km of 2 m bays, far beyond any area or lot that is built.
constexpr int32_t kMaxCarParkSteps = 4096;
// Strips across a car park come in passes of at least 6 m; this bound keeps a
// pass that no longer moves a huge float from running on.
constexpr int32_t kMaxCarParkPasses = 1024;

// The kind's numeric value is its bit position, so a kind with value 3 tests mask bit 8. Values
// must stay below 32 for the shift to be valid.
bool areaWithoutHas(uint32_t mask, PropKind kind) { return (mask & (1u << uint32_t(kind))) != 0; }

// Only these kinds produce edge runs. A side of another kind can still carry a gap.
bool areaEdgeIsBuilt(EdgeKind kind) {
    return kind == EdgeKind::Hedge || kind == EdgeKind::Fence || kind == EdgeKind::Wall;
}

// A repeated entry raises the odds, since scatterLotProps picks uniformly by position: planters
// hold two of five slots here, so about 40% of the picks.
constexpr PropKind kAreaCourtyardProps[] = {PropKind::Bench, PropKind::Planter, PropKind::Planter, PropKind::Trees,
                                        PropKind::Bins};
constexpr PropKind kAreaBackGardenProps[] = {PropKind::Shed,       PropKind::Swing, PropKind::WashingLine,
                                             PropKind::Greenhouse, PropKind::Bench, PropKind::Trees,
                                             PropKind::Trees};
constexpr PropKind kAreaFrontGardenProps[] = {PropKind::Planter, PropKind::Bins, PropKind::Bench, PropKind::Trees};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Area plans
// ---------------------------------------------------------------------------

LotAreaPlan planLotArea(const MapArea& area, const TownHeightSampler& sampler, const TownKitDef& kit) {
    // Planning draws nothing and changes no shared state; buildLotArea does the drawing from the
    // result. With fewer than three points the plan is returned with its defaults, without corners
    // or sides.
    LotAreaPlan plan;
    const std::vector<MapPoint>& points = area.points;
    const size_t                 n = points.size();
    if (n < 3) return plan;

    // The random seed comes from the outline alone, so the same corners in the same order give the
    // same props on every build. The multiply after each corner makes the order count.
    uint32_t h = 0x811C9DC5u;
    for (const MapPoint& p : points) {
        // Coordinates are cut to eighths before hashing: 1.27 and 1.30 both become 10, so very
        // small moves can leave the seed unchanged. The casts to unsigned let negative values and
        // the products wrap with defined results.
        const uint32_t z = uint32_t(truncateToInt(8.0f * p.z)) * 19349663u;
        const uint32_t x = uint32_t(truncateToInt(8.0f * p.x)) * 73856093u;
        h = (h ^ z ^ x) * 16777619u;
    }
    plan.state = townRandomState(h);

    // The mean is summed as the tile build sums it, so both agree on the area's tile.
    for (const MapPoint& p : points) {
        plan.originX += p.x;
        plan.originZ += p.z;
    }
    // This is the average of the corners, not the centre of the surface, so closely spaced corners
    // pull it towards them.
    plan.originX /= float(n);
    plan.originZ /= float(n);
    plan.base = sampler.heightAt(plan.originX, plan.originZ);
    // The base ends up as the lowest height sampled at the mean point and the corners. Dips
    // elsewhere in the area are not sampled.
    for (const MapPoint& p : points) plan.base = std::min(plan.base, sampler.heightAt(p.x, p.z));

    // Local +x runs along the first longest side; zero-length sides never win.
    float longest = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& a = points[i];
        const MapPoint& b = points[(i + 1) % n];
        const float     dx = b.x - a.x, dz = b.z - a.z;
        const float     length = std::sqrt(dx * dx + dz * dz);
        // The strict comparison keeps the earlier side on a tie. If all sides have zero length,
        // the yaw fields keep their defaults and nothing is divided by zero.
        if (length > longest) {
            longest = length;
            plan.cosYaw = dx / length;
            // The sine is negated because a local +x direction is (cos, -sin) in x z. A side
            // running 10 m towards +z gives cosine 0 and sine -1. The gap yaw below follows the
            // same convention.
            plan.sinYaw = -dz / length;
        }
    }

    // This builder is used only for its toLocal transform. buildLotArea later sets the same origin
    // and yaw on the real builder, so the local corners match what is drawn there.
    TownMeshBuilder frame;
    frame.originX = plan.originX;
    frame.originZ = plan.originZ;
    frame.cosYaw = plan.cosYaw;
    frame.sinYaw = plan.sinYaw;
    plan.corners.reserve(n);
    // The bounds start inside out, so the first corner replaces all four values.
    plan.x0 = plan.z0 = 1e30f;
    plan.x1 = plan.z1 = -1e30f;
    for (const MapPoint& p : points) {
        const glm::vec2 local = frame.toLocal(p.x, p.z);
        plan.corners.push_back({local.x, local.y});
        plan.x0 = std::min(plan.x0, local.x);
        plan.z0 = std::min(plan.z0, local.y);
        plan.x1 = std::max(plan.x1, local.x);
        plan.z1 = std::max(plan.z1, local.y);
    }
    // Either extent over the limit is enough. The negated test also catches NaN extents, which
    // would fail any plain comparison.
    plan.edgesOnly = !(plan.x1 - plan.x0 <= kMaxLotAreaSide && plan.z1 - plan.z0 <= kMaxLotAreaSide);

    const int32_t props = std::max<int32_t>(0, area.props);
    // The garden and courtyard cases set a surface, while the car park case leaves it empty and
    // sets carPark instead; buildLotArea chooses its path on that.
    switch (area.kind) {
        case AreaKind::Courtyard:
            plan.surface = LotSurface{.lift = 0.06f, .material = {kit.Path, glm::vec3(1.0f)}};
            plan.propKinds.assign(std::begin(kAreaCourtyardProps), std::end(kAreaCourtyardProps));
            plan.propCount = props * 3;
            break;
        case AreaKind::BackGarden:
            plan.surface = LotSurface{.lift = 0.05f, .material = {kit.Lawn, glm::vec3(1.0f)}};
            plan.propKinds.assign(std::begin(kAreaBackGardenProps), std::end(kAreaBackGardenProps));
            plan.propCount = props * 3;
            break;
        case AreaKind::FrontGarden:
            plan.surface = LotSurface{.lift = 0.05f, .material = {kit.Lawn, glm::vec3(1.0f)}};
            plan.propKinds.assign(std::begin(kAreaFrontGardenProps), std::end(kAreaFrontGardenProps));
            plan.propCount = props * 2;
            break;
        case AreaKind::CarPark:
        // An unlisted kind is laid out as a car park too, but gets no barriers, because
        // buildLotArea tests for the CarPark kind itself.
        default:
            plan.carPark = true;
            // Only levels 1 and 2 bring cars, and the exclusion bit overrides both. The test uses
            // the raw props value, so level 3 gives a share of 0 rather than a fuller car park.
            plan.carShare = areaWithoutHas(area.without, PropKind::Cars) ? 0.0f
                            : area.props == 2                    ? 0.75f
                            : area.props == 1                    ? 0.45f
                                                                 : 0.0f;
            plan.lamps = !areaWithoutHas(area.without, PropKind::Lamps) && (area.props == 1 || area.props == 2);
            break;
    }
    if (plan.surface) {
        // The surface rectangle is the bounding box of the corners, so for a slanted or notched
        // outline it is larger than the area itself.
        plan.surface->x0 = plan.x0;
        plan.surface->z0 = plan.z0;
        plan.surface->x1 = plan.x1;
        plan.surface->z1 = plan.z1;
    }

    const bool tall = area.kind == AreaKind::BackGarden;
    plan.sides.resize(n);
    for (size_t i = 0; i < n; ++i) {
        LotAreaSide&    side = plan.sides[i];
        const MapPoint& a = plan.corners[i];
        const MapPoint& b = plan.corners[(i + 1) % n];
        // The edge list may be shorter than the point list; the remaining sides count as None.
        side.kind = i < area.edges.size() ? area.edges[i] : EdgeKind::None;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        // The 0.6 m margin leaves more than 0.3 m of edge on both sides of the opening. A gate on
        // a shorter side is dropped and the edge runs unbroken. A negative gate index matches no
        // side.
        if (int64_t(i) == int64_t(area.gate) && length > area.gateWidth + 0.6f) {
            const glm::vec2 d(dx / length, dz / length);
            // The opening is centred on the side: with a 10 m side and a 3 m gate, g is 3.5 and
            // the gap runs from 3.5 to 6.5 m.
            const float     g = (length - area.gateWidth) / 2.0f;
            const glm::vec2 start = glm::vec2(a.x, a.z) + g * d;
            const glm::vec2 end = glm::vec2(a.x, a.z) + (g + area.gateWidth) * d;
            if (areaEdgeIsBuilt(side.kind)) {
                side.runs.push_back({{a.x, a.z, start.x, start.y}, side.kind, tall});
                side.runs.push_back({{end.x, end.y, b.x, b.z}, side.kind, tall});
            }
            // The gap is recorded even when the side has no built edge, because barriers are
            // placed without regard to the edge kind.
            side.gap = LotAreaGap{start, (start + end) * 0.5f, detAtan2(-d.y, d.x)};
        } else if (areaEdgeIsBuilt(side.kind)) {
            side.runs.push_back({{a.x, a.z, b.x, b.z}, side.kind, tall});
        }
    }
    return plan;
}

// ---------------------------------------------------------------------------
// [SECTION] Areas
// ---------------------------------------------------------------------------

void buildLotArea(TownBuildContext& context, const MapArea& area) {
    if (area.points.size() < 3) return;
    const TownKitDef& kit = *context.kit;
    const LotAreaPlan plan = planLotArea(area, *context.sampler, kit);
    // One random sequence serves the whole area: props or cars draw first, and the edges receive
    // the state they leave behind. An extra draw in the earlier steps therefore alters what the
    // edges are given.
    uint32_t          state = plan.state;

    TownMeshBuilder& builder = *context.builder;
    // The placement set here is not restored at the end, so whatever uses the builder next has to
    // set its own.
    builder.originX = plan.originX;
    builder.originZ = plan.originZ;
    builder.baseHeight = plan.base;
    builder.cosYaw = plan.cosYaw;
    builder.sinYaw = plan.sinYaw;
    builder.detail = false;

    // The area stands in for a building without a plot: its edges take their
    // colours from its position.
    TownBuilding record;
    record.x = plan.originX;
    record.z = plan.originZ;
    record.base = plan.base;
    record.yaw = detAtan2(plan.sinYaw, plan.cosYaw);
    // The context now points at a local variable, so the pointer must be cleared before this
    // function returns.
    context.building = &record;
    context.plot = nullptr;

    if (plan.edgesOnly) {
        // The message inverts the bits of context.index to get the area number: an index of -1 is
        // printed as area 0.
        if (context.props != nullptr)
            SDL_Log("Town: area %d is over 1000 m across: edges only", ~context.index);
    } else {
        // Setting the polygon has several effects: props, cars and lamps are tested against the
        // outline, and planCarPark leaves out the kerbs. The corners are in the local frame, like
        // the points tested.
        context.setLotPolygon(&plan.corners);
        if (plan.surface) {
            const LotSurface& s = *plan.surface;
            layGroundSurface(context, s.x0, s.z0, s.x1, s.z1, s.lift, s.material, s.uvOffset, s.axisSwap, s.flip,
                             true);
            // The list starts empty, so the scatter keeps its props clear of one another only.
            std::vector<LotDisc> discs;
            scatterLotProps(context, plan.x0, plan.z0, plan.x1, plan.z1, plan.propCount, plan.propKinds, area.without,
                            state, discs);
        } else if (plan.carPark) {
            // The last argument places the first row at the lower edge. The one in the next call
            // marks this as no shop, which rules out the shop sign and trolley bay and permits a
            // ticket machine.
            context.layCarPark(plan.x0, plan.z0, plan.x1, plan.z1, state, plan.carShare, plan.lamps, false);
            context.placeCarParkProps(plan.x0, plan.z0, plan.x1, plan.z1, area.props, area.without, false);
        }
    }
    // The polygon is cleared before the edges are built, so that it does not stay in force for the
    // next lot.
    context.setLotPolygon(nullptr);

    const bool garden = area.kind == AreaKind::FrontGarden || area.kind == AreaKind::BackGarden;
    const bool gates = garden && kit.Gate != nullptr && !areaWithoutHas(area.without, PropKind::Gate);
    const bool barriers =
        area.kind == AreaKind::CarPark && kit.Barrier != nullptr && !areaWithoutHas(area.without, PropKind::Barrier);
    // Edges, gates and barriers are built for oversized areas too, since this loop lies outside
    // the size check.
    for (const LotAreaSide& side : plan.sides) {
        for (const LotEdgeRun& run : side.runs)
            context.buildEdgeRun(run.line.x0, run.line.z0, run.line.x1, run.line.z1, run.kind, run.tall, state);
        if (!side.gap) continue;
        const LotAreaGap& gap = *side.gap;
        // A garden gate needs a built edge beside it and stands mid-gap, with the width passed on
        // capped at 1.6. A barrier stands at the start of the gap and needs no built edge.
        if (gates && areaEdgeIsBuilt(side.kind))
            context.addProp(kit.Gate, gap.middle.x, gap.middle.y, gap.yaw, std::min(area.gateWidth, 1.6f),
                            0.7f * kit.PropRange);
        if (barriers)
            context.addProp(kit.Barrier, gap.start.x, gap.start.y, gap.yaw, 1.0f, kit.PropRange);
    }
    // The record dies with this call, so the pointer to it must not outlive it.
    context.building = nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Prop scatter
// ---------------------------------------------------------------------------

void scatterLotProps(TownBuildContext& context, float x0, float z0, float x1, float z1, int32_t count,
                     std::span<const PropKind> kinds, uint32_t without, uint32_t& state, std::vector<LotDisc>& discs) {
    // An empty list has to stop here, because the index clamp below would otherwise give -1.
    if (count <= 0 || kinds.empty()) return;
    const TownKitDef& kit = *context.kit;
    // There are eight tries per wanted prop, so 3 props get 24, and a crowded or awkward area may
    // end with fewer than asked. The product is 64-bit so a large count cannot overflow it.
    const int64_t     attempts = 8 * int64_t(count);
    int32_t           placed = 0;
    for (int64_t attempt = 0; attempt < attempts && placed < count; ++attempt) {
        const float    r = nextDraw(state);
        // With five kinds, a draw of 0.5 gives 2.5 and picks index 2. The clamp keeps a draw of 1
        // on the last entry.
        const int32_t  at = std::min(int32_t(kinds.size()) - 1, truncateToInt(r * float(kinds.size())));
        const PropKind kind = kinds[size_t(at)];
        // An excluded kind still uses up an attempt and a draw, so exclusions can lower the number
        // placed as well as change the mix.
        if (areaWithoutHas(without, kind)) continue;
        // This radius serves as the margin to the rectangle's sides and as the spacing between
        // props.
        const float c = kind == PropKind::WashingLine ? 1.2f
                        : kind == PropKind::Shed || kind == PropKind::Swing || kind == PropKind::Greenhouse ? 1.8f
                                                                                                            : 0.8f;
        const ModelDef* model = context.propForWithoutBit(int32_t(kind));
        if (kind != PropKind::Trees && model == nullptr) continue;
        // The rectangle must hold the whole disc: a shed with radius 1.8 needs at least 3.6 m both
        // ways. Skipping here also avoids the two position draws.
        if (!(x1 - x0 >= 2.0f * c && z1 - z0 >= 2.0f * c)) continue;
        const float rx = nextDraw(state);
        const float rz = nextDraw(state);
        // The draw is mapped between the inset sides: from 0 to 10 with radius 1.8, a draw of 0.5
        // gives 1.8 + 6.4 * 0.5 = 5.
        const float x = (x0 + c) + (x1 - c - (x0 + c)) * rx;
        const float z = (z0 + c) + (z1 - c - (z0 + c)) * rz;
        if (!context.lotPolygon.empty() && !pointInPolygon({x, z}, context.lotPolygon)) continue;
        const bool crowded = std::any_of(discs.begin(), discs.end(), [&](const LotDisc& disc) {
            const float dx = x - disc.x, dz = z - disc.z;
            // Discs that just touch count as crowded. A shed and a bench need more than 1.8 + 0.8
            // = 2.6 m between centres.
            return !(std::sqrt(dx * dx + dz * dz) > c + disc.radius);
        });
        if (crowded) continue;
        // The list belongs to the caller, so another scatter given the same list keeps clear of
        // these props as well.
        discs.push_back({x, z, c});
        ++placed;
        if (kind == PropKind::Trees) {
            context.plantLotTree(x, z, state, 1.0f);
        } else {
            const float turn = nextDraw(state);
            // The heading is a whole number of quarter turns: a draw of 0.5 rounds 1.995 to 2, a
            // half turn. The result 4 is the same heading as 0.
            context.addProp(model, x, z, float(roundToInt(3.99f * turn)) * kPi / 2.0f, 1.0f, kit.PropRange);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Car park layout
// ---------------------------------------------------------------------------

CarParkLayout planCarPark(const TownBuildContext& context, float x0, float z0, float x1, float z1, bool farSide) {
    CarParkLayout layout;
    const float   wide = x1 - x0, deep = z1 - z0;
    // A rectangle under 4 m either way yields no strips, which layCarPark takes as nothing to
    // build.
    if (!(wide >= 4.0f && deep >= 4.0f)) return layout;
    // Rows run along the longer side, and along x when both are equal.
    layout.alongZ = deep > wide;
    layout.alongStart = layout.alongZ ? z0 : x0;
    layout.alongEnd = layout.alongZ ? z1 : x1;
    // Bays are 2 m wide and the remainder is split between the ends: a 25 m row leaves 1 m over,
    // so the first bay starts 0.5 m in.
    layout.bayOrigin = layout.alongStart + std::fmod(layout.alongEnd - layout.alongStart, 2.0f) / 2.0f;
    const float acrossStart = layout.alongZ ? x0 : z0;
    const float acrossEnd = layout.alongZ ? x1 : z1;
    const float extent = acrossEnd - acrossStart;
    const float from = farSide ? acrossEnd : acrossStart;
    const float direction = farSide ? -1.0f : 1.0f;
    // Distances g count inwards from the starting edge. With farSide on a span from 0 to 20, g = 4
    // maps to 16, so the same layout steps build from either edge.
    const auto  at = [&](float g) { return from + g * direction; };
    const auto  row = [&](float g0, float g1, float reference, bool cars) {
        CarParkStrip strip;
        strip.kind = CarParkStrip::Kind::Row;
        // Sorting keeps a below b even when the layout runs backwards; the surface corners and the
        // flip test depend on that.
        strip.a = std::min(at(g0), at(g1));
        strip.b = std::max(at(g0), at(g1));
        strip.reference = at(reference);
        strip.cars = cars;
        layout.strips.push_back(strip);
    };

    float g = 0.0f;
    if (extent >= 4.0f) {
        row(0.0f, 4.0f, 0.0f, true);
        g = 4.0f;
    }
    // For a 24 m depth this gives a row to 4, an aisle to 10, rows to 14 and 18 back to back, and
    // an aisle to 24. At 22 m the last 4 m cannot hold an aisle and become a plain strip.
    for (int32_t pass = 0; pass < kMaxCarParkPasses && extent - g >= 6.0f; ++pass) {
        const float o = g + std::min(6.0f, extent - g);
        CarParkStrip aisle;
        aisle.a = std::min(at(g), at(o));
        aisle.b = std::max(at(g), at(o));
        layout.strips.push_back(aisle);
        g = o;
        if (extent - g < 4.0f) break;
        // The reference is this row's far edge, the line that the next row starts from, so the two
        // rows meet there.
        row(g, g + 4.0f, g + 4.0f, true);
        g += 4.0f;
        // This must directly follow the row call, as back() is the row just added. By now g has
        // moved on to the row's far edge, where the lamps stand.
        layout.strips.back().lamps = true;
        layout.strips.back().lampLine = at(g);
        if (extent - g >= 4.0f) {
            row(g, g + 4.0f, g, true);
            g += 4.0f;
        }
    }
    // The remainder is surfaced without bays or cars. Slivers of 0.3 m or less are left uncovered.
    if (extent - g > 0.3f) row(g, extent, g, false);

    // Drawn areas have a lot polygon; only the lots of buildings get kerbs.
    if (context.lotPolygon.empty()) {
        // The four lines all run the same way round the rectangle, whatever order they are listed
        // in.
        layout.kerbs = {{x0, z0, x1, z0}, {x1, z1, x0, z1}, {x0, z1, x0, z0}, {x1, z0, x1, z1}};
        layout.kerbMaterial = {context.kit->Concrete, glm::vec3(0.75f)};
    }
    return layout;
}

// Lamps start 6 m in, 18 m apart, and stay over 4 m short of the end: a 50 m row gets them at 6,
// 24 and 42. A row of 10 m or less gets none.
std::vector<float> carParkLampPositions(const CarParkLayout& layout) {
    std::vector<float> positions;
    for (int32_t k = 0; k < kMaxCarParkSteps; ++k) {
        const float p = layout.alongStart + 6.0f + 18.0f * float(k);
        if (!(p < layout.alongEnd - 4.0f)) break;
        positions.push_back(p);
    }
    return positions;
}

// The layout works in along and across distances; this turns them into local x and z, with z in
// the y member.
glm::vec2 carParkPoint(const CarParkLayout& layout, float along, float across) {
    return layout.alongZ ? glm::vec2(across, along) : glm::vec2(along, across);
}

// The lower and upper corners come out in order only because a strip has a below b and the layout
// start lies below its end.
LotSurface carParkSurface(const TownKitDef& kit, const CarParkLayout& layout, const CarParkStrip& strip) {
    LotSurface surface;
    const glm::vec2 lower = carParkPoint(layout, layout.alongStart, strip.a);
    const glm::vec2 upper = carParkPoint(layout, layout.alongEnd, strip.b);
    surface.x0 = lower.x;
    surface.z0 = lower.y;
    surface.x1 = upper.x;
    surface.z1 = upper.y;
    surface.lift = 0.08f;
    if (strip.kind == CarParkStrip::Kind::Row && strip.cars) {
        // The marking starts at the reference line and at a whole bay.
        surface.material = {kit.Bays, glm::vec3(1.0f)};
        surface.uvOffset = glm::vec2(layout.bayOrigin, strip.reference);
        surface.axisSwap = layout.alongZ;
        // The marking is flipped when the reference is the upper edge: a row from 10 to 14 with
        // reference 14 flips, its neighbour from 14 to 18 with the same reference does not.
        surface.flip = strip.reference > strip.a + 0.01f;
    } else {
        surface.material = {kit.Asphalt, glm::vec3(1.0f)};
    }
    return surface;
}

// ---------------------------------------------------------------------------
// [SECTION] Car parks
// ---------------------------------------------------------------------------

void layParkingRow(CarParkRows& rows, float a, float b, float c, bool cars) {
    // The rows object is shared by all rows of one layCarPark call, so the random draws continue
    // from row to row. The ground is laid even for a strip without cars.
    TownBuildContext&    context = rows.context;
    const CarParkLayout& layout = rows.layout;
    const TownKitDef&    kit = *context.kit;
    CarParkStrip         strip;
    strip.kind = CarParkStrip::Kind::Row;
    strip.a = a;
    strip.b = b;
    strip.reference = c;
    strip.cars = cars;
    const LotSurface s = carParkSurface(kit, layout, strip);
    layGroundSurface(context, s.x0, s.z0, s.x1, s.z1, s.lift, s.material, s.uvOffset, s.axisSwap, s.flip, true);
    if (!cars) return;

    // Cars reach from the reference line across the row.
    const float side = c > a + 0.01f ? -1.0f : 1.0f;
    for (int32_t k = 0; k < kMaxCarParkSteps; ++k) {
        const float o = layout.bayOrigin + 2.0f * float(k);
        // The 1 cm tolerance keeps rounding from losing the last whole bay. A 25 m row starting at
        // 0.5 fits 12 bays, the last ending at 24.5.
        if (!(o + 2.0f <= layout.alongEnd + 0.01f)) break;
        if (!(nextDraw(rows.state) < rows.carShare)) continue;
        if (!context.lotPolygon.empty()) {
            bool fits = true;
            // The bay must have four points inside the outline, taken 0.2 m in from its sides and
            // at both ends of its depth. Bays cut by a slanted edge stay empty.
            for (const float along : {o + 0.2f, o + 1.8f})
                for (const float across : {c, c + 4.0f * side})
                    fits = fits && pointInPolygon(carParkPoint(layout, along, across), context.lotPolygon);
            if (!fits) continue;
        }
        // Cars face either way at even odds, with a quarter turn added when the rows run along z.
        const float yaw = (nextDraw(rows.state) < 0.5f ? 3.1416f : 0.0f) + (layout.alongZ ? 1.5708f : 0.0f);
        if (kit.Cars.empty()) continue;
        const ModelDef* car = pickRandom(rows.state, kit.Cars);
        // The car stands at the middle of its 2 by 4 m bay.
        const glm::vec2 at = carParkPoint(layout, o + 1.0f, c + 2.0f * side);
        context.addProp(car, at.x, at.y, yaw, 1.25f, kit.PropRange);
    }
}

void TownBuildContext::layCarPark(float x0, float z0, float x1, float z1, uint32_t& state, float carShare,
                                  bool lamps, bool farSide) {
    // The plan fixes all strips first; each is then surfaced in order, with rows also drawing
    // cars. The caller's random state is advanced by reference only as far as the rows object
    // passes it on.
    const CarParkLayout layout = planCarPark(*this, x0, z0, x1, z1, farSide);
    if (layout.strips.empty()) return;
    CarParkRows rows{*this, layout, state, carShare};
    for (const CarParkStrip& strip : layout.strips) {
        if (strip.kind == CarParkStrip::Kind::Aisle) {
            const LotSurface s = carParkSurface(*kit, layout, strip);
            layGroundSurface(*this, s.x0, s.z0, s.x1, s.z1, s.lift, s.material, s.uvOffset, s.axisSwap, s.flip, true);
            continue;
        }
        layParkingRow(rows, strip.a, strip.b, strip.reference, strip.cars);
        // Lamps need the strip's own flag, the caller's permission and a model. Only the rows laid
        // after an aisle carry the flag, so the first row has none.
        if (!strip.lamps || !lamps || kit->Lamp == nullptr) continue;
        for (const float along : carParkLampPositions(layout)) {
            const glm::vec2 at = carParkPoint(layout, along, strip.lampLine);
            if (lotPolygon.empty() || pointInPolygon(at, lotPolygon))
                addProp(kit->Lamp, at.x, at.y, 0.0f, 1.0f, 1.2f * kit->PropRange);
        }
    }
    if (layout.kerbs.empty()) return;
    // The flag is shared through the builder, so it is switched on for the kerbs alone and then
    // put back to what the caller had.
    const bool detail = builder->detail;
    builder->detail = true;
    for (const LotLine& kerb : layout.kerbs)
        buildBoundaryStrip(*this, kerb.x0, kerb.z0, kerb.x1, kerb.z1, 0.12f, 0.2f, layout.kerbMaterial,
                           layout.kerbMaterial, 0.0f);
    builder->detail = detail;
}

void TownBuildContext::placeCarParkProps(float x0, float z0, float x1, float z1, int32_t propsLevel, uint32_t without,
                                         bool shop) {
    // Positions here come from the rectangle alone: signs near the z1 side, bollards and ticket
    // machine near z0. No lot polygon is consulted in this method.
    if (propsLevel <= 0) return;
    if (!areaWithoutHas(without, PropKind::Signs)) {
        if (shop && kit->ShopSign != nullptr)
            addProp(kit->ShopSign, x1 - 1.5f, z1 - 0.8f, 0.0f, 1.0f, 1.4f * kit->PropRange);
        if (kit->ParkingSign != nullptr)
            addProp(kit->ParkingSign, (x0 + x1) / 2.0f + 4.0f, z1 - 0.5f, 0.0f, 1.0f, kit->PropRange);
    }
    if (!areaWithoutHas(without, PropKind::Bollards) && kit->Bollard != nullptr) {
        // Level 2 halves the spacing. At the wider 3.2 m step, a side from 0 to 10 gets bollards
        // at 1, 4.2 and 7.4, since the next would pass 9.5. They stand 0.4 m outside the z0 edge.
        const float step = propsLevel == 2 ? 1.6f : 3.2f;
        for (int32_t k = 0; k < kMaxCarParkSteps; ++k) {
            const float x = x0 + 1.0f + step * float(k);
            if (!(x < x1 - 0.5f)) break;
            addProp(kit->Bollard, x, z0 - 0.4f, 0.0f, 1.0f, 0.7f * kit->PropRange);
        }
    }
    // The trolley bay is for shops with more than 24 m of width, while the ticket machine is for
    // car parks without a shop, so one call never places both.
    if (!areaWithoutHas(without, PropKind::TrolleyBay) && kit->TrolleyBay != nullptr && shop && x1 - x0 > 24.0f)
        addProp(kit->TrolleyBay, x0 + 0.3f * (x1 - x0), z0 + 7.0f, 0.0f, 1.0f, kit->PropRange);
    if (!areaWithoutHas(without, PropKind::TicketMachine) && kit->TicketMachine != nullptr && !shop)
        addProp(kit->TicketMachine, x0 + 1.0f, z0 + 0.5f, 0.0f, 1.0f, 0.7f * kit->PropRange);
}

}  // namespace bkn
