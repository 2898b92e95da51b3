// The lots in a whole town build: Kessel's hand-set Lot lines and Proving's
// drawn Area and Boundary lines, read back from the tiles, props and barriers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "base/det_math.h"
#include "document_load.h"
#include "sim/town_records.h"
#include "town/town_tiles.h"

namespace bkn {
namespace {

// A tile vertex back in world metres, with its facade layer.
struct LotVertex {
    glm::vec3 position;
    bool      up = false;  // faces the sky
    int32_t   layer = 0;
};

struct LotBuild {
    TownKitDef             kit;
    std::vector<LotVertex> vertices;
    TownTileExtras         extras;
};

// A full build of the loaded map. The facade layer goes into the vertices only
// when the facade arrays are loaded; a stand-in name turns it on without a window.
LotBuild buildLots(Game& game) {
    LotBuild build;
    build.kit = styledKit(rules().town, game.townStyle());
    game.townBuild.facadeAlbedo = 1;
    const std::vector<TownTileMesh> tiles = game.buildTownTiles(-1, &build.extras);
    game.townBuild.facadeAlbedo = 0;
    for (const TownTileMesh& tile : tiles)
        for (const TownVertex& v : tile.vertices) {
            LotVertex out;
            out.position = tile.centre + tile.scale * glm::vec3(v.pos[0], v.pos[1], v.pos[2]);
            int32_t ny = int32_t((v.normal >> 10) & 0x3FFu);
            if (ny >= 512) ny -= 1024;
            out.up = ny > 480;
            out.layer = int32_t(v.color >> 24);
            build.vertices.push_back(out);
        }
    return build;
}

int32_t buildingAt(const Game& game, float x, float z) {
    const std::vector<TownBuilding>& buildings = game.world->townBuildings;
    for (size_t i = 0; i < buildings.size(); ++i)
        if (std::abs(buildings[i].x - x) < 0.01f && std::abs(buildings[i].z - z) < 0.01f) return int32_t(i);
    return -1;
}

// A world point in a building's frame: x along its frontage, z towards its street.
glm::vec2 inBuildingFrame(const TownBuilding& b, float x, float z) {
    const float dx = x - b.x, dz = z - b.z, c = detCos(b.yaw), s = detSin(b.yaw);
    return {dx * c - dz * s, dx * s + dz * c};
}

bool listedModel(const std::vector<ModelDef*>& list, const ModelDef* model) {
    return std::find(list.begin(), list.end(), model) != list.end();
}

TEST(TownLots, KesselsCityBuildingsAreFurnishedAsTheirLotLinesSay) {
    ASSERT_TRUE(test::loadShippedRules());
    Game game;
    test::loadDocument(game, *rules().findMap("Kessel"));
    const LotBuild build = buildLots(game);
    ASSERT_GE(build.kit.Lawn, 0);

    // The house at (150, 720), Garden=Lawn Front=Hedge: a hedge along its front
    // and lawns on both sides of the house, the front one behind the hedge.
    const int32_t house = buildingAt(game, 150.0f, 720.0f);
    ASSERT_GE(house, 0);
    const TownBuilding& h = game.world->townBuildings[size_t(house)];
    float hedgeZ = -1e9f;
    for (const BarrierSegment& s : build.extras.barriers) {
        if (s.building != house) continue;
        const glm::vec2 a = inBuildingFrame(h, s.x0, s.z0), b = inBuildingFrame(h, s.x1, s.z1);
        if (s.kind == uint8_t(EdgeKind::Hedge) && std::abs(a.y - b.y) < 0.01f && a.y > h.depth / 2.0f)
            hedgeZ = std::max(hedgeZ, a.y);
    }
    ASSERT_GT(hedgeZ, h.depth / 2.0f) << "a hedge along the front";
    int32_t frontLawn = 0, backLawn = 0;
    for (const LotVertex& v : build.vertices) {
        if (!v.up || v.layer != build.kit.Lawn) continue;
        const glm::vec2 p = inBuildingFrame(h, v.position.x, v.position.z);
        if (std::abs(p.x) > h.width / 2.0f + 6.0f) continue;
        if (p.y > h.depth / 2.0f - 0.01f && p.y < hedgeZ) ++frontLawn;
        if (p.y < -h.depth / 2.0f + 0.01f && p.y > -h.depth / 2.0f - 14.0f) ++backLawn;
    }
    EXPECT_GT(frontLawn, 0);
    EXPECT_GT(backLawn, 0);

    // The flats at (210, 720), Back=Fence Without=Shed/Bins: a fence behind, no shed or bins.
    const int32_t flats = buildingAt(game, 210.0f, 720.0f);
    ASSERT_GE(flats, 0);
    const TownBuilding& f = game.world->townBuildings[size_t(flats)];
    int32_t backFence = 0;
    for (const BarrierSegment& s : build.extras.barriers) {
        if (s.building != flats || s.kind != uint8_t(EdgeKind::Fence)) continue;
        if (inBuildingFrame(f, s.x0, s.z0).y < -f.depth / 2.0f && inBuildingFrame(f, s.x1, s.z1).y < -f.depth / 2.0f)
            ++backFence;
    }
    EXPECT_GT(backFence, 0) << "a fence at the back";
    ASSERT_NE(build.kit.Shed, nullptr);
    ASSERT_NE(build.kit.Bins, nullptr);
    for (size_t i = 0; i < build.extras.props.size(); ++i) {
        if (build.extras.propOwners[i] != flats) continue;
        EXPECT_NE(build.extras.props[i].model, build.kit.Shed);
        EXPECT_NE(build.extras.props[i].model, build.kit.Bins);
    }
}

TEST(TownLots, ProvingsAreasAndBoundariesAreBuiltWithTheTown) {
    ASSERT_TRUE(test::loadShippedRules());
    const MapDef* map = rules().findMap("Proving");
    ASSERT_EQ(map->areas.size(), 4u);
    ASSERT_EQ(map->boundaries.size(), 5u);
    Game game;
    test::loadDocument(game, *map);
    const LotBuild  build = buildLots(game);
    const TownKitDef& kit = build.kit;

    // The Boundary lines: the hedge, the fence and the wall's two pieces are
    // barriers; the sea wall and the chain link are drawn but not barriers. The
    // first area's records share the lines' -1 (the complement of 0): they lie
    // on its outline.
    const std::vector<BarrierSegment> expected = {
        {-1, uint8_t(BoundaryKind::Hedge), 1.2f, 560, 135, 820, 135},
        {-1, uint8_t(BoundaryKind::Fence), 1.5f, 485, 825, 555, 825},
        {-1, uint8_t(BoundaryKind::Wall), 0.9f, 230, 640, 270, 640},
        {-1, uint8_t(BoundaryKind::Wall), 0.9f, 270, 640, 270, 650},
    };
    std::vector<BarrierSegment> lines;
    for (const BarrierSegment& s : build.extras.barriers) {
        if (s.building != -1) continue;
        const bool onFirstArea = s.x0 >= 215.0f && s.x0 <= 240.0f && s.z0 >= 730.0f && s.z0 <= 750.0f &&
                                 s.x1 >= 215.0f && s.x1 <= 240.0f && s.z1 >= 730.0f && s.z1 <= 750.0f;
        if (!onFirstArea) lines.push_back(s);
    }
    EXPECT_EQ(lines, expected);
    game.townBuild.furnishTownLots = false;
    const LotBuild bare = buildLots(game);
    game.townBuild.furnishTownLots = true;
    for (const MapBoundary& line : map->boundaries) {
        // Flat ground keeps a strip's end samples only: look round the line's first point.
        const glm::vec2 first(line.points[0].x, line.points[0].z);
        const auto near = [&](const LotVertex& v) {
            return glm::length(glm::vec2(v.position.x, v.position.z) - first) < 3.0f;
        };
        EXPECT_TRUE(std::any_of(build.vertices.begin(), build.vertices.end(), near)) << int32_t(line.kind);
        EXPECT_FALSE(std::any_of(bare.vertices.begin(), bare.vertices.end(), near)) << int32_t(line.kind);
    }

    // The Area lines: each has its edges as barriers of its own and its surface inside it.
    struct Expect {
        EdgeKind edge;
        int32_t  surface;
        int32_t  otherSurface;
    };
    const Expect areas[4] = {
        {EdgeKind::Hedge, kit.Asphalt, kit.Bays},  // CarPark Hedge/Hedge/Fence/None
        {EdgeKind::Hedge, kit.Lawn, kit.Lawn},     // FrontGarden Hedge/Fence/Hedge
        {EdgeKind::Fence, kit.Lawn, kit.Lawn},     // BackGarden Fence
        {EdgeKind::Wall, kit.Path, kit.Path},      // Courtyard Wall
    };
    for (int32_t a = 0; a < 4; ++a) {
        const MapArea& area = map->areas[size_t(a)];
        const bool     edged = std::any_of(build.extras.barriers.begin(), build.extras.barriers.end(),
                                           [&](const BarrierSegment& s) { return s.building == ~a && s.kind == uint8_t(areas[a].edge); });
        EXPECT_TRUE(edged) << "area " << a;
        float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
        for (const MapPoint& p : area.points) {
            x0 = std::min(x0, p.x), z0 = std::min(z0, p.z), x1 = std::max(x1, p.x), z1 = std::max(z1, p.z);
        }
        int32_t inside = 0;
        for (const LotVertex& v : build.vertices) {
            if (!v.up || (v.layer != areas[a].surface && v.layer != areas[a].otherSurface)) continue;
            if (v.position.x >= x0 - 0.01f && v.position.x <= x1 + 0.01f && v.position.z >= z0 - 0.01f &&
                v.position.z <= z1 + 0.01f)
                ++inside;
        }
        EXPECT_GT(inside, 8) << "area " << a;
    }

    // Props by area: the car park's barrier and no car (Without=Cars); the back
    // garden's props without swings or greenhouses; nothing but edge props in the
    // courtyard (Props=None).
    std::vector<const ModelDef*> byArea[4];
    for (size_t i = 0; i < build.extras.props.size(); ++i) {
        const int32_t owner = build.extras.propOwners[i];
        if (owner < 0 && ~owner < 4) byArea[~owner].push_back(build.extras.props[i].model);
    }
    ASSERT_NE(kit.Barrier, nullptr);
    EXPECT_NE(std::count(byArea[0].begin(), byArea[0].end(), kit.Barrier), 0);
    for (const ModelDef* m : byArea[0]) EXPECT_FALSE(listedModel(kit.Cars, m));
    EXPECT_FALSE(byArea[2].empty());
    for (const ModelDef* m : byArea[2]) {
        EXPECT_NE(m, kit.Swing);
        EXPECT_NE(m, kit.Greenhouse);
    }
    for (const ModelDef* m : byArea[3]) EXPECT_TRUE(m == kit.Gate || m == kit.Barrier);
}

}  // namespace
}  // namespace bkn
