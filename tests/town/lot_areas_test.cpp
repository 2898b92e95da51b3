// Drawn lot areas and car parks: what an area builds by kind and options, its
// frame and gate, the car park's rows, aisles, cars, lamps, kerbs and props,
// areas too large to surface, and degenerate outlines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/log_lines.h"
#include "base/numbers.h"
#include "data/model_def.h"
#include "town/lot_areas.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

// A rig for one drawn area, with a model for every kit slot an area uses.
struct LotAreaRig : test::TownMeshRig {
    // Props are told apart by the address of their model, so these definitions can stay
    // default-built. Each slot needs an object of its own, or two kinds would be counted as one.
    ModelDef car, lamp, gate, barrier, parkingSign, shopSign, bollard, trolley, ticket;
    ModelDef shed, swing, washing, greenhouse, bench, bins, planter, tree;

    // The kit ends up pointing into this rig's own members. A copied rig would still point at the
    // models of the first one, so each test builds its rig in place.
    LotAreaRig() {
        // With a single entry in the list, a pick can give only this model, so counting one model
        // counts the cars of the whole park.
        kit.Cars = {&car};
        kit.Lamp = &lamp;
        kit.Gate = &gate;
        kit.Barrier = &barrier;
        kit.ParkingSign = &parkingSign;
        kit.ShopSign = &shopSign;
        kit.Bollard = &bollard;
        kit.TrolleyBay = &trolley;
        kit.TicketMachine = &ticket;
        kit.Shed = &shed;
        kit.Swing = &swing;
        kit.WashingLine = &washing;
        kit.Greenhouse = &greenhouse;
        kit.Bench = &bench;
        kit.Bins = &bins;
        kit.Planter = &planter;
        kit.Trees = {&tree};
        // Tests recognise a surface by comparing its material layer with these kit values, so each
        // surface is given a facade of its own.
        kit.Concrete = addFacade("concrete");
        kit.Asphalt = addFacade("asphalt");
        kit.Bays = addFacade("bays");
        kit.Path = addFacade("path");
        kit.Lawn = addFacade("lawn");
        // A drawn area stands in for no building.
        context.building = nullptr;
        context.plot = nullptr;
        // The complement, -4, marks an area instead of a building. Props are expected to carry it
        // as their owner, and the log line turns it back into "area 3".
        context.index = ~3;
    }

    // Compares addresses, not contents, since the models hold the same default values.
    size_t count(const ModelDef& model) const {
        const auto same = [&](const ClutterInstance& p) { return p.model == &model; };
        return size_t(std::count_if(props.begin(), props.end(), same));
    }
    // Returns copies in the order the props were placed, so a caller can go on building without
    // disturbing the list it holds.
    std::vector<ClutterInstance> of(const ModelDef& model) const {
        std::vector<ClutterInstance> list;
        for (const ClutterInstance& p : props)
            if (p.model == &model) list.push_back(p);
        return list;
    }
};

// An area of the kind over the world corners, every side of the edge kind.
MapArea lotAreaOf(AreaKind kind, std::vector<MapPoint> points, EdgeKind edge, int8_t propsLevel, int32_t gate = -1) {
    MapArea area;
    area.kind = kind;
    // Must come before the move below: points.size() is read here to give every side its edge, and
    // a moved-from vector no longer has a size to rely on.
    area.edges.assign(points.size(), edge);
    area.points = std::move(points);
    area.props = propsLevel;
    // The gate is the index of a side, where side i runs from corner i to the next one; the
    // default -1 means that no side has a gate.
    area.gate = gate;
    return area;
}

// An axis-aligned rectangle of the given size with its first corner at (x, z), counter-clockwise.
std::vector<MapPoint> lotBoxCorners(float x, float z, float wide, float deep) {
    // Side 0 runs along world +x and side 1 along +z. Side 0 sets the local x axis when wide is at
    // least deep; otherwise side 1 is the first longest side and sets it.
    return {{x, z}, {x + wide, z}, {x + wide, z + deep}, {x, z + deep}};
}

// Counts built pieces rather than sides: a whole side is one run, a side split by its gate is two,
// and a split side without an edge adds none.
size_t lotRunCount(const LotAreaPlan& plan) {
    size_t runs = 0;
    for (const LotAreaSide& side : plan.sides) runs += side.runs.size();
    return runs;
}

// Draws the state would make in n steps.
uint32_t lotDrawsAfter(uint32_t state, int n) {
    // nextDraw moves the state on in place. As the state came in by value, the caller's own copy
    // stays where it was, and the result can be compared with what a builder left behind.
    for (int i = 0; i < n; ++i) nextDraw(state);
    return state;
}

// ---------------------------------------------------------------------------

TEST(LotAreas, AnAreaOfTwoCornersBuildsNothing) {
    LotAreaRig rig;
    MapArea area = lotAreaOf(AreaKind::CarPark, {{40, 40}, {80, 40}}, EdgeKind::Wall, 2, 0);
    // Kept to show that the build returns before it touches the builder's frame, not merely before
    // it adds geometry.
    const float before = rig.builder.originX;
    buildLotArea(rig.context, area);
    EXPECT_TRUE(rig.props.empty());
    EXPECT_TRUE(rig.tile.vertices.empty());
    EXPECT_EQ(rig.builder.originX, before) << "the frame is not even set";
    const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    EXPECT_TRUE(plan.corners.empty());
    EXPECT_TRUE(plan.sides.empty());
}

TEST(LotAreas, GardensAndCourtyardsGetTheirSurfaceEdgesAndProps) {
    struct Case {
        AreaKind kind;
        bool     lawn;
        float    lift;
        int32_t  perLevel;
        bool     tall;
    };
    // The columns are kind, lawn or path, surface lift, props per level and tall edges. A back
    // garden at level 2 plans 2 x 3 = 6 props, a front garden 2 x 2 = 4.
    const Case cases[] = {
        {AreaKind::Courtyard, false, 0.06f, 3, false},
        {AreaKind::FrontGarden, true, 0.05f, 2, false},
        {AreaKind::BackGarden, true, 0.05f, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Level -1 stands for any value below None: it has to count as 0 and must not turn into a
        // negative prop count.
        for (const int8_t level : {int8_t(0), int8_t(2), int8_t(-1)}) {
            LotAreaRig       rig;
            const MapArea area = lotAreaOf(c.kind, lotBoxCorners(40, 40, 30, 24), EdgeKind::Fence, level);
            const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
            ASSERT_TRUE(plan.surface.has_value());
            EXPECT_EQ(plan.surface->material.layer, c.lawn ? rig.kit.Lawn : rig.kit.Path);
            EXPECT_EQ(plan.surface->material.colour, glm::vec3(1.0f));
            EXPECT_EQ(plan.surface->lift, c.lift);
            EXPECT_FALSE(plan.surface->axisSwap);
            EXPECT_FALSE(plan.surface->flip);
            EXPECT_EQ(plan.surface->uvOffset, glm::vec2(0.0f));
            // The extents are measured in the area's local frame, where x follows the longest
            // side, here the 30 m one.
            EXPECT_NEAR(plan.surface->x1 - plan.surface->x0, 30.0f, 1e-4f);
            EXPECT_NEAR(plan.surface->z1 - plan.surface->z0, 24.0f, 1e-4f);
            EXPECT_FALSE(plan.carPark);
            EXPECT_EQ(plan.propCount, std::max(0, int32_t(level)) * c.perLevel);
            ASSERT_EQ(lotRunCount(plan), 4u) << "every side's fence";
            for (const LotAreaSide& side : plan.sides) EXPECT_EQ(side.runs[0].tall, c.tall);

            buildLotArea(rig.context, area);
            if (level <= 0) {
                EXPECT_TRUE(rig.props.empty()) << "Props None (or below): surface and edges only";
            } else {
                EXPECT_GT(rig.props.size(), 0u);
                // The planned count is an upper limit. Each prop has a limited number of attempts
                // to find a free place and is dropped when they run out.
                EXPECT_LE(rig.props.size(), size_t(plan.propCount));
                for (const int32_t owner : rig.propOwners) EXPECT_EQ(owner, ~3);
            }
            // Building lends the outline to the context and has to take it back, or the next lot
            // built with the same context would be held to this outline.
            EXPECT_TRUE(rig.context.lotPolygon.empty());
            EXPECT_TRUE(rig.context.lotTriangles.empty());
            EXPECT_EQ(rig.context.building, nullptr);
        }
    }
}

TEST(LotAreas, GardenPropsStayInsideTheDrawnOutline) {
    LotAreaRig rig;
    // A triangle: half of its bounding rectangle lies outside it.
    const MapArea area = lotAreaOf(AreaKind::BackGarden, {{30, 30}, {90, 30}, {30, 90}}, EdgeKind::None, 100);
    // At three props a level, level 100 asks for 300, enough that some would land in the outer
    // half of the rectangle if the outline were not tested.
    buildLotArea(rig.context, area);
    const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    ASSERT_GT(rig.props.size(), 20u);
    for (const ClutterInstance& p : rig.props) {
        // toLocal uses the frame that buildLotArea left in the builder, so the build has to come
        // first. The result's y is the local z, and plan.corners lie in the same frame.
        const glm::vec2 local = rig.builder.toLocal(p.x, p.z);
        EXPECT_TRUE(pointInPolygon(local, plan.corners)) << p.x << " " << p.z;
    }
}

TEST(LotAreas, CarParkWithPropsNoneGetsBaysAndAislesButNoCarsLampsOrSigns) {
    LotAreaRig       rig;
    const MapArea area = lotAreaOf(AreaKind::CarPark, lotBoxCorners(40, 40, 40, 24), EdgeKind::Wall, 0);
    const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    EXPECT_TRUE(plan.carPark);
    // A car park has no single surface: its ground is made strip by strip from the layout, so the
    // plan leaves this empty.
    EXPECT_FALSE(plan.surface.has_value());
    EXPECT_EQ(plan.carShare, 0.0f);
    EXPECT_FALSE(plan.lamps);
    // Repeats what buildLotArea does around its own layout: the outline is set before planning,
    // because planCarPark behaves differently with a polygon, and cleared afterwards.
    rig.context.setLotPolygon(&plan.corners);
    const CarParkLayout layout = planCarPark(rig.context, plan.x0, plan.z0, plan.x1, plan.z1, false);
    rig.context.setLotPolygon(nullptr);
    size_t marked = 0, aisles = 0;
    for (const CarParkStrip& strip : layout.strips) {
        const LotSurface s = carParkSurface(rig.kit, layout, strip);
        if (s.material.layer == rig.kit.Bays) ++marked;
        if (strip.kind == CarParkStrip::Kind::Aisle) ++aisles;
    }
    // The 24 m depth divides into a row to 4, an aisle to 10, rows to 14 and 18 and an aisle to
    // 24, which makes three marked rows and two aisles.
    EXPECT_EQ(marked, 3u);
    EXPECT_EQ(aisles, 2u);
    buildLotArea(rig.context, area);
    // The list can be wholly empty only because the area has no gate side; a barrier belongs to
    // the edges and would be placed even at level 0.
    EXPECT_TRUE(rig.props.empty());

    // The same park with Props Many has all of them.
    LotAreaRig many;
    MapArea full = area;
    full.props = 2;
    buildLotArea(many.context, full);
    EXPECT_GT(many.count(many.car), 0u);
    EXPECT_GT(many.count(many.lamp), 0u);
    // Signs and ticket machines are single items whatever the level, while cars, lamps and
    // bollards depend on the size of the park, so those are only checked to exist.
    EXPECT_EQ(many.count(many.parkingSign), 1u);
    EXPECT_GT(many.count(many.bollard), 0u);
    EXPECT_EQ(many.count(many.ticket), 1u);
}

TEST(LotAreas, CarShareAndLampsFollowPropsAndWithout) {
    struct Case {
        int8_t   level;
        uint32_t without;
        float    share;
        bool     lamps;
    };
    // Each prop kind owns the bit numbered by its enum value, so kinds are left out by combining
    // bits.
    const uint32_t noCars = 1u << uint32_t(PropKind::Cars), noLamps = 1u << uint32_t(PropKind::Lamps);
    // Level 2 fills about three bays in four, level 1 fewer than half and lower levels none. The
    // two bits act separately: leaving out cars keeps the lamps, and the other way round.
    const Case     cases[] = {
        {2, 0, 0.75f, true}, {1, 0, 0.45f, true},         {0, 0, 0.0f, false},         {-1, 0, 0.0f, false},
        {2, noCars, 0.0f, true}, {2, noLamps, 0.75f, false}, {1, noCars | noLamps, 0.0f, false},
    };
    LotAreaRig rig;
    for (const Case& c : cases) {
        MapArea area = lotAreaOf(AreaKind::CarPark, lotBoxCorners(40, 40, 30, 20), EdgeKind::None, c.level);
        // planLotArea takes the mask from the area itself, so the context's mask need not be set
        // here.
        area.without = c.without;
        const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
        EXPECT_EQ(plan.carShare, c.share) << int(c.level) << " " << c.without;
        EXPECT_EQ(plan.lamps, c.lamps) << int(c.level) << " " << c.without;
    }
}

TEST(LotAreas, AGateSideIsSplitOnlyWhenMoreThan0Point6LongerThanTheGate) {
    struct Case {
        AreaKind kind;
        float    side;  // length of side 0, along world x
        float    gateWidth;
        EdgeKind edge;
        bool     split;
    };
    // The first two rows sit on either side of the limit: with a 3 m gate a side must be longer
    // than 3.6 m, so 3.5 stays whole and 3.7 is split into two pieces of 0.35 m and the gap.
    const Case cases[] = {
        {AreaKind::FrontGarden, 3.5f, 3.0f, EdgeKind::Hedge, false},
        {AreaKind::FrontGarden, 3.7f, 3.0f, EdgeKind::Hedge, true},
        {AreaKind::BackGarden, 12.0f, 2.0f, EdgeKind::Wall, true},
        {AreaKind::FrontGarden, 12.0f, 2.0f, EdgeKind::None, true},
        {AreaKind::CarPark, 12.0f, 4.0f, EdgeKind::Fence, true},
        {AreaKind::CarPark, 12.0f, 4.0f, EdgeKind::None, true},
        {AreaKind::Courtyard, 12.0f, 4.0f, EdgeKind::Wall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " " + std::to_string(c.side));
        LotAreaRig rig;
        // Side 0 is the longest, so local x runs along it from its first corner.
        MapArea area = lotAreaOf(c.kind, lotBoxCorners(50, 50, c.side, 2.0f), c.edge, 0, 0);
        area.gateWidth = c.gateWidth;
        const LotAreaPlan  plan = planLotArea(area, rig.sampler, rig.kit);
        const LotAreaSide& side = plan.sides[0];
        // A side without an edge still gets its gap, because a car park barrier stands there even
        // with nothing on either side; it only has no runs.
        const bool         real = c.edge != EdgeKind::None;
        if (!c.split) {
            EXPECT_FALSE(side.gap.has_value());
            ASSERT_EQ(side.runs.size(), 1u) << "built whole";
            EXPECT_NEAR(side.runs[0].line.x1 - side.runs[0].line.x0, c.side, 1e-4f);
        } else {
            ASSERT_TRUE(side.gap.has_value());
            ASSERT_EQ(side.runs.size(), real ? 2u : 0u);
            // The gap is centred. A 12 m side with a 4 m gate leaves g = 4: the local corner is at
            // -6, the runs go from -6 to -2 and from 2 to 6, and the gap's middle is 0.
            const float g = (c.side - c.gateWidth) / 2.0f;
            const float left = plan.corners[0].x;
            if (real) {
                EXPECT_NEAR(side.runs[0].line.x0, left, 1e-4f);
                EXPECT_NEAR(side.runs[0].line.x1, left + g, 1e-4f);
                EXPECT_NEAR(side.runs[1].line.x0, left + g + c.gateWidth, 1e-4f);
                EXPECT_NEAR(side.runs[1].line.x1, left + c.side, 1e-4f);
                EXPECT_EQ(side.runs[0].kind, c.edge);
            }
            // Both points are needed because the two props stand differently: the barrier at the
            // start of the gap, the gate in its middle.
            EXPECT_NEAR(side.gap->start.x, left + g, 1e-4f);
            EXPECT_NEAR(side.gap->middle.x, left + g + c.gateWidth / 2.0f, 1e-4f);
            EXPECT_EQ(side.gap->yaw, 0.0f);
        }

        buildLotArea(rig.context, area);
        // A gate needs a garden and a real edge to hang in, a barrier needs only a split car park
        // side, and a courtyard gets neither and keeps an open gap.
        const bool garden = c.kind == AreaKind::FrontGarden || c.kind == AreaKind::BackGarden;
        EXPECT_EQ(rig.count(rig.gate), c.split && garden && real ? 1u : 0u);
        EXPECT_EQ(rig.count(rig.barrier), c.split && c.kind == AreaKind::CarPark ? 1u : 0u);
        for (const ClutterInstance& g : rig.of(rig.gate)) {
            // On the 12 m side with a 2 m gate this is 50 + 5 + 1 = 56, the middle of the side.
            EXPECT_NEAR(g.x, 50.0f + (c.side - c.gateWidth) / 2.0f + c.gateWidth / 2.0f, 1e-3f);
            EXPECT_NEAR(g.z, 50.0f, 1e-3f);
            // The model is scaled to the width of the gap but no further than 1.6, so a 2 m gap
            // gets a gate at scale 1.6.
            EXPECT_EQ(g.scale, std::min(c.gateWidth, 1.6f));
            EXPECT_EQ(g.range, 0.7f * rig.kit.PropRange);
        }
        for (const ClutterInstance& b : rig.of(rig.barrier)) {
            // The barrier stands at the post end: with a 4 m gap in 12 m that is 50 + 4 = 54. It
            // keeps scale 1 whatever the width.
            EXPECT_NEAR(b.x, 50.0f + (c.side - c.gateWidth) / 2.0f, 1e-3f);
            EXPECT_EQ(b.scale, 1.0f);
            EXPECT_EQ(b.range, rig.kit.PropRange);
        }
    }
}

TEST(LotAreas, GateAndBarrierFaceAlongTheirSideAndHonourWithout) {
    LotAreaRig rig;
    // Side 1 (world +z) carries the gate; side 0 is the longest.
    MapArea area = lotAreaOf(AreaKind::FrontGarden, {{40, 40}, {70, 40}, {70, 60}, {40, 60}}, EdgeKind::Hedge, 0, 1);
    // A width below the 1.6 limit, so the scale checked further down is the width itself and not
    // the cap.
    area.gateWidth = 1.0f;
    LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    // Asserted rather than expected, because the next check reads through the optional.
    ASSERT_TRUE(plan.sides[1].gap.has_value());
    // Local +x is world +x, so the side runs along local +z: yaw atan2(-1, 0).
    EXPECT_NEAR(plan.sides[1].gap->yaw, -kPi / 2.0f, 1e-5f);
    buildLotArea(rig.context, area);
    const std::vector<ClutterInstance> gates = rig.of(rig.gate);
    ASSERT_EQ(gates.size(), 1u);
    // The middle of side 1, which runs from (70, 40) to (70, 60).
    EXPECT_NEAR(gates[0].x, 70.0f, 1e-3f);
    EXPECT_NEAR(gates[0].z, 50.0f, 1e-3f);
    EXPECT_NEAR(gates[0].yaw, -kPi / 2.0f, 1e-5f);
    EXPECT_EQ(gates[0].scale, 1.0f);

    LotAreaRig without;
    area.without = 1u << uint32_t(PropKind::Gate);
    // The mask is given to the area and to the context, so that planning and prop placing both
    // work with the same left-out kinds.
    without.context.without = area.without;
    buildLotArea(without.context, area);
    EXPECT_EQ(without.count(without.gate), 0u);

    LotAreaRig park;
    area.kind = AreaKind::CarPark;
    // Assigning replaces the earlier mask, so the gate's bit is gone and the barrier is the one
    // kind left out.
    area.without = 1u << uint32_t(PropKind::Barrier);
    park.context.without = area.without;
    buildLotArea(park.context, area);
    EXPECT_EQ(park.count(park.barrier), 0u);
}

TEST(LotAreas, TheFirstLongestSideSetsTheAxisAndZeroLengthSidesNone) {
    struct Case {
        std::vector<MapPoint> points;
        float                 cosYaw;
        float                 sinYaw;
    };
    // The sine takes the opposite sign of the side's z direction: a first side towards +z gives
    // cos 0 and sin -1, one towards -z gives sin +1.
    const Case cases[] = {
        // Sides 0 (+x) and 2 (-x) are equally long: side 0 wins.
        {{{40, 40}, {60, 40}, {60, 50}, {40, 50}}, 1.0f, 0.0f},
        // Sides 0 (+z) and 2 (-z) are equally long: local +x is world +z.
        {{{40, 40}, {40, 60}, {30, 60}, {30, 40}}, 0.0f, -1.0f},
        // A square: all four equal, the first wins.
        {{{40, 40}, {40, 30}, {50, 30}, {50, 40}}, 0.0f, 1.0f},
        // Every side has zero length: world x.
        {{{50, 50}, {50, 50}, {50, 50}}, 1.0f, 0.0f},
        // A repeated corner adds a zero-length side that never wins.
        {{{40, 40}, {40, 40}, {40, 60}, {35, 60}, {35, 40}}, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        LotAreaRig rig;
        // Props and walls are both built here, so the checks below look at the frame as it stands
        // after a complete build, with the detail switch back off.
        buildLotArea(rig.context, lotAreaOf(AreaKind::Courtyard, c.points, EdgeKind::Wall, 2));
        EXPECT_NEAR(rig.builder.cosYaw, c.cosYaw, 1e-6f) << c.points[1].x << " " << c.points[1].z;
        EXPECT_NEAR(rig.builder.sinYaw, c.sinYaw, 1e-6f) << c.points[1].x << " " << c.points[1].z;
        EXPECT_FALSE(rig.builder.detail);
    }
}

TEST(LotAreas, FrameStandsAtTheMeanOnTheLowestGroundAlongATurnedSide) {
    LotAreaRig rig;
    // Ground rising 0.1 m per metre along world x, 1 m up everywhere.
    for (int32_t j = 0; j < 65; ++j)
        for (int32_t i = 0; i < 65; ++i) rig.heights[size_t(j) * 65u + size_t(i)] = 1.0f + 0.2f * float(i);
    // A 30 x 12 m rectangle turned 30 degrees, its long side first.
    const float           c30 = std::sqrt(3.0f) / 2.0f, s30 = 0.5f;
    // u points along the long side and v is u turned by a quarter, so the four points form a true
    // rectangle. The second component of these vectors is world z.
    const glm::vec2       u(c30, s30), v(-s30, c30), o(50.0f, 40.0f);
    const glm::vec2       p[4] = {o, o + 30.0f * u, o + 30.0f * u + 12.0f * v, o + 12.0f * v};
    std::vector<MapPoint> corners;
    for (const glm::vec2& q : p) corners.push_back({q.x, q.y});
    const MapArea     area = lotAreaOf(AreaKind::CarPark, corners, EdgeKind::Wall, 2);
    const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    EXPECT_NEAR(plan.originX, (p[0].x + p[1].x + p[2].x + p[3].x) / 4.0f, 1e-4f);
    EXPECT_NEAR(plan.originZ, (p[0].y + p[1].y + p[2].y + p[3].y) / 4.0f, 1e-4f);
    // The ground rises with x alone. The corners have x = 50, about 76, about 70 and 50 - 12 x 0.5
    // = 44, so the last one is lowest and sets the base.
    EXPECT_NEAR(plan.base, rig.sampler.heightAt(p[3].x, p[3].y), 1e-4f) << "the westmost corner is lowest";
    EXPECT_NEAR(plan.x1 - plan.x0, 30.0f, 1e-3f);
    EXPECT_NEAR(plan.z1 - plan.z0, 12.0f, 1e-3f);
    // World points of the local rectangle's ends come back on the corners.
    buildLotArea(rig.context, area);
    // Takes a planned corner back through the builder's frame, which shows that the plan and the
    // build agree on origin and turn.
    const glm::vec3 w = rig.builder.toWorld({plan.corners[1].x, 0.0f, plan.corners[1].z});
    EXPECT_NEAR(w.x, p[1].x, 1e-3f);
    EXPECT_NEAR(w.z, p[1].y, 1e-3f);
    EXPECT_EQ(rig.builder.baseHeight, plan.base);
    // The seed depends on the corners in their order.
    MapArea turned = area;
    // The same rectangle with its corners started one place later: the outline on the ground is
    // unchanged, yet the draws begin from another state, so reordering corners rearranges the
    // props.
    std::rotate(turned.points.begin(), turned.points.begin() + 1, turned.points.end());
    EXPECT_NE(planLotArea(turned, rig.sampler, rig.kit).state, plan.state);
    // Planning twice gives the same start state, so building an area again, or one tile of it,
    // repeats the same draws.
    EXPECT_EQ(planLotArea(area, rig.sampler, rig.kit).state, plan.state);
}

TEST(LotAreas, CarParkWidthsGiveRowsAislesAndFacingRows) {
    using K = CarParkStrip::Kind;
    // Bounds and reference are distances across the rows. The reference is the edge that the bay
    // markings are measured from.
    struct Strip {
        K     kind;
        float a, b, reference;
        bool  cars, lamps;
    };
    struct Case {
        float              across;
        std::vector<Strip> strips;
        size_t             cars;  // with every draw landing: 20 bays a row of cars
    };
    // After the first 4 m row the pattern repeats as a 6 m aisle and two 4 m rows. What is left
    // over becomes a plain row without cars if wide enough: 2.5 m at 20.5 does, 0.2 m at 18.2
    // gives no strip.
    const Case cases[] = {
        {3.9f, {}, 0},
        {4.0f, {{K::Row, 0, 4, 0, true, false}}, 20},
        {10.0f, {{K::Row, 0, 4, 0, true, false}, {K::Aisle, 4, 10, 0, false, false}}, 20},
        {14.0f,
         {{K::Row, 0, 4, 0, true, false}, {K::Aisle, 4, 10, 0, false, false}, {K::Row, 10, 14, 14, true, true}},
         40},
        {18.0f,
         {{K::Row, 0, 4, 0, true, false},
          {K::Aisle, 4, 10, 0, false, false},
          {K::Row, 10, 14, 14, true, true},
          {K::Row, 14, 18, 14, true, false}},
         60},
        {20.5f,
         {{K::Row, 0, 4, 0, true, false},
          {K::Aisle, 4, 10, 0, false, false},
          {K::Row, 10, 14, 14, true, true},
          {K::Row, 14, 18, 14, true, false},
          {K::Row, 18, 20.5f, 18, false, false}},
         60},
        {18.2f,
         {{K::Row, 0, 4, 0, true, false},
          {K::Aisle, 4, 10, 0, false, false},
          {K::Row, 10, 14, 14, true, true},
          {K::Row, 14, 18, 14, true, false}},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across);
        LotAreaRig             rig;
        // The 40 m length is longer than every depth in the table, so the rows run along x and the
        // strips are stacked along z.
        const CarParkLayout layout = planCarPark(rig.context, 0.0f, 0.0f, 40.0f, c.across, false);
        ASSERT_EQ(layout.strips.size(), c.strips.size());
        for (size_t i = 0; i < c.strips.size(); ++i) {
            const CarParkStrip& got = layout.strips[i];
            const Strip&        want = c.strips[i];
            EXPECT_EQ(got.kind, want.kind) << i;
            EXPECT_EQ(got.a, want.a) << i;
            EXPECT_EQ(got.b, want.b) << i;
            if (want.kind == K::Row && want.cars) {
                EXPECT_EQ(got.reference, want.reference) << i;
            }
            EXPECT_EQ(got.cars, want.cars) << i;
            EXPECT_EQ(got.lamps, want.lamps) << i;
            if (want.lamps) {
                // Lamps stand on the far edge of the row facing back over the aisle, which is the
                // line it shares with the next row.
                EXPECT_EQ(got.lampLine, want.b) << i;
            }
        }
        uint32_t state = 7;
        // A share of 1 lets each draw land and no lot polygon is set to reject a bay, so the
        // number of cars equals the number of bays: 40 m / 2 m = 20 a row.
        rig.context.layCarPark(0.0f, 0.0f, 40.0f, c.across, state, 1.0f, true, false);
        EXPECT_EQ(rig.count(rig.car), c.cars);
        // Lamps at along 6 and 24 (42 is past 40 - 4) on the lamp line.
        const auto   lit = [](const Strip& s) { return s.lamps; };
        const size_t lampLines = size_t(std::count_if(c.strips.begin(), c.strips.end(), lit));
        EXPECT_EQ(rig.count(rig.lamp), 2u * lampLines);
        for (const ClutterInstance& lamp : rig.of(rig.lamp)) {
            const glm::vec2 at = rig.builder.toLocal(lamp.x, lamp.z);
            EXPECT_TRUE(std::abs(at.x - 6.0f) < 1e-3f || std::abs(at.x - 24.0f) < 1e-3f) << at.x;
            // In this table the only lamp line is at 14, whatever the depth.
            EXPECT_NEAR(at.y, 14.0f, 1e-3f);
            EXPECT_EQ(lamp.range, 1.2f * rig.kit.PropRange);
        }
    }
}

TEST(LotAreas, FarSideParksFromTheRectanglesFarEdge) {
    LotAreaRig             rig;
    // The same pattern as from the near side, mirrored by d -> 16 - d: the first row 0 to 4
    // becomes 12 to 16 and the facing row 10 to 14 becomes 2 to 6.
    const CarParkLayout layout = planCarPark(rig.context, 0.0f, 0.0f, 40.0f, 16.0f, true);
    ASSERT_EQ(layout.strips.size(), 4u);
    // The bounds stay in ascending order after mirroring; the reference is what moves to the
    // larger edge.
    EXPECT_EQ(layout.strips[0].a, 12.0f);
    EXPECT_EQ(layout.strips[0].b, 16.0f);
    EXPECT_EQ(layout.strips[0].reference, 16.0f);
    EXPECT_EQ(layout.strips[1].a, 6.0f);
    EXPECT_EQ(layout.strips[1].b, 12.0f);
    EXPECT_EQ(layout.strips[2].a, 2.0f);
    // Mirrored from 14, so the reference and the lamp line are now the smaller edge of this row.
    EXPECT_EQ(layout.strips[2].reference, 2.0f);
    EXPECT_EQ(layout.strips[2].lampLine, 2.0f);
    EXPECT_FALSE(layout.strips[3].cars) << "the last 2 m is a plain row";
    EXPECT_EQ(layout.strips[3].a, 0.0f);
    EXPECT_EQ(layout.strips[3].b, 2.0f);
}

TEST(LotAreas, RowSurfacesAreMarkedFromTheirReferenceLineAndCarsFaceAlongTheRows) {
    LotAreaRig rig;
    // Deeper than wide: the rows run along z from z = 3, 41 m long, so the bays start at 3.5.
    const CarParkLayout layout = planCarPark(rig.context, 10.0f, 3.0f, 24.0f, 44.0f, false);
    // The rectangle is 14 m wide and 41 m deep, and rows follow the longer direction.
    ASSERT_TRUE(layout.alongZ);
    // Twenty whole 2 m bays use 40 of the 41 m, and the spare metre is split between both ends: 3
    // + 0.5 = 3.5.
    EXPECT_EQ(layout.bayOrigin, 3.5f);
    ASSERT_EQ(layout.strips.size(), 3u);
    const LotSurface first = carParkSurface(rig.kit, layout, layout.strips[0]);
    EXPECT_EQ(first.material.layer, rig.kit.Bays);
    EXPECT_EQ(first.lift, 0.08f);
    EXPECT_EQ(first.x0, 10.0f);
    EXPECT_EQ(first.x1, 14.0f);
    EXPECT_EQ(first.z0, 3.0f);
    EXPECT_EQ(first.z1, 44.0f);
    // The offset is the start of the bays along the row and the reference line across it, so that
    // painted lines fall between the parked cars.
    EXPECT_EQ(first.uvOffset, glm::vec2(3.5f, 10.0f));
    EXPECT_TRUE(first.axisSwap);
    EXPECT_FALSE(first.flip);
    const LotSurface aisle = carParkSurface(rig.kit, layout, layout.strips[1]);
    EXPECT_EQ(aisle.material.layer, rig.kit.Asphalt);
    EXPECT_EQ(aisle.x0, 14.0f);
    EXPECT_EQ(aisle.x1, 20.0f);
    // An aisle has no markings to line up, so it keeps the default texture axes and offset even in
    // a park whose rows run along z.
    EXPECT_FALSE(aisle.axisSwap);
    EXPECT_FALSE(aisle.flip);
    EXPECT_EQ(aisle.uvOffset, glm::vec2(0.0f));
    const LotSurface facing = carParkSurface(rig.kit, layout, layout.strips[2]);
    EXPECT_EQ(facing.uvOffset, glm::vec2(3.5f, 24.0f));
    EXPECT_TRUE(facing.flip) << "its reference line is its larger edge";

    uint32_t state = 11;
    rig.context.layCarPark(10.0f, 3.0f, 24.0f, 44.0f, state, 1.0f, false, false);
    const std::vector<ClutterInstance> cars = rig.of(rig.car);
    ASSERT_EQ(cars.size(), 40u);
    for (const ClutterInstance& car : cars) {
        const glm::vec2 at = rig.builder.toLocal(car.x, car.z);
        // Cars stand in the middle of their 4 m row: 10 + 2 and 20 + 2.
        EXPECT_TRUE(std::abs(at.x - 12.0f) < 1e-3f || std::abs(at.x - 22.0f) < 1e-3f) << at.x;
        // Solves the bay centre 3.5 + 1 + 2 x bay for the bay number: a car at 4.5 gives 0, one at
        // 6.5 gives 1. Any other place along the row gives a fraction.
        const float bay = (at.y - 1.0f - 3.5f) / 2.0f;
        EXPECT_NEAR(bay, std::round(bay), 1e-4f);
        // Cars face one way or the opposite, plus a quarter turn for rows along z. The tolerance
        // is finer than the difference between 1.5708 and kPi / 2, about 4e-6, so the rounded
        // constants have to match.
        EXPECT_TRUE(std::abs(car.yaw - 1.5708f) < 1e-6f || std::abs(car.yaw - (3.1416f + 1.5708f)) < 1e-6f);
        EXPECT_EQ(car.scale, 1.25f);
    }
    EXPECT_EQ(rig.count(rig.lamp), 0u) << "lamps not wanted";
}

TEST(LotAreas, CarDrawsAreOnePerBayAndTwoMoreForEachCar) {
    LotAreaRig rig;
    // One row of 10 bays. Share 0: one draw per bay; share 1: three per bay.
    for (const auto& [share, draws] : {std::pair{0.0f, 10}, std::pair{1.0f, 30}}) {
        // The state starts afresh for each share, so the end states depend on the number of draws
        // alone.
        uint32_t state = 1234567u;
        rig.context.layCarPark(0.0f, 0.0f, 20.0f, 4.0f, state, share, true, false);
        // Comparing end states counts the draws. The number matters because whatever is drawn
        // later from the same state would change if a bay took one draw more or less.
        EXPECT_EQ(state, lotDrawsAfter(1234567u, draws)) << share;
    }
    // Without car models the yaw is still drawn, the pick is not.
    rig.kit.Cars.clear();
    uint32_t state = 99u;
    rig.context.layCarPark(0.0f, 0.0f, 20.0f, 4.0f, state, 1.0f, true, false);
    // Ten bays with two draws each: whether a car stands there, and its yaw.
    EXPECT_EQ(state, lotDrawsAfter(99u, 20));
}

TEST(LotAreas, ABayWhoseCarWouldPokeOutOfThePolygonStaysEmpty) {
    LotAreaRig rig;
    // A 20 x 4 m row with its top left corner cut off from (-0.5, 1) to (3, 4.5).
    const std::vector<MapPoint> polygon = {{-0.5f, -0.5f}, {20.5f, -0.5f}, {20.5f, 4.5f}, {3.0f, 4.5f}, {-0.5f, 1.0f}};
    // The cut follows z = x + 1.5. A car reaches 0.8 m to each side and to z = 4: in bay 0 its
    // corner is at x = 0.2, where the cut allows 1.7, and in bay 1 at 2.2, where it allows 3.7.
    // Bay 2 begins at 4.2, past the cut.
    rig.context.setLotPolygon(&polygon);
    uint32_t state = 5;
    rig.context.layCarPark(0.0f, 0.0f, 20.0f, 4.0f, state, 1.0f, false, false);
    const std::vector<ClutterInstance> cars = rig.of(rig.car);
    ASSERT_EQ(cars.size(), 8u) << "bays 0 and 1 stay empty although every draw lands";
    // The first car that fits stands in bay 2, whose centre is at x = 5.
    for (const ClutterInstance& car : cars) EXPECT_GT(rig.builder.toLocal(car.x, car.z).x, 4.0f);
    // The rejected bays made their one draw and no more: 2 + 3 x 8.
    EXPECT_EQ(state, lotDrawsAfter(5u, 26));
    // Cleared while the vector is still alive, and before the rig goes out of use.
    rig.context.setLotPolygon(nullptr);

    // A drawn car park whose outline cuts the rectangle: every car stands wholly inside.
    LotAreaRig             drawn;
    // The fourth side slants from (45, 50) back to (30, 30), so the bounding rectangle has a
    // corner outside the outline that bays would otherwise fill.
    const MapArea area = lotAreaOf(AreaKind::CarPark, {{30, 30}, {90, 30}, {90, 50}, {45, 50}}, EdgeKind::None, 2);
    const LotAreaPlan   plan = planLotArea(area, drawn.sampler, drawn.kit);
    buildLotArea(drawn.context, area);
    ASSERT_GT(drawn.count(drawn.car), 0u);
    for (const ClutterInstance& car : drawn.of(drawn.car)) {
        const glm::vec2 at = drawn.builder.toLocal(car.x, car.z);
        // A hair inside the footprint: its corners may lie on the outline.
        for (const float dx : {-0.79f, 0.79f})
            for (const float dz : {-1.99f, 1.99f})
                EXPECT_TRUE(pointInPolygon(at + glm::vec2(dx, dz), plan.corners)) << at.x << " " << at.y;
    }
    // For a lamp only the point it stands on is tested, while a car is tested by the corners of
    // its footprint.
    for (const ClutterInstance& lamp : drawn.of(drawn.lamp))
        EXPECT_TRUE(pointInPolygon(drawn.builder.toLocal(lamp.x, lamp.z), plan.corners));
}

TEST(LotAreas, ADrawnCarParkNeverGetsKerbsABuildingsDoes) {
    LotAreaRig rig;
    // A building's lot: no lot polygon.
    CarParkLayout layout = planCarPark(rig.context, -8.0f, 2.0f, 12.0f, 16.0f, false);
    ASSERT_EQ(layout.kerbs.size(), 4u);
    // The lines come in the order near, far, left, right, but their directions all follow one
    // sense round the rectangle, which is why the far one runs from 12 to -8 and the left one from
    // 16 to 2.
    const LotLine want[4] = {{-8, 2, 12, 2}, {12, 16, -8, 16}, {-8, 16, -8, 2}, {12, 2, 12, 16}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.kerbs[i].x0, want[i].x0) << i;
        EXPECT_EQ(layout.kerbs[i].z0, want[i].z0) << i;
        EXPECT_EQ(layout.kerbs[i].x1, want[i].x1) << i;
        EXPECT_EQ(layout.kerbs[i].z1, want[i].z1) << i;
    }
    EXPECT_EQ(layout.kerbMaterial.layer, rig.kit.Concrete);
    EXPECT_EQ(layout.kerbMaterial.colour, glm::vec3(0.75f));
    uint32_t state = 1;
    rig.context.layCarPark(-8.0f, 2.0f, 12.0f, 16.0f, state, 0.5f, true, false);
    EXPECT_FALSE(rig.builder.detail) << "the kerbs' detail switch is turned off after them";

    // A drawn area: buildLotArea sets its outline as the lot polygon first.
    const MapArea     area = lotAreaOf(AreaKind::CarPark, lotBoxCorners(40, 40, 20, 14), EdgeKind::Wall, 2);
    const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
    rig.context.setLotPolygon(&plan.corners);
    // This rectangle is 20 x 14 m like the building's lot above, so the polygon is the only thing
    // that makes the kerbs disappear.
    EXPECT_TRUE(planCarPark(rig.context, plan.x0, plan.z0, plan.x1, plan.z1, false).kerbs.empty());
    rig.context.setLotPolygon(nullptr);
    // Too small for a row: neither rows nor kerbs.
    EXPECT_TRUE(planCarPark(rig.context, 0.0f, 0.0f, 3.99f, 40.0f, false).kerbs.empty());
}

TEST(LotAreas, CarParkPropsByLevelShopAndWithout) {
    struct Case {
        int32_t  level;
        bool     shop;
        uint32_t without;
        float    x1;
        size_t   shopSigns, parkingSigns, bollards, trolleys, tickets;
    };
    const uint32_t signs = 1u << uint32_t(PropKind::Signs), bollards = 1u << uint32_t(PropKind::Bollards);
    const uint32_t trolley = 1u << uint32_t(PropKind::TrolleyBay), ticket = 1u << uint32_t(PropKind::TicketMachine);
    // The park runs from x = 0 to x1: bollards from 1 while below x1 - 0.5.
    const Case cases[] = {
        {0, false, 0, 30.0f, 0, 0, 0, 0, 0},
        {-1, true, 0, 30.0f, 0, 0, 0, 0, 0},
        {1, false, 0, 30.0f, 0, 1, 9, 0, 1},    // 1, 4.2, ... 26.6
        {2, false, 0, 30.0f, 0, 1, 18, 0, 1},   // 1, 2.6, ... 28.2
        {1, true, 0, 30.0f, 1, 1, 9, 1, 0},
        {1, true, 0, 24.0f, 1, 1, 8, 0, 0},     // not over 24 m: no trolley bay
        {1, true, signs | trolley, 30.0f, 0, 0, 9, 0, 0},
        {1, false, bollards | ticket, 30.0f, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.shop ? " shop " : " ") + std::to_string(c.without));
        LotAreaRig rig;
        // Called directly, without a layout or a polygon, so the counts depend on the rectangle,
        // the level, the shop flag and the mask alone.
        rig.context.placeCarParkProps(0.0f, 0.0f, c.x1, 20.0f, c.level, c.without, c.shop);
        // The Signs bit covers both signs: the masked shop row loses its shop sign as well as its
        // parking sign.
        EXPECT_EQ(rig.count(rig.shopSign), c.shopSigns);
        EXPECT_EQ(rig.count(rig.parkingSign), c.parkingSigns);
        // Level 1 spaces bollards 3.2 m apart and level 2 half that. At x1 = 24 the limit is 23.5,
        // and the eighth, at 1 + 7 x 3.2 = 23.4, still fits.
        EXPECT_EQ(rig.count(rig.bollard), c.bollards);
        // A trolley bay needs both a shop and more than 24 m of width; the ticket machine is the
        // reverse case and goes only to parks without a shop.
        EXPECT_EQ(rig.count(rig.trolley), c.trolleys);
        EXPECT_EQ(rig.count(rig.ticket), c.tickets);
        const auto local = [&](const ClutterInstance& p) { return rig.builder.toLocal(p.x, p.z); };
        for (const ClutterInstance& p : rig.of(rig.parkingSign)) {
            // Four metres past the middle, at 19 in a 30 m park, and half a metre inside the far
            // edge at 20.
            EXPECT_NEAR(local(p).x, c.x1 / 2.0f + 4.0f, 1e-4f);
            EXPECT_NEAR(local(p).y, 19.5f, 1e-4f);
        }
        for (const ClutterInstance& p : rig.of(rig.shopSign)) {
            EXPECT_NEAR(local(p).x, c.x1 - 1.5f, 1e-4f);
            EXPECT_NEAR(local(p).y, 19.2f, 1e-4f);
            EXPECT_EQ(p.range, 1.4f * rig.kit.PropRange);
        }
        // Bollards stand 0.4 m in front of the near edge, so outside the rectangle itself.
        for (const ClutterInstance& p : rig.of(rig.bollard)) EXPECT_NEAR(local(p).y, -0.4f, 1e-4f);
        for (const ClutterInstance& p : rig.of(rig.trolley)) EXPECT_NEAR(local(p).x, 0.3f * c.x1, 1e-4f);
        for (const ClutterInstance& p : rig.of(rig.ticket)) EXPECT_NEAR(local(p).y, 0.5f, 1e-4f);
    }
}

TEST(LotAreas, AnAreaOver1000MetresBuildsItsEdgesOnlyAndLogsOnce) {
    struct Case {
        AreaKind              kind;
        std::vector<MapPoint> points;
        bool                  edgesOnly;
    };
    // The diagonal strip is 1001 m long in its own frame, 708 m on the world axes.
    const float d = 1001.0f / std::sqrt(2.0f);
    const Case  cases[] = {
        {AreaKind::CarPark, lotBoxCorners(-400, 40, 1001, 20), true},
        {AreaKind::CarPark, lotBoxCorners(-400, 40, 1000, 20), false},
        {AreaKind::BackGarden, lotBoxCorners(40, -400, 20, 1001), true},
        {AreaKind::CarPark, {{-300, -300}, {-300 + d, -300 + d}, {-300 + d - 10, -300 + d + 10}, {-310, -290}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " " + std::to_string(c.points[1].x));
        LotAreaRig       rig;
        const MapArea area = lotAreaOf(c.kind, c.points, EdgeKind::Wall, 2, 0);
        const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
        // The limit itself is still allowed: exactly 1000 m is surfaced and 1001 m is not.
        EXPECT_EQ(plan.edgesOnly, c.edgesOnly);
        // The edges are planned in full for an area over the limit too, since being too large
        // takes away only the surface and what stands on it.
        EXPECT_EQ(lotRunCount(plan), 5u) << "three whole sides and the gate side's two pieces";
        {
            test::LogLines log("Town: area");
            buildLotArea(rig.context, area);
            if (c.edgesOnly) {
                // The number in the message is the complement of the context's index, ~(~3) = 3.
                EXPECT_EQ(log.lines, std::vector<std::string>{"Town: area 3 is over 1000 m across: edges only"});
                EXPECT_EQ(rig.count(rig.car) + rig.count(rig.lamp) + rig.count(rig.bollard) +
                              rig.count(rig.parkingSign) + rig.count(rig.tree) + rig.count(rig.shed),
                          0u);
                // The edges' own props stay: the barrier (or gate) in the gap.
                EXPECT_EQ(rig.count(rig.barrier) + rig.count(rig.gate), 1u);
            } else {
                EXPECT_TRUE(log.lines.empty());
                EXPECT_GT(rig.count(rig.car), 0u);
            }
            // The polygon has to be clear on both paths, also when the build stops after the
            // edges.
            EXPECT_TRUE(rig.context.lotPolygon.empty());
        }
        // A rebuild of one tile has no prop list and stays quiet.
        rig.context.props = nullptr;
        // Both lists go together, as the owners run in step with the props.
        rig.context.propOwners = nullptr;
        test::LogLines quiet("Town: area");
        buildLotArea(rig.context, area);
        EXPECT_TRUE(quiet.lines.empty());
    }
}

TEST(LotAreas, DegenerateOutlinesBuildWithinBounds) {
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        int32_t               gate;
    };
    // Each outline has at least three corners, so none is turned away by the corner count. The
    // gates lie on ordinary sides, except in the one-point outline, where the gate side has no
    // length at all.
    const Case cases[] = {
        {"zero-length sides", {{40, 40}, {40, 40}, {70, 40}, {70, 40}, {70, 60}, {40, 60}}, 1},
        {"repeated corner", {{40, 40}, {70, 40}, {70, 60}, {55, 50}, {70, 60}, {40, 60}}, 3},
        {"one point", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 0},
        {"collinear", {{40, 40}, {60, 40}, {80, 40}}, 2},
        {"far beyond the map", {{-500, -500}, {8500, -500}, {8500, -490}, {-500, -490}}, 0},
    };
    for (const Case& c : cases) {
        for (const AreaKind kind : {AreaKind::CarPark, AreaKind::BackGarden, AreaKind::Courtyard}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(kind)));
            LotAreaRig           rig;
            // The outline far beyond the map is 9000 m long and so is over the size limit. Its log
            // line is collected here but not compared, since only the bounds matter in this test.
            test::LogLines    log("Town: area");
            const MapArea     area = lotAreaOf(kind, c.points, EdgeKind::Hedge, 2, c.gate);
            const LotAreaPlan plan = planLotArea(area, rig.sampler, rig.kit);
            // A side of zero length must not be divided by when the axis is found, or the frame
            // would become NaN and spread to all that is placed with it.
            EXPECT_TRUE(std::isfinite(plan.cosYaw) && std::isfinite(plan.sinYaw));
            // The axis must have unit length, or the frame would stretch distances as well as turn
            // them.
            EXPECT_NEAR(plan.cosYaw * plan.cosYaw + plan.sinYaw * plan.sinYaw, 1.0f, 1e-5f);
            // A NaN or an infinity in any of the four coordinates makes their sum non-finite, so
            // one check covers the run.
            for (const LotAreaSide& side : plan.sides)
                for (const LotEdgeRun& run : side.runs)
                    EXPECT_TRUE(std::isfinite(run.line.x0 + run.line.z0 + run.line.x1 + run.line.z1));
            buildLotArea(rig.context, area);
            // Cars, lamps and scattered props keep inside the outline; the
            // edges' gate and barrier and the car park's front props need not.
            const ModelDef* outside[] = {&rig.gate, &rig.barrier, &rig.bollard, &rig.parkingSign, &rig.ticket};
            for (const ClutterInstance& p : rig.props) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.yaw));
                // Only models not in the exempt list are held to the outline.
                if (std::find(std::begin(outside), std::end(outside), p.model) == std::end(outside)) {
                    EXPECT_TRUE(pointInPolygon(rig.builder.toLocal(p.x, p.z), plan.corners));
                }
            }
            EXPECT_EQ(rig.context.building, nullptr);
        }
    }
}

TEST(LotAreas, ScatterMakesAtMostEightAttemptsPerProp) {
    LotAreaRig rig;
    const PropKind bench[] = {PropKind::Bench};
    // 2 x 2 m holds one bench (clearance 0.8); every later attempt is crowded out.
    std::vector<LotDisc> discs;
    uint32_t             state = 42;
    // Four props at eight attempts each make the 32 attempts counted below. The list of discs
    // starts empty and collects the places taken.
    scatterLotProps(rig.context, 0.0f, 0.0f, 2.0f, 2.0f, 4, bench, 0, state, discs);
    EXPECT_EQ(rig.count(rig.bench), 1u);
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].radius, 0.8f);
    // 32 attempts: the first draws kind, x, z and yaw, the 31 others kind, x and z.
    EXPECT_EQ(state, lotDrawsAfter(42u, 4 + 31 * 3));

    // Too narrow for a shed, a kind left out, a kind without a model: one draw an attempt.
    struct Case {
        PropKind kind;
        uint32_t without;
        float    wide;
    };
    // Takes the model away for the last case, where the kind is wanted but the kit cannot supply
    // it.
    rig.kit.Swing = nullptr;
    const Case cases[] = {{PropKind::Shed, 0, 3.5f},
                          {PropKind::Bench, 1u << uint32_t(PropKind::Bench), 10.0f},
                          {PropKind::Swing, 0, 10.0f}};
    for (const Case& c : cases) {
        std::vector<LotDisc> none;
        uint32_t             s = 7;
        const PropKind       kinds[] = {c.kind};
        scatterLotProps(rig.context, 0.0f, 0.0f, c.wide, 10.0f, 3, kinds, c.without, s, none);
        // Three props at eight attempts with one draw each give 24: the kind is drawn first, and
        // an attempt that cannot use it ends before x and z are drawn.
        EXPECT_EQ(s, lotDrawsAfter(7u, 24)) << int(c.kind);
        EXPECT_TRUE(none.empty());
    }

    // A keep-clear disc over the whole rectangle keeps everything out.
    std::vector<LotDisc> garage = {{5.0f, 5.0f, 20.0f}};
    // The rig still holds the bench from the first part, so the count is compared with this number
    // and not with zero.
    const size_t         before = rig.props.size();
    uint32_t             s = 3;
    scatterLotProps(rig.context, 0.0f, 0.0f, 10.0f, 10.0f, 2, bench, 0, s, garage);
    EXPECT_EQ(rig.props.size(), before);
    // The disc reaches 20 m from the middle of a 10 m square whose corners are about 7 m away. A
    // rejected attempt adds no disc, so the garage's stays the only one.
    EXPECT_EQ(garage.size(), 1u);
}

TEST(LotAreas, CarParkRunsStopOnHugeRectangles) {
    LotAreaRig rig;
    // Runs step by fixed lengths; each is capped so no rectangle can keep them going.
    const CarParkLayout layout = planCarPark(rig.context, 0.0f, 0.0f, 3e9f, 2e9f, false);
    // The first row, up to 1024 repeats of an aisle and two rows, and one strip for the remainder.
    EXPECT_LE(layout.strips.size(), size_t(1 + 3 * 1024 + 1));
    // Near 3e9 neighbouring floats lie 256 apart, so adding the 18 m lamp step no longer changes
    // the position. A loop that only compared positions would not end, which is why the number of
    // steps is capped.
    EXPECT_LE(carParkLampPositions(layout).size(), 4096u);
    uint32_t state = 1;
    // 9000 m would hold 4500 bays, more than the cap. With share 0 each bay costs exactly one
    // draw, so the end state gives the number of bays visited.
    rig.context.layCarPark(0.0f, 0.0f, 9000.0f, 4.0f, state, 0.0f, false, false);
    EXPECT_EQ(state, lotDrawsAfter(1u, 4096)) << "one draw per bay, at most 4096 bays";
    // At 1.6 m apart this width would ask for over six million bollards.
    rig.context.placeCarParkProps(0.0f, 0.0f, 1e7f, 4.0f, 2, 0, false);
    EXPECT_LE(rig.count(rig.bollard), 4096u);
}

}  // namespace
}  // namespace bkn
