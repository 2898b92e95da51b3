// Kerb cars, car parks with their forecourt, courtyards, yards, school grounds
// and churchyards, read back from the tile lists and the prop list: where
// everything lands for a lot's margins and options, what is left out, and
// which draws are made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "base/det_math.h"
#include "data/model_def.h"
#include "town/lot_yards.h"
#include "town_mesh_fixture.h"

namespace bkn::lot_yards_checks {

using Face = test::MeshFace;
using test::boundsOf;

// A building lot with every kit facade and model a yard uses, drawn layered so
// that faces can be told apart by their facade.
struct YardRig : test::TownMeshRig {
    // The kit keeps pointers to these members and props are matched by address, so a rig has to
    // stay where it was constructed. A copy's kit would still point into the first rig.
    ModelDef car, van, lamp, tree, parkingSign, shopSign, bollard, trolley, ticket, police;
    // The facade indices double as the layer that faces() filters on, so a test finds a surface by
    // the facade it was drawn with.
    int32_t  path, asphalt, bays, yard, lawn, wall, wallPlain, concrete, trim, signs, church, churchPlain, hedge,
        fence, doorsFacade;

    // Fills every kit slot these tests look at, so when a test finds a model or surface missing,
    // the yard's own rules left it out and not an empty slot. Tests that need an empty slot clear
    // it themselves, as the sign test does with Signs = -1.
    YardRig() {
        builder.layered = true;
        kit.Cars = {&car};
        kit.Vans = {&van};
        kit.Trees = {&tree};
        kit.Lamp = &lamp;
        kit.ParkingSign = &parkingSign;
        kit.ShopSign = &shopSign;
        kit.Bollard = &bollard;
        kit.TrolleyBay = &trolley;
        kit.TicketMachine = &ticket;
        kit.PoliceCar = &police;
        kit.Path = path = addFacade("path");
        kit.Asphalt = asphalt = addFacade("asphalt");
        kit.Bays = bays = addFacade("bays");
        // The yard facade has a palette, so its paving can come out in a colour picked by the
        // building's hash. Tests have to ask facadeColour for that colour and cannot just filter
        // on white.
        kit.Yard = yard = addFacade("yard", {{0.9f, 0.8f, 0.7f}, {0.6f, 0.6f, 0.6f}, {0.5f, 0.7f, 0.5f}});
        kit.Lawn = lawn = addFacade("lawn");
        wallPlain = addFacade("wallPlain");
        kit.Wall = wall = addFacade("wall");
        // The plain variant is a facade of its own with its own layer. That is why the bin store
        // is looked up under wallPlain and the gravestones under churchPlain, not under wall and
        // church.
        settings.facades[size_t(wall)].plain = wallPlain;
        kit.Concrete = concrete = addFacade("concrete");
        kit.Trim = trim = addFacade("trim");
        kit.Signs = signs = addFacade("signs");
        churchPlain = addFacade("churchPlain");
        kit.Church = church = addFacade("church");
        settings.facades[size_t(church)].plain = churchPlain;
        kit.Hedge = hedge = addFacade("hedge");
        kit.Fence = fence = addFacade("fence");
        doorsFacade = addFacade("doors");
        settings.facades[size_t(doorsFacade)].Doors = {1.0f, 5.0f};
        // Middling shares as the starting point. Tests that need cars for certain raise Cars to 1
        // before building.
        plot.Cars = 0.5f;
        plot.Trees = 0.5f;
    }

    // The size has to be set before place() runs, because the rig's placement is worked out again
    // there. Changing building.width alone would leave the builder with the old placement.
    void resize(float width, float depth) {
        building.width = width;
        building.depth = depth;
        place();
    }

    // Keeps the order in which the props were added, which the tests use when they index trees and
    // lamps by number.
    std::vector<ClutterInstance> of(const ModelDef& model) const {
        std::vector<ClutterInstance> list;
        for (const ClutterInstance& p : props)
            if (p.model == &model) list.push_back(p);
        return list;
    }
    // Undoes the building's position and heading. The result's y is the local z, the distance
    // towards the front, and not a height.
    glm::vec2 localOf(const ClutterInstance& p) const { return builder.toLocal(p.x, p.z); }
    // The prop's own turn, less the building's heading.
    float turnOf(const ClutterInstance& p) const { return p.yaw - detAtan2(builder.sinYaw, builder.cosYaw); }

    // White is the tint of surfaces drawn without a colour of their own, so this picks a facade's
    // untinted faces.
    std::vector<Face> white(int32_t layer) const { return faces(glm::vec3(1.0f), layer); }
};

// The margins are measured outward from the building's walls: left lies at negative local x, right
// at positive x, front at positive z and back at negative z. With W = 5, a left margin of 2 puts
// the lot's edge at x = -7.
LotClearance yardLot(float left, float right, float front, float back, bool street = true) {
    LotClearance lot;
    lot.side1 = left;
    lot.side2 = right;
    lot.front = front;
    lot.back = back;
    lot.onStreet = street ? 1 : 0;
    return lot;
}

// Takes the state by value and steps a copy n times. Comparing the result with the state a builder
// leaves behind shows that it made exactly n draws, which matters because one draw more or less
// shifts everything generated afterwards from the same state.
uint32_t yardDrawsAfter(uint32_t state, size_t n) {
    for (size_t i = 0; i < n; ++i) nextDraw(state);
    return state;
}

// Centres of the boxes whose top faces (up-facing, in a colour and layer) were emitted.
std::vector<glm::vec2> yardBoxTops(const std::vector<Face>& faces) {
    // Works for boxes aligned with the axes, where the bounds of half a top equal the bounds of
    // the whole. Two boxes whose centres lie within a millimetre of each other would count as one.
    std::vector<glm::vec2> tops;
    for (const Face& f : faces) {
        if (f.normal().y < 0.9f) continue;
        const test::FaceBounds b = boundsOf({f});
        // Both triangles of a top span its whole rectangle; keep one.
        const glm::vec2 centre((b.lo.x + b.hi.x) / 2.0f, (b.lo.z + b.hi.z) / 2.0f);
        if (std::none_of(tops.begin(), tops.end(), [&](glm::vec2 t) { return glm::distance(t, centre) < 1e-3f; }))
            tops.push_back(centre);
    }
    return tops;
}

// ---------------------------------------------------------------------------

TEST(LotYards, KerbCarsStandEveryFiveMetresInFrontOfALotOnAStreet) {
    // xs holds the expected local positions. The first car stands at -W + 2 and the others follow
    // 5 m apart: 30 m gives -15 + 2 = -13 and runs up to 12, as 17 is past the edge at 15. At 3.2
    // m the one spot is -1.6 + 2 = 0.4.
    struct Case {
        const char*        name;
        bool               street;
        float              width;
        float              share;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {"off the street, whatever the share", false, 30.0f, 1.0f, {}},
        {"3 m wide", true, 3.0f, 1.0f, {}},
        {"3.2 m wide", true, 3.2f, 1.0f, {0.4f}},
        {"30 m wide", true, 30.0f, 1.0f, {-13.0f, -8.0f, -3.0f, 2.0f, 7.0f, 12.0f}},
        {"share 0", true, 30.0f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YardRig rig;
        // A turned building makes sure that position and heading go through the building's
        // transform. With no turn, local and world axes would agree and a missing rotation would
        // pass unnoticed.
        rig.building.yaw = 0.4f;
        rig.resize(c.width, 8.0f);
        const uint32_t start = 0x2468ACEu;
        uint32_t       state = start;
        // With a share of 1 each spot passes its chance, so the positions can be listed exactly.
        // With a share of 0 the 30 m lot still has six spots, yet the state must come back
        // unchanged, so the chance itself is not drawn then.
        parkKerbCars(rig.context, yardLot(3.0f, 3.0f, 5.0f, 5.0f, c.street), state, c.share);
        ASSERT_EQ(rig.props.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const ClutterInstance& p = rig.props[i];
            EXPECT_EQ(p.model, &rig.car);
            EXPECT_NEAR(rig.localOf(p).x, c.xs[i], 1e-3f);
            // Half the depth, the front margin and 2.6 m more: 4 + 5 + 2.6 = 11.6, which is beyond
            // the lot's front edge and so on the street.
            EXPECT_NEAR(rig.localOf(p).y, 4.0f + 5.0f + 2.6f, 1e-3f);
            // The car stands along the street, a quarter turn from the building's heading. Which
            // of the two ways it points is drawn, so the sign is left open here.
            EXPECT_NEAR(std::fabs(rig.turnOf(p)), 1.5708f, 1e-5f);
            EXPECT_EQ(p.scale, 1.25f);
            EXPECT_EQ(p.range, rig.kit.PropRange);
        }
        // A car at every spot: its chance, its side and its model; nothing drawn without a spot.
        EXPECT_EQ(state, yardDrawsAfter(start, 3 * c.xs.size()));
    }
}

TEST(LotYards, KerbCarsFaceBothWaysAndFollowTheShare) {
    YardRig rig;
    // The spots run from -200 + 2 = -198 to 197 in steps of 5, which makes 80. About 40 cars are
    // expected, and the bounds of 20 and 60 leave wide room for chance.
    rig.resize(400.0f, 8.0f);
    uint32_t state = 99u;
    parkKerbCars(rig.context, yardLot(0.0f, 0.0f, 2.0f, 0.0f), state, 0.5f);
    // 80 spots of even chance.
    ASSERT_GT(rig.props.size(), 20u);
    ASSERT_LT(rig.props.size(), 60u);
    size_t left = 0;
    // A positive turn is one direction of travel and a negative one the other. Counting one of
    // them is enough to show that both occur, as long as the count is neither zero nor the whole
    // list.
    for (const ClutterInstance& p : rig.props) left += rig.turnOf(p) > 0.0f ? 1 : 0;
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, rig.props.size());
}

TEST(LotYards, PetrolForecourtNeedsAParkOf32By9AndAHalfMetres) {
    struct Case {
        const char* name;
        float       width;  // with 12 m each side the park is width + 23.4 m wide
        float       front;  // the park is front - 3.1 m deep
        bool        forecourt;
        bool        built;
    };
    // The widths and fronts sit right at the two limits. 8.62 + 23.4 = 32.02 m is just wide enough
    // while 7.6 gives 31 m, and 12.6 - 3.1 = 9.5 m is just deep enough while 12.5 gives 9.4 m.
    const Case cases[] = {
        {"31 m park", 7.6f, 13.0f, true, false},
        // 8.6 m would make a park of 31.9999981 m in floats.
        {"32 by 9.5 m", 8.62f, 12.6f, true, true},
        {"32 by 9.4 m", 8.62f, 12.5f, true, false},
        {"no forecourt switch", 8.62f, 12.6f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YardRig rig;
        rig.plot.Cars = 1.0f;
        rig.resize(c.width, 8.0f);
        const float W = c.width / 2.0f, D = 4.0f;
        // The lot is given 15 m on both sides below, but a car park reaches at most 12 m out from
        // the building, less 0.3 m at the edge.
        const float x0 = -W - 12.0f + 0.3f, x1 = W + 12.0f - 0.3f;
        const float z0 = D + 2.7f, z1 = D + c.front - 0.4f;
        // Checks the table itself, using the same float arithmetic: the park has to be large
        // enough exactly when a forecourt is built or when just the switch holds it back. Without
        // this, rounding could turn a limit case into a different one.
        ASSERT_EQ(x1 - x0 >= 32.0f && z1 - z0 >= 9.5f, c.built || !c.forecourt);
        uint32_t state = 7u;
        buildCarPark(rig.context, yardLot(15.0f, 15.0f, c.front, 10.0f), state, c.forecourt);

        const std::vector<Face> fascia = rig.white(rig.signs);
        const std::vector<Face> bays = rig.white(rig.bays);
        ASSERT_FALSE(bays.empty());
        if (!c.built) {
            EXPECT_TRUE(fascia.empty());
            EXPECT_TRUE(rig.faces(glm::vec3(0.25f, 0.6f, 0.35f), rig.trim).empty()) << "no pumps";
            EXPECT_NEAR(boundsOf(bays).hi.x, x1, 1e-3f) << "the car park takes the whole park";
            continue;
        }
        // The canopy over the park's last 17 m, its fascia the sheet's forecourt strip.
        const float cx = x1 - 8.5f, cz = (z0 + z1) / 2.0f;
        // Eight triangles are the canopy's four sides. For the 8.62 m building x1 is 16.01, so the
        // centre is at 7.51 and the 13 m canopy runs from 1.01 to 14.01. In depth the park spans
        // 6.7 to 16.2, which puts the 8 m canopy at 7.45 to 15.45.
        ASSERT_EQ(fascia.size(), 8u);
        const test::FaceBounds canopy = boundsOf(fascia);
        EXPECT_NEAR(canopy.lo.x, cx - 6.5f, 1e-3f);
        EXPECT_NEAR(canopy.hi.x, cx + 6.5f, 1e-3f);
        EXPECT_NEAR(canopy.lo.z, cz - 4.0f, 1e-3f);
        EXPECT_NEAR(canopy.hi.z, cz + 4.0f, 1e-3f);
        EXPECT_NEAR(canopy.lo.y, 4.6f, 1e-3f);
        EXPECT_NEAR(canopy.hi.y, 5.5f, 1e-3f);
        for (const Face& f : fascia) {
            // The vector from the canopy's centre to a point on one of its sides has a positive
            // component along an outward normal, so one test serves all four sides.
            const glm::vec3 out(f.centre().x - cx, 0.0f, f.centre().z - cz);
            EXPECT_GT(glm::dot(f.normal(), out), 0.0f) << "the fascia faces out";
            for (const uint32_t i : f.index) {
                // Texture coordinates are stored as half floats, which are about 0.0005 apart
                // between 0.5 and 1. That is why the comparison allows 1e-3.
                const float u = glm::unpackHalf1x16(rig.tile.vertices[i].uv[0]);
                const float v = glm::unpackHalf1x16(rig.tile.vertices[i].uv[1]);
                EXPECT_TRUE(std::fabs(u - 0.5f) < 1e-3f || std::fabs(u - 0.6667f) < 1e-3f) << u;
                EXPECT_TRUE(std::fabs(v - 0.1f) < 1e-3f || std::fabs(v - 0.2333f) < 1e-3f) << v;
            }
        }
        // Canopy top and soffit, then four pillars' sides.
        EXPECT_EQ(rig.faces(glm::vec3(0.92f), rig.trim).size(), 4u + 4u * 8u);
        // Ten triangles make a box of five faces, so 40 are four such boxes. The colour is what
        // tells them from the canopy and its pillars, which share the trim layer.
        const std::vector<Face> pumps = rig.faces(glm::vec3(0.25f, 0.6f, 0.35f), rig.trim);
        EXPECT_EQ(pumps.size(), 4u * 10u);
        for (const Face& f : pumps) EXPECT_TRUE(f.detail);
        EXPECT_NEAR(boundsOf(pumps).hi.y, 1.7f, 1e-3f);
        // The rest of the park ends half a metre short of the forecourt.
        EXPECT_LE(boundsOf(bays).hi.x, x1 - 17.5f + 1e-3f);
        for (const ClutterInstance& p : rig.of(rig.car)) {
            const glm::vec2 at = rig.localOf(p);
            // Cars further left belong to the ordinary bays, which have their own spacing. The
            // ones that remain must stand in one of three lanes 4.5 m apart, at most 1 m from the
            // canopy's middle line and in line with the building's heading.
            if (at.x < x1 - 17.5f) continue;
            const float dx = at.x - cx;
            EXPECT_TRUE(std::fabs(dx + 4.5f) < 1e-3f || std::fabs(dx) < 1e-3f || std::fabs(dx - 4.5f) < 1e-3f) << dx;
            EXPECT_LE(std::fabs(at.y - cz), 1.0f + 1e-3f);
            EXPECT_EQ(rig.turnOf(p), 0.0f);
        }
    }
}

TEST(LotYards, CarParkPavementFrontEdgeAndShopProps) {
    YardRig rig;
    std::vector<BarrierSegment> barriers;
    // The context takes a pointer, so the boundary pieces are collected in the test's own list,
    // which has to outlive the build.
    rig.context.barriers = &barriers;
    MapLot options;
    options.front = int8_t(EdgeKind::Wall);
    rig.context.lot = &options;
    uint32_t state = 3u;
    buildCarPark(rig.context, yardLot(20.0f, 2.0f, 12.0f, 5.0f), state, false);
    // The 20 m left margin counts as 12 and the right one is taken in full, so the park runs from
    // -16.7 to 6.7. Its middle is -5, not the building's centre, and the entrance follows the
    // park.
    const float x0 = -5.0f - 12.0f + 0.3f, x1 = 5.0f + 2.0f - 0.3f, middle = (x0 + x1) / 2.0f;

    const test::FaceBounds pavement = boundsOf(rig.white(rig.path));
    // The pavement reaches out past the building by up to 3 m: the left side has room for that and
    // stops at -5 - 3 = -8, while the right side ends with its margin at 5 + 2 = 7.
    EXPECT_NEAR(pavement.lo.x, -8.0f, 1e-3f);
    EXPECT_NEAR(pavement.hi.x, 7.0f, 1e-3f);
    EXPECT_NEAR(pavement.lo.z, 4.0f, 1e-3f);
    EXPECT_NEAR(pavement.hi.z, 6.5f, 1e-3f);

    // The front wall stops 4 m either side of the park's middle.
    ASSERT_EQ(barriers.size(), 2u);
    // Barriers are in world coordinates. The rig's building is centred on 64, 64 without a turn
    // here, so subtracting 64 gives local positions. The gap then runs from -9 to -1.
    EXPECT_NEAR(barriers[0].x0 - 64.0f, x0, 1e-3f);
    EXPECT_NEAR(barriers[0].x1 - 64.0f, middle - 4.0f, 1e-3f);
    EXPECT_NEAR(barriers[1].x0 - 64.0f, middle + 4.0f, 1e-3f);
    EXPECT_NEAR(barriers[1].x1 - 64.0f, x1, 1e-3f);
    EXPECT_NEAR(barriers[0].z0 - 64.0f, 4.0f + 12.0f - 0.2f, 1e-3f);
    for (const Face& f : rig.white(rig.wall))
        EXPECT_FALSE(std::fabs(f.centre().x - middle) < 3.9f) << "the entrance gap";

    // Without a Props option the park has the shop's few props.
    EXPECT_EQ(rig.of(rig.shopSign).size(), 1u);
    EXPECT_EQ(rig.of(rig.parkingSign).size(), 1u);
    // The kit does have a ticket machine, so its absence comes from the choice of props.
    EXPECT_TRUE(rig.of(rig.ticket).empty());
    EXPECT_FALSE(rig.of(rig.bollard).empty());

    // Below 3 m of front nothing is built and nothing drawn.
    YardRig  narrow;
    // The state goes in by reference. It must come back as 5 even though the forecourt switch is
    // on, so that a skipped car park does not disturb whatever is drawn next.
    uint32_t kept = 5u;
    buildCarPark(narrow.context, yardLot(10.0f, 10.0f, 2.9f, 5.0f), kept, true);
    EXPECT_TRUE(narrow.tile.vertices.empty());
    EXPECT_TRUE(narrow.props.empty());
    EXPECT_EQ(kept, 5u);
}

TEST(LotYards, ParkingNoTurnsTheCarParkIntoALawnWithTreesEveryNineMetres) {
    const float x0 = -5.0f - 12.0f + 0.3f, x1 = 5.0f + 12.0f - 0.3f;
    // The same bounds a car park would have here: the lawn takes the park's place and does not
    // spread over the front pavement.
    const float z0 = 4.0f + 2.7f, z1 = 4.0f + 12.0f - 0.4f;
    for (const bool noTrees : {false, true}) {
        SCOPED_TRACE(noTrees ? "Trees left out" : "with trees");
        YardRig rig;
        rig.plot.Cars = 1.0f;
        MapLot options;
        // 0 is an explicit No, while -1 leaves the choice to the plot, as the courtyard cases
        // show.
        options.parking = 0;
        if (noTrees) options.without = 1u << uint32_t(PropKind::Trees);
        rig.context.lot = &options;
        // The mask has to be copied to the context as well. Setting the lot's options alone does
        // not carry it over in this rig.
        rig.context.without = options.without;
        uint32_t state = 11u;
        buildCarPark(rig.context, yardLot(15.0f, 15.0f, 12.0f, 5.0f), state, true);

        const test::FaceBounds grass = boundsOf(rig.white(rig.lawn));
        EXPECT_NEAR(grass.lo.x, x0, 1e-3f);
        EXPECT_NEAR(grass.hi.x, x1, 1e-3f);
        EXPECT_NEAR(grass.lo.z, z0, 1e-3f);
        EXPECT_NEAR(grass.hi.z, z1, 1e-3f);
        EXPECT_TRUE(rig.white(rig.bays).empty());
        EXPECT_TRUE(rig.white(rig.asphalt).empty());
        EXPECT_TRUE(rig.white(rig.signs).empty()) << "no forecourt either";
        const std::vector<ClutterInstance> trees = rig.of(rig.tree);
        EXPECT_EQ(trees.size(), rig.props.size()) << "no cars, lamps, signs or bollards";
        if (noTrees) {
            EXPECT_TRUE(trees.empty());
            // Leaving the trees out must also skip their draws, so the state is still the starting
            // value.
            EXPECT_EQ(state, 11u);
            continue;
        }
        // From x0 = -16.7 the trees stand at -13.7, -4.7, 4.3 and 13.3. The next would be at 22.3,
        // past the right edge at 16.7.
        const float xs[] = {x0 + 3.0f, x0 + 12.0f, x0 + 21.0f, x0 + 30.0f};
        ASSERT_EQ(trees.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(rig.localOf(trees[i]).x, xs[i], 1e-3f);
            EXPECT_NEAR(rig.localOf(trees[i]).y, (z0 + z1) / 2.0f, 1e-3f);
        }
    }

    // The same lot with Parking unset is a car park.
    YardRig  parked;
    uint32_t state = 11u;
    parked.plot.Cars = 1.0f;
    buildCarPark(parked.context, yardLot(15.0f, 15.0f, 12.0f, 5.0f), state, false);
    EXPECT_FALSE(parked.white(parked.bays).empty());
    EXPECT_FALSE(parked.of(parked.car).empty());
    EXPECT_TRUE(parked.white(parked.lawn).empty());
}

// The field goes behind from 18 m of back margin on: it starts 3 m behind the building and ends 1
// m inside the lot, so z runs from -4 - 18 + 1 = -21 to -7. Otherwise it goes beside, from 3 m off
// the wall to 1 m inside the edge: a 30 m margin gives 5 + 3 = 8 to 5 + 30 - 1 = 34. Even sides go
// to the right, and a 10 m margin would leave 6 m, which is too narrow.
TEST(LotYards, SchoolFieldGoesBehindOrBesideOnTheRoomierSide) {
    struct Case {
        const char* name;
        float       left, right, back;
        float       x0, z0, x1, z1;  // the field; x1 < x0 for none
    };
    // W = 5, D = 4, front 10.
    const Case cases[] = {
        {"18 m behind", 10.0f, 10.0f, 18.0f, -14.5f, -21.0f, 14.5f, -7.0f},
        {"17.9 m behind, more room right", 20.0f, 30.0f, 17.9f, 8.0f, -11.5f, 34.0f, 11.5f},
        {"17.9 m behind, more room left", 30.0f, 20.0f, 17.9f, -34.0f, -11.5f, -8.0f, 11.5f},
        {"17.9 m behind, even sides", 20.0f, 20.0f, 17.9f, 8.0f, -11.5f, 24.0f, 11.5f},
        {"too narrow beside", 10.0f, 10.0f, 17.9f, 0.0f, 0.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YardRig        rig;
        const uint32_t start = 21u;
        uint32_t       state = start;
        buildSchoolGrounds(rig.context, yardLot(c.left, c.right, 10.0f, c.back), state);
        const std::vector<Face> grass = rig.white(rig.lawn);
        const std::vector<ClutterInstance> trees = rig.of(rig.tree);
        // Reversed bounds mark the case without a field. The trees belong to the field, so they
        // and their draws have to go with it.
        if (c.x1 < c.x0) {
            EXPECT_TRUE(grass.empty());
            EXPECT_TRUE(trees.empty());
            EXPECT_EQ(state, start);
            continue;
        }
        const test::FaceBounds field = boundsOf(grass);
        EXPECT_NEAR(field.lo.x, c.x0, 1e-3f);
        EXPECT_NEAR(field.hi.x, c.x1, 1e-3f);
        EXPECT_NEAR(field.lo.z, c.z0, 1e-3f);
        EXPECT_NEAR(field.hi.z, c.z1, 1e-3f);

        // Lines 2.5 m in, all within the field.
        const std::vector<Face> lines = rig.faces(glm::vec3(0.95f), rig.trim);
        ASSERT_FALSE(lines.empty());
        // The lines are 0.18 m wide and centred 2.5 m inside the field, hence the extra 0.09 m
        // outward. For the field behind, the left line's outer edge is at -14.5 + 2.5 - 0.09 =
        // -12.09.
        const test::FaceBounds marked = boundsOf(lines);
        EXPECT_NEAR(marked.lo.x, c.x0 + 2.5f - 0.09f, 1e-3f);
        EXPECT_NEAR(marked.hi.z, c.z1 - 2.5f + 0.09f, 1e-3f);

        // Two goals on the goal lines of the long axis, posts 0.36 x the short side apart.
        const std::vector<Face> goals = rig.faces(glm::vec3(0.97f), rig.trim);
        // Per goal, two posts of five faces and a crossbar of six, at two triangles a face: 2 x 10
        // + 12 = 32, so 64 for the pair.
        EXPECT_EQ(goals.size(), 2u * (2u * 10u + 12u));
        for (const Face& f : goals) EXPECT_TRUE(f.detail);
        const test::FaceBounds frames = boundsOf(goals);
        // A square field would count as running along x. The case with even sides is 16 by 23 m,
        // so there the goals stand at the z ends and the axes swap in the checks below.
        const bool             alongX = c.x1 - c.x0 >= c.z1 - c.z0;
        const float            shorter = std::min(c.x1 - c.x0, c.z1 - c.z0);
        // The short side is capped at 20 m. The 29 by 14 m field gives 0.36 x 14 + 0.12 = 5.16 m,
        // while the 26 by 23 m one uses 20 and gives 7.32 m. The 0.12 is a post's thickness, half
        // of it on either side.
        const float            spread = 0.36f * std::min(20.0f, shorter) + 0.12f;
        EXPECT_NEAR(alongX ? frames.lo.x : frames.lo.z, (alongX ? c.x0 : c.z0) + 2.5f - 0.06f, 1e-3f);
        EXPECT_NEAR(alongX ? frames.hi.z - frames.lo.z : frames.hi.x - frames.lo.x, spread, 1e-3f);
        EXPECT_NEAR(frames.hi.y, 2.06f, 1e-3f);
        EXPECT_NEAR(frames.lo.y, -0.1f, 1e-3f);

        // The trees stand half a metre outside the field's corners, so they stay clear of the
        // grass and its markings.
        ASSERT_EQ(trees.size(), 2u);
        EXPECT_NEAR(rig.localOf(trees[0]).x, c.x0 - 0.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(trees[1]).x, c.x1 + 0.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(trees[1]).y, c.z0 - 0.5f, 1e-3f);
    }
}

TEST(LotYards, SchoolFrontHasAsphaltAndTheSign) {
    YardRig  rig;
    uint32_t state = 1u;
    buildSchoolGrounds(rig.context, yardLot(2.0f, 10.0f, 6.0f, 2.0f), state);
    const test::FaceBounds front = boundsOf(rig.white(rig.asphalt));
    // The asphalt follows the margins but goes at most 4 m past the building: 5 + 2 = 7 on the
    // left, 5 + 4 = 9 on the right although that margin is 10 m.
    EXPECT_NEAR(front.lo.x, -7.0f, 1e-3f);
    EXPECT_NEAR(front.hi.x, 9.0f, 1e-3f);
    EXPECT_NEAR(front.hi.z, 4.0f + 6.0f - 0.3f, 1e-3f);
    // The sign at min(W + 4 - 1.4, W / 2 + 2) = 4.5, 0.9 m inside the front.
    const test::FaceBounds board = boundsOf(rig.white(rig.signs));
    EXPECT_NEAR((board.lo.x + board.hi.x) / 2.0f, 4.5f, 1e-3f);
    EXPECT_NEAR((board.lo.z + board.hi.z) / 2.0f, 4.0f + 6.0f - 0.9f, 1e-3f);

    // Below 2 m of front: neither.
    YardRig tight;
    buildSchoolGrounds(tight.context, yardLot(2.0f, 10.0f, 1.9f, 2.0f), state);
    EXPECT_TRUE(tight.white(tight.asphalt).empty());
    EXPECT_TRUE(tight.white(tight.signs).empty());
}

TEST(LotYards, SchoolSignShowsItsCellOnBothFaces) {
    // A cell is given as column, then row, and is a sixth of the sheet wide. The first two rows
    // are a third of the sheet high. The third row shows just the strip from 4.6 / 6 to 5.4 / 6,
    // around the middle of its own third.
    struct Case {
        SignCell cell;
        float    u0, vTop, vBottom;
    };
    const Case cases[] = {
        {{1, 0}, 1.0f / 6.0f, 0.0f, 2.0f / 6.0f},
        {{3, 1}, 3.0f / 6.0f, 2.0f / 6.0f, 4.0f / 6.0f},
        {{0, 2}, 0.0f, 4.6f / 6.0f, 5.4f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.row);
        YardRig rig;
        buildSchoolSign(rig.context, 2.0f, 9.0f, c.cell);
        const std::vector<Face> board = rig.white(rig.signs);
        ASSERT_EQ(board.size(), 4u);
        for (const Face& f : board) {
            EXPECT_FALSE(f.detail);
            // The normal's z is +1 for the front face and -1 for the one behind, so it also serves
            // as the sign for the 0.04 m offset: the faces lie at z = 9.04 and 8.96.
            const float facing = f.normal().z;
            EXPECT_NEAR(std::fabs(facing), 1.0f, 1e-4f);
            EXPECT_NEAR(f.p[0].z, 9.0f + 0.04f * facing, 1e-4f);
            for (size_t k = 0; k < 3; ++k) {
                const glm::vec3 p = f.p[k];
                const float     u = glm::unpackHalf1x16(rig.tile.vertices[f.index[k]].uv[0]);
                const float     v = glm::unpackHalf1x16(rig.tile.vertices[f.index[k]].uv[1]);
                // u grows to the right seen from the face's side: +x in front, -x behind.
                const float     fromLeft = facing > 0.0f ? p.x - 0.9f : 3.1f - p.x;
                // The board runs from x = 0.9 to 3.1. For column 1 the front's right end, x = 3.1,
                // has u = 1/6 + 1/6 = 2/6, while on the rear face the same x is the left end and
                // has u = 1/6. This keeps the writing from being mirrored on the rear.
                EXPECT_NEAR(u, c.u0 + fromLeft / 2.2f / 6.0f, 2e-3f);
                EXPECT_NEAR(v, p.y > 1.0f ? c.vTop : c.vBottom, 2e-3f);
                EXPECT_NEAR(p.y, p.y > 1.0f ? 1.5f : 0.6f, 1e-4f);
            }
        }
        // Rail and posts near the camera only.
        const std::vector<Face> frame = rig.faces(glm::vec3(0.3f, 0.32f, 0.35f), rig.trim);
        // Three faces for the rail and four sides for each post, 22 triangles together.
        EXPECT_EQ(frame.size(), 3u * 2u + 2u * 8u);
        for (const Face& f : frame) EXPECT_TRUE(f.detail);
        EXPECT_NEAR(boundsOf(frame).lo.y, -0.2f, 1e-4f);
        EXPECT_NEAR(boundsOf(frame).hi.y, 1.55f, 1e-4f);
    }

    YardRig bare;
    // An index of -1 stands for a facade the kit does not have. The rail and posts use the trim
    // facade, which is still there, but they must not be drawn without a board.
    bare.kit.Signs = -1;
    buildSchoolSign(bare.context, 2.0f, 9.0f, {0, 0});
    EXPECT_TRUE(bare.tile.vertices.empty()) << "nothing without the sign sheet";
}

TEST(LotYards, CourtyardCarsFollowTheShareAndTheOptions) {
    struct Case {
        const char* name;
        float       share;
        int8_t      parking;
        bool        noCars;
        bool        rows;
    };
    // An option outranks the plot's share in both directions: No clears the rows at a share of
    // 0.5, and Yes gives rows with cars in them even at a share of 0.
    const Case cases[] = {
        {"plot share", 0.5f, -1, false, true},
        {"Cars left out", 0.5f, -1, true, false},
        {"Parking No", 0.5f, 0, false, false},
        {"Parking Yes, share 0", 0.0f, 1, false, true},
        {"share 0", 0.0f, -1, false, false},
    };
    const float doors[] = {-5.0f, 5.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flats: 20 by 12 m with room for side and back rows.
        YardRig rig;
        rig.resize(20.0f, 12.0f);
        MapLot options;
        options.parking = c.parking;
        if (c.noCars) options.without = 1u << uint32_t(PropKind::Cars);
        rig.context.lot = &options;
        rig.context.without = options.without;
        uint32_t state = 5u;
        buildCourtyard(rig.context, yardLot(10.0f, 10.0f, 8.0f, 12.0f), state, doors, c.share);
        const std::vector<Face> bays = rig.white(rig.bays);
        EXPECT_EQ(!bays.empty(), c.rows);
        EXPECT_EQ(!rig.of(rig.car).empty(), c.rows);
        if (!c.rows) continue;
        // Side rows on the right (even sides), back rows behind the building.
        std::vector<Face> park = bays;
        // The rows' ground is made of bays and of asphalt, so the area they cover is found from
        // the two together.
        for (const Face& f : rig.white(rig.asphalt)) park.push_back(f);
        const test::FaceBounds parked = boundsOf(park);
        EXPECT_NEAR(parked.hi.x, 10.0f + 10.0f - 0.4f, 1e-3f);
        EXPECT_NEAR(parked.lo.z, -6.0f - 12.0f + 0.4f, 1e-3f);
        // The left margin is as wide as the right one but stays without a row. The back rows may
        // reach to the building's left wall at -10 and no further.
        EXPECT_GE(parked.lo.x, -10.0f - 1e-3f);
    }
}

TEST(LotYards, SmallCourtyardParksAtTheKerbUnlessCarsAreLeftOut) {
    for (const bool noCars : {false, true}) {
        SCOPED_TRACE(noCars ? "Cars left out" : "cars");
        YardRig rig;
        rig.resize(20.0f, 12.0f);
        // Just the context's mask is set and no lot options are given, so it is the mask that
        // decides about the kerb cars.
        rig.context.without = noCars ? 1u << uint32_t(PropKind::Cars) : 0u;
        uint32_t state = 8u;
        // Too narrow for side rows, too shallow for back rows.
        buildCourtyard(rig.context, yardLot(3.0f, 3.0f, 6.0f, 5.0f), state, {}, 1.0f);
        EXPECT_TRUE(rig.white(rig.bays).empty());
        const std::vector<ClutterInstance> cars = rig.of(rig.car);
        if (noCars) {
            EXPECT_TRUE(cars.empty());
            continue;
        }
        ASSERT_EQ(cars.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // The same spots parkKerbCars uses: -10 + 2 = -8, then -3, 2 and 7, with 12 past the
            // edge of the 20 m building. The share of 1 fills all four.
            EXPECT_NEAR(rig.localOf(cars[i]).x, -8.0f + 5.0f * float(i), 1e-3f);
            EXPECT_NEAR(rig.localOf(cars[i]).y, 6.0f + 6.0f + 2.6f, 1e-3f);
        }
    }
}

TEST(LotYards, CourtyardEdgesPathsAndBinStore) {
    YardRig                     rig;
    std::vector<BarrierSegment> barriers;
    rig.context.barriers = &barriers;
    MapLot options;
    // The left edge is kept unset on purpose, so the list below must hold nothing for that side.
    options.front = int8_t(EdgeKind::Fence);
    options.right = int8_t(EdgeKind::Wall);
    options.back = int8_t(EdgeKind::Fence);
    rig.context.lot = &options;
    const float doors[] = {-2.0f, 2.5f};
    uint32_t    state = 4u;
    buildCourtyard(rig.context, yardLot(4.0f, 5.0f, 6.0f, 10.0f), state, doors, 0.0f);

    // Paths 2 m wide from each door to the front.
    for (const Face& f : rig.white(rig.path)) {
        const float x = f.centre().x;
        EXPECT_TRUE(std::fabs(x + 2.0f) <= 1.0f || std::fabs(x - 2.5f) <= 1.0f) << x;
    }
    EXPECT_NEAR(boundsOf(rig.white(rig.path)).hi.z, 4.0f + 6.0f, 1e-3f);

    // Front fence with a gap at each door, the right wall, the tall back fence; no left edge.
    const float zf = 4.0f + 6.0f - 0.3f, back = -4.0f - 10.0f + 0.3f;
    const float right = 5.0f + 5.0f - 0.3f, left = -5.0f - 4.0f + 0.3f;
    // The order is fixed: three front pieces from left to right, then the right wall running to
    // the back, then the back fence running from right to left. This is why the wall is checked at
    // its z1 and the fence at its x1.
    ASSERT_EQ(barriers.size(), 5u);
    // Each gap reaches 1.2 m to either side of a door: the door at -2 opens -3.2 to -0.8, the one
    // at 2.5 opens 1.3 to 3.7. The outer pieces end 0.3 m inside the lot, at -8.7 and 9.7.
    const float fronts[3][2] = {{left, -3.2f}, {-0.8f, 1.3f}, {3.7f, right}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(barriers[i].kind, uint8_t(BoundaryKind::Fence));
        EXPECT_NEAR(barriers[i].x0 - 64.0f, fronts[i][0], 1e-3f);
        EXPECT_NEAR(barriers[i].x1 - 64.0f, fronts[i][1], 1e-3f);
        EXPECT_NEAR(barriers[i].z0 - 64.0f, zf, 1e-3f);
        EXPECT_EQ(barriers[i].height, 0.95f);
    }
    EXPECT_EQ(barriers[3].kind, uint8_t(BoundaryKind::Wall));
    EXPECT_NEAR(barriers[3].x0 - 64.0f, right, 1e-3f);
    EXPECT_NEAR(barriers[3].z1 - 64.0f, back, 1e-3f);
    EXPECT_EQ(barriers[4].kind, uint8_t(BoundaryKind::Fence));
    EXPECT_NEAR(barriers[4].z0 - 64.0f, back, 1e-3f);
    EXPECT_NEAR(barriers[4].x1 - 64.0f, left, 1e-3f);
    EXPECT_EQ(barriers[4].height, 1.75f);

    // The bin store against the left wall, near the camera only.
    const std::vector<Face> store = rig.faces(glm::vec3(0.9f), rig.wallPlain);
    // One box without its bottom, ten triangles. It stands 0.3 m off the wall at x = -5 and
    // reaches 2.2 m out, which fits the 4 m margin used here.
    ASSERT_EQ(store.size(), 10u);
    const test::FaceBounds box = boundsOf(store);
    EXPECT_NEAR(box.lo.x, -7.2f, 1e-3f);
    EXPECT_NEAR(box.hi.x, -5.3f, 1e-3f);
    EXPECT_NEAR(box.lo.z, -3.0f, 1e-3f);
    EXPECT_NEAR(box.hi.z, -0.6f, 1e-3f);
    EXPECT_NEAR(box.hi.y, 1.4f, 1e-3f);
    for (const Face& f : store) EXPECT_TRUE(f.detail);

    // Without options and with a narrow left margin: no side or back edges, no bin store.
    YardRig plain;
    plain.context.barriers = &barriers;
    // The list is shared with the first rig and builders append to it, so the earlier segments
    // have to go before the second courtyard is built.
    barriers.clear();
    buildCourtyard(plain.context, yardLot(2.4f, 5.0f, 6.0f, 10.0f), state, doors, 0.0f);
    for (const BarrierSegment& b : barriers) EXPECT_NEAR(b.z0 - 64.0f, zf, 1e-3f) << "front hedge only";
    EXPECT_TRUE(plain.faces(glm::vec3(0.9f), plain.wallPlain).empty());
}

TEST(LotYards, YardsByKind) {
    // A fire station's yard is its paved front only, in the yard's hash colour.
    {
        YardRig        rig;
        const uint32_t start = 17u;
        uint32_t       state = start;
        buildYard(rig.context, yardLot(6.0f, 6.0f, 8.0f, 10.0f), state, true, false);
        const glm::vec3 colour = facadeColour(rig.settings, rig.yard, townBuildingHash(rig.building));
        const std::vector<Face> paved = rig.faces(colour, rig.yard);
        ASSERT_FALSE(paved.empty());
        // Three indices a triangle over both index lists: if the paving accounts for them all,
        // nothing else was drawn.
        EXPECT_EQ(paved.size() * 3, rig.mainIndices.size() + rig.detailIndices.size());
        const test::FaceBounds b = boundsOf(paved);
        EXPECT_NEAR(b.lo.x, -10.8f, 1e-3f);
        EXPECT_NEAR(b.hi.x, 10.8f, 1e-3f);
        EXPECT_NEAR(b.lo.z, 4.0f, 1e-3f);
        // The paving stays inside the lot, 0.2 m at the sides and 0.3 m at the front: 5 + 6 - 0.2
        // = 10.8 and 4 + 8 - 0.3 = 11.7.
        EXPECT_NEAR(b.hi.z, 11.7f, 1e-3f);
        EXPECT_TRUE(rig.props.empty());
        EXPECT_EQ(state, start);
    }
    // A works yard: side yard on the wider side, vehicles at the doors, lamps, a row of cars.
    {
        YardRig rig;
        rig.plot.Cars = 1.0f;
        // Gives the building a facade with doors, which is where the vehicles' positions come
        // from.
        rig.plot.facades = {{rig.doorsFacade, -1}};
        rig.resize(24.0f, 8.0f);
        uint32_t state = 17u;
        buildYard(rig.context, yardLot(2.0f, 9.0f, 12.0f, 10.0f), state, false, false);
        const glm::vec3         colour = facadeColour(rig.settings, rig.yard, townBuildingHash(rig.building));
        const std::vector<Face> paved = rig.faces(colour, rig.yard);
        const test::FaceBounds  b = boundsOf(paved);
        EXPECT_NEAR(b.lo.x, -14.0f + 0.2f, 1e-3f);
        // The side yard is at most 8 m wide, so the 9 m margin ends at 12 + 8 - 0.2 = 19.8. Its 8
        // m reach behind the building is likewise less than the 10 m margin.
        EXPECT_NEAR(b.hi.x, 12.0f + 8.0f - 0.2f, 1e-3f);
        EXPECT_NEAR(b.lo.z, -4.0f - 8.0f + 0.3f, 1e-3f) << "the side yard";
        // The front paving lies at z = 4 and beyond, so whatever is behind that line belongs to
        // the side yard and must be to the right of the wall at x = 12.
        for (const Face& f : paved)
            if (f.centre().z < 4.0f) {
                EXPECT_GT(f.centre().x, 12.0f) << "on the right";
            }

        const std::vector<float> spots = doorPositions(rig.settings, rig.doorsFacade, 12.0f);
        std::vector<ClutterInstance> vehicles = rig.of(rig.car);
        for (const ClutterInstance& p : rig.of(rig.van)) vehicles.push_back(p);
        std::vector<float> atDoors;
        // Vehicles at doors stand 3.5 m before the front wall, at 4 + 3.5 = 7.5. This depth
        // separates them from the cars in the parking row.
        for (const ClutterInstance& p : vehicles)
            if (std::fabs(rig.localOf(p).y - 7.5f) < 1e-3f) atDoors.push_back(rig.localOf(p).x);
        // Cars and vans were gathered one after the other, so the positions are sorted before they
        // are compared with the door spots.
        std::sort(atDoors.begin(), atDoors.end());
        ASSERT_EQ(atDoors.size(), spots.size());
        for (size_t i = 0; i < spots.size(); ++i) EXPECT_NEAR(atDoors[i], spots[i], 1e-3f);

        const std::vector<ClutterInstance> lamps = rig.of(rig.lamp);
        ASSERT_EQ(lamps.size(), 2u);
        EXPECT_NEAR(rig.localOf(lamps[0]).x, -12.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(lamps[1]).x, 12.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(lamps[1]).y, 4.0f + 12.0f - 1.0f, 1e-3f);
        EXPECT_EQ(lamps[0].scale, 1.3f);

        // The row covers the left 40 percent of the front, from half a metre in: with a 24 m width
        // that is -11.5 to -2.4. It leaves the rest open.
        const test::FaceBounds row = boundsOf(rig.white(rig.bays));
        EXPECT_NEAR(row.lo.x, 0.5f - 12.0f, 1e-3f);
        EXPECT_NEAR(row.hi.x, 0.4f * 24.0f - 12.0f, 1e-3f);
        EXPECT_NEAR(row.lo.z, 4.0f + 12.0f - 4.6f, 1e-3f);
    }
    // A petrol yard: the forecourt at the right end, the yard beside it, nothing else.
    {
        YardRig  rig;
        uint32_t state = 17u;
        buildYard(rig.context, yardLot(12.0f, 12.0f, 14.0f, 10.0f), state, false, true);
        const test::FaceBounds canopy = boundsOf(rig.white(rig.signs));
        // The forecourt takes x from 0 to 5 + 12 - 0.3 = 16.7, so the canopy is centred on 8.35.
        // In depth it takes 5 to 4 + 14 - 0.4 = 17.6, with the centre at 11.3.
        const float            cx = (0.0f + 16.7f) / 2.0f;
        EXPECT_NEAR((canopy.lo.x + canopy.hi.x) / 2.0f, cx, 1e-3f);
        EXPECT_NEAR((canopy.lo.z + canopy.hi.z) / 2.0f, (5.0f + 17.6f) / 2.0f, 1e-3f);
        // Unlike in the two yards above, the paving is looked up in white here. It ends at -0.2,
        // just short of the forecourt's left edge.
        const test::FaceBounds paved = boundsOf(rig.white(rig.yard));
        EXPECT_NEAR(paved.lo.x, -16.8f, 1e-3f);
        EXPECT_NEAR(paved.hi.x, -0.2f, 1e-3f);
        EXPECT_TRUE(rig.of(rig.lamp).empty());
        for (const ClutterInstance& p : rig.props) EXPECT_EQ(p.model, &rig.car) << "the forecourt's cars only";
    }
}

TEST(LotYards, ChurchyardKeepsTheStripBeforeTheDoorClear) {
    // W = 5, D = 4: cl = -13, cr = 13, zb = -14, zf = 10.
    size_t stones = 0;
    // Stones are placed by chance, so the rules are checked over forty seeds; a single yard might
    // happen to miss the strip.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        YardRig  rig;
        uint32_t state = townRandomState(seed);
        buildChurchyard(rig.context, yardLot(8.0f, 8.0f, 6.0f, 10.0f), state);

        const std::vector<Face> path = rig.white(rig.path);
        ASSERT_FALSE(path.empty());
        const test::FaceBounds walk = boundsOf(path);
        EXPECT_NEAR(walk.lo.x, -1.0f, 1e-3f);
        EXPECT_NEAR(walk.hi.x, 1.0f, 1e-3f);
        EXPECT_NEAR(walk.hi.z, 9.9f, 1e-3f);

        // The low front walls leave 2.8 m open before the door.
        const std::vector<Face> walls = rig.faces(glm::vec3(0.85f), rig.churchPlain);
        ASSERT_FALSE(walls.empty());
        // The walls share the churchPlain layer with the stones and are told apart by their
        // slightly lighter grey. Every corner is tested, since a wall's centre could lie clear
        // while its end reached into the opening.
        for (const Face& f : walls) {
            EXPECT_TRUE(f.detail);
            for (const glm::vec3& p : f.p) EXPECT_GE(std::fabs(p.x), 1.4f - 1e-3f);
        }
        EXPECT_NEAR(boundsOf(walls).hi.y, 0.9f, 1e-3f);

        const std::vector<glm::vec2> tops = yardBoxTops(rig.faces(glm::vec3(0.8f), rig.churchPlain));
        EXPECT_LE(tops.size(), 30u);
        stones += tops.size();
        for (const glm::vec2 t : tops) {
            // t.y is the local z. The first check is the strip before the door, ahead of the front
            // wall at 4; the second keeps the stones 0.8 m clear of the church, with 5 + 0.8 and 4
            // + 0.8.
            EXPECT_FALSE(std::fabs(t.x) < 1.5f && t.y > 4.0f) << t.x << " " << t.y;
            EXPECT_FALSE(std::fabs(t.x) < 5.8f && std::fabs(t.y) < 4.8f) << t.x << " " << t.y;
            EXPECT_GE(t.x, -13.0f + 0.8f - 1e-3f);
            EXPECT_LE(t.y, 10.0f - 1.2f + 1e-3f);
        }

        const std::vector<ClutterInstance> trees = rig.of(rig.tree);
        ASSERT_EQ(trees.size(), 3u);
        // Two trees stand 1.5 m inside the side edges at 13 and -13, and the third 2 m inside the
        // back edge at -14.
        EXPECT_NEAR(rig.localOf(trees[0]).x, 11.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(trees[1]).x, -11.5f, 1e-3f);
        EXPECT_NEAR(rig.localOf(trees[2]).y, -12.0f, 1e-3f);
    }
    EXPECT_GT(stones, 40u * 5u) << "most tries stand a stone";
}

// With 1 m of front the stones' limit moves to 4 + 1 - 1.2 = 3.8, which is behind the church's
// front wall, so no stone can stand before it.
TEST(LotYards, ChurchyardWithoutAFrontHasNoPathOrWalls) {
    YardRig  rig;
    uint32_t state = 9u;
    buildChurchyard(rig.context, yardLot(8.0f, 8.0f, 1.0f, 10.0f), state);
    EXPECT_TRUE(rig.white(rig.path).empty());
    EXPECT_TRUE(rig.faces(glm::vec3(0.85f), rig.churchPlain).empty());
    for (const glm::vec2 t : yardBoxTops(rig.faces(glm::vec3(0.8f), rig.churchPlain)))
        EXPECT_LE(t.y, 4.0f + 1.0f - 1.2f + 1e-3f);
}

TEST(LotYards, GroundBoxStandsFromBelowTheLowestCornerToAboveTheHighest) {
    YardRig rig;
    // Ground rising 0.1 m a metre along world x.
    for (int32_t j = 0; j < 65; ++j)
        for (int32_t i = 0; i < 65; ++i) rig.heights[size_t(j) * 65 + size_t(i)] = 0.2f * float(i);
    // The building's base differs from the ground under it, which is 6.4 m at x = 64. This shows
    // that the box follows the terrain and is then expressed relative to the base. place() has to
    // run again after the change.
    rig.building.base = 6.0f;
    rig.place();
    const TownMaterial stone{rig.concrete, glm::vec3(0.5f)};
    addGroundBox(rig.context, -1.0f, 0.0f, 3.0f, 2.0f, 1.4f, stone, kAllFaces & ~uint32_t(kFaceBottom));
    const std::vector<Face> box = rig.faces(glm::vec3(0.5f), rig.concrete);
    // Leaving out the bottom leaves five faces of two triangles.
    ASSERT_EQ(box.size(), 10u);
    const test::FaceBounds b = boundsOf(box);
    // The box spans world x 63 to 67, where the ground is 6.3 to 6.7 m high. It starts 0.3 m below
    // the lower end, at 0 relative to the base, and rises 1.4 m above the higher end, to 2.1, so
    // no gap opens on the slope.
    EXPECT_NEAR(b.lo.y, 6.3f - 6.0f - 0.3f, 1e-3f);
    EXPECT_NEAR(b.hi.y, 6.7f - 6.0f + 1.4f, 1e-3f);
    EXPECT_NEAR(b.lo.x, -1.0f, 1e-4f);
    EXPECT_NEAR(b.hi.z, 2.0f, 1e-4f);
}

}  // namespace bkn::lot_yards_checks
