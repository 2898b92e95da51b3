// Street lamps along lit roads and the poles and wires of power lines.

#include "town/roadside_props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/model_def.h"
#include "town_fixture.h"

namespace bkn {
namespace {

// 512 m of flat dry ground at 1 m, a lamp and a pole model, and the definitions
// "Town" (30 m, Inset 0.8, Verge 1.2, Staggered) and "Wood" (wires at x = -1 and 1, 8.7 m up).
struct Roadside {
    Terrain                   terrain = test::townGround(256, 256);
    std::vector<float>        relief;
    std::vector<RoadPath>     roads;
    std::vector<MapPowerLine> lines;
    DefTable<StreetLightDef>  lights;
    DefTable<PowerLineDef>    poles;
    ModelDef                  lamp, pole;

    Roadside() {
        lights.findOrAdd("Town").model = &lamp;
        PowerLineDef& wood = poles.findOrAdd("Wood");
        wood.model = &pole;
        wood.wires = {{-1.0f, 8.7f, 0.0f}, {1.0f, 8.7f, 0.0f}};
        wood.Sag = 0.03f;
        wood.Thickness = 0.06f;
        wood.Color = {0.2f, 0.25f, 0.3f, 1.0f};
    }
    RoadsideProps place() const {
        return placeRoadsideProps({.terrain = terrain, .relief = relief, .roads = roads, .powerLines = lines,
                                   .streetLights = lights, .powerLineDefs = poles});
    }
    RoadPath& addRoad(RoadKind kind, std::vector<MapPoint> points, const std::string& lit) {
        RoadPath& road = roads.emplace_back();
        road.kind = kind;
        road.points = std::move(points);
        road.lights = lit;
        return road;
    }
};

glm::vec3 propPlacedAt(const RoadsideModel& m) { return glm::vec3(m.matrix[3]); }
glm::vec3 propFacing(const RoadsideModel& m) { return glm::vec3(m.matrix[2]); }  // the model's +z axis

void expectPropNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what, float tolerance = 2e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A 100 m Street along +x at z = 200: lamps at 15, 45 and 75 m, staggered,
// 5.2 m out, each facing the centreline; none at 105 m.
TEST(StreetLamps, StaggeredAlongAStreet) {
    Roadside s;
    s.addRoad(RoadKind::Street, {{100, 200}, {200, 200}}, "town");  // ids match in any case
    const RoadsideProps props = s.place();
    ASSERT_EQ(props.models.size(), 3u);
    EXPECT_TRUE(props.wires.empty());
    const float sides[] = {1.0f, -1.0f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        const std::string what = "lamp " + std::to_string(i);
        EXPECT_EQ(props.models[i].model, &s.lamp);
        // The +1 side is (-d.z, d.x) = (0, 1) along +x.
        expectPropNear(propPlacedAt(props.models[i]), {115.0f + 30.0f * float(i), 1.0f, 200.0f + 5.2f * sides[i]}, what);
        expectPropNear(propFacing(props.models[i]), {0.0f, 0.0f, -sides[i]}, what);
        expectPropNear(glm::vec3(props.models[i].matrix[1]), {0.0f, 1.0f, 0.0f}, what);
    }
}

TEST(StreetLamps, OffsetsByKindAndSides) {
    struct Case {
        const char*      name;
        RoadKind         kind;
        int32_t          sides;
        std::vector<int> expectedSides;  // per lamp, in order
        float            offset;
    };
    const Case cases[] = {
        {"Street inside the kerb", RoadKind::Street, SidesOne, {1, 1, 1}, 5.2f},
        {"Country on the verge", RoadKind::Country, SidesOne, {1, 1, 1}, 4.6f},
        {"Track on the verge", RoadKind::Track, SidesBoth, {1, -1, 1, -1, 1, -1}, 3.1f},
    };
    for (const Case& c : cases) {
        Roadside s;
        s.lights.find("Town")->sides = c.sides;
        s.addRoad(c.kind, {{100, 200}, {200, 200}}, "Town");
        const RoadsideProps props = s.place();
        ASSERT_EQ(props.models.size(), c.expectedSides.size()) << c.name;
        for (size_t i = 0; i < props.models.size(); ++i)
            EXPECT_NEAR(propPlacedAt(props.models[i]).z, 200.0f + c.offset * float(c.expectedSides[i]), 2e-3f) << c.name;
    }

    // No lamps on a railway, for a Lights text naming nothing, or for a definition without a model.
    Roadside s;
    s.addRoad(RoadKind::Rail, {{100, 200}, {200, 200}}, "Town");
    s.addRoad(RoadKind::Street, {{100, 300}, {200, 300}}, "Gaslight");
    s.addRoad(RoadKind::Street, {{100, 400}, {200, 400}}, "");
    s.lights.findOrAdd("Dark");
    s.addRoad(RoadKind::Street, {{100, 100}, {200, 100}}, "Dark");
    EXPECT_TRUE(s.place().models.empty());
}

// Positions near a bridge, in water, at the map's edge or by another road get
// no lamp; the stagger still counts them.
TEST(StreetLamps, SkippedPositionsKeepTheStagger) {
    struct Case {
        const char*                         name;
        std::function<void(Roadside&)>      change;
        std::vector<glm::vec2>              lamps;  // x, z
    };
    const Case cases[] = {
        {"a bridge at 40..50 m",
         [](Roadside& s) {
             SpanProfile span;
             span.from = 40.0f;
             span.to = 50.0f;
             s.roads[0].spans = {span};
         },
         {{115, 205.2f}, {175, 205.2f}}},
        {"a bridge ending 6 m before 75 m",
         [](Roadside& s) {
             SpanProfile span;
             span.from = 22.0f;
             span.to = 69.0f;
             s.roads[0].spans = {span};
         },
         {{115, 205.2f}, {175, 205.2f}}},
        {"water round 145 m",
         [](Roadside& s) {
             s.terrain.waterLevels.assign(size_t(s.terrain.vertexCount()), kNoWaterLevel);
             for (int32_t row = 0; row <= 256; ++row)
                 for (int32_t col = 70; col <= 75; ++col) s.terrain.setVertexWaterLevel(col, row, 0.9f);
         },
         {{115, 205.2f}, {175, 205.2f}}},
        {"a road crossing at 145 m",
         [](Roadside& s) { s.addRoad(RoadKind::Country, {{145, 150}, {145, 250}}, ""); },
         {{115, 205.2f}, {175, 205.2f}}},
        {"a Country road 4.8 m off the lamp at 45 m",
         [](Roadside& s) { s.addRoad(RoadKind::Country, {{130, 190.0f}, {160, 190.0f}}, ""); },
         {{115, 205.2f}, {175, 205.2f}}},
        {"a Country road 5 m off the lamp at 45 m",
         [](Roadside& s) { s.addRoad(RoadKind::Country, {{130, 189.8f}, {160, 189.8f}}, ""); },
         {{115, 205.2f}, {145, 194.8f}, {175, 205.2f}}},
    };
    for (const Case& c : cases) {
        Roadside s;
        s.addRoad(RoadKind::Street, {{100, 200}, {200, 200}}, "Town");
        c.change(s);
        const RoadsideProps props = s.place();
        ASSERT_EQ(props.models.size(), c.lamps.size()) << c.name;
        for (size_t i = 0; i < c.lamps.size(); ++i) {
            EXPECT_NEAR(propPlacedAt(props.models[i]).x, c.lamps[i].x, 2e-3f) << c.name;
            EXPECT_NEAR(propPlacedAt(props.models[i]).z, c.lamps[i].y, 2e-3f) << c.name;
        }
    }

    // Along the map's edge: the far side 0.8 m inside the map is skipped, the near one stays.
    Roadside s;
    s.lights.find("Town")->sides = SidesBoth;
    s.addRoad(RoadKind::Street, {{100, 6.0f}, {200, 6.0f}}, "Town");
    const RoadsideProps props = s.place();
    ASSERT_EQ(props.models.size(), 3u);
    for (const RoadsideModel& m : props.models) EXPECT_NEAR(propPlacedAt(m).z, 11.2f, 2e-3f);
}

// Lamps stand on the drawn ground where there is one.
TEST(StreetLamps, StandOnTheRelief) {
    Roadside s;
    s.relief.assign(size_t(s.terrain.vertexCount()), 3.5f);
    s.addRoad(RoadKind::Street, {{100, 200}, {200, 200}}, "Town");
    const RoadsideProps props = s.place();
    ASSERT_FALSE(props.models.empty());
    for (const RoadsideModel& m : props.models) EXPECT_NEAR(propPlacedAt(m).y, 3.5f, 1e-4f);
}

TEST(PowerLines, PolesAndWires) {
    Roadside s;
    s.lines = {{"wood", {{100, 100}, {150, 100}, {200, 100}}}, {"Wood", {{300, 300}}}, {"Pylon", {{0, 0}, {50, 0}}}};
    const RoadsideProps props = s.place();
    ASSERT_EQ(props.models.size(), 3u);
    ASSERT_EQ(props.wires.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(props.models[i].model, &s.pole);
        expectPropNear(propPlacedAt(props.models[i]), {100.0f + 50.0f * float(i), 1.0f, 100.0f}, "pole");
        expectPropNear(propFacing(props.models[i]), {1.0f, 0.0f, 0.0f}, "along the line");
    }
    // The model's x axis turns to -z: the wire at x = -1 hangs on the +z side.
    const OverheadWire& w = props.wires[0];
    expectPropNear(w.from, {100.0f, 9.7f, 101.0f}, "first wire from");
    expectPropNear(w.to, {150.0f, 9.7f, 101.0f}, "first wire to");
    EXPECT_NEAR(w.sag, 1.5f, 1e-4f);
    EXPECT_EQ(w.thickness, 0.06f);
    EXPECT_EQ(w.colour, glm::vec4(0.2f, 0.25f, 0.3f, 1.0f));
    expectPropNear(props.wires[1].from, {100.0f, 9.7f, 99.0f}, "second attachment");
    expectPropNear(props.wires[3].to, {200.0f, 9.7f, 99.0f}, "last wire");
}

TEST(PowerLines, PoleHeadings) {
    struct Case {
        const char*            name;
        std::vector<MapPoint>  points;
        std::vector<glm::vec3> facings;
    };
    const Case cases[] = {
        {"a corner turns halfway", {{100, 100}, {150, 100}, {150, 150}},
         {{1, 0, 0}, {0.70710677f, 0, 0.70710677f}, {0, 0, 1}}},
        {"doubling back turns along the way out", {{100, 100}, {150, 100}, {120, 100}},
         {{1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {"the last two points coincide", {{100, 100}, {150, 100}, {150, 100}},
         {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"the first two points coincide", {{100, 100}, {100, 100}, {150, 100}},
         {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        Roadside s;
        s.lines = {{"Wood", c.points}};
        const RoadsideProps props = s.place();
        ASSERT_EQ(props.models.size(), c.facings.size()) << c.name;
        for (size_t i = 0; i < c.facings.size(); ++i)
            expectPropNear(propFacing(props.models[i]), c.facings[i], std::string(c.name) + " pole " + std::to_string(i));
        EXPECT_EQ(props.wires.size(), 4u) << c.name;
    }
}

// An attachment point goes through the model's own turn, scale and offset,
// then through the pole's placement and the line's Scale.
TEST(PowerLines, AttachmentsThroughTheModelPlacement) {
    Roadside s;
    s.pole.rotate = {0.0f, 90.0f, 0.0f};
    s.pole.scale = 2.0f;
    s.pole.offset = {0.0f, 1.0f, 0.0f};
    PowerLineDef& wood = *s.poles.find("Wood");
    wood.Scale = 1.5f;
    wood.wires = {{1.0f, 0.0f, 0.0f}};
    s.lines = {{"Wood", {{100, 100}, {100, 160}}}};  // along +z: the poles are not turned
    const RoadsideProps props = s.place();
    ASSERT_EQ(props.wires.size(), 1u);
    // (1, 0, 0) turned 90 degrees about y is (0, 0, -1); x 2, + (0, 1, 0), x 1.5 from the pole at (100, 1, 100).
    expectPropNear(props.wires[0].from, {100.0f, 2.5f, 97.0f}, "from");
    expectPropNear(props.wires[0].to, {100.0f, 2.5f, 157.0f}, "to");
    EXPECT_NEAR(props.wires[0].sag, 0.03f * 60.0f, 1e-4f);
    expectPropNear(glm::vec3(props.models[0].matrix[1]), {0.0f, 1.5f, 0.0f}, "scaled pole");
}

}  // namespace
}  // namespace bkn
