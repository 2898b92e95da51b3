// Shipped maps loaded as the editor loads a document and drawn through the
// Game's frame: units in their team colours from shapes and from GLB files,
// structures and civilian buildings with their view layers, and the model
// feature switch taking caches and woods away.

#include "game/game.h"

#include "base/ini.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "frontend/pref_paths.h"
#include "render/gl_api.h"
#include "sim/components.h"
#include "test_support.h"
#include "view_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bkn::document_models_gl_test {

namespace fs = std::filesystem;

// addedPixels takes these sizes as the shape of each frame when it indexes the bytes. The pixel
// counts and distances the tests ask for are chosen for this window size, so changing it means
// choosing those numbers again.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

using Pixels = std::vector<uint8_t>;

class ModelsGl : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share one Game and must put back each switch they
    // turn. The pref folder is set to a temporary one before the Game is made, which keeps a
    // user's own settings out of the run, and the rules are loaded before init.
    static void SetUpTestSuite() {
        prefs = new test::TempDir;
        fs::create_directories(prefs->path() / "prefs");
        setPrefFolder((prefs->path() / "prefs").string());
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
        game = new Game;
        GameOptions options = editorGameOptions(kWidth, kHeight, "");
        ASSERT_TRUE(game->init(options));
        // The Lowest preset's look without shadows, grass or post-processing blur.
        game->settings.shadows = 0;
        game->grassSwitch = false;
        game->renderer.bloomAmount = 0.0f;
    }
    // Undoes the set-up in reverse: the Game is deleted while the temporary folder object still
    // exists, and the folder object goes last.
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
        setPrefFolder("");
        delete prefs;
        prefs = nullptr;
    }

    // Looks the map up in the shared rules and gives the editor its own copy, then builds the
    // world from it. Entities must be looked up after this call, since they belong to the world it
    // loads. It returns void because the ASSERT macros need that.
    static void open(const char* id) {
        const MapDef* map = rules().findMap(id);
        ASSERT_NE(map, nullptr) << id;
        game->editor.active = true;
        game->editor.doc = *map;
        game->loadEditorDoc(*map);
        ASSERT_NE(game->world, nullptr);
    }

    // Draws the shared Game as its switches stand now. Two calls with the same point and distance,
    // with one switch turned between them, give frames whose difference is what that switch
    // controls.
    static Pixels frameAt(glm::vec2 point, float distance) {
        return test::viewFrameAt(*game, point, distance, kWidth, kHeight);
    }

    static Game*         game;
    static test::TempDir* prefs;
};

Game*          ModelsGl::game = nullptr;
test::TempDir* ModelsGl::prefs = nullptr;

// What one frame adds to another: the pixels that differ, their centre in
// window pixels (y down) and their mean colour in the frame that has them.
struct Added {
    // With a count of 0 the centre and colour stay at zero and mean nothing, so the tests check
    // the count as well.
    int32_t   count = 0;
    glm::vec2 centre{0.0f};
    float     farthest = 0.0f;  // from the point asked about
    glm::vec3 colour{0.0f};
};

// Both frames must be kWidth by kHeight with four bytes a pixel. The fourth byte is not compared.
Added addedPixels(const Pixels& with, const Pixels& without, glm::vec2 about) {
    Added added;
    glm::dvec2 sum(0.0);
    glm::dvec3 colour(0.0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
            // The bytes widen to int before the subtraction, so a darker pixel gives a negative
            // number that abs can turn round, not a wrapped one.
            const int32_t d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                              std::abs(with[i + 2] - without[i + 2]);
            // Small changes of shade are not counted: 8 on each of the three channels makes 24 and
            // is skipped, 25 is kept.
            if (d <= 24) continue;
            // The buffer's first row is the bottom of the picture, so y = 0 becomes 179 here. That
            // puts the pixels in the same space as the point from worldToScreen that they are
            // measured against.
            const glm::vec2 pixel(float(x), float(kHeight - 1 - y));
            ++added.count;
            sum += glm::dvec2(pixel);
            colour += glm::dvec3(with[i], with[i + 1], with[i + 2]);
            added.farthest = std::max(added.farthest, glm::length(pixel - about));
        }
    // Guards the division when the two frames are alike.
    if (added.count > 0) {
        added.centre = glm::vec2(sum / double(added.count));
        added.colour = glm::vec3(colour / double(added.count));
    }
    return added;
}

// The first entity with a Unit or Building of that definition id.
Entity findThing(const MatchWorld& world, const std::string& id) {
    // The views visit everything, so the test for kNullEntity is what keeps the first match. Units
    // are searched before buildings, ids match in any case, and kNullEntity comes back when
    // nothing fits.
    Entity found = kNullEntity;
    const Registry& registry = world.registry;
    registry.view<Unit>().each([&](Entity e, const Unit& unit) {
        if (found == kNullEntity && unit.def != nullptr && equalsNoCase(unit.def->id, id)) found = e;
    });
    registry.view<Building>().each([&](Entity e, const Building& building) {
        if (found == kNullEntity && building.def != nullptr && equalsNoCase(building.def->id, id)) found = e;
    });
    return found;
}

TEST_F(ModelsGl, KesselsTanksShowInTheirSeatsColoursRoundWhereTheyStand) {
    open("Kessel");
    struct Case {
        const char* unit;
        bool        redder;  // seat 1's red, else seat 0's blue
    };
    for (const Case c : {Case{"T72B", false}, Case{"M1A2", true}}) {
        const Entity e = findThing(*game->world, c.unit);
        ASSERT_NE(e, kNullEntity) << c.unit;
        const Transform& t = game->world->registry.get<Transform>(e);
        // Only showUnits differs between the two frames, so the pixels left over are the units'.
        // It is turned on again at the end for the next case.
        game->editor.showUnits = true;
        const Pixels with = frameAt({t.x, t.z}, 30.0f);
        glm::vec2 where(0.0f);
        // Aims a metre above the ground, nearer the middle of the vehicle than its foot, and uses
        // the camera as the frame just drawn left it.
        ASSERT_TRUE(game->camera.worldToScreen({t.x, t.y + 1.0f, t.z}, where)) << c.unit;
        game->editor.showUnits = false;
        const Pixels without = frameAt({t.x, t.z}, 30.0f);
        game->editor.showUnits = true;
        const Added added = addedPixels(with, without, where);
        EXPECT_GT(added.count, 40) << c.unit;
        // The mean position catches a model drawn in the wrong place, and the farthest pixel
        // catches stray parts that a mean would hide.
        EXPECT_LT(glm::length(added.centre - where), 40.0f) << c.unit;
        EXPECT_LT(added.farthest, 110.0f) << c.unit;
        if (c.redder)
            EXPECT_GT(added.colour.r, added.colour.b) << c.unit;
        else
            EXPECT_GT(added.colour.b, added.colour.r) << c.unit;
    }
    // A tank built from shapes could pass the colour checks too, so this asks the renderer whether
    // the GLB file itself was loaded. It stays false when no model path holds that name.
    bool loadedM1a2 = false;
    for (const auto& [path, model] : game->renderer.models)
        if (path.find("m1a2.glb") != std::string::npos) loadedM1a2 = model->loaded;
    EXPECT_TRUE(loadedM1a2);
}

TEST_F(ModelsGl, ProvingsDepotAndChurchGoWithTheirLayersAndTheModelSwitchTakesCachesAndWoods) {
    open("Proving");
    struct Case {
        const char* thing;
        // A pointer to member lets one loop body turn a different layer off for each thing.
        bool EditorState::*layer;
    };
    for (const Case c : {Case{"SupplyDepot", &EditorState::showUnits}, Case{"CivChurch", &EditorState::showTownBuildings}}) {
        const Entity e = findThing(*game->world, c.thing);
        ASSERT_NE(e, kNullEntity) << c.thing;
        const Transform& t = game->world->registry.get<Transform>(e);
        const Pixels with = frameAt({t.x, t.z}, 45.0f);
        glm::vec2 where(0.0f);
        ASSERT_TRUE(game->camera.worldToScreen({t.x, t.y + 2.0f, t.z}, where));
        game->editor.*c.layer = false;
        const Pixels without = frameAt({t.x, t.z}, 45.0f);
        game->editor.*c.layer = true;
        const Added added = addedPixels(with, without, where);
        EXPECT_GT(added.count, 100) << c.thing;
        EXPECT_LT(glm::length(added.centre - where), 50.0f) << c.thing;
    }

    // A supply cache, then the woods nearest the map's middle.
    glm::vec2 cache(0.0f);
    // Each pile overwrites the last, so the final one visited is used. Which one that is does not
    // matter to the check.
    game->world->registry.view<SupplyPile, Transform>().each(
        [&](Entity, const SupplyPile&, const Transform& t) { cache = {t.x, t.z}; });
    ASSERT_FALSE(game->clutter.empty());
    const ClutterInstance* tree = &game->clutter.front();
    // Keeps the item with the least distance to (512, 512), starting from the first, which is why
    // the list must not be empty.
    for (const ClutterInstance& item : game->clutter)
        if (std::hypot(item.x - 512.0f, item.z - 512.0f) < std::hypot(tree->x - 512.0f, tree->z - 512.0f))
            tree = &item;
    for (const glm::vec2 point : {cache, glm::vec2(tree->x, tree->z)}) {
        const Pixels with = frameAt(point, 35.0f);
        // A set bit in featureOff means the feature is off, so the second frame lacks models.
        // Clearing the same bit afterwards leaves the other features as they were.
        game->renderer.featureOff |= 1u << kFeatureModels;
        const Pixels without = frameAt(point, 35.0f);
        game->renderer.featureOff &= ~(1u << kFeatureModels);
        glm::vec2 where(0.0f);
        game->camera.worldToScreen({point.x, game->world->terrain.heightAt(point.x, point.y), point.y}, where);
        const Added added = addedPixels(with, without, where);
        EXPECT_GT(added.count, 60) << point.x << " " << point.y;
    }
}

}  // namespace bkn::document_models_gl_test
