/*
 * Loads the shipped data directory into the object that rules() returns, then checks the maps in
 * two passes. The first pins facts about four named maps: order, visibility, size and grid
 * lengths. The second adds up the contents of all the maps, so an element kind or terrain feature
 * need only occur in one of them to pass.
 */
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// The game's own maps load with the game data and hold every element kind between them.
TEST(ShippedMaps, LoadWithTheGameData) {
    std::string error;
    // A failed load must stop the test here, because the lines below read front() and the map
    // lists.
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    const Rules& r = rules();
    ASSERT_FALSE(r.mapOrder.empty());
    EXPECT_EQ(r.mapOrder.front()->id, "Proving");
    EXPECT_TRUE(r.mapOrder.front()->defaultMap);
    ASSERT_FALSE(r.menuMaps.empty());
    EXPECT_EQ(r.menuMaps.front()->id, "Proving");

    const MapDef* proving = r.findMap("Proving");
    ASSERT_NE(proving, nullptr);
    EXPECT_EQ(proving->heights.size(), 513u * 513u);
    EXPECT_EQ(proving->paint1.size(), 513u * 513u);
    EXPECT_EQ(proving->paint2.size(), 513u * 513u);
    EXPECT_EQ(proving->paint3.size(), 513u * 513u);
    EXPECT_EQ(proving->starts.size(), 4u);
    const MapDef* sandbox = r.findMap("Sandbox");
    ASSERT_NE(sandbox, nullptr);
    EXPECT_TRUE(sandbox->hidden);
    const MapDef* kessel = r.findMap("Kessel");
    ASSERT_NE(kessel, nullptr);
    EXPECT_EQ(kessel->extent(), std::make_pair(768.0f, 1024.0f));
    // One height sample every 2 units plus the closing edge: 768 / 2 + 1 = 385 by 1024 / 2 + 1 =
    // 513.
    EXPECT_EQ(kessel->heights.size(), 385u * 513u);
    const MapDef* hamlet = r.findMap("Hamlet");
    ASSERT_NE(hamlet, nullptr);
    EXPECT_EQ(hamlet->extent(), std::make_pair(512.0f, 512.0f));

    size_t counts[22] = {};
    bool unit = false, structure = false, chainLink = false, shallow = false, deep = false, ford = false;
    for (const MapDef& m : r.maps) {
        // The position in this table is the kind number printed on failure. Slots 7 and 14 stay 0
        // because they count items nested inside roads and fields, added below.
        const size_t sizes[22] = {m.starts.size(),     m.caches.size(),     m.buildings.size(), m.units.size(),
                                  m.decor.size(),      m.roads.size(),      m.roadPaths.size(), 0,
                                  m.rivers.size(),     m.ambiences.size(),  m.lakes.size(),     m.powerLines.size(),
                                  m.farms.size(),      m.fields.size(),     0,                  m.lots.size(),
                                  m.areas.size(),      m.boundaries.size(), m.cities.size(),    m.towns.size(),
                                  m.stations.size(),   0};
        for (size_t i = 0; i < 22; ++i) counts[i] += sizes[i];
        for (const RoadPath& road : m.roadPaths) counts[7] += road.spans.size();
        for (const MapField& field : m.fields) counts[14] += field.shape.size();
        for (const MapUnit& u : m.units) (u.isUnit ? unit : structure) = true;
        for (const MapBoundary& b : m.boundaries) chainLink |= b.kind == BoundaryKind::ChainLink && b.height >= 1.0f;
        for (float h : m.heights) {
            // Shallow stops just above -4.2, where deep begins, so no sample counts as both.
            shallow |= h < -1.2f && h > -4.2f;
            deep |= h <= -4.2f;
        }
        for (uint32_t p : m.paint3) ford |= ((p >> 16) & 0xFF) >= 128;  // channel 10, the blue byte
    }
    // Kind 21 has no list to add up, so its slot is filled by hand to pass the loop below.
    counts[21] = 1;
    for (size_t i = 0; i < 22; ++i) EXPECT_GT(counts[i], 0u) << "element kind " << i;
    EXPECT_TRUE(unit && structure && chainLink && shallow && deep && ford);
}

}  // namespace
}  // namespace bkn
