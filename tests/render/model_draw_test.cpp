// Model drawing without a context: the file a pose draws, the definition's own
// shapes, a file's fit and footprint, and a unit type's drawing.

#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/unit_def.h"
#include "render/model_fixtures.h"

namespace bkn {
namespace {

using test::addModelNode;
using test::coloursNear;
using test::matricesNear;
using test::partOf;
using test::queuedFor;

// A loaded model of one node with one mesh part, put in the cache under path.
GpuModel& cacheOneNodeModel(Renderer& renderer, const std::string& path) {
    // The reference, and pointers to the model's parts, stay good after the move and later
    // insertions: the model stays put on the heap and only its owner moves.
    auto model = std::make_unique<GpuModel>();
    addModelNode(*model, "body", -1);
    GpuModel& placed = *model;
    renderer.models[path] = std::move(model);
    return placed;
}

// Only the colour is set; the tests count on ModelPart's defaults for the rest: a box in its own
// colour that waits for nothing.
ModelPart ownBox(const glm::vec4& colour) {
    ModelPart part;
    part.colour = colour;
    return part;
}

// The seed picks from the main file and the variants in turn, as seed modulo their number: with
// two variants, seeds 0, 3 and 6 give main.glb, 1, 4 and 7 first.glb, 2, 5 and 8 second.glb. A far
// pose takes the far file whatever the seed, but only if the definition names one; otherwise the
// seed decides as usual. A chosen file without a model falls back to the shapes, not to another
// file.
TEST(ModelDraw, FileChosenByFarAndSeedFallingBackToShapes) {
    Renderer renderer;
    ModelDef def;
    def.file = "main.glb";
    def.variants = {"first.glb", "second.glb"};
    def.parts.push_back(ownBox({0.1f, 0.2f, 0.3f, 1.0f}));
    GpuPrimitive* main = partOf(cacheOneNodeModel(renderer, "main.glb"), 0);
    GpuPrimitive* first = partOf(cacheOneNodeModel(renderer, "first.glb"), 0);
    GpuPrimitive* far = partOf(cacheOneNodeModel(renderer, "far.glb"), 0);
    // second.glb does not load: its seeds draw the shapes.

    struct Case {
        uint32_t      seed;
        bool          farPose;
        bool          farGiven;
        GpuPrimitive* drawn;  // null: the definition's shapes
    };
    const Case cases[] = {
        {0, false, false, main},  {3, false, false, main},  {6, false, false, main},
        {1, false, false, first}, {4, false, false, first}, {7, false, false, first},
        {2, false, false, nullptr}, {5, false, false, nullptr}, {8, false, false, nullptr},
        {0, true, false, main},   {1, true, false, first},  {2, true, false, nullptr},
        {0, true, true, far},     {1, true, true, far},     {1, false, true, first},
    };
    for (const Case& c : cases) {
        def.farFile = c.farGiven ? "far.glb" : "";
        ModelPose pose;
        pose.variantSeed = c.seed;
        pose.far = c.farPose;
        renderer.drawModel(def, glm::mat4(1.0f), glm::vec4(1.0f), pose, kDrawNormal, glm::vec4(1.0f));
        const std::string label = "seed " + std::to_string(c.seed) + (c.farPose ? " far" : "");
        // With a null expectation none of the three parts matches, so their queues must all be
        // empty and the one box must be there instead.
        for (GpuPrimitive* part : {main, first, far}) {
            EXPECT_EQ(queuedFor(renderer, kCategoryOpaque, part).size(), part == c.drawn ? 1u : 0u) << label;
        }
        EXPECT_EQ(renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].size(), c.drawn ? 0u : 1u) << label;
        // The reset adds the opaque mesh lists to staticInstances, so that map has to be cleared
        // as well for the next case to start empty.
        renderer.resetInstanceLists();
        renderer.staticInstances.clear();
    }
}

// Own and Team keep their colour and alpha; TeamDark is T x 0.7 + 0.1 and TeamLight T x 0.65 +
// 0.35, both with alpha 1, so team red 0.5 gives 0.45 and 0.675. Flat mode puts the given colour
// in the blended queue, even for a glow. Charred mode turns the normal colour c into c x 0.15 +
// 0.06 with alpha 1, so own red 0.2 becomes 0.09, and drops the glow.
TEST(ModelDraw, ShapeColoursByKindAndMode) {
    const glm::vec4 team{0.5f, 0.2f, 0.8f, 0.6f};
    const glm::vec4 own{0.2f, 0.3f, 0.4f, 0.5f};
    const glm::vec4 flat{0.9f, 0.1f, 0.1f, 0.3f};
    struct Case {
        PartColour kind;
        int32_t    mode;
        int32_t    category;  // -1: not drawn
        glm::vec4  colour;
    };
    const Case cases[] = {
        {PartColour::Own, kDrawNormal, kCategoryOpaque, own},
        {PartColour::Team, kDrawNormal, kCategoryOpaque, team},
        {PartColour::TeamDark, kDrawNormal, kCategoryOpaque, {0.45f, 0.24f, 0.66f, 1.0f}},
        {PartColour::TeamLight, kDrawNormal, kCategoryOpaque, {0.675f, 0.48f, 0.87f, 1.0f}},
        {PartColour::Glow, kDrawNormal, kCategoryAdditive, {0.4f, 0.9f, 1.0f, 0.8f}},
        {PartColour::Own, kDrawFlat, kCategoryBlended, flat},
        {PartColour::TeamDark, kDrawFlat, kCategoryBlended, flat},
        {PartColour::Glow, kDrawFlat, kCategoryBlended, flat},
        {PartColour::Own, kDrawCharred, kCategoryOpaque, {0.09f, 0.105f, 0.12f, 1.0f}},
        {PartColour::Team, kDrawCharred, kCategoryOpaque, {0.135f, 0.09f, 0.18f, 1.0f}},
        // (T x 0.7 + 0.1) x 0.15 + 0.06
        {PartColour::TeamDark, kDrawCharred, kCategoryOpaque, {0.1275f, 0.096f, 0.159f, 1.0f}},
        {PartColour::TeamLight, kDrawCharred, kCategoryOpaque, {0.16125f, 0.132f, 0.1905f, 1.0f}},
        {PartColour::Glow, kDrawCharred, -1, {}},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        ModelDef def;
        ModelPart part = ownBox(own);
        part.shape = PartShape::Wedge;
        part.colourMode = c.kind;
        def.parts.push_back(part);
        renderer.drawModel(def, glm::mat4(1.0f), team, ModelPose{}, c.mode, flat);
        const std::string label = "kind " + std::to_string(int(c.kind)) + " mode " + std::to_string(c.mode);
        // Looking at all three queues catches a part that lands in the wrong one or in two.
        // Category -1 equals no index, so each queue is then expected empty.
        for (int32_t category = 0; category < 3; ++category) {
            const std::vector<MeshInstance>& queued = renderer.primitiveInstances[kPrimitiveWedge][category];
            ASSERT_EQ(queued.size(), category == c.category ? 1u : 0u) << label;
            if (category == c.category) {
                EXPECT_TRUE(coloursNear(queued[0].color, c.colour)) << label;
            }
        }
    }
}

// A part's matrix is the model matrix, then its node's chain from the root down, then the part's
// own transform. Parts that wait for a condition are skipped until the pose meets it, so the count
// runs from the barrel alone to all three.
TEST(ModelDraw, ShapeNodesDriveAndPartsWait) {
    ModelDef def;
    ModelNode hull;
    hull.pivot = {0.0f, 1.0f, 0.0f};
    ModelNode turret;
    turret.parent = 0;
    turret.pivot = {0.0f, 0.5f, 1.0f};
    turret.drive = NodeDrive::Turret;
    ModelNode gun;
    gun.parent = 1;
    gun.pivot = {0.0f, 0.0f, 2.0f};
    gun.drive = NodeDrive::Recoil;
    // Recoil moves the gun back along z by the square of the pose's recoil times this distance:
    // 0.6 x 0.6 x 0.5 = 0.18, which puts it at z 1.82 instead of 2 in the turret's frame.
    gun.recoilDistance = 0.5f;
    def.nodes = {hull, turret, gun};
    ModelPart barrel = ownBox({1.0f, 0.0f, 0.0f, 1.0f});
    barrel.node = 2;
    // Applied last, this scale stretches the box but not the gun's offset or its recoil.
    barrel.transform = glm::scale(glm::mat4(1.0f), glm::vec3(0.2f, 0.2f, 3.0f));
    ModelPart cargo = ownBox({0.0f, 1.0f, 0.0f, 1.0f});
    cargo.when = PartWhen::Loaded;
    ModelPart lamp = ownBox({0.0f, 0.0f, 1.0f, 1.0f});
    lamp.when = PartWhen::Complete;
    lamp.node = 0;
    def.parts = {barrel, cargo, lamp};

    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, -4.0f));
    ModelPose pose;
    pose.yaw = 0.3f;
    pose.recoil = 0.6f;
    // The yaw comes after the turret's pivot, so the turret spins about that pivot and the gun's
    // offset and recoil follow the turned direction.
    glm::mat4 gunFrame = glm::translate(m, hull.pivot);
    gunFrame = glm::rotate(glm::translate(gunFrame, turret.pivot), 0.3f, glm::vec3(0.0f, 1.0f, 0.0f));
    gunFrame = glm::translate(gunFrame, gun.pivot + glm::vec3(0.0f, 0.0f, -0.36f * 0.5f));

    struct Case {
        bool loaded;
        bool complete;
        size_t drawn;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 2}, Case{true, true, 3}}) {
        Renderer renderer;
        pose.loaded = c.loaded;
        pose.complete = c.complete;
        renderer.drawModel(def, m, glm::vec4(1.0f), pose, kDrawNormal, glm::vec4(1.0f));
        const std::vector<MeshInstance>& queued = renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
        ASSERT_EQ(queued.size(), c.drawn) << c.loaded << c.complete;
        // The queue keeps the order of def.parts, so the barrel is first and the lamp, when drawn,
        // is last.
        EXPECT_TRUE(matricesNear(queued[0].model, gunFrame * barrel.transform));
        if (c.complete) {
            EXPECT_TRUE(matricesNear(queued.back().model, glm::translate(m, hull.pivot)));
            EXPECT_EQ(queued.back().color[2], 1.0f);
        }
    }
}

// While captureList is set, shapes go to it instead of the queues, in part order and with the
// category they would have been queued under. A null part marks one of the definition's own
// shapes, which its primitive then identifies.
TEST(ModelDraw, CaptureListTakesWhatTheQueuesWouldHave) {
    Renderer renderer;
    ModelDef def;
    ModelPart glow = ownBox({});
    glow.colourMode = PartColour::Glow;
    def.parts = {ownBox({0.5f, 0.5f, 0.5f, 1.0f}), glow};
    std::vector<CapturedInstance> captured;
    renderer.captureList = &captured;
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    renderer.drawModel(def, m, glm::vec4(1.0f), ModelPose{}, kDrawNormal, glm::vec4(1.0f));
    // The renderer holds only a pointer, and the vector is destroyed before the renderer.
    renderer.captureList = nullptr;

    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].part, nullptr);
    EXPECT_EQ(captured[0].primitive, kPrimitiveBox);
    EXPECT_EQ(captured[0].category, kCategoryOpaque);
    EXPECT_TRUE(matricesNear(captured[0].matrix, m));
    EXPECT_EQ(captured[1].category, kCategoryAdditive);
    for (const auto& lists : renderer.primitiveInstances)
        for (const std::vector<MeshInstance>& list : lists) EXPECT_TRUE(list.empty());
}

// The eight corners of the asset's box taken through a matrix: low and high.
void boxThrough(const GpuModel& model, const glm::mat4& m, glm::vec3& low, glm::vec3& high) {
    low = glm::vec3(1e9f);
    high = glm::vec3(-1e9f);
    const glm::vec3& a = model.asset.boundsMin;
    const glm::vec3& b = model.asset.boundsMax;
    for (int32_t k = 0; k < 8; ++k) {
        // Each bit of k picks the low or high side of one axis: k = 5 takes b.x, a.y and b.z. All
        // eight are needed, as a turn can bring other corners to the outside.
        const glm::vec3 p(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z);
        const glm::vec3 q(m * glm::vec4(p, 1.0f));
        low = glm::min(low, q);
        high = glm::max(high, q);
    }
}

// Turned, the box spans x 2 to 10, y 1 to 3 and z -1 to 1. Its longest side, 8, has to become 4,
// so the scale is 0.5 and the box becomes 1 to 5, 0.5 to 1.5 and -0.5 to 0.5. A shift of -3 in x
// and -0.5 in y then centres it and puts its bottom at zero, before the offset is added.
TEST(ModelFit, FitScalesTheRotatedBoxAndStandsItCentred) {
    GpuModel model;
    // 2 m across x and 8 m along z; turned a quarter about y it is 8 x 2.
    model.asset.boundsMin = {-1.0f, 1.0f, 2.0f};
    model.asset.boundsMax = {1.0f, 3.0f, 10.0f};

    struct Case {
        glm::vec3 offset;
    };
    for (const Case& c : {Case{{0.0f, 0.0f, 0.0f}}, Case{{3.0f, 0.5f, -2.0f}}}) {
        ModelDef def;
        def.fit = 4.0f;
        def.rotate = {0.0f, 90.0f, 0.0f};
        def.offset = c.offset;
        float s = 0.0f;
        const glm::mat4 f = modelFitTransform(def, model, s);
        EXPECT_NEAR(s, 0.5f, 1e-6f);
        glm::vec3 low, high;
        boxThrough(model, f, low, high);
        EXPECT_NEAR(high.x - low.x, 4.0f, 1e-4f);
        EXPECT_NEAR(high.z - low.z, 1.0f, 1e-4f);
        // The offset is in final units: neither the 0.5 scale nor the quarter turn changes it.
        EXPECT_NEAR(low.y, c.offset.y, 1e-4f);
        EXPECT_NEAR((low.x + high.x) * 0.5f, c.offset.x, 1e-4f);
        EXPECT_NEAR((low.z + high.z) * 0.5f, c.offset.z, 1e-4f);
    }

    // Without a fit the scale is used as it stands and the box is not moved: it starts at y 1 and
    // is off centre in z, yet the matrix is a pure scaling.
    ModelDef scaled;
    scaled.scale = 2.0f;
    float s = 0.0f;
    const glm::mat4 f = modelFitTransform(scaled, model, s);
    EXPECT_EQ(s, 2.0f);
    EXPECT_TRUE(matricesNear(f, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f))));

    // A flat model has no extent to fit: scale 1.
    GpuModel point;
    ModelDef fitted;
    fitted.fit = 4.0f;
    modelFitTransform(fitted, point, s);
    EXPECT_EQ(s, 1.0f);
}

TEST(ModelFit, FootprintFromTracksOrWheels) {
    struct Case {
        const char* name;
        bool        file;
        int32_t     trackL, trackR, wheels;
        float       scale;
        ModelFootprint expected;
    };
    const Case cases[] = {
        {"no file", false, 0, 1, 0, 1.0f, {}},
        {"both tracks", true, 0, 1, 0, 0.5f, {true, false, 0.8f, 0.3f}},
        {"track_l alone", true, 0, -1, 0, 1.0f, {}},
        {"track_l alone with wheels", true, 0, -1, 2, 2.0f, {false, true, 3.0f, 0.8f}},
        {"tracks before wheels", true, 0, 1, 2, 1.0f, {true, false, 1.6f, 0.6f}},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        GpuModel& model = *(renderer.models["tank.glb"] = std::make_unique<GpuModel>());
        addModelNode(model, "track_l", -1);
        addModelNode(model, "track_r", -1);
        model.trackLNode = c.trackL;
        model.trackRNode = c.trackR;
        model.trackLX = 1.6f;
        model.trackRX = -1.6f;
        model.trackWidth = 0.6f;
        model.wheelCount = c.wheels;
        model.wheelHalfTrack = 1.5f;
        ModelDef def;
        def.file = c.file ? "tank.glb" : "";
        def.scale = c.scale;
        const ModelFootprint got = modelFootprint(renderer, def);
        EXPECT_EQ(got.tracked, c.expected.tracked) << c.name;
        EXPECT_EQ(got.wheeled, c.expected.wheeled) << c.name;
        EXPECT_NEAR(got.halfGauge, c.expected.halfGauge, 1e-6f) << c.name;
        EXPECT_NEAR(got.width, c.expected.width, 1e-6f) << c.name;
    }

    Renderer renderer;
    ModelDef missing;
    missing.file = "no such model.glb";
    const ModelFootprint got = modelFootprint(renderer, missing);
    EXPECT_FALSE(got.tracked || got.wheeled);
}

// A ghost gives two instances: a slab in the ghost's colour in the blended queue, then the model,
// still opaque and in the given colour. Unit and building share one model, so only the slab's size
// differs: Width by Length for the unit, Size for the building.
TEST(UnitDraw, GhostSlabFirstThenTheModelInTheColour) {
    ModelDef model;
    ModelPart hull = ownBox({});
    hull.colourMode = PartColour::Team;
    model.parts.push_back(hull);
    UnitDef unit;
    unit.Model = &model;
    unit.Width = 3.0f;
    unit.Length = 6.0f;
    BuildingDef building;
    building.Model = &model;
    building.Size = {10.0f, 8.0f};

    const glm::vec3 at{5.0f, 1.0f, 7.0f};
    const float heading = 0.5f;
    const glm::vec4 colour{0.3f, 0.4f, 0.9f, 1.0f};
    const glm::vec4 ghost{0.2f, 1.0f, 0.2f, 0.35f};
    const glm::mat4 placed = glm::rotate(glm::translate(glm::mat4(1.0f), at), heading, glm::vec3(0.0f, 1.0f, 0.0f));

    struct Case {
        const char*        name;
        const UnitDef*     unit;
        const BuildingDef* building;
        bool               ghosted;
        glm::vec2          footprint;
    };
    const Case cases[] = {
        {"unit", &unit, nullptr, false, {}},
        {"unit ghost", &unit, nullptr, true, {3.0f, 6.0f}},
        {"building ghost", nullptr, &building, true, {10.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        std::vector<CapturedInstance> captured;
        renderer.captureList = &captured;
        renderer.drawUnit(c.unit, c.building, at, colour, 1.0f, c.ghosted ? &ghost : nullptr, 0.0f, heading);
        ASSERT_EQ(captured.size(), c.ghosted ? 2u : 1u) << c.name;
        if (c.ghosted) {
            EXPECT_EQ(captured[0].primitive, kPrimitiveBox) << c.name;
            EXPECT_EQ(captured[0].category, kCategoryBlended) << c.name;
            EXPECT_TRUE(coloursNear(captured[0].colour, ghost)) << c.name;
            // The slab is 0.2 high and raised by half of that, at the model's own position and
            // heading.
            const glm::mat4 slab = glm::scale(glm::translate(placed, glm::vec3(0.0f, 0.1f, 0.0f)),
                                              glm::vec3(c.footprint.x, 0.2f, c.footprint.y));
            EXPECT_TRUE(matricesNear(captured[0].matrix, slab)) << c.name;
        }
        const CapturedInstance& drawn = captured.back();
        EXPECT_EQ(drawn.category, kCategoryOpaque) << c.name;
        EXPECT_TRUE(coloursNear(drawn.colour, colour)) << c.name;
        EXPECT_TRUE(matricesNear(drawn.matrix, placed)) << c.name;
    }

    // Scale and tilt reach the model, not the slab.
    Renderer renderer;
    renderer.drawUnit(&unit, nullptr, at, colour, 2.0f, nullptr, 0.25f, heading);
    // The tilt follows the heading, so it is about the turned unit's own x axis; the scale comes
    // last, so the position is not doubled.
    const glm::mat4 tilted =
        glm::scale(glm::rotate(placed, 0.25f, glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(2.0f));
    ASSERT_EQ(renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].size(), 1u);
    EXPECT_TRUE(matricesNear(renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque][0].model, tilted));
}

}  // namespace
}  // namespace bkn
