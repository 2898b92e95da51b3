// The game's own maps made into worlds: the same world every time, Kessel's
// bridge deck open to ground units, Proving's seats for any player count, and
// the captured map stable through a write, a read and a second build.

#include "sim/match_world.h"
#include "world/map_capture.h"
#include "world/world_build.h"

#include "base/ini.h"
#include "data/rules.h"
#include "map/map_paths.h"
#include "map/map_reader.h"
#include "map/map_writer.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

namespace bkn {
namespace {

namespace fs = std::filesystem;

using test::buildForEditor;

// ---------------------------------------------------------------------------
// A hash over what the build made
// ---------------------------------------------------------------------------

uint32_t worldHash(MatchWorld& w) {
    // Whatever the build makes and this function leaves out can differ between two builds
    // unnoticed, so a new product of the build needs its own lines here. Entities go in as their
    // view hands them out and lists in their stored order.
    test::ByteHash h;
    h.list(w.terrain.heights);
    h.list(w.terrain.surfaceHeights);
    h.list(w.terrain.waterLevels);
    // Each movement class has its own grids, so a difference that touches one class alone still
    // changes the result.
    for (const NavClassGrid& g : w.navGrid.classes) {
        h.list(g.blocked);
        h.list(g.clearanceBlocked);
    }
    h.list(w.navGrid.occupancy);
    h.list(w.navGrid.dynamicMask);
    w.registry.view<Transform, SupplyPile>().each([&](Entity, Transform& t, SupplyPile& p) {
        h.value(t);
        h.value(p.amount);
    });
    for (const Town& t : w.towns) {
        h.text(t.name);
        h.value(t.centre);
        h.value(t.radius);
        h.value(t.income);
        h.value(t.baseIncome);
        h.value(t.startWorth);
        h.value(t.atSea);
        h.value(t.fromDistrict);
        h.value(t.fromStation);
    }
    for (const TownBuilding& b : w.townBuildings) {
        // The numbers go in one at a time and the plot by its id, not by its pointer: an address
        // says nothing of what was built and may differ between two equal worlds. A building
        // without a plot adds an empty text.
        for (float f : {b.x, b.z, b.width, b.depth, b.yaw, b.base, b.eaves, b.roof}) h.value(f);
        h.text(b.plot ? b.plot->id : std::string());
    }
    h.list(w.townOfBuilding);
    w.registry.view<Transform, FromMap>().each([&](Entity e, Transform& t, FromMap& f) {
        h.value(t);
        h.value(f.tag);
        // An owner is optional on a map's thing. One without it adds its transform and tag only.
        if (const Owner* o = w.registry.tryGet<Owner>(e)) h.value(o->seat);
    });
    w.registry.view<Transform, Civilian>().each([&](Entity, Transform& t, Civilian& c) {
        h.value(t);
        h.value(c.tag);
    });
    for (const MapObject& p : w.decorProps) {
        h.text(p.id);
        for (float f : {p.x, p.z, p.yaw, p.pitch, p.lift, p.scale}) h.value(f);
    }
    for (const RailLine& l : w.railLines) {
        h.list(l.points);
        h.list(l.lengths);
    }
    for (const RailStation& s : w.stations) {
        h.value(s.town);
        h.value(s.line);
        h.value(s.platform);
        h.value(s.along);
    }
    for (const Train& t : w.trains) {
        h.value(t.line);
        h.value(t.position);
        h.value(t.side);
    }
    // The bridges live in the registry's context, not in the world's own lists, and the lookup
    // gives null when the state was not set. Such a map adds nothing here.
    if (const BridgeState* b = w.registry.ctx().find<BridgeState>())
        for (const Bridge& bridge : b->bridges) h.list(bridge.deck);
    return h.h;
}

TEST(ShippedWorlds, EachMapBuildsTheSameWorldTwice) {
    const Rules& r = test::shippedRules();
    // A nearly empty map list would let the loop below pass without testing much.
    ASSERT_GE(r.mapOrder.size(), 4u);
    for (const MapDef* map : r.mapOrder) {
        // Both worlds come from the same MapDef in one process and are alive together, so a build
        // that leans on something the build before it left behind gives a different hash.
        auto first  = buildForEditor(*map);
        auto second = buildForEditor(*map);
        EXPECT_EQ(worldHash(*first), worldHash(*second)) << map->id;
        // Two empty worlds would hash alike too. This keeps the comparison above from passing on
        // nothing.
        EXPECT_FALSE(first->terrain.heights.empty()) << map->id;
    }
}

TEST(ShippedWorlds, KesselsSteelBridgeCarriesGroundUnitsAtItsDeck) {
    const MapDef* kessel = test::shippedRules().findMap("Kessel");
    ASSERT_NE(kessel, nullptr);
    // The test relies on the first road path being the steel one. If the map's roads are reordered
    // it stops here, rather than failing later on some other bridge.
    ASSERT_FALSE(kessel->roadPaths.empty());
    ASSERT_EQ(kessel->roadPaths[0].material, BridgeMaterial::Steel);
    auto               world = buildForEditor(*kessel);
    const BridgeState* state = world->registry.ctx().find<BridgeState>();
    ASSERT_NE(state, nullptr);
    const Bridge* steel = nullptr;
    // A bridge names its road by index, and 0 is the path checked above. Should several bridges
    // belong to that road, the last one is taken.
    for (const Bridge& b : state->bridges)
        if (b.road == 0) steel = &b;
    ASSERT_NE(steel, nullptr);
    size_t underWater = 0;
    // Each deck point is tried three ways: open to ground movement, heightAt within half a metre
    // of the deck's own height, and whether the bare ground under it is flooded. heightAt must
    // therefore answer with the deck while groundHeightAt still gives the river bed.
    for (const glm::vec3& p : steel->deck) {
        const glm::vec2 at(p.x, p.z);
        EXPECT_FALSE(world->navGrid.blockedAt(at, MoveGround)) << p.x << " " << p.z;
        EXPECT_NEAR(world->terrain.heightAt(p.x, p.z), p.y, 0.5f) << p.x << " " << p.z;
        // The comparison counts as 0 or 1, so the sum is the number of deck points above water.
        underWater += world->terrain.waterLevelAt(p.x, p.z) > world->terrain.groundHeightAt(p.x, p.z);
    }
    EXPECT_GT(underWater, 0u);  // the deck does cross the river
}

// ---------------------------------------------------------------------------
// Seats in play
// ---------------------------------------------------------------------------

TEST(ShippedWorlds, ProvingServesItsSeatsWithThePlayerCountHeldToOneToEight) {
    const MapDef* shipped = test::shippedRules().findMap("Proving");
    ASSERT_NE(shipped, nullptr);
    // Without its Cache lines the map gets the generated caches, which follow the seats.
    MapDef map = *shipped;
    // The copy is needed because the shipped rules are shared by the other tests and must not
    // change.
    map.caches.clear();
    const GameRulesSettings& game = test::shippedRules().game;
    struct Case {
        int32_t                playerCount;
        size_t                 seats;
        size_t                 middleCaches;
        std::array<size_t, 8>  thingsOfSeat;  // the map's units and structures; hostile ones play seat 7
    };
    // Counts of 0 and -3 are held to one seat, and 12 to eight. With one seat the two hostile
    // things show up under seat 7 and the thing of seat 2 is absent. With eight seats the thing of
    // seat 2 is there, seat 7 belongs to a player, and the hostile things are not counted.
    const Case cases[] = {
        {0, 1, 2, {2, 0, 0, 0, 0, 0, 0, 2}},
        {-3, 1, 2, {2, 0, 0, 0, 0, 0, 0, 2}},
        {1, 1, 2, {2, 0, 0, 0, 0, 0, 0, 2}},
        {8, 8, 4, {2, 0, 1, 0, 0, 0, 0, 0}},
        {12, 8, 4, {2, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto world         = std::make_unique<MatchWorld>(test::shippedRules());
        // The count has to be set before the build, because the seats, caches and map things
        // checked below are made for it.
        world->playerCount = c.playerCount;
        buildMatchWorld(*world, map.seed, false, map.widthCells, &map);

        const std::vector<glm::vec2> spots = world->startSpots();
        ASSERT_EQ(spots.size(), c.seats) << c.playerCount;
        // Exact equality: the first seat stands on the map's first start and is not moved.
        EXPECT_EQ(spots[0], glm::vec2(map.starts[0].x, map.starts[0].z)) << c.playerCount;

        size_t home = 0, forward = 0, middle = 0, other = 0;
        world->registry.view<SupplyPile>().each([&](Entity, const SupplyPile& pile) {
            // A pile carries no mark of its kind, so it is told by its amount. That works only
            // while the rules give the home, forward and middle caches three different amounts;
            // with two equal, the earlier branch would take both kinds.
            if (pile.amount == game.HomeCache) ++home;
            else if (pile.amount == game.ForwardCache) ++forward;
            else if (pile.amount == game.MiddleCache) ++middle;
            else ++other;
        });
        // One seat gives 2 home, 2 forward and 2 middle caches; eight seats give 16, 16 and 4. No
        // pile may have an amount outside those three.
        EXPECT_EQ(home, 2 * c.seats) << c.playerCount;
        EXPECT_EQ(forward, 2 * c.seats) << c.playerCount;
        EXPECT_EQ(middle, c.middleCaches) << c.playerCount;
        EXPECT_EQ(other, 0u) << c.playerCount;

        std::array<size_t, 8> things{};
        world->registry.view<FromMap, Owner>().each([&](Entity, const FromMap&, const Owner& owner) {
            // A failed ASSERT inside the lambda leaves only the lambda, so the entity is skipped
            // and the count goes on. It must come before the increment, which uses the seat as an
            // index into eight places.
            ASSERT_GE(owner.seat, 0);
            ASSERT_LT(owner.seat, 8);
            ++things[static_cast<size_t>(owner.seat)];
        });
        EXPECT_EQ(things, c.thingsOfSeat) << c.playerCount;
    }
}

// ---------------------------------------------------------------------------
// Capture
// ---------------------------------------------------------------------------

// The document as the editor hands it to capture.
MapDef preparedDocument(const MapDef& map, const MatchWorld& world) {
    // The starts are emptied and the player count is taken from the world, so the starts found in
    // a capture come from the world's seats and cannot be the map's lines passed through.
    MapDef doc  = map;
    doc.players = world.playerCount;
    doc.starts.clear();
    return doc;
}

// The map has to be the one the world was built from: capture reads the world and the document
// together.
MapDef captured(const MapDef& map, const MatchWorld& world) {
    MapDef out;
    captureMapDef(out, world, preparedDocument(map, world));
    return out;
}

// The limit is a little over a hundredth, so a difference of one hundredth passes in spite of
// float rounding and one of two hundredths fails: 12.34 is near 12.35 but not 12.36. Angles are
// compared as plain numbers, without wrapping a full turn.
bool near(float a, float b) { return std::fabs(a - b) <= 0.011f; }

// Lists compared as sets: each entry of one has a matching entry in the other.
template <class T, class Same>
void expectSameSet(const std::vector<T>& a, const std::vector<T>& b, Same same, const std::string& what) {
    // A wrong size is reported but does not stop the search. Nothing indexes b, so differing
    // lengths do no harm, and each entry of a without a partner is still named by its index.
    EXPECT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(std::any_of(b.begin(), b.end(), [&](const T& other) { return same(a[i], other); }))
            << what << " entry " << i << " has no match";
}

bool samePoints(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b) {
    // Unlike the sets above, the order of points counts: the same line listed from its other end
    // is a different line. The size check comes first because the loop indexes both lists.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!near(a[i].x, b[i].x) || !near(a[i].z, b[i].z)) return false;
    return true;
}

void expectSameMap(const MapDef& a, const MapDef& b) {
    const std::string m = a.id;
    EXPECT_EQ(a.widthCells, b.widthCells) << m;
    EXPECT_EQ(a.depthCells, b.depthCells) << m;
    // This one is an ASSERT because the loop below indexes b by the size of a. On failure it ends
    // this function, so the remaining comparisons for the map are skipped and the caller goes on
    // to the next map.
    ASSERT_EQ(a.heights.size(), b.heights.size()) << m;
    float worst = 0.0f;
    // Only the largest difference is kept, which gives one message for a map instead of one for
    // each vertex.
    for (size_t i = 0; i < a.heights.size(); ++i) worst = std::max(worst, std::fabs(a.heights[i] - b.heights[i]));
    EXPECT_LE(worst, 0.011f) << m;
    // Paint is compared exactly, without the tolerance the heights get.
    EXPECT_EQ(a.paint1, b.paint1) << m;
    EXPECT_EQ(a.paint2, b.paint2) << m;
    EXPECT_EQ(a.paint3, b.paint3) << m;
    EXPECT_EQ(a.players, b.players) << m;
    expectSameSet(a.starts, b.starts, [](const MapPoint& x, const MapPoint& y) { return near(x.x, y.x) && near(x.z, y.z); },
                  m + " starts");
    // Positions may move by a hundredth, but the amount must come back exactly.
    expectSameSet(a.caches, b.caches, [](const MapCache& x, const MapCache& y) {
        return near(x.x, y.x) && near(x.z, y.z) && x.amount == y.amount;
    }, m + " caches");
    // Shared by the buildings, decor and road objects, which are all lists of MapObject.
    const auto sameObject = [](const MapObject& x, const MapObject& y) {
        return x.id == y.id && near(x.x, y.x) && near(x.z, y.z) && near(x.yaw, y.yaw) && near(x.pitch, y.pitch) &&
               near(x.lift, y.lift) && near(x.scale, y.scale) && x.tag == y.tag;
    };
    expectSameSet(a.buildings, b.buildings, sameObject, m + " buildings");
    expectSameSet(a.decor, b.decor, sameObject, m + " decor");
    expectSameSet(a.roads, b.roads, sameObject, m + " road objects");
    expectSameSet(a.units, b.units, [](const MapUnit& x, const MapUnit& y) {
        return x.player == y.player && x.id == y.id && x.isUnit == y.isUnit && near(x.x, y.x) && near(x.z, y.z) &&
               near(x.heading, y.heading) && x.tag == y.tag && x.immobile == y.immobile && near(x.hp, y.hp) &&
               x.nopower == y.nopower;
    }, m + " units");
    expectSameSet(a.towns, b.towns, [](const MapTown& x, const MapTown& y) {
        return x.name == y.name && near(x.x, y.x) && near(x.z, y.z) && near(x.radius, y.radius) && x.income == y.income;
    }, m + " towns");
    expectSameSet(a.stations, b.stations, [](const MapStation& x, const MapStation& y) {
        return x.name == y.name && near(x.x, y.x) && near(x.z, y.z) && x.income == y.income && x.delivery == y.delivery;
    }, m + " stations");
    expectSameSet(a.cities, b.cities, [](const MapCity& x, const MapCity& y) {
        return x.plot == y.plot && near(x.x, y.x) && near(x.z, y.z) && near(x.frontage, y.frontage) &&
               near(x.depth, y.depth) && near(x.heading, y.heading) && near(x.eaves, y.eaves) && near(x.roof, y.roof) &&
               x.color == y.color && x.roofColor == y.roofColor && x.style == y.style;
    }, m + " cities");
    expectSameSet(a.roadPaths, b.roadPaths, [](const RoadPath& x, const RoadPath& y) {
        // The paths may come in any order, but the points and spans inside one path are compared
        // place by place. The span counts are checked before the loop so that y.spans[i] stays in
        // range.
        if (x.kind != y.kind || x.material != y.material || !samePoints(x.points, y.points) ||
            x.spans.size() != y.spans.size() || x.lights != y.lights || x.fixed != y.fixed)
            return false;
        for (size_t i = 0; i < x.spans.size(); ++i)
            if (!near(x.spans[i].from, y.spans[i].from) || !near(x.spans[i].to, y.spans[i].to) ||
                !near(x.spans[i].deckFrom, y.spans[i].deckFrom) || !near(x.spans[i].deckTo, y.spans[i].deckTo) ||
                x.spans[i].level != y.spans[i].level)
                return false;
        return true;
    }, m + " road paths");
    expectSameSet(a.lots, b.lots, [](const MapLot& x, const MapLot& y) {
        // equals allows no tolerance, so the copy first takes over the position of x, and the
        // position is judged separately with near. A lot at 10.00 read back at 10.01 passes, while
        // a difference in what else equals compares still fails.
        MapLot moved = y;
        moved.x      = x.x;
        moved.z      = x.z;
        return near(x.x, y.x) && near(x.z, y.z) && x.equals(moved);
    }, m + " lots");
    expectSameSet(a.boundaries, b.boundaries, [](const MapBoundary& x, const MapBoundary& y) {
        return x.kind == y.kind && near(x.height, y.height) && samePoints(x.points, y.points);
    }, m + " boundaries");
    expectSameSet(a.farms, b.farms, [](const MapFarm& x, const MapFarm& y) {
        return x.edge == y.edge && samePoints(x.outline, y.outline);
    }, m + " farms");
    // These lists are compared by count alone. A changed shape with an unchanged number of entries
    // passes here.
    EXPECT_EQ(a.fields.size(), b.fields.size()) << m;
    EXPECT_EQ(a.areas.size(), b.areas.size()) << m;
    EXPECT_EQ(a.powerLines.size(), b.powerLines.size()) << m;
    EXPECT_EQ(a.rivers.size(), b.rivers.size()) << m;
    EXPECT_EQ(a.lakes.size(), b.lakes.size()) << m;
    EXPECT_EQ(a.ambiences.size(), b.ambiences.size()) << m;
    // The outskirts file is written beside the copy: the same file under the copy's folder.
    EXPECT_EQ(a.outer.empty(), b.outer.empty()) << m;
    if (!a.outer.empty() && !b.outer.empty()) {
        // Read in binary so that line ends count too. A file that cannot be opened gives an empty
        // text, which is why the first one is checked for content: two unreadable files would
        // otherwise compare equal.
        const auto text = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        EXPECT_FALSE(text(a.outer).empty()) << m;
        EXPECT_EQ(text(a.outer), text(b.outer)) << m;
    }
    EXPECT_EQ(a.stamp, b.stamp) << m;
}

TEST(ShippedWorlds, CaptureWriteReadBuildAndCaptureAgainGivesTheSameMap) {
    const Rules& r = test::shippedRules();
    for (const MapDef* map : r.mapOrder) {
        auto         world = buildForEditor(*map);
        // The comparison at the end is between two captures, one from the shipped map and one from
        // its written copy, so both sides have gone through the same conversion.
        const MapDef first = captured(*map, *world);
        // The map's own lot overrides and stations come through unchanged.
        ASSERT_EQ(first.lots.size(), map->lots.size()) << map->id;
        // Compared index by index, so the order of the lots must survive as well.
        for (size_t i = 0; i < first.lots.size(); ++i) EXPECT_TRUE(first.lots[i].equals(map->lots[i])) << map->id;
        ASSERT_EQ(first.stations.size(), map->stations.size()) << map->id;
        for (size_t i = 0; i < first.stations.size(); ++i) {
            // No tolerance here: at this point nothing has been written to text yet, so the
            // positions must be the very same numbers.
            EXPECT_EQ(first.stations[i].x, map->stations[i].x) << map->id;
            EXPECT_EQ(first.stations[i].z, map->stations[i].z) << map->id;
        }

        // The folder must outlast expectSameMap, which reads the copy's outskirts file from it.
        // Each map gets a folder of its own.
        test::TempDir dir;
        std::string   error;
        ASSERT_TRUE(writeMapFolder(first, dir.str(), error)) << map->id << ": " << error;
        std::vector<IniSection> sections;
        // The writer is expected to put the map in a folder named by its id in lower case.
        const std::string       ini = (fs::path(dir.path()) / "maps" / toLowerCopy(first.id) / "map.ini").string();
        ASSERT_TRUE(readIniFile(ini, sections, error)) << map->id << ": " << error;
        // One section for the whole file: the read below takes sections[0] as the map.
        ASSERT_EQ(sections.size(), 1u) << map->id;
        MapDef back;
        // The definitions still come from the shipped rules, while the map's own files are looked
        // up in the temporary folder.
        ASSERT_TRUE(readMapDef(r, sections[0], dir.str(), back, error)) << map->id << ": " << error;

        auto         again  = buildForEditor(back);
        const MapDef second = captured(back, *again);
        expectSameMap(first, second);
    }
}

TEST(ShippedWorlds, CaptureKeepsWhatTheMapSaidOfItsThings) {
    const MapDef* shipped = test::shippedRules().findMap("Proving");
    ASSERT_NE(shipped, nullptr);
    MapDef edited = *shipped;  // a road object set at a tilt, lifted and scaled
    ASSERT_FALSE(edited.roads.empty());
    // Values a plainly set object would not have, so a capture that drops the tilt, lift or scale
    // cannot pass by luck.
    edited.roads[0].pitch = 0.1f;
    edited.roads[0].lift  = 0.5f;
    edited.roads[0].scale = 1.3f;
    const MapDef* proving = &edited;
    auto   world  = buildForEditor(*proving);
    // Seats added after the build: the hostile seat is now a player's, its map things stay hostile.
    world->playerCount = 8;
    // Made after the player count was raised, so the document says eight players as well.
    MapDef doc    = preparedDocument(*proving, *world);
    // The outer file and the stamp are taken from the document as they stand. The border flag is
    // set here only to show that capture turns it off.
    doc.outer     = "outer.ini";
    doc.stamp     = true;
    doc.border    = true;
    MapDef out;
    captureMapDef(out, *world, doc);

    EXPECT_EQ(out.outer, "outer.ini");
    EXPECT_TRUE(out.stamp);
    EXPECT_FALSE(out.border);
    // The document's starts were emptied, so the eight come from the raised player count.
    EXPECT_EQ(out.starts.size(), 8u);

    // Gives the first unit with the id, or null. The pointer leads into out.units and is good only
    // while that list is left alone.
    const auto findUnit = [&](const std::string& id) -> const MapUnit* {
        for (const MapUnit& u : out.units)
            if (u.id == id) return &u;
        return nullptr;
    };
    const MapUnit* roadblock = findUnit("T72B");
    ASSERT_NE(roadblock, nullptr);
    // Player -1 is how the map writes a hostile thing. Now that seat 7 is a player's, going by the
    // seat number alone would turn this into a unit of player 7.
    EXPECT_EQ(roadblock->player, -1);
    EXPECT_EQ(roadblock->tag, "Roadblock");
    EXPECT_TRUE(roadblock->immobile);
    const MapUnit* bunker = findUnit("Pillbox");
    ASSERT_NE(bunker, nullptr);
    EXPECT_EQ(bunker->player, -1);
    EXPECT_EQ(bunker->hp, 1500.0f);
    const MapUnit* burke = findUnit("Burke");
    ASSERT_NE(burke, nullptr);
    EXPECT_EQ(burke->player, 2);
    const MapUnit* depot = findUnit("SupplyDepot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(depot->player, 0);
    EXPECT_TRUE(depot->nopower);

    const auto findObject = [](const std::vector<MapObject>& list, const std::string& id) -> const MapObject* {
        for (const MapObject& o : list)
            if (o.id == id) return &o;
        return nullptr;
    };
    // The lookup takes the first object with the id, so objects sharing an id must also share
    // these values for the loop to hold.
    for (const MapObject& line : proving->buildings) {
        const MapObject* got = findObject(out.buildings, line.id);
        ASSERT_NE(got, nullptr) << line.id;
        EXPECT_EQ(got->pitch, line.pitch) << line.id;
        EXPECT_EQ(got->lift, line.lift) << line.id;
        EXPECT_EQ(got->scale, line.scale) << line.id;
        EXPECT_EQ(got->tag, line.tag) << line.id;
    }
    // The first of these is the object tilted, lifted and scaled above, compared without
    // tolerance.
    for (const MapObject& line : proving->roads) {
        const MapObject* got = findObject(out.roads, line.id);
        ASSERT_NE(got, nullptr) << line.id;
        EXPECT_EQ(got->x, line.x);
        EXPECT_EQ(got->pitch, line.pitch);
        EXPECT_EQ(got->lift, line.lift);
        EXPECT_EQ(got->scale, line.scale);
    }
    EXPECT_EQ(out.decor.size(), proving->decor.size());

    ASSERT_EQ(out.stations.size(), proving->stations.size());
    for (size_t i = 0; i < out.stations.size(); ++i) {
        EXPECT_EQ(out.stations[i].name, proving->stations[i].name);
        EXPECT_EQ(out.stations[i].x, proving->stations[i].x);
        EXPECT_EQ(out.stations[i].z, proving->stations[i].z);
        EXPECT_EQ(out.stations[i].delivery, proving->stations[i].delivery);
    }
    ASSERT_EQ(out.caches.size(), proving->caches.size());
    for (const MapCache& c : proving->caches)
        EXPECT_TRUE(std::any_of(out.caches.begin(), out.caches.end(), [&](const MapCache& o) {
            // The build may shift a cache a little to reach passable ground, so a cache of the
            // same amount within 2 m counts as the same one.
            return o.amount == c.amount && std::hypot(o.x - c.x, o.z - c.z) < 2.0f;
        })) << c.x << " " << c.z;
    EXPECT_EQ(out.lots.size(), proving->lots.size());
    EXPECT_EQ(out.towns.size(), proving->towns.size());  // no district or station towns
    EXPECT_TRUE(out.cities.empty());                    // generated from land use
}

}  // namespace
}  // namespace bkn
