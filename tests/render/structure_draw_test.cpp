// Structures, supply caches and rubble as the boxes and models they queue.

#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "render/model_fixtures.h"

namespace bkn {
namespace {

using test::addModelNode;
using test::assignModelRoles;
using test::coloursNear;
using test::matricesNear;
using test::matrixOf;
using test::partOf;
using test::queuedFor;

// The tests find boxes in the queue by colour, so the colours here must stay clearly different
// from one another and from the plinth and scaffold.
constexpr glm::vec4 kBodyColour{0.1f, 0.8f, 0.2f, 1.0f};
constexpr glm::vec4 kLampColour{0.9f, 0.1f, 0.9f, 1.0f};  // drawn only while complete
// This and the scaffold colour must equal what the renderer draws with. Otherwise boxesIn finds
// nothing, and the checks that expect no such box would pass for the wrong reason.
constexpr glm::vec4 kPlinth{0.58f, 0.56f, 0.52f, 1.0f};
constexpr glm::vec4 kScaffold{0.85f, 0.7f, 0.15f, 1.0f};

// Scales first, then moves, then applies the base. The position is therefore in the base's own
// frame and is not stretched by the size.
glm::mat4 box(const glm::mat4& base, const glm::vec3& at, const glm::vec3& size) {
    return glm::scale(glm::translate(base, at), size);
}

// The box instances of a category in one colour, in queue order.
std::vector<glm::mat4> boxesIn(const Renderer& renderer, int32_t category, const glm::vec4& colour) {
    std::vector<glm::mat4> found;
    for (const MeshInstance& instance : renderer.primitiveInstances[kPrimitiveBox][category]) {
        if (coloursNear(instance.color, colour)) found.push_back(matrixOf(instance.model));
    }
    return found;
}

// Every expected matrix is among the found ones, and nothing else is.
::testing::AssertionResult sameBoxes(const std::vector<glm::mat4>& found, const std::vector<glm::mat4>& expected) {
    // Order does not matter. Equal counts and a match for each expected box leave no room for
    // extras as long as the expected boxes differ from one another, as the eight scaffold boxes
    // do.
    if (found.size() != expected.size()) {
        return ::testing::AssertionFailure() << found.size() << " boxes, expected " << expected.size();
    }
    for (size_t e = 0; e < expected.size(); ++e) {
        bool matched = false;
        for (const glm::mat4& m : found) matched = matched || matricesNear(m, expected[e], 1e-4f);
        if (!matched) return ::testing::AssertionFailure() << "expected box " << e << " missing";
    }
    return ::testing::AssertionSuccess();
}

// A building of 10 by 8 and 6 high with two parts: a body that is always drawn and a lamp tied to
// completeness. The building points at the model inside the same object, so a copied Depot would
// still refer to the model of the one it was copied from.
struct Depot {
    ModelDef    model;
    BuildingDef building;

    Depot() {
        ModelPart body;
        body.colour = kBodyColour;
        // Centred 3 up and 6 high, the body stands on the ground and ends exactly at the
        // building's height.
        body.transform = box(glm::mat4(1.0f), {0.0f, 3.0f, 0.0f}, {10.0f, 6.0f, 8.0f});
        ModelPart lamp;
        lamp.colour = kLampColour;
        lamp.when = PartWhen::Complete;
        model.parts = {body, lamp};
        building.Model = &model;
        building.Size = {10.0f, 8.0f};
        building.Height = 6.0f;
    }
};

const glm::vec3 kAt{20.0f, 3.0f, -6.0f};
constexpr float kHeading = 0.6f;

// The rotation is applied before the move, so the structure turns about its own origin and not
// about the world's. The heading is in radians.
glm::mat4 placed() { return glm::rotate(glm::translate(glm::mat4(1.0f), kAt), kHeading, glm::vec3(0, 1, 0)); }

TEST(StructureDraw, GhostIsItsSlabThenTheModelFlatInTheGivenTint) {
    Depot depot;
    // Copies only the building, so clearing its model leaves the depot's own untouched for the
    // other cases.
    BuildingDef bare = depot.building;
    bare.Model = nullptr;
    const glm::vec4 valid{0.3f, 1.0f, 0.3f, 0.4f};
    const glm::vec4 invalid{1.0f, 0.25f, 0.2f, 0.4f};
    struct Case {
        const char*        name;
        const BuildingDef* def;
        glm::vec4          tint;
        float              fraction;
    };
    // The fractions differ on purpose: a ghost must look the same at 0, 0.5 and 1, with its model
    // at full height each time.
    const Case cases[] = {
        {"valid, new", &depot.building, valid, 0.0f},
        {"invalid, half built", &depot.building, invalid, 0.5f},
        {"valid, finished", &depot.building, valid, 1.0f},
        {"no model", &bare, invalid, 0.0f},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        std::vector<CapturedInstance> captured;
        renderer.captureList = &captured;
        renderer.drawStructure(*c.def, kAt, glm::vec4(1.0f), c.fraction, &c.tint, 3.0f, nullptr, kHeading, nullptr);
        // captured is declared after the renderer and so is destroyed first. Clearing the pointer
        // keeps the renderer from holding the address of a list that is gone.
        renderer.captureList = nullptr;
        // The slab and the two parts make three. The lamp counts even at fraction 0, so a ghost
        // shows the parts that a real building shows only when complete.
        ASSERT_EQ(captured.size(), c.def->Model ? 3u : 1u) << c.name;
        // The slab comes first. It covers the footprint, is 0.2 thick and is centred at 0.1, so
        // its underside lies at the given position.
        EXPECT_TRUE(matricesNear(captured[0].matrix, box(placed(), {0.0f, 0.1f, 0.0f}, {10.0f, 0.2f, 8.0f})))
            << c.name;
        for (const CapturedInstance& instance : captured) {
            EXPECT_EQ(instance.category, kCategoryBlended) << c.name;  // no plinth, no scaffold
            EXPECT_TRUE(coloursNear(instance.colour, c.tint)) << c.name;
        }
        if (c.def->Model) {
            EXPECT_TRUE(matricesNear(captured[1].matrix, placed() * depot.model.parts[0].transform)) << c.name;
        }
    }
}

TEST(StructureDraw, GrowthScaffoldAndCompleteness) {
    Depot depot;
    // The scaffold rises 0.6 above the building's height of 6. Its posts stand 0.3 inside the
    // footprint: 10 / 2 - 0.3 = 4.7 and 8 / 2 - 0.3 = 3.7.
    const float h = 6.6f;
    const float hx = 4.7f;
    const float hz = 3.7f;
    std::vector<glm::mat4> scaffold;
    // Four upright posts, one near each corner, centred at half their height so that they start at
    // the ground.
    for (const float x : {-hx, hx})
        for (const float z : {-hz, hz}) scaffold.push_back(box(placed(), {x, h / 2, z}, {0.25f, h, 0.25f}));
    // Four rails along x, at half height and at the top, on both z sides. With the posts that
    // makes eight boxes.
    for (const float y : {h / 2, h})
        for (const float z : {-hz, hz}) scaffold.push_back(box(placed(), {0.0f, y, z}, {10.0f, 0.2f, 0.2f}));

    ModelPose poweredDown;
    poweredDown.complete = false;
    ModelPose running;
    // The fraction sets the height and the scaffold, but completeness also depends on the pose.
    // The lamp needs a fraction of 1 and either no pose or one that is complete, so a finished
    // building that is powered down loses its lamp without getting its scaffold back.
    struct Case {
        const char*      name;
        float            fraction;
        const ModelPose* pose;
        float            height;  // share the model is drawn at
        bool             scaffold;
        bool             complete;
    };
    // The drawn height has a floor of 0.05, which is why fractions 0 and 0.02 give the same body.
    const Case cases[] = {
        {"just placed", 0.0f, nullptr, 0.05f, true, false},
        {"a little built", 0.02f, &running, 0.05f, true, false},
        {"half built", 0.5f, &running, 0.5f, true, false},
        {"finished", 1.0f, nullptr, 1.0f, false, true},
        {"finished and running", 1.0f, &running, 1.0f, false, true},
        {"finished, powered down", 1.0f, &poweredDown, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        renderer.drawStructure(depot.building, kAt, glm::vec4(1.0f), c.fraction, nullptr, 0.0f, c.pose, kHeading,
                               nullptr);
        const std::vector<glm::mat4> body = boxesIn(renderer, kCategoryOpaque, kBodyColour);
        ASSERT_EQ(body.size(), 1u) << c.name;
        // Growth scales only the height, from the ground up and in the building's own frame. At
        // 0.5 the 6 high body reaches 3 and keeps its full width and depth.
        const glm::mat4 grown = glm::scale(placed(), glm::vec3(1.0f, c.height, 1.0f));
        EXPECT_TRUE(matricesNear(body[0], grown * depot.model.parts[0].transform, 1e-4f)) << c.name;
        // The scaffold does not grow with the building: the same eight boxes are expected at 0,
        // 0.02 and 0.5, and none at 1.
        EXPECT_TRUE(sameBoxes(boxesIn(renderer, kCategoryOpaque, kScaffold),
                              c.scaffold ? scaffold : std::vector<glm::mat4>{}))
            << c.name;
        EXPECT_EQ(boxesIn(renderer, kCategoryOpaque, kLampColour).size(), c.complete ? 1u : 0u) << c.name;
        EXPECT_TRUE(boxesIn(renderer, kCategoryOpaque, kPlinth).empty()) << c.name;
    }
}

TEST(StructureDraw, PlinthOnlyWhenHighEnoughAndNotCivilianOrShore) {
    struct Case {
        const char* name;
        float       plinth;
        bool        civilian, shore;
        bool        drawn;
    };
    // The limit lies between 0.05, which draws nothing, and 0.06, which does. A civilian or shore
    // building gets no plinth even at 3 m.
    const Case cases[] = {
        {"none", 0.0f, false, false, false},      {"0.05 m", 0.05f, false, false, false},
        {"0.06 m", 0.06f, false, false, true},    {"3 m", 3.0f, false, false, true},
        {"civilian", 3.0f, true, false, false},   {"shore", 3.0f, false, true, false},
    };
    for (const Case& c : cases) {
        Depot depot;
        depot.building.Civilian = c.civilian;
        depot.building.Shore = c.shore;
        Renderer renderer;
        renderer.drawStructure(depot.building, kAt, glm::vec4(1.0f), 1.0f, nullptr, c.plinth, nullptr, kHeading,
                               nullptr);
        const std::vector<glm::mat4> plinth = boxesIn(renderer, kCategoryOpaque, kPlinth);
        ASSERT_EQ(plinth.size(), c.drawn ? 1u : 0u) << c.name;
        if (!c.drawn) continue;
        // The plinth's top stays 0.3 above the position whatever its height, and its foot goes 0.9
        // deeper than the plinth value. For 3 m the centre is at 0.2 - 2 = -1.8 and the height is
        // 4.2, so it spans -3.9 to 0.3.
        EXPECT_TRUE(matricesNear(plinth[0], box(placed(), {0.0f, 0.2f - (c.plinth + 1.0f) / 2, 0.0f},
                                                {10.0f, c.plinth + 1.2f, 8.0f})))
            << c.name;
    }
}

TEST(StructureDraw, FactionModelOfTheOwner) {
    Depot depot;
    ModelDef eastern;
    ModelPart hut;
    hut.colour = {0.2f, 0.2f, 0.9f, 1.0f};
    eastern.parts = {hut};
    // The three factions are left at their defaults, so only their addresses tell them apart.
    FactionDef east, west, south;
    depot.building.FactionModel = {{&west, &depot.model}, {&east, &eastern}};
    struct Case {
        const FactionDef* faction;
        glm::vec4         colour;
    };
    // South is not in the list and the last case has no faction at all; both fall back to the
    // building's own model. West is listed with that same model, so it gives the body colour too.
    for (const Case& c : {Case{&east, hut.colour}, Case{&west, kBodyColour}, Case{&south, kBodyColour},
                          Case{nullptr, kBodyColour}}) {
        Renderer renderer;
        renderer.drawStructure(depot.building, kAt, glm::vec4(1.0f), 1.0f, nullptr, 0.0f, nullptr, 0.0f, c.faction);
        EXPECT_EQ(boxesIn(renderer, kCategoryOpaque, c.colour).size(), 1u);
    }
}

TEST(SupplyCacheDraw, PadAndCratesByHeldFill) {
    const glm::vec4 pad{0.45f, 0.4f, 0.32f, 1.0f};
    const glm::vec4 even{0.48f, 0.36f, 0.2f, 1.0f};
    const glm::vec4 odd{0.55f, 0.42f, 0.24f, 1.0f};
    const glm::vec3 at{4.0f, 1.0f, 9.0f};
    const glm::mat4 p = glm::translate(glm::mat4(1.0f), at);
    ModelDef missing;
    // No model is loaded under this name, so the cache must be drawn as pad and crates, just as
    // with no definition.
    missing.file = "no such cache.glb";
    struct Case {
        float           fill;
        const ModelDef* def;
        size_t          crates;
    };
    // The crates are the fill times 18, rounded up: 0.01 gives 0.18 and so 1, 0.5 gives exactly 9,
    // and 0.51 gives 9.18 and so 10. Fills above 1 stop at 18, and negative or NaN fills give
    // none.
    const Case cases[] = {
        {0.0f, nullptr, 0},   {0.01f, nullptr, 1}, {0.5f, nullptr, 9},  {0.51f, nullptr, 10},
        {1.0f, &missing, 18}, {2.0f, nullptr, 18}, {-1.0f, nullptr, 0},
        {std::numeric_limits<float>::quiet_NaN(), nullptr, 0},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        renderer.drawModelAt(c.def, at, c.fill);
        const std::vector<MeshInstance>& boxes = renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
        // The pad is queued first and is there even when the cache is empty, so crate i sits at
        // index i + 1.
        ASSERT_EQ(boxes.size(), 1 + c.crates) << "fill " << c.fill;
        EXPECT_TRUE(coloursNear(boxes[0].color, pad));
        EXPECT_TRUE(matricesNear(boxes[0].model, box(p, {0.0f, 0.05f, 0.0f}, {6.4f, 0.2f, 6.4f})));
        for (size_t i = 0; i < c.crates; ++i) {
            const int32_t n = static_cast<int32_t>(i);
            // A layer holds nine crates, so the second one begins at n = 9.
            const bool second = n >= 9;
            // Colours alternate along a layer, and the second layer is shifted by one. Crate 0
            // gives 0 and is even, while crate 9 above it gives 0 + 1 = 1 and is odd.
            EXPECT_TRUE(coloursNear(boxes[i + 1].color, ((n % 9) + (n / 9)) % 2 != 0 ? odd : even)) << i;
            // Element 13 of a column-major matrix is its y translation. The layers are 1.6 apart
            // and the crates 1.5 high, which leaves a gap of 0.1.
            EXPECT_NEAR(boxes[i + 1].model[13], at.y + (second ? 2.55f : 0.95f), 1e-5f) << i;
        }
        if (c.crates == 10) {
            // The tenth starts the second layer in the first corner.
            EXPECT_TRUE(matricesNear(boxes[10].model, box(p, {-2.0f, 2.55f, -2.0f}, {1.7f, 1.5f, 1.7f})));
            EXPECT_TRUE(coloursNear(boxes[10].color, odd));
        }
    }
}

TEST(SupplyCacheDraw, LoadedModelShowsItsStockByHeldFill) {
    ModelDef def;
    def.file = "cache.glb";
    struct Case {
        float  fill;
        size_t shown;
    };
    // With four stock nodes, a fill of 0.5 shows two and 1 shows all four. As with the crates,
    // fills outside the range are clamped and NaN shows none.
    const Case cases[] = {{0.5f, 2}, {1.0f, 4}, {2.0f, 4}, {-0.5f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        Renderer renderer;
        // The model is put in the renderer's map under the definition's file name, so the draw
        // finds it there and needs no file on disk.
        GpuModel& model = *(renderer.models["cache.glb"] = std::make_unique<GpuModel>());
        // The pallet is node 0 with no parent, and the four stock nodes become 1 to 4 as its
        // children. The loop below relies on that order.
        addModelNode(model, "pallet", -1);
        for (const char* name : {"stock_1", "stock_2", "stock_3", "stock_4"}) addModelNode(model, name, 0);
        // Runs once all the nodes are in place and before the draw, which needs the roles to tell
        // stock from pallet.
        assignModelRoles(model);
        renderer.drawModelAt(&def, {3.0f, 0.0f, 3.0f}, c.fill);
        size_t shown = 0;
        for (int32_t node = 1; node <= 4; ++node) {
            shown += queuedFor(renderer, kCategoryOpaque, partOf(model, node)).size();
        }
        EXPECT_EQ(shown, c.shown) << "fill " << c.fill;
        const std::vector<MeshInstance> pallet = queuedFor(renderer, kCategoryOpaque, partOf(model, 0));
        // The pallet is drawn exactly once at each fill, including those that show no stock.
        ASSERT_EQ(pallet.size(), 1u);
        EXPECT_TRUE(matricesNear(pallet[0].model, glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0.0f, 3.0f))));
        // A loaded model replaces the boxes entirely, so neither pad nor crates may be queued.
        EXPECT_TRUE(renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].empty());
    }
}

TEST(RubbleDraw, SameSeedSameHeapWithinTheLot) {
    const glm::vec4 pit{0.3f, 0.29f, 0.27f, 1.0f};
    const glm::vec4 block{0.18f, 0.17f, 0.16f, 1.0f};
    const glm::vec3 at{100.0f, 5.0f, 50.0f};
    const glm::vec2 size{12.0f, 6.0f};
    const float angle = 0.7f;
    const glm::mat4 base = glm::rotate(glm::translate(glm::mat4(1.0f), at), angle, glm::vec3(0, 1, 0));
    // Takes world positions back into the lot's own unrotated frame, where the bounds are simple
    // limits on x and z.
    const glm::mat4 toLot = glm::inverse(base);

    Renderer renderer;
    auto heap = [&](uint32_t seed) {
        // One renderer serves all the heaps, so the queue is emptied before each. The result is
        // returned as a copy, which the next call cannot change.
        renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
        renderer.drawRubble(at, size, seed, angle);
        return renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
    };
    const std::vector<MeshInstance> first = heap(7u);
    const std::vector<MeshInstance> again = heap(7u);
    const std::vector<MeshInstance> other = heap(8u);
    // One pit box comes first and ten blocks follow it.
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(again.size(), 11u);
    // Compares the raw bytes, so the same seed has to repeat each float exactly and not just
    // closely.
    EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(MeshInstance)), 0);
    EXPECT_NE(std::memcmp(first.data(), other.data(), first.size() * sizeof(MeshInstance)), 0);
    // The pit covers the whole lot. Centred at -1.5 and 3.3 high, it spans -3.15 to 0.15, so only
    // a thin top shows above the ground.
    EXPECT_TRUE(matricesNear(first[0].model, box(base, {0.0f, -1.5f, 0.0f}, {12.0f, 3.3f, 6.0f}), 1e-4f));
    EXPECT_TRUE(coloursNear(first[0].color, pit));

    for (uint32_t seed = 0; seed < 200; ++seed) {
        // The product wraps within 32 bits. The multiplier is odd, so the 200 seeds stay distinct
        // while being spread over the whole range.
        const std::vector<MeshInstance> blocks = heap(seed * 2654435761u);
        ASSERT_EQ(blocks.size(), 11u);
        for (size_t i = 1; i < blocks.size(); ++i) {
            EXPECT_TRUE(coloursNear(blocks[i].color, block));
            // Column 3 of the matrix is the block's position. Its size and own turn do not affect
            // this check.
            const glm::vec4 centre = toLot * matrixOf(blocks[i].model)[3];
            // Block centres stay within 0.4 of the lot's size from the middle: 4.8 of a half
            // length of 6, and 2.4 of a half width of 3. The margin of 1.2 and 0.6 is left for the
            // block's own extent.
            EXPECT_LE(std::abs(centre.x), 0.4f * size.x + 1e-4f) << seed;
            EXPECT_LE(std::abs(centre.z), 0.4f * size.y + 1e-4f) << seed;
            EXPECT_NEAR(centre.y, 0.4f, 1e-4f) << seed;
        }
    }
}

}  // namespace
}  // namespace bkn
