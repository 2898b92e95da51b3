// The countryside of every shipped map the same at every build: the farmland
// with its grids, the drawn clutter, the herds, the wild animals, the scenery
// props and the outskirts ring.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "byte_hash.h"
#include "document_load.h"
#include "world/outer_setup.h"

namespace bkn {
namespace {

// Field by field, so that no padding byte reaches the hash.
uint64_t countrysideHash(const Game& game) {
    test::ByteHash h;
    const FarmlandLayout& farmland = game.farmland;
    for (const FarmlandField& f : farmland.fields) {
        // Arrays of one element type have no gaps between elements, so the floats and the one-byte
        // members are gathered in two separate arrays, 36 and 4 bytes long.
        const float numbers[9] = {f.x, f.z, f.halfLength, f.halfWidth, f.angle, f.clipMinX, f.clipMinZ, f.clipMaxX,
                                  f.clipMaxZ};
        h.add(numbers);
        const uint8_t bytes[4] = {f.crop, f.variation, f.trackPlus, f.trackMinus};
        h.add(bytes);
        for (const MapPoint& p : f.shape) h.add(p);
    }
    h.add(farmland.texels);
    // data() of an empty vector may be null, so an empty block is skipped instead of being handed
    // to the hash.
    if (!farmland.ids.empty()) h.bytes(farmland.ids.data(), farmland.ids.size());
    if (!farmland.cover.empty()) h.bytes(farmland.cover.data(), farmland.cover.size());
    // The counters are hashed beside the fields, so two builds that keep equal fields but count
    // their candidates differently still feed different bytes.
    const int32_t counters[4] = {farmland.candidates, farmland.outsideRegions, farmland.unsuitable,
                                 farmland.infilled};
    h.add(counters);

    for (const ClutterInstance& c : game.clutter) {
        const float numbers[7] = {c.x, c.y, c.z, c.yaw, c.scale, c.tilt, c.range};
        h.add(numbers);
        h.add(c.model);
        h.add(c.kind);
    }
    for (const LivestockAnimal& a : game.livestock.animals) {
        const float numbers[6] = {a.x, a.z, a.heading, a.scale, a.y, a.timer};
        h.add(numbers);
        h.add(a.def);
        h.add(uint8_t(a.activity));
    }
    for (const WildAnimal& a : game.wildlife.animals) {
        h.add(a.def);
        h.add(a.group);
        h.add(a.position);
        const float numbers[4] = {a.phase, a.size, a.heading, a.scale};
        h.add(numbers);
        h.add(a.state);
    }
    for (const SceneryProp& p : game.sceneryProps) {
        h.add(p.model);
        h.add(p.matrix);
    }
    // The ring is not read from the game but built here on each call, from the terrain, the relief
    // layer and the outskirts rules. The hash therefore also notices a rebuild that changed one of
    // these inputs.
    const OuterRing ring = buildOuterRing(game.world->terrain, game.reliefLayer,
                                          makeOuterSetup(rules().outskirts, game.sceneryMap(), *game.world));
    // Vertices are hashed as raw memory, unlike the fields above, which gives a repeatable value
    // only while OuterVertex has no padding bytes.
    if (!ring.vertices.empty()) h.bytes(ring.vertices.data(), ring.vertices.size() * sizeof(OuterVertex));
    if (!ring.indices.empty()) h.bytes(ring.indices.data(), ring.indices.size() * sizeof(uint32_t));
    for (const OuterTree& t : ring.trees) {
        const float numbers[5] = {t.x, t.y, t.z, t.yaw, t.scale};
        h.add(numbers);
        h.add(t.variant);
    }
    if (!ring.ground.empty()) h.bytes(ring.ground.data(), ring.ground.size() * sizeof(float));
    h.add(ring.extent);
    return h.value;
}

// Hashes one build, then builds again in the same Game, so that state left over from the first
// build shows as a different hash.
TEST(Countryside, EveryShippedMapBuildsTheSameCountrysideTwice) {
    ASSERT_TRUE(test::loadShippedRules());
    // With no maps the loop below would pass without checking anything.
    ASSERT_FALSE(rules().mapOrder.empty());
    for (const MapDef* map : rules().mapOrder) {
        Game game;
        test::loadDocument(game, *map);
        game.rebuildScenery();
        const uint64_t first = countrysideHash(game);
        game.buildScenery();
        game.rebuildScenery();
        EXPECT_EQ(countrysideHash(game), first) << map->id;
    }
}

}  // namespace
}  // namespace bkn
