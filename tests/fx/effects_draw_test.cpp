// The effects as the renderer receives them: models drawn as the model
// drawing would be asked to draw them, effect lights, rings, marks, decals,
// sprites and debris boxes worked out from the elements' ages.

#include "fx/effects.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "render/model_fixtures.h"
#include "render/team_colours.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

using test::addModelNode;
using test::assignModelRoles;
using test::coloursNear;
using test::matricesNear;
using test::matrixOf;

constexpr int32_t   kDrawCells = 64;  // 128 m of 2 m cells
constexpr glm::vec4 kDrawWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec3 kDrawX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kDrawZ{0.0f, 0.0f, 1.0f};

// Height 0 throughout, which is why the mark and decal cases expect a y of 0 and an upright
// vector.
Terrain drawFlatGround() {
    Terrain t;
    t.build({.widthCells = kDrawCells, .depthCells = kDrawCells, .flat = true});
    return t;
}

// Ground rising toward +x by slope metres per metre.
Terrain drawRampGround(float slope) {
    // Heights belong to the corners of the cells, so 64 cells need 65 values a side.
    const int32_t      side = kDrawCells + 1;
    std::vector<float> heights(static_cast<size_t>(side * side));
    for (int32_t row = 0; row < side; ++row) {
        // Columns are 2 m apart, hence the factor 2: with slope 0.25, column 30 lies at x = 60 and
        // is 15 m high.
        for (int32_t col = 0; col < side; ++col) heights[static_cast<size_t>(row * side + col)] = 2.0f * slope * col;
    }
    Terrain t;
    t.build({.widthCells = kDrawCells, .depthCells = kDrawCells, .heightImage = heights});
    return t;
}

// A model of one box of the given colour kind in the definition's own shapes.
ModelDef drawShapeModel(PartShape shape, PartColour kind = PartColour::Team) {
    // The shape decides which primitive queue the part lands in. A test can therefore count a
    // wedge or cylinder model apart from the scaffold's boxes.
    ModelDef model;
    ModelPart part;
    part.shape = shape;
    part.colour = {0.5f, 0.4f, 0.3f, 1.0f};
    part.colourMode = kind;
    model.parts = {part};
    return model;
}

// A loaded soldier-like model under path whose drawing shows every pose field
// this drawing sets: the hips drop when prone and turn to the turret's yaw,
// the turret turns, the rotor spins.
void drawCacheRig(Renderer& renderer, const std::string& path) {
    auto model = std::make_unique<GpuModel>();
    addModelNode(*model, "hips", -1);
    addModelNode(*model, "turret", -1);
    addModelNode(*model, "rotor", -1);
    // Comes after the nodes are added, since roles can be given to existing parts only.
    assignModelRoles(*model);
    // Marks one part to take the team colour, so that a wrong tint shows up in the compared
    // instances.
    model->parts[0]->team = true;
    renderer.models[path] = std::move(model);
}

// A definition drawing one of four loaded rigs, chosen by the variant seed.
ModelDef drawRigModel(Renderer& renderer) {
    ModelDef def;
    def.file = "rig.glb";
    def.variants = {"rig1.glb", "rig2.glb", "rig3.glb"};
    drawCacheRig(renderer, def.file);
    // The rigs are stored in this one renderer. A test that makes a new renderer for each case has
    // to call this again for it.
    for (const std::string& v : def.variants) drawCacheRig(renderer, v);
    return def;
}

// The model queues of a renderer, taken out of it.
struct DrawnModels {
    // Indexed by primitive first and by category second, like the renderer's primitiveInstances.
    std::vector<MeshInstance> primitives[3][3];
    InstanceMap               meshes[3];
};

// Empties the queues as it reads them, and the comparisons rely on that. A test draws the effects,
// takes the result, makes the expected calls on the same renderer and takes again. Without the
// reset the second take would hold both drawings.
DrawnModels takeDrawnModels(Renderer& renderer) {
    DrawnModels taken;
    for (int32_t p = 0; p < 3; ++p) {
        for (int32_t c = 0; c < 3; ++c) taken.primitives[p][c] = std::exchange(renderer.primitiveInstances[p][c], {});
    }
    for (int32_t c = 0; c < 3; ++c) taken.meshes[c] = std::exchange(renderer.meshInstances[c], {});
    return taken;
}

::testing::AssertionResult drawSameInstances(const std::vector<MeshInstance>& actual,
                                         const std::vector<MeshInstance>& expected) {
    // Checked first so that the loop cannot index past the shorter list. Instances are then
    // compared by position, so a different drawing order fails as well.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " instances, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (auto m = matricesNear(actual[i].model, matrixOf(expected[i].model), 1e-4f); !m) return m << " in " << i;
        for (int32_t k = 0; k < 4; ++k) {
            // Written as a negated <= so that NaN fails: a plain > would be false for NaN and let
            // it pass.
            if (!(std::abs(actual[i].color[k] - expected[i].color[k]) <= 1e-5f) ||
                !(std::abs(actual[i].extra[k] - expected[i].extra[k]) <= 1e-5f)) {
                return ::testing::AssertionFailure() << "colour or parameters of " << i;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Both drawings queued the same instances.
::testing::AssertionResult sameDrawnModels(const DrawnModels& actual, const DrawnModels& expected) {
    for (int32_t p = 0; p < 3; ++p) {
        for (int32_t c = 0; c < 3; ++c) {
            if (auto r = drawSameInstances(actual.primitives[p][c], expected.primitives[p][c]); !r) {
                return r << " (primitive " << p << ", category " << c << ")";
            }
        }
    }
    for (int32_t c = 0; c < 3; ++c) {
        // Equal counts, together with finding each expected part below, mean that both maps hold
        // the same parts.
        if (actual.meshes[c].size() != expected.meshes[c].size()) {
            return ::testing::AssertionFailure() << "mesh parts of category " << c;
        }
        for (const auto& [part, list] : expected.meshes[c]) {
            const auto found = actual.meshes[c].find(part);
            if (found == actual.meshes[c].end()) return ::testing::AssertionFailure() << "a mesh part not drawn";
            if (auto r = drawSameInstances(found->second, list); !r) return r << " (category " << c << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Looks at model queues alone. Lights, rings, decals and sprites are not part of DrawnModels and
// need checks of their own.
bool drawnNothing(const DrawnModels& drawn) {
    for (const auto& row : drawn.primitives) {
        for (const auto& list : row) {
            if (!list.empty()) return false;
        }
    }
    return drawn.meshes[0].empty() && drawn.meshes[1].empty() && drawn.meshes[2].empty();
}

// Scales the colour but not the alpha. Falling aircraft are expected at 0.6 and bodies at 0.7.
glm::vec4 drawTeamShade(int32_t seat, float k) {
    const glm::vec4 team = teamColour(seat);
    return {glm::vec3(team) * k, team.a};
}

::testing::AssertionResult drawVecNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1e-5f) {
    for (int32_t i = 0; i < 4; ++i) {
        // The negated <= makes NaN fail. With a tolerance of 0, as in the test that draws twice,
        // the components must be equal.
        if (!(std::abs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "component " << i << ": " << actual[i] << " against "
                                                 << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Packs position and radius together so that one drawVecNear covers them both.
glm::vec4 drawnLightPlace(const EffectLight& l) { return {l.x, l.y, l.z, l.radius}; }
glm::vec4 drawnLightColour(const EffectLight& l) { return {l.red, l.green, l.blue, 0.0f}; }

//-----------------------------------------------------------------------------
// Models
//-----------------------------------------------------------------------------

TEST(EffectsDraw, FallingAircraftPitchedRolledAndLit) {
    const Terrain ground = drawFlatGround();
    Renderer      renderer;
    const ModelDef model = drawRigModel(renderer);

    Effects fx;
    FallingWreck fall;
    fall.position = {40.0f, 30.0f, 50.0f};
    fall.heading = 0.8f;
    fall.pitch = 0.6f;
    fall.roll = -1.1f;
    fall.model = &model;
    fall.seat = 2;
    fall.rotorPhase = 2.3f;
    fx.fallingWrecks = {fall};
    // An aircraft without a model sits beside a complete one, so the comparison below fails if it
    // adds so much as one instance.
    fx.fallingWrecks.push_back({.position = {10.0f, 20.0f, 10.0f}, .model = nullptr, .seat = 1});
    fx.draw(renderer, ground);
    const DrawnModels drawn = takeDrawnModels(renderer);

    glm::mat4 expected = frameFromYawAndUp(fall.position, fall.heading, {0.0f, 1.0f, 0.0f});
    // glm::rotate multiplies on the right, so the pitch turns about the aircraft's own x axis
    // after the heading and the roll about its own z axis after that. Rotations do not commute;
    // the other order would give a different attitude.
    expected = glm::rotate(glm::rotate(expected, 0.6f, kDrawX), -1.1f, kDrawZ);
    ModelPose pose;
    // The rotor phase is the one pose field a falling aircraft sets. The rest must stay at their
    // defaults.
    pose.rotor = 2.3f;
    renderer.drawModel(model, expected, drawTeamShade(2, 0.6f), pose, kDrawNormal, kDrawWhite);
    EXPECT_TRUE(sameDrawnModels(drawn, takeDrawnModels(renderer)));

    // The aircraft without a model gives neither a model nor a light.
    ASSERT_EQ(renderer.pendingLights.size(), 1u);
    EXPECT_TRUE(drawVecNear(drawnLightPlace(renderer.pendingLights[0]), {40.0f, 30.0f, 50.0f, 8.0f}));
    // This is the wreck fire's colour (2.4, 1.05, 0.35) from the flicker test below, times 0.8.
    EXPECT_TRUE(drawVecNear(drawnLightColour(renderer.pendingLights[0]), {1.92f, 0.84f, 0.28f, 0.0f}));

    Renderer alone;
    Effects  modelless;
    // Drawn alone, the aircraft without a model shows that the single light above came from the
    // other one.
    modelless.fallingWrecks.push_back({.position = {10.0f, 20.0f, 10.0f}, .model = nullptr, .seat = 1});
    modelless.draw(alone, ground);
    EXPECT_TRUE(drawnNothing(takeDrawnModels(alone)));
    EXPECT_TRUE(alone.pendingLights.empty());
}

TEST(EffectsDraw, SoldStructureShrinksUnderItsScaffold) {
    const Terrain ground = drawFlatGround();
    ModelDef      plain = drawShapeModel(PartShape::Wedge);
    ModelDef      own = drawShapeModel(PartShape::Cylinder);
    FactionDef    seller;
    BuildingDef   building;
    building.Model = &plain;
    // The building's general model is a wedge and the seller's own is a cylinder, so the shape
    // that arrives tells which of them was chosen.
    building.FactionModel = {{.faction = &seller, .model = &own}};
    const glm::vec4 scaffold{0.85f, 0.7f, 0.15f, 1.0f};

    struct Case {
        float progress;
        float age;
        float fraction;  // drawn at
    };
    // The fraction is the progress times 1 - age / 2, capped at 0.999. A structure sold at
    // progress 0.6 is at 0.6 * 0.5 = 0.3 after one second, and a complete one at 0.1 after 1.8
    // seconds.
    const Case cases[] = {
        {1.0f, 0.0f, 0.999f}, {1.0f, 1.0f, 0.5f}, {1.0f, 1.8f, 0.1f}, {0.6f, 0.0f, 0.6f}, {0.6f, 1.0f, 0.3f},
    };
    for (const Case& c : cases) {
        const std::string label = "progress " + std::to_string(c.progress) + " age " + std::to_string(c.age);
        Renderer renderer;
        Effects  fx;
        fx.soldStructures.push_back({.position = {30.0f, 1.0f, 40.0f}, .heading = 1.2f, .building = &building,
                                     .faction = &seller, .seat = 3, .progress = c.progress, .age = c.age});
        fx.draw(renderer, ground);
        const DrawnModels drawn = takeDrawnModels(renderer);

        size_t scaffoldBoxes = 0;
        // The scaffold is told apart by its colour, so other boxes would not be counted.
        for (const MeshInstance& box : drawn.primitives[kPrimitiveBox][kCategoryOpaque]) {
            scaffoldBoxes += coloursNear(box.color, scaffold) ? 1 : 0;
        }
        EXPECT_EQ(scaffoldBoxes, 8u) << label;
        // The seller's own model, grown to the fraction.
        ASSERT_EQ(drawn.primitives[kPrimitiveCylinder][kCategoryOpaque].size(), 1u) << label;
        // Column 1 of the matrix is the model's y axis, and its length is the vertical scale. At
        // progress 1 and age 1 it must be 0.5.
        EXPECT_NEAR(glm::length(glm::vec3(matrixOf(drawn.primitives[kPrimitiveCylinder][kCategoryOpaque][0].model)[1])),
                    c.fraction, 1e-5f)
            << label;

        const ModelPose pose;
        // The same structure drawn directly at the expected fraction. It has to match the effect
        // instance by instance, scaffold included.
        renderer.drawStructure(building, {30.0f, 1.0f, 40.0f}, teamColour(3), c.fraction, nullptr, 0.0f, &pose, 1.2f,
                               &seller);
        EXPECT_TRUE(sameDrawnModels(drawn, takeDrawnModels(renderer))) << label;
    }

    Renderer renderer;
    Effects  fx;
    // A sale without a building must be skipped before its null pointer is used.
    fx.soldStructures.push_back({.building = nullptr, .seat = 0});
    fx.draw(renderer, ground);
    EXPECT_TRUE(drawnNothing(takeDrawnModels(renderer)));
}

TEST(EffectsDraw, WrecksBodiesAndRuinsOnTheSlope) {
    const float     slope = 0.25f;
    const Terrain   ramp = drawRampGround(slope);
    const glm::vec3 at{60.0f, 16.0f, 50.0f};
    // A surface rising by slope along x has the normal (-slope, 1, 0) before it is scaled to unit
    // length.
    const glm::vec3 up = glm::normalize(glm::vec3(-slope, 1.0f, 0.0f));
    const glm::mat4 lying = frameFromYawAndUp(at, 0.9f, up);
    // Guards the fixture: if the terrain gave another normal, the expected frames below would be
    // wrong for a reason that has nothing to do with the effects.
    ASSERT_LT(glm::length(ramp.normalAt(at.x, at.z) - up), 1e-4f);

    struct Case {
        const char* name;
        uint8_t     isBody;
        uint8_t     wasProne;
        float       age;
        glm::mat4   transform;  // expected
        int32_t     mode;
    };
    // The fall runs on t, which reaches 1 at 0.5 s and stays there. At 0.25 s, t = 0.5 lifts the
    // body by 0.075 m and tilts it by 1.5 * 0.25 = 0.375 radians, so it starts slowly and speeds
    // up. Both are applied in the frame of the slope.
    const auto toppled = [&](float t) {
        return glm::rotate(glm::translate(lying, glm::vec3(0.0f, 0.15f * t, 0.0f)), -1.5f * t * t, kDrawX);
    };
    // A standing body at age 0 shares the plain lying frame with the prone one, as the fall has
    // not begun. The prone body keeps that frame later too.
    const Case cases[] = {
        {"vehicle", 0, 0, 3.0f, lying, kDrawCharred},
        {"prone body", 1, 1, 0.0f, lying, kDrawNormal},
        {"prone body later", 1, 1, 4.0f, lying, kDrawNormal},
        {"standing body at 0", 1, 0, 0.0f, lying, kDrawNormal},  // upright
        {"standing body at 0.25", 1, 0, 0.25f, toppled(0.5f), kDrawNormal},
        {"standing body at 0.5", 1, 0, 0.5f, toppled(1.0f), kDrawNormal},
        {"standing body at 3", 1, 0, 3.0f, toppled(1.0f), kDrawNormal},
    };
    for (const Case& c : cases) {
        Renderer       renderer;
        const ModelDef model = drawRigModel(renderer);
        Wreck          wreck;
        wreck.position = at;
        wreck.heading = 0.9f;
        wreck.age = c.age;
        wreck.model = &model;
        wreck.seat = 5;
        wreck.isBody = c.isBody;
        wreck.wasProne = c.wasProne;
        // Yaw, seed and rotor are set in each case, including those that must not use them, so a
        // field passed on by mistake changes the drawing.
        wreck.turretYaw = 0.7f;
        wreck.variantSeed = 2;
        wreck.rotorPhase = 1.3f;
        Effects fx;
        fx.wrecks = {wreck};
        fx.draw(renderer, ramp);
        const DrawnModels drawn = takeDrawnModels(renderer);
        EXPECT_FALSE(drawnNothing(drawn)) << c.name;

        ModelPose pose;
        // A vehicle wreck keeps its turret and rotor as they were and does not pass its seed. A
        // body passes the seed; a prone one adds its yaw and the prone pose, while a standing one
        // leaves the yaw out.
        if (!c.isBody) {
            pose.yaw = 0.7f;
            pose.rotor = 1.3f;
        } else {
            pose.variantSeed = 2;
            if (c.wasProne) {
                pose.yaw = 0.7f;
                pose.prone = 1.0f;
            }
        }
        // Bodies keep a darkened team colour, whereas vehicle wrecks lose theirs to one grey for
        // each seat.
        const glm::vec4 colour = c.isBody ? drawTeamShade(5, 0.7f) : glm::vec4(0.5f, 0.5f, 0.5f, 0.5f);
        renderer.drawModel(model, c.transform, colour, pose, c.mode, kDrawWhite);
        EXPECT_TRUE(sameDrawnModels(drawn, takeDrawnModels(renderer))) << c.name;
    }

    // A ruin is rubble of its footprint; a wreck without a model draws nothing.
    Renderer renderer;
    Effects  fx;
    // The footprint is what makes this a ruin: the two wrecks after it have no size and no model,
    // and must add nothing to the rubble.
    fx.wrecks.push_back({.position = at, .heading = 0.4f, .sizeX = 12.0f, .sizeZ = 8.0f, .hash = 77u});
    fx.wrecks.push_back({.position = at, .heading = 0.4f, .model = nullptr, .seat = 1});
    fx.wrecks.push_back({.position = at, .heading = 0.4f, .model = nullptr, .seat = 1, .isBody = 1});
    fx.draw(renderer, ramp);
    const DrawnModels drawn = takeDrawnModels(renderer);
    renderer.drawRubble(at, {12.0f, 8.0f}, 77u, 0.4f);
    EXPECT_TRUE(sameDrawnModels(drawn, takeDrawnModels(renderer)));
}

//-----------------------------------------------------------------------------
// Lights
//-----------------------------------------------------------------------------

TEST(EffectsDraw, WreckFireLightsNearTheCamera) {
    const Terrain   ground = drawFlatGround();
    const glm::vec3 camera{10.0f, 40.0f, 20.0f};
    struct Case {
        const char* name;
        float       distance;  // from the camera along (0.6, 0, 0.8)
        bool        ruin;
        uint8_t     isBody;
        float       burnTime;
        bool        lit;
        float       height;  // of the light above the wreck
        float       radius;
    };
    // The limit lies between 259 and 261 m. A ruin burns larger than a wreck, 1.8 times in both
    // height (2 to 3.6) and radius (9 to 16.2), but is cut off within the same range. The age is 6
    // throughout, so a burn time of 6 is already out: the fire needs a burn time greater than its
    // age.
    const Case cases[] = {
        {"wreck at 259 m", 259.0f, false, 0, 20.0f, true, 2.0f, 9.0f},
        {"wreck at 261 m", 261.0f, false, 0, 20.0f, false, 0.0f, 0.0f},
        {"ruin at 259 m", 259.0f, true, 0, 20.0f, true, 3.6f, 16.2f},
        {"ruin at 261 m", 261.0f, true, 0, 20.0f, false, 0.0f, 0.0f},
        {"burning body", 10.0f, false, 1, 20.0f, false, 0.0f, 0.0f},
        {"burnt out", 10.0f, false, 0, 5.0f, false, 0.0f, 0.0f},
        {"burning out now", 10.0f, false, 0, 6.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Wreck wreck;
        // The direction (0.6, 0, 0.8) has length 1, so the factor is the true distance in metres.
        wreck.position = camera + glm::vec3(0.6f, 0.0f, 0.8f) * c.distance;
        wreck.age = 6.0f;
        wreck.sizeX = c.ruin ? 10.0f : 0.0f;
        wreck.sizeZ = c.ruin ? 10.0f : 0.0f;
        wreck.isBody = c.isBody;
        wreck.burnTime = c.burnTime;
        Effects fx;
        fx.cameraPosition = camera;
        fx.wrecks = {wreck};
        Renderer renderer;
        fx.draw(renderer, ground);
        ASSERT_EQ(renderer.pendingLights.size(), c.lit ? 1u : 0u) << c.name;
        // Unlit cases carry zeros for height and radius, and there is no light to compare them
        // with.
        if (!c.lit) continue;
        const glm::vec3 light = wreck.position + glm::vec3(0.0f, c.height, 0.0f);
        EXPECT_TRUE(drawVecNear(drawnLightPlace(renderer.pendingLights[0]), glm::vec4(light, c.radius), 1e-3f))
            << c.name;
    }
}

TEST(EffectsDraw, WreckFireFlickersByTheHashAndFadesOverItsLastSeconds) {
    const Terrain ground = drawFlatGround();
    // Gives the colour of the single fire light for a hash and an age. The count is checked with
    // EXPECT because ASSERT cannot be used where a value is returned, so the empty list is handled
    // separately.
    const auto    lightOf = [&](uint32_t hash, float age) {
        Effects fx;
        fx.cameraPosition = {50.0f, 30.0f, 50.0f};
        // The wreck has neither model nor footprint, so this also shows that the fire does not
        // depend on a drawn model.
        fx.wrecks.push_back({.position = {60.0f, 1.0f, 60.0f}, .age = age, .hash = hash, .burnTime = 10.0f});
        Renderer renderer;
        fx.draw(renderer, ground);
        EXPECT_EQ(renderer.pendingLights.size(), 1u);
        return renderer.pendingLights.empty() ? glm::vec4(0.0f) : drawnLightColour(renderer.pendingLights[0]);
    };
    struct Case {
        float age;
        float fade;
    };
    // With a burn time of 10 the fade is (10 - age) / 3, held at 1 before age 7. At 8.5 that is
    // 1.5 / 3 = 0.5, and at 9.97 it is 0.01.
    const Case cases[] = {{0.0f, 1.0f}, {5.0f, 1.0f}, {7.0f, 1.0f}, {8.5f, 0.5f}, {9.4f, 0.2f}, {9.97f, 0.01f}};
    for (const Case& c : cases) {
        // The two sines keep the flicker between 0.5 and 1. The 3.0 in the first is the phase from
        // hash 3, in radians; the second has no phase.
        const float flicker =
            0.75f + 0.15f * std::sin(3.0f + 23.0f * c.age) + 0.1f * std::sin(37.0f * c.age);
        EXPECT_TRUE(drawVecNear(lightOf(3u, c.age), glm::vec4(2.4f, 1.05f, 0.35f, 0.0f) * flicker * c.fade, 1e-4f))
            << "age " << c.age;
    }
    // Only the low three bits of the hash set the flicker's phase.
    EXPECT_TRUE(drawVecNear(lightOf(3u, 1.0f), lightOf(11u, 1.0f)));
    // 11 is 8 + 3 and so shares its low bits with 3, while 4 does not and must give a different
    // brightness at the same age.
    EXPECT_FALSE(drawVecNear(lightOf(3u, 1.0f), lightOf(4u, 1.0f)));
}

TEST(EffectsDraw, TimedLightsFadeAndFlicker) {
    const Terrain ground = drawFlatGround();
    struct Case {
        float   life;
        float   age;
        uint8_t flicker;
        float   intensity;
    };
    // The intensity is the square of 1 - age / life: at 0.5 of 2 seconds it is 0.75 * 0.75 =
    // 0.5625. Flicker multiplies this by a sine of 29 * age. The share must be held at 0 before
    // squaring, since at age 4 it would be -1 and its square full brightness. A life of 0 must not
    // become 0 / 0.
    const Case cases[] = {
        {2.0f, 0.0f, 0, 1.0f},
        {2.0f, 1.0f, 0, 0.25f},
        {2.0f, 1.0f, 1, 0.25f * (0.85f + 0.15f * std::sin(29.0f))},
        {2.0f, 0.5f, 1, 0.5625f * (0.85f + 0.15f * std::sin(14.5f))},
        {2.0f, 2.0f, 0, 0.0f},
        {2.0f, 4.0f, 0, 0.0f},  // past its life it does not light up again
        {0.0f, 0.0f, 0, 0.0f},  // no life, no light
    };
    for (const Case& c : cases) {
        Effects fx;
        fx.lights.push_back({.position = {5.0f, 6.0f, 7.0f}, .colour = {3.0f, 2.0f, 1.0f}, .radius = 14.0f,
                             .age = c.age, .life = c.life, .flicker = c.flicker});
        Renderer renderer;
        fx.draw(renderer, ground);
        const std::string label = "life " + std::to_string(c.life) + " age " + std::to_string(c.age);
        // A spent light is still queued, with a black colour, so the count is 1 in each case.
        ASSERT_EQ(renderer.pendingLights.size(), 1u) << label;
        EXPECT_TRUE(drawVecNear(drawnLightPlace(renderer.pendingLights[0]), {5.0f, 6.0f, 7.0f, 14.0f})) << label;
        EXPECT_TRUE(drawVecNear(drawnLightColour(renderer.pendingLights[0]),
                                glm::vec4(3.0f, 2.0f, 1.0f, 0.0f) * c.intensity, 1e-5f))
            << label;
    }
}

//-----------------------------------------------------------------------------
// Rings
//-----------------------------------------------------------------------------

TEST(EffectsDraw, ShockwavesRaceOutWidenAndFade) {
    const Terrain ground = drawFlatGround();
    struct Case {
        float radius;
        float age;
        float drawnRadius;
        float width;
        float strength;  // share of the ring's strength
    };
    const float half = std::pow(0.5f, 1.4f);
    // With t = age / life, the radius grows by 1 - (1 - t)^2, so half the life already gives 7.5
    // of 10. The width grows evenly, from 1.08 to 2.34 for this radius, and the strength falls as
    // (1 - t)^1.4. At 0.014 s, t is 0.02: the radius is 10 * 0.0396 and the ring is halfway
    // through its fade-in.
    const Case  cases[] = {
        {10.0f, 0.35f, 7.5f, 1.71f, half},        // lives 0.7 s
        {10.0f, 0.0f, 0.0f, 1.08f, 0.0f},         // fades in
        {10.0f, 0.014f, 0.396f, 1.1052f, 0.5f * std::pow(0.98f, 1.4f)},
        {10.0f, 0.7f, 10.0f, 2.34f, 0.0f},        // its end
        {10.0f, 1.0f, 10.0f, 2.34f, 0.0f},        // held at its end
        {100.0f, 1.1f, 75.0f, 8.55f, half},       // lives 2.2 s
        {2.0f, 0.3f, 1.5f, 1.102f, half},        // lives 0.6 s
    };
    for (const Case& c : cases) {
        Effects fx;
        fx.shockwaves.push_back({.position = {20.0f, 3.0f, 30.0f}, .radius = c.radius, .strength = 0.8f,
                                 .age = c.age});
        Renderer renderer;
        fx.draw(renderer, ground);
        const std::string label = "radius " + std::to_string(c.radius) + " age " + std::to_string(c.age);
        ASSERT_EQ(renderer.shockwaves.size(), 1u) << label;
        EXPECT_TRUE(drawVecNear(renderer.shockwaves[0].posRadius, {20.0f, 3.0f, 30.0f, c.drawnRadius}, 1e-3f))
            << label;
        // The ring's own strength of 0.8 scales the share from the table, so strength and fade are
        // tested together.
        EXPECT_TRUE(drawVecNear(renderer.shockwaves[0].params, {c.width, 0.8f * c.strength, 0.0f, 0.0f}, 1e-4f))
            << label;
    }
}

TEST(EffectsDraw, AtMostEightRingsNewestFirst) {
    const Terrain ground = drawFlatGround();
    Effects       fx;
    for (int32_t i = 1; i <= 10; ++i) {
        // The x position records the order of creation, so the checks below can tell which rings
        // were kept.
        fx.shockwaves.push_back({.position = {float(i), 0.0f, 0.0f}, .radius = 10.0f, .strength = 1.0f, .age = 0.1f});
    }
    struct Case {
        size_t pending;  // already queued this frame
        size_t added;
    };
    // The limit of eight counts rings that are already queued. With six pending there is room for
    // two, and these must be the newest, 10 and 9. From an empty queue, rings 10 to 3 are drawn
    // and the two oldest dropped.
    for (const Case c : {Case{0, 8}, Case{6, 2}, Case{8, 0}}) {
        Renderer renderer;
        // Stands for rings queued earlier in the frame. The drawing must append after them and not
        // replace them.
        renderer.shockwaves.resize(c.pending);
        fx.draw(renderer, ground);
        ASSERT_EQ(renderer.shockwaves.size(), c.pending + c.added);
        for (size_t k = 0; k < c.added; ++k) {
            EXPECT_EQ(renderer.shockwaves[c.pending + k].posRadius.x, float(10 - k)) << c.pending << " " << k;
        }
    }
}

//-----------------------------------------------------------------------------
// Marks and decals
//-----------------------------------------------------------------------------

TEST(EffectsDraw, TrackMarksFadeInAndOut) {
    const Terrain ground = drawFlatGround();
    struct Case {
        bool  tracked;
        float age;
        bool  drawn;
        float alpha;  // share of the strength
    };
    // Tracks last 28 s and wheel marks 14 s, and both fade over the second half: tracks at 21 s
    // have (28 - 21) / 14 = 0.5 left. The fade-in takes 0.25 s. At the exact end of its life a
    // mark is no longer queued.
    const Case cases[] = {
        {true, 0.0f, true, 0.0f},   {true, 0.125f, true, 0.5f}, {true, 7.0f, true, 1.0f},  // a quarter in
        {true, 14.0f, true, 1.0f},  {true, 21.0f, true, 0.5f},  {true, 27.9f, true, 0.1f / 14.0f},
        {true, 28.0f, false, 0.0f}, {true, 40.0f, false, 0.0f}, {false, 3.5f, true, 1.0f},
        {false, 10.5f, true, 0.5f}, {false, 14.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        Effects fx;
        fx.addTrackMark({10.0f, 20.0f}, {13.0f, 24.0f}, 1.2f, 0.6f, c.tracked);
        // The age is set by hand, so that one draw call shows the mark at that moment without
        // running any updates.
        fx.trackMarks[0].age = c.age;
        Renderer renderer;
        fx.draw(renderer, ground);
        const std::string label = (c.tracked ? "tracks at " : "wheels at ") + std::to_string(c.age);
        ASSERT_EQ(renderer.decals.size(), c.drawn ? 1u : 0u) << label;
        if (!c.drawn) continue;
        const DecalInstance& d = renderer.decals[0];
        const float          strength = c.tracked ? 0.32f : 0.2f;
        // The decal is centred between the two ends, and its size is their distance of 5 (a 3-4-5
        // triangle) times 1.35.
        EXPECT_TRUE(drawVecNear(d.posSize, {11.5f, 0.0f, 22.0f, 5.0f * 1.35f})) << label;
        EXPECT_TRUE(drawVecNear(d.color, {0.17f, 0.14f, 0.10f, c.alpha * strength})) << label;
        // The angle comes from minus the x step and the z step. The third value tells tracks (4)
        // from wheels (5).
        EXPECT_TRUE(drawVecNear(d.params, {std::atan2(-3.0f, 4.0f), 3.0f, c.tracked ? 4.0f : 5.0f, 0.2f})) << label;
        EXPECT_TRUE(drawVecNear(d.unused, {0.0f, 1.0f, 0.0f, 0.0f})) << label;
    }

    // A mark of no width prints nothing rather than dividing by it.
    Effects fx;
    fx.addTrackMark({10.0f, 20.0f}, {13.0f, 24.0f}, 0.0f, 0.0f, true);
    fx.trackMarks[0].age = 1.0f;
    Renderer renderer;
    fx.draw(renderer, ground);
    ASSERT_EQ(renderer.decals.size(), 1u);
    EXPECT_EQ(renderer.decals[0].params.y, 0.0f);
    EXPECT_EQ(renderer.decals[0].params.w, 0.0f);
}

TEST(EffectsDraw, DecalsFadeInAndOutAfterTheMarks) {
    const Terrain ground = drawFlatGround();
    struct Case {
        float life;
        float age;
        float alpha;  // share of the strength
    };
    // Full strength is reached after 0.125 s and holds until age 7; the last 3 of the 10 seconds
    // fade out, so 8.5 gives half. Ages past the end and a life of 0 must give 0, neither a
    // negative alpha nor a division by zero.
    const Case cases[] = {
        {10.0f, 0.0f, 0.0f}, {10.0f, 0.0625f, 0.5f}, {10.0f, 0.125f, 1.0f}, {10.0f, 7.0f, 1.0f},
        {10.0f, 8.5f, 0.5f}, {10.0f, 10.0f, 0.0f},   {10.0f, 12.0f, 0.0f},  {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Effects fx;
        fx.decals.push_back({.x = 4.0f, .z = 9.0f, .size = 3.0f, .angle = 0.4f, .variant = 2.0f, .strength = 0.8f,
                             .age = c.age, .life = c.life});
        Renderer renderer;
        fx.draw(renderer, ground);
        const std::string label = "life " + std::to_string(c.life) + " age " + std::to_string(c.age);
        // Unlike a track mark, a decal at or past its end is still queued, with an alpha of 0.
        ASSERT_EQ(renderer.decals.size(), 1u) << label;
        const DecalInstance& d = renderer.decals[0];
        EXPECT_TRUE(drawVecNear(d.posSize, {4.0f, 0.0f, 9.0f, 3.0f})) << label;
        EXPECT_TRUE(drawVecNear(d.color, {0.05f, 0.045f, 0.04f, 0.8f * c.alpha})) << label;
        EXPECT_TRUE(drawVecNear(d.params, {0.4f, 0.0f, 2.0f, 0.0f})) << label;
        EXPECT_TRUE(drawVecNear(d.unused, {0.0f, 1.0f, 0.0f, 0.0f})) << label;
    }

    // Marks in their order, then the decals oldest first.
    Effects fx;
    // Marks and decals are added in turn, so a drawing that followed creation order would give 0,
    // 10, 1, 11 and fail the check below.
    for (int32_t i = 0; i < 3; ++i) {
        fx.addTrackMark({float(i), 0.0f}, {float(i), 2.0f}, 1.0f, 0.5f, true);
        fx.decals.push_back({.x = float(10 + i), .size = 2.0f, .strength = 1.0f, .age = 1.0f, .life = 5.0f});
    }
    Renderer renderer;
    fx.draw(renderer, ground);
    ASSERT_EQ(renderer.decals.size(), 6u);
    const float order[] = {0.0f, 1.0f, 2.0f, 10.0f, 11.0f, 12.0f};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(renderer.decals[i].posSize.x, order[i]) << i;
}

//-----------------------------------------------------------------------------
// Particles
//-----------------------------------------------------------------------------

TEST(EffectsDraw, SpritesFadeAndGlow) {
    const Terrain ground = drawFlatGround();
    struct Case {
        const char* name;
        float       life;
        float       age;
        float       fadeIn;
        float       heat;
        float       heatDecay;
        float       fade;  // expected
        float       glow;  // expected heat now
    };
    const float lateFade = std::pow(0.5f, 1.3f);
    // The fade is (1 - age / life)^1.3 times age / fadeIn, the latter held at 1. At 0.25 of 100 s
    // with a fade-in of 0.5 that is 0.5 * 0.9975^1.3. Heat decays as heat * exp(-heatDecay * age),
    // so 0.8 at rate 1.5 is 0.8 * exp(-1.5) after one second. A fade-in or life of 0 must not
    // divide by zero.
    const Case  cases[] = {
        {"fresh, no fade-in", 4.0f, 0.0f, 0.0f, 0.0f, 3.0f, 1.0f, 0.0f},
        {"fading in", 100.0f, 0.25f, 0.5f, 0.0f, 3.0f, 0.5f * std::pow(0.9975f, 1.3f), 0.0f},
        {"faded in", 100.0f, 0.5f, 0.5f, 0.0f, 3.0f, std::pow(0.995f, 1.3f), 0.0f},
        {"half its life", 4.0f, 2.0f, 0.05f, 0.0f, 3.0f, lateFade, 0.0f},
        {"hot", 4.0f, 2.0f, 0.0f, 2.0f, 0.0f, lateFade, 2.0f},
        {"cooling", 4.0f, 1.0f, 0.0f, 0.8f, 1.5f, std::pow(0.75f, 1.3f), 0.8f * std::exp(-1.5f)},
        {"at its end", 4.0f, 4.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"no life", 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Effects   fx;
        Particle& p = fx.spawn(kParticleSprite, {1.0f, 2.0f, 3.0f}, {0.0f, 5.0f, 0.0f}, c.life);
        p.age = c.age;
        p.fadeIn = c.fadeIn;
        p.glow(c.heat, c.heatDecay);
        p.size = 2.5f;
        p.colour = {0.3f, 0.2f, 0.1f};
        p.opacity = 0.6f;
        p.angle = 1.2f;
        p.variant = 3.0f;
        Renderer renderer;
        fx.draw(renderer, ground);
        ASSERT_EQ(renderer.particles.size(), 1u) << c.name;
        const SpriteInstance& s = renderer.particles[0];
        EXPECT_TRUE(drawVecNear(s.posSize, {1.0f, 2.0f, 3.0f, 2.5f})) << c.name;
        // Heat makes a sprite more transparent, by up to three quarters. The hot case has glow 2,
        // held at 1 here, so alpha is 0.25 * 0.406 * 0.6, about 0.061.
        const float alpha = (1.0f - 0.75f * std::min(c.glow, 1.0f)) * c.fade * 0.6f;
        EXPECT_TRUE(drawVecNear(s.color, {0.3f, 0.2f, 0.1f, alpha})) << c.name;
        // The glow itself is not held at 1, only its fade factor is: the hot case gives 1.5 *
        // 0.406 * 2, about 1.22.
        EXPECT_TRUE(drawVecNear(s.params, {1.2f, std::min(1.5f * c.fade, 1.0f) * c.glow, 3.0f, 0.0f})) << c.name;
        EXPECT_TRUE(drawVecNear(s.axis, {0.0f, 1.0f, 0.0f, 0.0f})) << c.name;
    }
}

TEST(EffectsDraw, SparksStreakWithTheirSpeed) {
    const Terrain ground = drawFlatGround();
    struct Case {
        glm::vec3 velocity;
        float     size;
        glm::vec3 axis;
        float     stretch;
    };
    // The stretch is 0.035 * speed / size: speed 10 at size 0.5 gives 0.7. At speed 100 and size
    // 0.1 it would be 35 and is held at 12. A size of 0 counts as 0.01 in this division. A spark
    // too slow to have a clear direction points straight up, which avoids normalising a vector of
    // almost no length.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.1f, {0.0f, 1.0f, 0.0f}, 0.0f},              // at rest
        {{0.0005f, 0.0f, 0.0f}, 0.1f, {0.0f, 1.0f, 0.0f}, 0.000175f},      // as good as still
        {{100.0f, 0.0f, 0.0f}, 0.1f, {1.0f, 0.0f, 0.0f}, 12.0f},           // capped
        {{0.0f, -6.0f, 8.0f}, 0.5f, {0.0f, -0.6f, 0.8f}, 0.7f},
        {{0.0f, 2.0f, 0.0f}, 0.0f, {0.0f, 1.0f, 0.0f}, 7.0f},              // no size: 0.01 m
    };
    for (const Case& c : cases) {
        Effects   fx;
        Particle& p = fx.spawn(kParticleSpark, {4.0f, 5.0f, 6.0f}, c.velocity, 2.0f);
        p.size = c.size;
        p.age = 0.5f;
        p.fadeIn = 0.0f;
        p.glow(0.6f, 0.0f);
        Renderer renderer;
        fx.draw(renderer, ground);
        const std::string label = "speed " + std::to_string(glm::length(c.velocity));
        ASSERT_EQ(renderer.particles.size(), 1u) << label;
        const SpriteInstance& s = renderer.particles[0];
        const float           fade = std::pow(0.75f, 1.3f);
        // The size is passed on unchanged, 0 included; the 0.01 m minimum serves the stretch
        // alone.
        EXPECT_TRUE(drawVecNear(s.posSize, {4.0f, 5.0f, 6.0f, c.size})) << label;
        // Colour and opacity are not set above, so these are the values a new spark carries. Its
        // heat of 0.6 leaves 1 - 0.6 = 0.4 in the alpha, whereas the sprites' rule would leave
        // 0.55.
        EXPECT_TRUE(drawVecNear(s.color, {0.1f, 0.095f, 0.085f, 0.4f * fade * 0.2f})) << label;
        // The glow fades directly, without the factor 1.5 that sprites have. The fixed 4 in the
        // third place marks a spark, and the test of the whole drawing relies on it.
        EXPECT_TRUE(drawVecNear(s.params, {0.0f, 0.6f * fade, 4.0f, c.stretch})) << label;
        EXPECT_TRUE(drawVecNear(s.axis, glm::vec4(c.axis, 0.0f))) << label;
    }
}

TEST(EffectsDraw, ChunksAreBoxesAndOnlyLiveParticlesDraw) {
    const Terrain ground = drawFlatGround();
    Effects       fx;
    Particle&     chunk = fx.spawn(kParticleChunk, {7.0f, 3.0f, 9.0f}, {1.0f, 4.0f, 0.0f}, 3.0f);
    chunk.angle = 0.9f;
    chunk.chunkSize = {0.4f, 0.2f, 0.3f};
    chunk.colour = {0.25f, 0.2f, 0.15f};
    fx.spawn(7, {1.0f, 1.0f, 1.0f}, {}, 3.0f);  // no such kind
    // A copy kept outside the particle list. It is made a sprite so that drawing it by mistake
    // would fill renderer.particles, which must stay empty here.
    fx.scratchParticle = fx.particles[0];
    fx.scratchParticle.kind = kParticleSprite;
    Renderer renderer;
    fx.draw(renderer, ground);

    EXPECT_TRUE(renderer.particles.empty());
    const std::vector<MeshInstance>& boxes = renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
    ASSERT_EQ(boxes.size(), 1u);
    // The matrices apply from the last to the first: the box is scaled along its own edges, turned
    // about the tilted axis and then moved. Scaling after the turn would shear it.
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(7.0f, 3.0f, 9.0f));
    expected = glm::rotate(expected, 0.9f, glm::normalize(glm::vec3(1.0f, 0.5f, 0.3f)));
    expected = glm::scale(expected, glm::vec3(0.4f, 0.2f, 0.3f));
    EXPECT_TRUE(matricesNear(boxes[0].model, expected));
    EXPECT_TRUE(coloursNear(boxes[0].color, {0.25f, 0.2f, 0.15f, 1.0f}));
}

//-----------------------------------------------------------------------------
// The whole drawing
//-----------------------------------------------------------------------------

// A busy fight: one of everything, several of some.
Effects drawBusyEffects(const ModelDef& model, const BuildingDef& building) {
    // The effects keep the addresses of model and building, so both must outlive the returned
    // object.
    Effects fx;
    // Near enough to the burning wreck for its fire light to be drawn, which the count of three
    // lights depends on.
    fx.cameraPosition = {60.0f, 40.0f, 20.0f};
    fx.fallingWrecks.push_back({.position = {50.0f, 30.0f, 50.0f}, .pitch = 0.3f, .model = &model, .seat = 1});
    fx.soldStructures.push_back({.position = {30.0f, 1.0f, 30.0f}, .building = &building, .seat = 2, .age = 0.5f});
    fx.wrecks.push_back({.position = {70.0f, 1.0f, 60.0f}, .age = 1.0f, .model = &model, .seat = 0,
                         .burnTime = 20.0f});
    fx.wrecks.push_back({.position = {72.0f, 1.0f, 62.0f}, .age = 0.2f, .model = &model, .seat = 3, .isBody = 1});
    fx.lights.push_back({.position = {40.0f, 2.0f, 40.0f}, .colour = {2.0f, 1.0f, 0.5f}, .radius = 12.0f,
                         .age = 0.1f, .life = 0.4f, .flicker = 1});
    fx.addShockwave({40.0f, 1.0f, 40.0f}, 10.0f, 0.8f);
    fx.addShockwave({90.0f, 1.0f, 90.0f}, 6.0f, 0.5f);
    fx.addTrackMark({20.0f, 20.0f}, {22.0f, 20.0f}, 1.1f, 0.5f, true);
    fx.addDecal({40.0f, 1.0f, 40.0f}, 4.0f, 0.9f, 30.0f);
    for (int32_t i = 0; i < 12; ++i) {
        // The kinds take turns, giving four chunks and eight sprites and sparks. The x position
        // records the order of creation.
        Particle& p = fx.spawn(i % 3, {40.0f + float(i), 2.0f, 40.0f}, {float(i), 3.0f, 0.0f}, 2.0f);
        p.age = 0.1f * float(i);
        p.glow(1.5f, 2.0f);
    }
    // Rings, decals and marks have no strength at age 0, so they are aged to a point where they
    // show.
    for (Shockwave& ring : fx.shockwaves) ring.age = 0.2f;
    for (Decal& decal : fx.decals) decal.age = 1.0f;
    for (TrackMark& mark : fx.trackMarks) mark.age = 1.0f;
    return fx;
}

TEST(EffectsDraw, RecordsInTheOrderOfStepsAndArrays) {
    const Terrain ground = drawFlatGround();
    ModelDef      model = drawShapeModel(PartShape::Wedge);
    BuildingDef   building;
    building.Model = &model;
    const Effects fx = drawBusyEffects(model, building);
    Renderer      renderer;
    fx.draw(renderer, ground);

    // Lights: the falling aircraft's, the wreck's fire, then the timed light.
    ASSERT_EQ(renderer.pendingLights.size(), 3u);
    // The three sources have different radii, 8, 9 and 12, which identifies each light without
    // comparing its position.
    EXPECT_EQ(renderer.pendingLights[0].radius, 8.0f);
    EXPECT_EQ(renderer.pendingLights[1].radius, 9.0f);
    EXPECT_EQ(renderer.pendingLights[2].radius, 12.0f);
    // Rings newest first.
    ASSERT_EQ(renderer.shockwaves.size(), 2u);
    EXPECT_EQ(renderer.shockwaves[0].posRadius.x, 90.0f);
    EXPECT_EQ(renderer.shockwaves[1].posRadius.x, 40.0f);
    // The mark, then the scorch.
    ASSERT_EQ(renderer.decals.size(), 2u);
    EXPECT_EQ(renderer.decals[0].params.z, 4.0f);
    EXPECT_EQ(renderer.decals[1].posSize.x, 40.0f);
    // Sprites and sparks in creation order; every third particle a box.
    ASSERT_EQ(renderer.particles.size(), 8u);
    // Counts drawn sprites apart from i, because the chunks skipped below take no place in
    // renderer.particles.
    size_t sprite = 0;
    for (int32_t i = 0; i < 12; ++i) {
        if (i % 3 == kParticleChunk) continue;
        EXPECT_EQ(renderer.particles[sprite].posSize.x, 40.0f + float(i)) << i;
        EXPECT_EQ(renderer.particles[sprite].params.z, i % 3 == kParticleSpark ? 4.0f : fx.particles[size_t(i)].variant)
            << i;
        ++sprite;
    }
    // Models in step order: aircraft, structure, wreck, body; the team
    // colours shaded keep their alpha, the wreck's is burnt.
    const std::vector<MeshInstance>& wedges = renderer.primitiveInstances[kPrimitiveWedge][kCategoryOpaque];
    // The scaffold of the sold structure consists of boxes, so the wedges are exactly the four
    // models.
    ASSERT_EQ(wedges.size(), 4u);
    const float     xs[] = {50.0f, 30.0f, 70.0f, 72.0f};
    const glm::vec4 colours[] = {drawTeamShade(1, 0.6f), teamColour(2), {0.135f, 0.135f, 0.135f, 1.0f},
                                 drawTeamShade(3, 0.7f)};
    for (size_t i = 0; i < 4; ++i) {
        // Column 3 of the matrix is the translation, so its x tells which effect the wedge came
        // from.
        EXPECT_EQ(matrixOf(wedges[i].model)[3].x, xs[i]) << i;
        EXPECT_TRUE(coloursNear(wedges[i].color, colours[i])) << i;
    }
}

TEST(EffectsDraw, DrawingTwiceGivesTheSameFrameAndChangesNothing) {
    const Terrain ground = drawFlatGround();
    ModelDef      model = drawShapeModel(PartShape::Wedge);
    BuildingDef   building;
    building.Model = &model;
    const Effects fx = drawBusyEffects(model, building);
    // Drawing must leave the random state alone, or the number of frames drawn would alter the
    // effects created afterwards.
    const uint32_t rng = fx.rngState;

    Renderer first, second;
    fx.draw(first, ground);
    fx.draw(second, ground);
    EXPECT_EQ(fx.rngState, rng);
    EXPECT_TRUE(sameDrawnModels(takeDrawnModels(first), takeDrawnModels(second)));
    ASSERT_EQ(first.particles.size(), second.particles.size());
    for (size_t i = 0; i < first.particles.size(); ++i) {
        // With a tolerance of 0 the two frames must agree exactly, so a value that changed from
        // one draw call to the next would show.
        EXPECT_TRUE(drawVecNear(first.particles[i].color, second.particles[i].color, 0.0f)) << i;
        EXPECT_TRUE(drawVecNear(first.particles[i].params, second.particles[i].params, 0.0f)) << i;
    }
    ASSERT_EQ(first.decals.size(), second.decals.size());
    ASSERT_EQ(first.shockwaves.size(), second.shockwaves.size());
    ASSERT_EQ(first.pendingLights.size(), second.pendingLights.size());
    for (size_t i = 0; i < first.pendingLights.size(); ++i) {
        EXPECT_TRUE(
            drawVecNear(drawnLightColour(first.pendingLights[i]), drawnLightColour(second.pendingLights[i]), 0.0f));
    }
}

}  // namespace
}  // namespace bkn
