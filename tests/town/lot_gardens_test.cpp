// Gardens and terraced plots: parking (garage, pad, side drive) and what the
// Cars and Parking options take away, the back garden's patio, boundaries and
// props with their keep-clear discs, the terraced yard, front boundaries with
// their gaps and gates, lawns, bins, planters and trees, and kerbside cars.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "base/numbers.h"
#include "data/model_def.h"
#include "town/lot_gardens.h"
#include "town/lot_yards.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::MeshFace;

// One bit per PropKind, placed at the kind's enum value. Tests put these into options.without to
// leave a kind out; build() copies that mask into the context.
constexpr uint32_t kGardenCarsBit = 1u << uint32_t(PropKind::Cars);
constexpr uint32_t kGardenTreesBit = 1u << uint32_t(PropKind::Trees);

// Seven drive colours, told apart by their red.
std::vector<glm::vec3> gardenDriveColours() {
    std::vector<glm::vec3> colours;
    // Reds run 0.1, 0.2 up to 0.7 while green and blue stay fixed, so a wrong pick from the list
    // always shows as a different packed colour.
    for (int i = 0; i < 7; ++i) colours.push_back({0.1f * float(i + 1), 0.5f, 0.25f});
    return colours;
}

// A house of 10 x 8 m at (64, 64) with a model for every slot a garden uses,
// every garden facade on its own layer, and a barrier list.
struct GardenRig : test::TownMeshRig {
    // The kit holds the addresses of these models and propsOf() tells props apart by address, so a
    // rig has to stay where it was built. Copying or moving one would leave its kit pointing into
    // the old object.
    ModelDef car, gate, shed, swing, washing, greenhouse, bench, bins, planter, tree;
    // The context points at this list, so the boundaries recorded while building can be checked
    // here end by end.
    std::vector<BarrierSegment> barriers;
    MapLot                      options;
    // With this false, build() ignores options, even if a test has filled them in. Setting an
    // option therefore goes together with setting this flag.
    bool                        withOptions = false;
    LotClearance                lot;
    // Where the doors stand across the house front, in local x. The default is one door in the
    // middle.
    std::vector<float>          doors{0.0f};
    // Written by build() and read afterwards. Two rigs with the same seed can be compared by it to
    // tell how many random draws each made.
    uint32_t                    state = 0;

    GardenRig() {
        kit.Cars = {&car};
        kit.Gate = &gate;
        kit.Shed = &shed;
        kit.Swing = &swing;
        kit.WashingLine = &washing;
        kit.Greenhouse = &greenhouse;
        kit.Bench = &bench;
        kit.Bins = &bins;
        kit.Planter = &planter;
        kit.Trees = {&tree};
        addFacade("first");  // layer 0 is left unused
        kit.Path = addFacade("path");
        kit.Drive = addFacade("drive", gardenDriveColours());
        kit.Lawn = addFacade("lawn");
        kit.Garage = addFacade("garage");
        kit.Wall = addFacade("wall");
        kit.Concrete = addFacade("concrete");
        kit.Hedge = addFacade("hedge");
        kit.Fence = addFacade("fence");
        // layerFaces() depends on the facade layer being in the top byte of each vertex colour,
        // with the tint in the lower 24 bits.
        builder.layered = true;
        context.barriers = &barriers;
        lot.side1 = 1.0f;
        lot.side2 = 1.0f;
        lot.front = 4.0f;
        lot.back = 8.0f;
        lot.onStreet = 1;
    }

    // Half the house's width. In the local frame the house spans -W to W across and -D to D in
    // depth, with the street towards +z; the default 10 x 8 m house gives W 5 and D 4.
    float W() const { return building.width / 2.0f; }
    float D() const { return building.depth / 2.0f; }

    // Builds the garden from the building's own random state; the state it ends in is kept.
    void build(bool terraced = false) {
        // Building, lot, options, doors and kit are read from here on, so a test has to set them
        // before calling build(). Changes made later have no effect on the garden.
        place();
        if (withOptions) {
            context.lot = &options;
            // The mask is passed twice, inside the options and as a copy in the context. Code here
            // that sets only context.lot, as the kerb car comparison does, leaves the copy at its
            // default.
            context.without = options.without;
        }
        // The seed comes from the building itself, so tests change the style number to get a
        // different but repeatable garden on the same lot.
        state = townRandomState(townBuildingHash(building));
        buildGarden(context, lot, state, doors, terraced);
    }

    // The triangles of a facade layer.
    std::vector<MeshFace> layerFaces(int32_t layer) const {
        std::vector<MeshFace> out;
        // The layer is read from a triangle's first vertex alone, which assumes that its three
        // corners share one layer.
        for (const MeshFace& f : faces())
            if (int32_t(tile.vertices[f.index[0]].color >> 24) == layer) out.push_back(f);
        return out;
    }
    std::vector<ClutterInstance> propsOf(const ModelDef& model) const {
        std::vector<ClutterInstance> list;
        for (const ClutterInstance& p : props)
            if (p.model == &model) list.push_back(p);
        return list;
    }
    // The result's y is local z, the distance towards the street, and not a height.
    glm::vec2 localOf(const ClutterInstance& p) const { return builder.toLocal(p.x, p.z); }
    // A vertex in the building's frame, whatever its heading.
    glm::vec3 framePoint(uint32_t i) const {
        // The 2D local position has its y moved back to z in the result, and the height is taken
        // from the building's base. A path 0.07 m above level ground thus reads 0.07 in y.
        const glm::vec2 at = builder.toLocal(positions[i].x, positions[i].z);
        return {at.x, positions[i].y - building.base, at.y};
    }
};

// Takes the state by value and steps the copy n draws on. If one build ends where this puts
// another build's end state, the first made n draws more.
uint32_t gardenDrawsAfter(uint32_t state, int n) {
    for (int i = 0; i < n; ++i) nextDraw(state);
    return state;
}

// The clearance the prop scatter keeps round a garden prop.
float gardenClearanceOf(const GardenRig& rig, const ModelDef* model) {
    // Two props must stand further apart than the sum of their clearances. A shed and a bench need
    // more than 1.8 + 0.8 = 2.6 m, two sheds more than 3.6 m.
    if (model == &rig.washing) return 1.2f;
    if (model == &rig.shed || model == &rig.swing || model == &rig.greenhouse) return 1.8f;
    return 0.8f;
}

// The kinds a garden (not a terraced yard) scatters.
bool gardenScatterKind(const GardenRig& rig, const ModelDef* model) {
    // Bins and planter are not in the list, because the garden option stands them at set spots
    // beside and before the house.
    return model == &rig.shed || model == &rig.swing || model == &rig.washing || model == &rig.greenhouse ||
           model == &rig.bench;
}

// How far apart two texture coordinates are, whole repeats aside.
float gardenUvGap(float a, float b) {
    // Taking off the nearest whole number lets the gap wrap round: 1.25 and 0.25 are 0 apart, and
    // 0.99 and 0.01 are 0.02 apart rather than 0.98.
    const float d = a - b;
    return std::fabs(d - std::round(d));
}

// Whether parkKerbCars places cars in this tree: a 30 m house on a street with share 1 fills every spot.
bool gardenKerbCarsBuilt() {
    GardenRig probe;
    probe.building.width = 30.0f;
    probe.place();
    // Any seed will do, since a share of 1 takes the spots whatever is drawn.
    uint32_t state = 12345u;
    parkKerbCars(probe.context, probe.lot, state, 1.0f);
    return !probe.props.empty();
}

// A local segment of a barrier, either way round.
struct GardenEdge {
    // Ends in the building's local frame, in metres, so the expected values stay readable when the
    // house is turned.
    float x0, z0, x1, z1, height;
};

bool gardenEdgeMatches(const GardenRig& rig, const BarrierSegment& b, const GardenEdge& e) {
    // Barriers are stored in world coordinates. Both ends go back to the local frame first, and
    // the 2 mm tolerance below takes up the rounding of that trip.
    const glm::vec2 a = rig.builder.toLocal(b.x0, b.z0), c = rig.builder.toLocal(b.x1, b.z1);
    const auto      near = [](glm::vec2 p, float x, float z) {
        return std::fabs(p.x - x) < 2e-3f && std::fabs(p.y - z) < 2e-3f;
    };
    // The direction in which a boundary was laid does not matter, so the ends may match in either
    // order.
    const bool      ends = (near(a, e.x0, e.z0) && near(c, e.x1, e.z1)) || (near(a, e.x1, e.z1) && near(c, e.x0, e.z0));
    return ends && std::fabs(b.height - e.height) < 1e-5f;
}

// ---------------------------------------------------------------------------
// Parking and cars
// ---------------------------------------------------------------------------

// The three kinds of parking a garden gets from the room beside its house.
struct GardenParkingCase {
    const char* name;
    // The clear room on each side of the house, which goes into lot.side1 and lot.side2.
    float       left, right;
    // The value for options.parking: 1 asks for parking, 0 forbids it, and -1 leaves the choice to
    // the plot's shares and the room there is.
    int8_t      parking;
    bool        garage;
    // Local x and z. Before a garage the car stands midway along the drive: x = 5.3 + 1.5 = 6.8
    // and z = (3.4 + 9.75) / 2 = 6.575. The pad spans x 2.0 to 4.8, so its middle is 3.4, and the
    // side drive spans 5.2 to 7.8, middle 6.5.
    glm::vec2   car;  // where the car stands when one is parked
};

// W 5, D 4, front 6: the front boundary at 9.75.
const GardenParkingCase kGardenParkingCases[] = {
    {"garage", 1.0f, 5.0f, 1, true, {6.8f, (3.4f + 9.75f) / 2.0f}},
    {"pad", 1.0f, 2.0f, -1, false, {3.4f, (4.0f + 9.75f) / 2.0f}},
    {"side drive", 1.0f, 3.0f, -1, false, {6.5f, 2.5f}},
};

TEST(LotGardens, CarsLeftOutKeepTheDriveAndGarageButParkNoCarAndDrawNothingForOne) {
    for (const GardenParkingCase& c : kGardenParkingCases) {
        SCOPED_TRACE(c.name);
        const auto rigFor = [&](uint32_t without, float cars, int32_t style = 0) {
            // Held by pointer because the kit and the context point into the rig; returning a rig
            // by value could move it and break those pointers.
            auto rig = std::make_unique<GardenRig>();
            rig->building.style = style;
            rig->lot.side1 = c.left;
            rig->lot.side2 = c.right;
            rig->lot.front = 6.0f;
            rig->plot.Cars = cars;
            rig->withOptions = true;
            rig->options.parking = c.parking;
            rig->options.props = 0;  // no scatter: what follows the car draws the same count whatever the values
            rig->options.without = without;
            rig->build();
            return rig;
        };

        const auto parked = rigFor(0, 1.0f);
        const std::vector<ClutterInstance> cars = parked->propsOf(parked->car);
        // An assertion rather than an expectation, since cars[0] is read below and must exist.
        ASSERT_EQ(cars.size(), 1u) << "a share of 1 always parks one, and then no kerb cars";
        EXPECT_NEAR(parked->localOf(cars[0]).x, c.car.x, 1e-3f);
        EXPECT_NEAR(parked->localOf(cars[0]).y, c.car.y, 1e-3f);
        EXPECT_EQ(cars[0].scale, 1.25f);
        // The car before a garage faces either way; on a pad or a side drive it faces the street.
        bool turned[2] = {false, false};
        // Each style seeds the garden differently, so across twelve of them a heading that is
        // drawn at random should show both values.
        for (int32_t style = 1; style <= 12; ++style) {
            const auto other = rigFor(0, 1.0f, style);
            for (const ClutterInstance& p : other->propsOf(other->car)) {
                const bool back = std::fabs(p.yaw - kPi) < 1e-5f;
                EXPECT_TRUE(back || p.yaw == 0.0f);
                turned[back ? 1 : 0] = true;
            }
        }
        EXPECT_TRUE(turned[0]);
        // A yaw of pi may turn up only before a garage. For the pad and the side drive this
        // demands that none of the twelve styles gave it.
        EXPECT_EQ(turned[1], c.garage);

        const auto left = rigFor(kGardenCarsBit, 1.0f);
        EXPECT_TRUE(left->propsOf(left->car).empty()) << "no car on the drive, the pad or the kerb";
        EXPECT_FALSE(left->layerFaces(left->kit.Drive).empty()) << "the drive stays";
        EXPECT_EQ(left->layerFaces(left->kit.Garage).empty(), !c.garage) << "the garage stays";

        // A share of 0 still draws for the car and fails; left out, the draw is never made.
        const auto none = rigFor(0, 0.0f);
        EXPECT_TRUE(none->propsOf(none->car).empty());
        EXPECT_EQ(none->state, gardenDrawsAfter(left->state, 1));
    }
}

TEST(LotGardens, ParkingNoGivesNeitherGaragePadDriveNorCars) {
    for (const GardenParkingCase& c : kGardenParkingCases) {
        SCOPED_TRACE(c.name);
        // The unset value runs first as a control. It shows that the lot has room to park, so the
        // empty result for 0 must come from the option and not from a lack of space.
        for (const int8_t parking : {int8_t(-1), int8_t(0)}) {
            GardenRig rig;
            rig.lot.side1 = c.left;
            rig.lot.side2 = c.right;
            rig.lot.front = 6.0f;
            rig.plot.Cars = 1.0f;
            // With a garage share of 1 the unset option picks the garage wherever it fits, and the
            // option 0 has to override even that.
            rig.plot.Garages = 1.0f;
            rig.withOptions = true;
            rig.options.parking = parking;
            rig.build();
            if (parking < 0) {
                EXPECT_FALSE(rig.layerFaces(rig.kit.Drive).empty()) << "unset, the same lot parks";
                EXPECT_EQ(rig.layerFaces(rig.kit.Garage).empty(), !c.garage);
                EXPECT_EQ(rig.propsOf(rig.car).size(), 1u);
                continue;
            }
            EXPECT_TRUE(rig.layerFaces(rig.kit.Drive).empty());
            EXPECT_TRUE(rig.layerFaces(rig.kit.Garage).empty());
            EXPECT_TRUE(rig.propsOf(rig.car).empty()) << "no car on a drive nor at the kerb";
        }
    }
}

TEST(LotGardens, RoomBesideTheHouseChoosesGaragePadOrSideDrive) {
    enum Kind { None, Pad, Side, Garage };
    struct Case {
        // The cases sit on both sides of each limit. A garage needs 3.4 m beside the house and a
        // side drive 2.8 m. With less, a pad needs a front of 5 m, or 3.5 m when parking is asked
        // for, as 4.99 and 3.49 show by giving nothing.
        float   left, right, front;
        int8_t  parking;
        // Local x of the first door. The pad goes on the other half of the front: a door at 1.0
        // sends it to -4.8 to -2.0, and a door at 0 counts as not right of centre.
        float   door;
        Kind    kind;
        // With W 5 a garage drive starts 0.3 m from the house wall and is 3 m wide (5.3 to 8.3). A
        // side drive starts 0.2 m out and is 2.6 m wide (5.2 to 7.8).
        float   x0, x1;  // the drive or pad across
    };
    // W 5.
    const Case cases[] = {
        {1.0f, 2.79f, 5.0f, -1, 0.0f, Pad, 2.0f, 4.8f},       // first door not right of centre: pad on the right
        {1.0f, 2.79f, 4.99f, -1, 0.0f, None, 0, 0},
        {1.0f, 2.79f, 3.5f, 1, 1.0f, Pad, -4.8f, -2.0f},      // first door right of centre: pad on the left
        {1.0f, 2.79f, 3.49f, 1, 1.0f, None, 0, 0},
        {1.0f, 2.8f, 4.0f, -1, 0.0f, Side, 5.2f, 7.8f},
        {3.39f, 1.0f, 4.0f, -1, 0.0f, Side, -7.8f, -5.2f},    // the wider side is the left
        {1.0f, 3.4f, 4.0f, 1, 0.0f, Garage, 5.3f, 8.3f},
        {1.0f, 3.4f, 4.0f, -1, 0.0f, None, 0, 0},             // the plot's Garages share is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right) + " front " + std::to_string(c.front));
        GardenRig rig;
        // The values are in the order side1, side2, front, back, onStreet.
        rig.lot = {c.left, c.right, c.front, 8.0f, 0};
        rig.doors = {c.door};
        rig.withOptions = true;
        rig.options.parking = c.parking;
        rig.build();
        const std::vector<MeshFace> drive = rig.layerFaces(rig.kit.Drive);
        EXPECT_EQ(rig.layerFaces(rig.kit.Garage).empty(), c.kind != Garage);
        // Stops the case on a mismatch, so the bounds below are not taken from an empty list of
        // faces.
        ASSERT_EQ(drive.empty(), c.kind == None);
        if (c.kind == None) continue;
        const test::FaceBounds b = test::boundsOf(drive);
        EXPECT_NEAR(b.lo.x, c.x0, 1e-3f);
        EXPECT_NEAR(b.hi.x, c.x1, 1e-3f);
        EXPECT_NEAR(b.hi.z, rig.D() + c.front - 0.25f, 1e-3f);
        // Where the surface begins at the house end, with D 4: a pad at the house front (4.0), a
        // side drive beside the house (-3.0), a garage drive at the garage door (3.4). All three
        // end 0.25 m short of the front margin.
        EXPECT_NEAR(b.lo.z, c.kind == Pad ? rig.D() : c.kind == Side ? 1.0f - rig.D() : rig.D() - 0.6f, 1e-3f);
        EXPECT_NEAR(b.lo.y, 0.08f, 1e-5f);
    }
}

TEST(LotGardens, KerbCarsTakeSixTenthsOfTheCarsShareWhenNothingIsParkedOnTheLot) {
    // Written against parkKerbCars as the yards build it; in a tree where it
    // is still empty both sides of the comparison are empty.
    for (uint32_t style = 1; style <= 8; ++style) {
        SCOPED_TRACE(style);
        const auto rigFor = [&] {
            auto rig = std::make_unique<GardenRig>();
            rig->building.width = 30.0f;
            rig->building.style = int32_t(style);
            // A share of 0.5 becomes 0.3 at the kerb, which is what the direct call below passes.
            rig->plot.Cars = 0.5f;
            rig->withOptions = true;
            rig->options.garden = 1;  // a lawn: the terraced front is not paved, so no draw
            return rig;
        };
        const auto garden = rigFor();
        garden->build(true);
        // The front boundary's draw is the only one before the kerb cars.
        const auto kerb = rigFor();
        // Does by hand what build() does before the garden, so that parkKerbCars can be called
        // alone on the same house.
        kerb->place();
        kerb->context.lot = &kerb->options;
        // Repeats the garden's random stream up to the kerb cars: the same seed, moved on by one
        // draw. If the garden made another draw before them, the two sets of cars would no longer
        // agree.
        uint32_t state = gardenDrawsAfter(townRandomState(townBuildingHash(kerb->building)), 1);
        parkKerbCars(kerb->context, kerb->lot, state, 0.6f * 0.5f);

        const std::vector<ClutterInstance> got = garden->propsOf(garden->car);
        const std::vector<ClutterInstance> want = kerb->propsOf(kerb->car);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Exact equality is right here, because both sides run the same function on the same
            // inputs and state.
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_EQ(got[i].z, want[i].z);
            EXPECT_EQ(got[i].yaw, want[i].yaw);
        }
    }
}

TEST(LotGardens, KerbCarsStandAtTheKerbSpotsOfAGardenWithNoRoomToPark) {
    if (!gardenKerbCarsBuilt()) GTEST_SKIP() << "parkKerbCars places no cars in this tree yet";
    // W 15, S 1: no garage, drive or pad; front 4 is too short for a pad.
    int spots = 0, parked = 0;
    for (uint32_t style = 1; style <= 40; ++style) {
        GardenRig rig;
        rig.building.width = 30.0f;
        rig.building.style = int32_t(style);
        rig.plot.Cars = 1.0f;
        rig.build();
        spots += 6;  // x = -13, -8, ..., 12
        for (const ClutterInstance& p : rig.propsOf(rig.car)) {
            const glm::vec2 at = rig.localOf(p);
            // The line of cars lies 2.6 m beyond the front margin, so at z = 4 + 4 + 2.6 = 10.6
            // for this house.
            EXPECT_NEAR(at.y, rig.D() + rig.lot.front + 2.6f, 1e-3f);
            // Turns x back into the number of the spot, 0 to 5. A car at x = -3 gives (-3 + 13) /
            // 5 = 2; a fraction would mean that it stands between spots.
            const float k = (at.x + 13.0f) / 5.0f;
            EXPECT_NEAR(k, std::round(k), 1e-3f);
            EXPECT_GE(k, -1e-3f);
            EXPECT_LE(k, 5.001f);
            // A quarter turn either way: kerb cars stand along the street and may face in both
            // directions.
            EXPECT_NEAR(std::fabs(p.yaw), 1.5708f, 1e-3f);
            ++parked;
        }
    }
    // Each spot is taken below 0.6 x the plot's share of 1.
    EXPECT_GT(parked, spots * 4 / 10);
    // Forty styles with six spots each make 240, of which about 144 should be taken. The bounds
    // allow 97 to 191, wide enough for chance but narrow enough to catch a share applied in full
    // or not at all.
    EXPECT_LT(parked, spots * 8 / 10);
}

TEST(LotGardens, GarageStandsOnItsLowestCornerWithItsDoorToTheStreetAndItsRoofOverhanging) {
    struct Case {
        // The side is 1 for a garage on the right and -1 for the left. The last case has equal
        // room on both sides and expects the right.
        float left, right, side;
    };
    const Case cases[] = {{1.0f, 5.0f, 1.0f}, {5.0f, 1.0f, -1.0f}, {5.0f, 5.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        GardenRig rig;
        // A slope along x and z.
        for (int j = 0; j < 65; ++j)
            for (int i = 0; i < 65; ++i) rig.heights[size_t(j * 65 + i)] = 0.04f * float(i) + 0.02f * float(j);
        rig.lot.side1 = c.left;
        rig.lot.side2 = c.right;
        rig.lot.front = 6.0f;
        rig.withOptions = true;
        rig.options.parking = 1;
        // Fences on all four edges keep boundary walls off the wall layer, where the count below
        // expects the garage's six triangles and nothing else.
        rig.options.front = rig.options.back = rig.options.left = rig.options.right = int8_t(EdgeKind::Fence);
        rig.build();

        const float W = rig.W(), D = rig.D();
        // Three metres wide and 0.3 m clear of the house: 5.3 to 8.3 on the right, -8.3 to -5.3 on
        // the left.
        const float x0 = c.side > 0.0f ? W + 0.3f : -W - 3.3f, x1 = x0 + 3.0f;
        // The garage is 5.6 m deep, from z -2.2 to 3.4 with D 4, so its door stands 0.6 m behind
        // the house front.
        const float z0 = D - 6.2f, z1 = D - 0.6f;
        float       lowest = 1e9f, highest = -1e9f;
        for (const float x : {x0, x1})
            for (const float z : {z0, z1}) {
                const float g = rig.context.groundAt(x, z);
                lowest = std::min(lowest, g);
                highest = std::max(highest, g);
            }
        // The walls reach 0.3 m below the lowest corner, so no gap opens under them on a slope.
        // The height is measured from the highest corner, which leaves at least 2.6 m above ground
        // at each corner.
        const float bottom = lowest - 0.3f, top = highest + 2.6f;

        const std::vector<MeshFace> door = rig.layerFaces(rig.kit.Garage);
        ASSERT_EQ(door.size(), 2u) << "one quad";
        const test::FaceBounds d = test::boundsOf(door);
        EXPECT_NEAR(d.lo.x, x0, 1e-3f);
        EXPECT_NEAR(d.hi.x, x1, 1e-3f);
        // The door is flat and upright, so its lowest and highest z are the same.
        EXPECT_NEAR(d.lo.z, z1, 1e-3f);
        EXPECT_NEAR(d.hi.z, z1, 1e-3f);
        EXPECT_NEAR(d.lo.y, bottom, 1e-3f);
        EXPECT_NEAR(d.hi.y, top, 1e-3f);
        for (const MeshFace& f : door) {
            EXPECT_GT(f.normal().z, 0.99f) << "faces the street";
            for (const uint32_t i : f.index) {
                const TownVertex& v = rig.tile.vertices[i];
                const glm::vec3   p = rig.local(i);
                const float       u = glm::unpackHalf1x16(v.uv[0]), vv = glm::unpackHalf1x16(v.uv[1]);
                // Across the door u covers a quarter of the texture, 0 at x0 and 0.25 at x1.
                // Upwards v is 1 at 3 m below the top and 0.5 at the top. The coordinates are
                // stored as half floats, hence the loose tolerance.
                EXPECT_LT(gardenUvGap(u, (p.x - x0) / 3.0f * 0.25f), 2e-3f);
                EXPECT_LT(gardenUvGap(vv, 1.0f - (p.y - (top - 3.0f)) / 6.0f), 2e-3f);
            }
        }

        const std::vector<MeshFace> walls = rig.layerFaces(rig.kit.Wall);
        ASSERT_EQ(walls.size(), 6u) << "two sides and the back";
        for (const MeshFace& f : walls) EXPECT_LT(std::fabs(f.normal().y), 0.01f) << "no top or bottom";
        const test::FaceBounds w = test::boundsOf(walls);
        EXPECT_NEAR(w.lo.x, x0, 1e-3f);
        EXPECT_NEAR(w.hi.x, x1, 1e-3f);
        EXPECT_NEAR(w.lo.z, z0, 1e-3f);
        EXPECT_NEAR(w.lo.y, bottom, 1e-3f);
        EXPECT_NEAR(w.hi.y, top, 1e-3f);

        const std::vector<MeshFace> roof = rig.layerFaces(rig.kit.Concrete);
        // A closed box has six faces of two triangles each.
        ASSERT_EQ(roof.size(), 12u) << "a slab";
        const test::FaceBounds r = test::boundsOf(roof);
        EXPECT_NEAR(r.lo.x, x0 - 0.1f, 1e-3f);
        EXPECT_NEAR(r.hi.x, x1 + 0.1f, 1e-3f);
        EXPECT_NEAR(r.lo.z, z0 - 0.1f, 1e-3f);
        // The roof stands out 0.15 m over the door but 0.1 m on the other three sides.
        EXPECT_NEAR(r.hi.z, z1 + 0.15f, 1e-3f);
        EXPECT_NEAR(r.lo.y, top, 1e-3f);
        EXPECT_NEAR(r.hi.y, top + 0.2f, 1e-3f);
        // The mask drops the top byte, which holds the layer, and leaves the tint to compare.
        EXPECT_EQ(rig.tile.vertices[roof[0].index[0]].color & 0xFFFFFFu, packRgba8(0.55f, 0.55f, 0.55f, 0.0f));

        // The drive runs from the garage door to the front boundary, 0.08 m above the slope.
        const std::vector<MeshFace> drive = rig.layerFaces(rig.kit.Drive);
        ASSERT_FALSE(drive.empty());
        const test::FaceBounds dr = test::boundsOf(drive);
        EXPECT_NEAR(dr.lo.x, x0, 1e-3f);
        EXPECT_NEAR(dr.hi.x, x1, 1e-3f);
        EXPECT_NEAR(dr.lo.z, z1, 1e-3f);
        EXPECT_NEAR(dr.hi.z, D + 6.0f - 0.25f, 1e-3f);
        for (const MeshFace& f : drive)
            for (const glm::vec3& p : f.p) EXPECT_NEAR(p.y - rig.context.groundAt(p.x, p.z), 0.08f, 2e-3f);
    }
}

TEST(LotGardens, DriveColourIsTakenByTheBuildingsStyleOrPosition) {
    struct Case {
        // A style other than 0 picks the colour by itself; with style 0 the position decides, so
        // the three cases with style 0 differ only by where the house stands.
        int32_t style;
        float   x, z;
        size_t  colour;
    };
    // Worked by hand from the style number or the position hash, mixed once.
    const Case cases[] = {
        {7, 64.0f, 64.0f, 1},  {12345, 64.0f, 64.0f, 0}, {-3, 64.0f, 64.0f, 0},
        {0, 64.0f, 64.0f, 6},  {0, 64.5f, 70.25f, 3},    {0, 0.0f, 0.0f, 1},  // both position terms 0: hash 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " at " + std::to_string(c.x) + " " + std::to_string(c.z));
        GardenRig rig;
        rig.building.style = c.style;
        rig.building.x = c.x;
        rig.building.z = c.z;
        // Three metres lies between the limits for a side drive (2.8) and a garage (3.4), so a
        // drive is there for each style without any option set.
        rig.lot.side2 = 3.0f;  // a side drive
        rig.build();
        const std::vector<MeshFace> drive = rig.layerFaces(rig.kit.Drive);
        ASSERT_FALSE(drive.empty());
        const glm::vec3 want = gardenDriveColours()[c.colour];
        for (const MeshFace& f : drive)
            EXPECT_EQ(rig.tile.vertices[f.index[0]].color & 0xFFFFFFu, packRgba8(want.r, want.g, want.b, 0.0f));
    }
}

// ---------------------------------------------------------------------------
// Boundaries
// ---------------------------------------------------------------------------

TEST(LotGardens, BoundariesKeepGapsForPathsAndDrivesAndTheBackFenceMeetsTheGarageOrDrive) {
    struct Case {
        const char*             name;
        float                   right;
        int8_t                  parking;
        std::vector<GardenEdge> edges;
    };
    // W 5, D 2, left 0.3, front 5 (boundary at 6.75), back 8 (at -9.85), doors at -2 and 2.
    const float low = 0.95f, tall = 1.75f;
    // Boundary lines run 0.1 m inside the side margins: -5.3 becomes -5.2 and 11 becomes 10.9. A
    // door's gap is 1.2 m, so the one at -2 leaves -2.6 to -1.4 open. A drive's gap is 0.1 m wider
    // on each side: 5.2 to 8.4 for the garage. The side drive's gap ends at 7.9, the corner
    // itself, so no piece follows it. The right back fence starts at the garage's rear (-4.2) or
    // the drive's end (-1.0).
    const Case  cases[] = {
        {"garage",
         6.0f,
         1,
         {{-5.2f, 6.75f, -2.6f, 6.75f, low},
          {-1.4f, 6.75f, 1.4f, 6.75f, low},
          {2.6f, 6.75f, 5.2f, 6.75f, low},
          {8.4f, 6.75f, 10.9f, 6.75f, low},
          {10.9f, 6.75f, 10.9f, 2.0f, low},
          {-5.2f, -9.85f, 10.9f, -9.85f, tall},
          {-5.2f, -2.0f, -5.2f, -9.85f, tall},
          {10.9f, -4.2f, 10.9f, -9.85f, tall}}},
        {"side drive",
         3.0f,
         -1,
         {{-5.2f, 6.75f, -2.6f, 6.75f, low},
          {-1.4f, 6.75f, 1.4f, 6.75f, low},
          {2.6f, 6.75f, 5.1f, 6.75f, low},
          {7.9f, 6.75f, 7.9f, 2.0f, low},
          {-5.2f, -9.85f, 7.9f, -9.85f, tall},
          {-5.2f, -2.0f, -5.2f, -9.85f, tall},
          {7.9f, -1.0f, 7.9f, -9.85f, tall}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GardenRig rig;
        rig.building.depth = 4.0f;
        // A turned house checks that boundaries, gates and paths are all carried into world space
        // with the building's heading.
        rig.building.yaw = 0.5f;
        rig.lot = {0.3f, c.right, 5.0f, 8.0f, 0};
        rig.doors = {-2.0f, 2.0f};
        rig.withOptions = true;
        rig.options.front = int8_t(EdgeKind::Fence);
        rig.options.parking = c.parking;
        rig.build();

        // The expected edges are all different, so equal counts and a match for each one also rule
        // out stray pieces.
        ASSERT_EQ(rig.barriers.size(), c.edges.size());
        for (const GardenEdge& e : c.edges) {
            const bool found = std::any_of(rig.barriers.begin(), rig.barriers.end(),
                                           [&](const BarrierSegment& b) { return gardenEdgeMatches(rig, b, e); });
            EXPECT_TRUE(found) << e.x0 << " " << e.z0 << " to " << e.x1 << " " << e.z1;
        }
        for (const BarrierSegment& b : rig.barriers) EXPECT_EQ(b.kind, uint8_t(BoundaryKind::Fence));

        // A gate at each door on the boundary line: the lot has map options.
        const std::vector<ClutterInstance> gates = rig.propsOf(rig.gate);
        ASSERT_EQ(gates.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(rig.localOf(gates[i]).x, rig.doors[i], 1e-3f);
            EXPECT_NEAR(rig.localOf(gates[i]).y, 6.75f, 1e-3f);
            EXPECT_EQ(gates[i].scale, 0.85f);
            EXPECT_EQ(gates[i].range, 0.7f * rig.kit.PropRange);
        }
        // The paths to the doors, 1.1 m wide and 0.07 m up, from the house to the boundary.
        size_t paths = 0;
        for (const MeshFace& f : rig.layerFaces(rig.kit.Path)) {
            std::array<glm::vec3, 3> p;
            // The house is turned, so the corners are taken through framePoint to compare them in
            // local x and z.
            for (size_t k = 0; k < 3; ++k) p[k] = rig.framePoint(f.index[k]);
            if ((p[0].z + p[1].z + p[2].z) / 3.0f < 0.0f) continue;  // the patio
            ++paths;
            for (const glm::vec3& q : p) {
                // Folds both doors, at -2 and 2, onto one check: a corner may lie at most half the
                // 1.1 m path width from its door's x.
                EXPECT_LE(std::fabs(std::fabs(q.x) - 2.0f), 0.55f + 1e-3f);
                EXPECT_NEAR(q.y, 0.07f, 1e-4f);
                EXPECT_GE(q.z, rig.D() - 1e-3f);
                EXPECT_LE(q.z, 6.75f + 1e-3f);
            }
        }
        // Without this the checks above would pass if no path had been built at all.
        EXPECT_GT(paths, 0u);
    }
}

TEST(LotGardens, ShallowBackMarginGivesNoPatioBackBoundaryOrProps) {
    struct Case {
        float back;
        float patio;  // 0: none
        float boundary;  // local z of the back boundary; 0: none
        bool  props;
    };
    // D 4; the garden is at most 14 m deep and the patio at most 2.5 m.
    const Case cases[] = {
        {1.5f, 0.0f, 0.0f, false},
        {2.0f, 1.5f, -4.0f - 2.0f + 0.15f, false},  // G - P = 0.5: no room for props
        {8.0f, 2.5f, -4.0f - 8.0f + 0.15f, true},
        {30.0f, 2.5f, -4.0f - 14.0f + 0.15f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        GardenRig rig;
        // Three metres on both sides put the side boundaries 0.1 m inside x = -8 and 8, which
        // gives the -7.9 and 7.9 expected of the back boundary's ends.
        rig.lot = {3.0f, 3.0f, 4.0f, c.back, 0};
        rig.withOptions = true;
        rig.options.props = 2;
        rig.options.parking = 0;
        rig.build();
        const float W = rig.W(), D = rig.D();

        std::vector<MeshFace> patio;
        for (const MeshFace& f : rig.layerFaces(rig.kit.Path))
            if (f.centre().z < -D) patio.push_back(f);
        if (c.patio == 0.0f) {
            EXPECT_TRUE(patio.empty());
        } else {
            const test::FaceBounds b = test::boundsOf(patio);
            EXPECT_NEAR(b.lo.x, -W, 1e-4f);
            EXPECT_NEAR(b.hi.x, W, 1e-4f);
            EXPECT_NEAR(b.lo.z, -D - c.patio, 1e-4f);
            EXPECT_NEAR(b.hi.z, -D, 1e-4f);
            EXPECT_NEAR(b.lo.y, 0.06f, 1e-5f);
            EXPECT_NEAR(b.hi.y, 0.06f, 1e-5f);
        }

        // The first counts barriers with both ends at or behind the house's rear, the second those
        // that lie along the expected back line.
        size_t behind = 0, back = 0;
        for (const BarrierSegment& b : rig.barriers) {
            const glm::vec2 p = rig.builder.toLocal(b.x0, b.z0), q = rig.builder.toLocal(b.x1, b.z1);
            // The larger z is the end nearer the street. The small allowance also counts side
            // boundaries that start exactly at the rear wall.
            if (std::max(p.y, q.y) < -D + 1e-3f) ++behind;
            if (c.boundary != 0.0f && std::fabs(p.y - c.boundary) < 1e-3f && std::fabs(q.y - c.boundary) < 1e-3f) {
                ++back;
                EXPECT_NEAR(std::min(p.x, q.x), -W - 3.0f + 0.1f, 1e-3f);
                EXPECT_NEAR(std::max(p.x, q.x), W + 3.0f - 0.1f, 1e-3f);
                EXPECT_EQ(b.height, 1.75f) << "a tall fence";
            }
        }
        if (c.boundary == 0.0f) EXPECT_EQ(behind, 0u) << "no back boundary and no sides behind the house";
        else EXPECT_EQ(back, 1u);

        size_t propsBehind = 0;
        for (const ClutterInstance& p : rig.props)
            if (rig.localOf(p).y < -D) ++propsBehind;
        EXPECT_EQ(propsBehind > 0, c.props);
    }
}

// ---------------------------------------------------------------------------
// Garden props
// ---------------------------------------------------------------------------

TEST(LotGardens, ManyPropsInADeepGardenAreAtMostFourAndKeepClearOfEachOtherAndTheGarage) {
    // A shallow house (D 1.5) puts its garage (centre 6.8, -1.9) beside the props' ground.
    const glm::vec2 garage{6.8f, -1.9f};
    // These two guard against passing for want of props: the closest approach to the garage's
    // disc, and the number of gardens that reached four.
    float           closest = 1e9f;
    size_t          full = 0;
    for (int32_t style = 1; style <= 60; ++style) {
        SCOPED_TRACE(style);
        GardenRig rig;
        rig.building.depth = 3.0f;
        rig.building.style = style;
        rig.lot = {2.0f, 6.0f, 4.0f, 14.0f, 0};
        rig.withOptions = true;
        rig.options.props = 2;
        rig.options.parking = 1;
        rig.build();
        ASSERT_FALSE(rig.layerFaces(rig.kit.Garage).empty());

        std::vector<ClutterInstance> placed;
        for (const ClutterInstance& p : rig.props)
            if (gardenScatterKind(rig, p.model) && rig.localOf(p).y < -rig.D()) placed.push_back(p);
        EXPECT_LE(placed.size(), 4u);
        if (placed.size() == 4) ++full;
        for (size_t i = 0; i < placed.size(); ++i) {
            const glm::vec2 a = rig.localOf(placed[i]);
            const float     ca = gardenClearanceOf(rig, placed[i].model);
            // The distance left over beyond both discs. A shed must be more than 3.5 + 1.8 = 5.3 m
            // from the garage's centre, a bench more than 4.3 m.
            const float     gap = glm::length(a - garage) - (3.5f + ca);
            EXPECT_GT(gap, 0.0f) << "inside the garage's disc";
            closest = std::min(closest, gap);
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const glm::vec2 b = rig.localOf(placed[j]);
                EXPECT_GT(glm::length(a - b), ca + gardenClearanceOf(rig, placed[j].model)) << i << " and " << j;
            }
        }
    }
    EXPECT_LT(closest, 1.0f) << "some props come up to the garage's disc";
    EXPECT_GT(full, 0u) << "some gardens fill all four";
}

TEST(LotGardens, PropsAreTriedAtMostEightTimesTheirCount) {
    // Without prop models every try is one draw and places nothing.
    struct Case {
        int8_t props;
        // Eight tries for each prop wanted: option 1 asks for two props and makes 16 tries, option
        // 2 asks for four and makes 32.
        int    tries;
    };
    const Case cases[] = {{0, 0}, {1, 16}, {2, 32}};
    // The end state without any scatter, against which the other cases count their draws. The case
    // with props 0 has to stay first in the table, since it fills this in.
    uint32_t   none = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.props));
        GardenRig rig;
        rig.kit.Shed = rig.kit.Swing = rig.kit.WashingLine = rig.kit.Greenhouse = rig.kit.Bench = nullptr;
        rig.kit.Bins = rig.kit.Planter = nullptr;
        rig.lot = {3.0f, 3.0f, 4.0f, 14.0f, 0};
        rig.withOptions = true;
        rig.options.props = c.props;
        // Parking is off, so a garage or a car cannot add draws of its own to the count.
        rig.options.parking = 0;
        rig.build();
        if (c.props == 0) none = rig.state;
        else EXPECT_EQ(rig.state, gardenDrawsAfter(none, c.tries));
        for (const ClutterInstance& p : rig.props) EXPECT_LT(-rig.D(), rig.localOf(p).y) << "nothing placed behind";
    }
}

TEST(LotGardens, TerracedYardIsPavedToHalfAMetreFromItsBackAndHoldsNoProps) {
    struct Case {
        // The patio is the yard's depth, cut to 8 m, less half a metre: 12 gives 8 - 0.5 = 7.5 and
        // 2 gives 1.5.
        float back, patio;
    };
    const Case cases[] = {{6.0f, 5.5f}, {12.0f, 7.5f}, {2.0f, 1.5f}};  // the yard is at most 8 m deep
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        // A random state and not a mask of kinds: the one left by the build with props 0, which
        // therefore has to run first.
        uint32_t without = 0;
        for (const int8_t props : {int8_t(0), int8_t(2)}) {
            GardenRig rig;
            rig.lot = {0.0f, 0.0f, 3.0f, c.back, 0};
            rig.withOptions = true;
            rig.options.props = props;
            rig.build(true);
            const float W = rig.W(), D = rig.D();
            std::vector<MeshFace> patio;
            for (const MeshFace& f : rig.layerFaces(rig.kit.Path))
                if (f.centre().z < -D) patio.push_back(f);
            ASSERT_FALSE(patio.empty());
            const test::FaceBounds b = test::boundsOf(patio);
            EXPECT_NEAR(b.lo.x, -W, 1e-4f);
            EXPECT_NEAR(b.hi.x, W, 1e-4f);
            EXPECT_NEAR(b.lo.z, -D - c.patio, 1e-4f);
            EXPECT_NEAR(b.hi.z, -D, 1e-4f);
            EXPECT_NEAR(b.lo.y, 0.06f, 1e-5f);
            for (const ClutterInstance& p : rig.props) EXPECT_GT(rig.localOf(p).y, -D);
            // Many props ask for a scatter that has no room, so it makes no draw.
            if (props == 0) without = rig.state;
            else EXPECT_EQ(rig.state, without);
            // The back wall of a terraced yard.
            const bool wall = std::any_of(rig.barriers.begin(), rig.barriers.end(), [&](const BarrierSegment& s) {
                return s.kind == uint8_t(BoundaryKind::Wall) && s.height == 1.8f;
            });
            EXPECT_TRUE(wall);
        }
    }
}

TEST(LotGardens, GardenOptionSetsLawnsBinsPlanterAndTrees) {
    struct Case {
        const char* name;
        // The value for options.garden: 0 for a bare garden, 1 for lawns, 2 for lawns and trees.
        // The last case shows that leaving trees out takes away the trees but keeps lawns, bins
        // and planter.
        int8_t      garden;
        uint32_t    without;
        bool        lawns, furniture;
        size_t      trees;
    };
    const Case cases[] = {
        {"None", 0, 0, false, false, 0},
        {"Lawn", 1, 0, true, true, 0},
        {"Trees", 2, 0, true, true, 2},
        {"Trees left out", 2, kGardenTreesBit, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GardenRig rig;
        rig.lot = {2.0f, 2.0f, 4.0f, 8.0f, 0};  // S 2: no pad with a front of 4
        rig.withOptions = true;
        rig.options.garden = c.garden;
        rig.options.props = 1;
        rig.options.without = c.without;
        rig.build();
        // For this lot the plot runs from x -7 to 7, and the front boundary lies at z 7.75.
        const float W = rig.W(), D = rig.D(), XL = -W - 2.0f, XR = W + 2.0f, ZF = D + 4.0f - 0.25f;

        const std::vector<MeshFace> lawn = rig.layerFaces(rig.kit.Lawn);
        EXPECT_EQ(!lawn.empty(), c.lawns);
        if (c.lawns) {
            const test::FaceBounds b = test::boundsOf(lawn);
            // The lawn stops 0.2 m short of the sides, at -6.8 and 6.8, and 0.3 m short of the
            // back, at z = -11.7.
            EXPECT_NEAR(b.lo.x, XL + 0.2f, 1e-4f);
            EXPECT_NEAR(b.hi.x, XR - 0.2f, 1e-4f);
            EXPECT_NEAR(b.hi.z, ZF, 1e-4f);
            EXPECT_NEAR(b.lo.z, -D - 8.0f + 0.3f, 1e-4f);
            EXPECT_NEAR(b.lo.y, 0.05f, 1e-5f);
            // Front lawn to the house front, back lawn to the 2.5 m patio.
            for (const MeshFace& f : lawn) EXPECT_TRUE(f.centre().z > D || f.centre().z < -D - 2.5f);
        }

        const std::vector<ClutterInstance> bins = rig.propsOf(rig.bins), planter = rig.propsOf(rig.planter);
        size_t binsBeside = 0;
        for (const ClutterInstance& p : bins) {
            const glm::vec2 at = rig.localOf(p);
            // Bins are counted at this one spot, x 5.7 and z 3.0, so any standing elsewhere do not
            // upset the check.
            if (std::fabs(at.x - (W + 0.7f)) < 1e-3f && std::fabs(at.y - (D - 1.0f)) < 1e-3f) {
                ++binsBeside;
                EXPECT_NEAR(p.yaw, kPi / 2.0f, 1e-5f);
                EXPECT_EQ(p.range, 0.7f * rig.kit.PropRange);
            }
        }
        EXPECT_EQ(binsBeside, c.furniture ? 1u : 0u);
        ASSERT_EQ(planter.size(), c.furniture ? 1u : 0u);
        if (c.furniture) {
            EXPECT_NEAR(rig.localOf(planter[0]).x, 1.5f, 1e-3f);
            EXPECT_NEAR(rig.localOf(planter[0]).y, D + 0.6f, 1e-3f);
        }

        const std::vector<ClutterInstance> trees = rig.propsOf(rig.tree);
        ASSERT_EQ(trees.size(), c.trees);
        if (c.trees == 2) {
            // Relies on the order of placing: the back garden's tree comes first in the list and
            // the front one second.
            const glm::vec2 back = rig.localOf(trees[0]), front = rig.localOf(trees[1]);
            EXPECT_GE(back.x, XL + 1.5f - 1e-3f);
            EXPECT_LE(back.x, XR - 1.5f + 1e-3f);
            // The back tree stands between a quarter and 0.45 of the garden's depth from its far
            // end: z -10 to -8.4 here.
            EXPECT_GE(back.y, -D - 8.0f + 0.25f * 8.0f - 1e-3f);
            EXPECT_LE(back.y, -D - 8.0f + 0.45f * 8.0f + 1e-3f);
            // The front tree stands 1.2 m in from one side or the other, at x -5.8 or 5.8, and in
            // either case at z 6.7.
            EXPECT_TRUE(std::fabs(front.x - (XL + 1.2f)) < 1e-3f || std::fabs(front.x - (XR - 1.2f)) < 1e-3f);
            EXPECT_NEAR(front.y, D + 4.0f - 1.3f, 1e-3f);
        }
    }
}

TEST(LotGardens, ALotWithoutMarginsBuildsNothing) {
    for (const bool terraced : {false, true}) {
        SCOPED_TRACE(terraced);
        GardenRig rig;
        rig.lot = {0.0f, 0.0f, 0.0f, 0.0f, 0};
        // Shares of 1 would give a garage, cars and trees wherever they fit, so an empty result
        // must come from the missing margins.
        rig.plot.Garages = rig.plot.Cars = rig.plot.Trees = 1.0f;
        rig.build(terraced);
        EXPECT_TRUE(rig.tile.vertices.empty());
        EXPECT_TRUE(rig.barriers.empty());
        // Other props are not ruled out here; the check is that no tree has been planted on a lot
        // without ground for it.
        for (const ClutterInstance& p : rig.props) EXPECT_NE(p.model, &rig.tree);
    }
}

}  // namespace
}  // namespace bkn
