// The scenery props of a Game without a window: the map's placed props, the
// station buildings and the trees and rocks scattered from one fixed state.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "drawn_world.h"

namespace bkn {
namespace {

constexpr uint32_t kPropScatterStart = 0x5EED1994u;

uint32_t propScatterStateAfter(int64_t steps) {
    uint32_t s = kPropScatterStart;
    for (int64_t i = 0; i < steps; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
    }
    return s;
}

// The shipped-free data of these tests: a crate, a station, two trees and a rock.
struct ScenePropData {
    Rules data;
    ScenePropData() {
        for (const char* id : {"Crate", "Station", "Oak", "Birch", "Boulder"}) data.models.findOrAdd(id).id = id;
        data.scenery.trees = {data.findModel("Oak"), data.findModel("Birch")};
        data.scenery.rocks = {data.findModel("Boulder")};
        data.scenery.ScaleRange = {0.5f, 1.5f};
    }
};

// The ground rises 0.9 m per metre eastwards: its normal's y, 0.74, suits trees and rocks.
void tiltPropGround(Game& game) {
    Terrain& t = game.world->terrain;
    t.surfaceHeights.clear();
    t.deckMask.clear();
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col)
            t.heights[size_t(t.vertexIndex(col, row))] = 1.0f + 0.9f * float(col) * t.cellSize;
    game.reliefLayer = t.heights;
    for (float& h : game.reliefLayer) h += 0.25f;
}

bool propsAlike(const std::vector<SceneryProp>& a, const std::vector<SceneryProp>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].model != b[i].model || a[i].matrix != b[i].matrix) return false;
    return true;
}

void expectPropMatrix(const glm::mat4& got, const glm::mat4& want) {
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5f) << c << "," << r;
}

// On flat ground no normal lies within either range: every try is made and
// fails, two draws each, and a scatter that is not asked for draws nothing.
TEST(SceneryProps, ScatterTriesFortyTimesPerPropAndNothingWhenNotAsked) {
    struct Case {
        bool    trees;
        int32_t treeCount, rockCount;
        int64_t draws;
    };
    const Case cases[] = {
        {true, 0, 3, 2 * 40 * 3},       // no trees: the rocks alone advance the state
        {true, 5, 0, 2 * 40 * 5},
        {true, 5, 3, 2 * 40 * 8},
        {false, 5, 3, 2 * 40 * 3},      // no tree models
        {true, -2, 1, 2 * 40 * 1},
        {true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trees << " " << c.treeCount << " " << c.rockCount);
        ScenePropData d;
        if (!c.trees) d.data.scenery.trees.clear();
        d.data.scenery.TreeCount = c.treeCount;
        d.data.scenery.RockCount = c.rockCount;
        Game game;
        test::layDrawnWorld(game, d.data, 64);
        game.rebuildScenery();
        EXPECT_TRUE(game.sceneryProps.empty());
        EXPECT_EQ(game.sceneryScatterState, propScatterStateAfter(c.draws));
    }
}

TEST(SceneryProps, ScatteredPropsStandOnTheReliefInsideTheMapAndRepeat) {
    ScenePropData d;
    d.data.scenery.TreeCount = 12;
    d.data.scenery.RockCount = 5;
    Game game;
    test::layDrawnWorld(game, d.data, 64);
    tiltPropGround(game);
    game.rebuildScenery();
    ASSERT_EQ(game.sceneryProps.size(), 17u);
    const Terrain& t = game.world->terrain;
    const float side = 64.0f * t.cellSize;
    for (size_t i = 0; i < game.sceneryProps.size(); ++i) {
        const SceneryProp& p = game.sceneryProps[i];
        const glm::vec3 at(p.matrix[3]);
        EXPECT_GE(at.x, 2.0f);
        EXPECT_LE(at.x, side - 2.0f);
        EXPECT_GE(at.z, 2.0f);
        EXPECT_LE(at.z, side - 2.0f);
        EXPECT_NEAR(at.y, t.reliefHeightAt(game.reliefLayer, at.x, at.z) - 0.15f, 1e-4f);
        // Trees first, then rocks.
        if (i < 12) EXPECT_TRUE(p.model == d.data.findModel("Oak") || p.model == d.data.findModel("Birch"));
        else EXPECT_EQ(p.model, d.data.findModel("Boulder"));
        // Upright, turned about the vertical and scaled evenly within the range.
        const float scale = glm::length(glm::vec3(p.matrix[1]));
        EXPECT_NEAR(glm::length(glm::vec3(p.matrix[0])), scale, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec3(p.matrix[2])), scale, 1e-5f);
        EXPECT_NEAR(p.matrix[1][1], scale, 1e-5f);
        EXPECT_GE(scale, 0.5f - 1e-5f);
        EXPECT_LE(scale, 1.5f + 1e-5f);
    }
    // The editor rebuilds often: the same world always gets the same props.
    const std::vector<SceneryProp> first = game.sceneryProps;
    game.sceneryScatterState = 7;
    game.rebuildScenery();
    EXPECT_TRUE(propsAlike(first, game.sceneryProps));
}

TEST(SceneryProps, TheScatterKeepsClearOfKeepClearRectanglesStationsAndWater) {
    ScenePropData d;
    d.data.scenery.TreeCount = 40;
    Game game;
    test::layDrawnWorld(game, d.data, 64);
    tiltPropGround(game);
    MatchWorld& w = *game.world;
    w.decorClearances = {{30.0f, 30.0f, 10.0f, 20.0f}};
    RailStation used, unused;
    used.line = 0;
    used.platform = {90.0f, 90.0f};
    unused.platform = {90.0f, 30.0f};
    w.stations = {used, unused};
    // Water over the northern strip.
    Terrain& t = w.terrain;
    t.waterLevels.assign(size_t(t.vertexCount()), kNoWaterLevel);
    for (int32_t row = 56; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) t.setVertexWaterLevel(col, row, 500.0f);
    game.rebuildScenery();
    // The station building comes before the scattered trees.
    ASSERT_EQ(game.sceneryProps.size(), 41u);
    EXPECT_EQ(game.sceneryProps[0].model, d.data.findModel("Station"));
    size_t nearUnused = 0;
    for (size_t i = 1; i < game.sceneryProps.size(); ++i) {
        const glm::vec3 at(game.sceneryProps[i].matrix[3]);
        EXPECT_FALSE(std::fabs(at.x - 30.0f) < 14.0f && std::fabs(at.z - 30.0f) < 24.0f) << at.x << " " << at.z;
        EXPECT_GE(std::hypot(at.x - 90.0f, at.z - 90.0f), 36.0f);
        EXPECT_LT(at.z, 112.0f);
        nearUnused += std::hypot(at.x - 90.0f, at.z - 30.0f) < 36.0f;
    }
    // A station not in use keeps nothing away (by chance alone some of 40 stand near it).
    EXPECT_GT(nearUnused, 0u);
}

TEST(SceneryProps, MapPropsAndStationsComeFirstWithTheirTurnsAndScale) {
    ScenePropData d;
    Game game;
    test::layDrawnWorld(game, d.data, 64);
    MatchWorld& w = *game.world;
    const Terrain& t = w.terrain;
    w.decorProps = {
        {.id = "Crate", .x = 50.0f, .z = 60.0f, .yaw = 0.5f, .lift = 0.3f},
        {.id = "Missing", .x = 10.0f, .z = 10.0f},
        {.id = "crate", .x = 70.0f, .z = 20.0f, .yaw = 0.2f, .pitch = 0.1f, .scale = 2.0f},
    };
    RailStation station, unused;
    station.line = 1;
    station.platform = {100.0f, 40.0f};
    station.platformYaw = 1.0f;
    w.stations = {unused, station};
    game.rebuildScenery();
    ASSERT_EQ(game.sceneryProps.size(), 3u);
    const glm::vec3 up(0.0f, 1.0f, 0.0f), east(1.0f, 0.0f, 0.0f);

    EXPECT_EQ(game.sceneryProps[0].model, d.data.findModel("Crate"));
    expectPropMatrix(game.sceneryProps[0].matrix,
               glm::rotate(glm::translate(glm::mat4(1.0f), {50.0f, t.heightAt(50.0f, 60.0f) + 0.3f, 60.0f}), 0.5f, up));
    EXPECT_EQ(game.sceneryProps[1].model, d.data.findModel("Crate"));
    glm::mat4 pitched = glm::translate(glm::mat4(1.0f), {70.0f, t.heightAt(70.0f, 20.0f), 20.0f});
    pitched = glm::scale(glm::rotate(glm::rotate(pitched, 0.2f, up), 0.1f, east), glm::vec3(2.0f));
    expectPropMatrix(game.sceneryProps[1].matrix, pitched);
    EXPECT_EQ(game.sceneryProps[2].model, d.data.findModel("Station"));
    expectPropMatrix(game.sceneryProps[2].matrix,
               glm::rotate(glm::translate(glm::mat4(1.0f), {100.0f, t.heightAt(100.0f, 40.0f), 40.0f}), 1.0f, up));

    // Without the station model the stations get nothing; without a world nothing at all.
    ScenePropData bare;
    bare.data.models.beginLoad();
    bare.data.models.findOrAdd("Crate");
    Game other;
    test::layDrawnWorld(other, bare.data, 64);
    other.world->decorProps = w.decorProps;
    other.world->stations = w.stations;
    other.rebuildScenery();
    EXPECT_EQ(other.sceneryProps.size(), 2u);
    Game empty;
    empty.rebuildScenery();
    EXPECT_TRUE(empty.sceneryProps.empty());
}

}  // namespace
}  // namespace bkn
