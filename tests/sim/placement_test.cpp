/*
 * Tests where a structure may stand in a MatchWorld and which way it turns. One table of cases
 * runs checkPlacement and pins the verdict, the code and the exact message; a second pins the
 * rotation chooseRotation picks and checks that canPlaceAt agrees; a last test creates a structure
 * without naming a rotation. Every table case gets a fresh PlacementWorld, its setup then alters
 * the ground, nav grid, fog, registry or defs, and after that the question is asked. Many cases
 * come in pairs on either side of a limit, such as 10.9 m and 11 m from the map edge, so a changed
 * limit shows up at once.
 */
#include "sim/match_world.h"

#include "defs/mission_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The structures the cases place, on a 128 m flat map whose ground stands at 1 m.
struct Defs {
    // These point into the rules of the same PlacementWorld, so they must not be used once that
    // world is gone.
    BuildingDef* plain;     // 10 x 10, no door
    BuildingDef* small;     // 4 x 4
    BuildingDef* doorway;   // 10 x 10 with a door
    BuildingDef* rough;     // 10 x 10, Uneven 4
    BuildingDef* shore;     // 10 x 10 Shore
    BuildingDef* deepShore; // 10 x 10 ShoreDeep
    BuildingDef* newBase;   // 10 x 10 NewBase
    BuildingDef* supplied;  // 10 x 10 BuildNearSupplies
    BuildingDef* silo;      // 10 x 10 superweapon
    BuildingDef* fussy;     // 10 x 10, Uneven 0.25
};

// The world and defs of one case. A setup may change the defs as well as the world, as the
// free-turn case does with plain, so an instance must not be shared between cases.
struct PlacementWorld {
    test::SimWorld s;
    Defs           d;

    PlacementWorld() {
        Rules& r   = s.rules;
        // The addresses are kept while further structures are added, so the rules have to leave
        // existing defs in place as they grow.
        d.plain    = &test::addBuilding(r, "Plain", 10.0f, 10.0f);
        d.small    = &test::addBuilding(r, "Small", 4.0f, 4.0f);
        d.doorway  = &test::addBuilding(r, "Doorway", 10.0f, 10.0f);
        d.rough    = &test::addBuilding(r, "Rough", 10.0f, 10.0f);
        d.shore    = &test::addBuilding(r, "Shore", 10.0f, 10.0f);
        d.deepShore = &test::addBuilding(r, "DeepShore", 10.0f, 10.0f);
        d.newBase  = &test::addBuilding(r, "NewBase", 10.0f, 10.0f);
        d.supplied = &test::addBuilding(r, "Supplied", 10.0f, 10.0f);
        d.silo     = &test::addBuilding(r, "Silo", 10.0f, 10.0f);
        d.fussy    = &test::addBuilding(r, "Fussy", 10.0f, 10.0f);
        d.doorway->hasDoor = true;
        d.rough->Uneven    = 4.0f;
        // The door gives a shore structure a facing side, and the cases about boats turn on the
        // water that lies in front of it.
        d.shore->Shore = d.shore->hasDoor = true;
        d.deepShore->Shore = d.deepShore->ShoreDeep = d.deepShore->hasDoor = true;
        d.newBase->NewBase            = true;
        d.supplied->BuildNearSupplies = true;
        // findOrAdd makes the entry in this world's rules. Having a superweapon is what subjects
        // silo to the match and mission switches.
        d.silo->Superweapon           = &r.superweapons.findOrAdd("Nuke");
        d.fussy->Uneven               = 0.25f;
    }
    MatchWorld& w() { return *s.world; }
};

// Gives a whole column of vertices one height, so the ground varies along x and is level along z.
// The nav grid is rebuilt here; a case that needs occupancy too lays the ground first and adds the
// occupancy afterwards.
void setGround(MatchWorld& w, const std::function<float(int32_t col)>& heightOfColumn) {
    // The bounds are inclusive because a grid of width by depth cells has one vertex more than
    // cells along each axis.
    for (int32_t r = 0; r <= w.terrain.depth; ++r)
        for (int32_t c = 0; c <= w.terrain.width; ++c) w.terrain.heights[w.terrain.vertexIndex(c, r)] = heightOfColumn(c);
    // Only heights was rewritten, so the surface heights held for the former ground must go before
    // the grid is built from the terrain.
    w.terrain.surfaceHeights.clear();
    w.navGrid.build(w.terrain, {});
}

// Land up to x = 80 m at the given height, water from there on, 0 m deep at its level.
void shoreline(MatchWorld& w, float landHeight, float waterDepth) {
    // The level is set at every vertex, under the land too, where ground above 0 m stays dry. It
    // comes before setGround because that call builds the nav grid, which has to see the water.
    for (int32_t r = 0; r <= w.terrain.depth; ++r)
        for (int32_t c = 0; c <= w.terrain.width; ++c) w.terrain.setVertexWaterLevel(c, r, 0.0f);
    // Columns are 2 m apart, so column 40 is x = 80 m. With a depth of 2 the floor drops to -2 m
    // at column 41, and the sloping cell between 80 and 82 m counts as water in the land counts
    // below.
    setGround(w, [&](int32_t c) { return c <= 40 ? landHeight : -waterDepth; });
}

// Puts a bare structure straight into the registry, without asking checkPlacement and without
// marking the nav grid here. A case therefore meets the spacing, door or territory rule and not
// the one about built cells. The def is held by pointer and must outlive the entity.
Entity structureAt(MatchWorld& w, int32_t seat, const BuildingDef& def, glm::vec2 at) {
    const Entity e = w.registry.create();
    w.registry.emplace<Transform>(e, at.x, 1.0f, at.y, 0.0f);
    w.registry.emplace<Owner>(e, seat);
    w.registry.emplace<Building>(e, Building{.def = &def});
    return e;
}

// The same amount fills both numbers of the pile. With 0 the cache is empty: it still keeps
// structures 4 m away, but no longer counts as supplies to build near.
void cacheAt(MatchWorld& w, glm::vec2 at, int32_t amount) {
    const Entity e = w.registry.create();
    w.registry.emplace<Transform>(e, at.x, 1.0f, at.y, 0.0f);
    w.registry.emplace<SupplyPile>(e, amount, amount);
}

// Where several rules are broken, the order of the checks decides the message. The silo with a NaN
// z stands in a match without superweapons and yet hears about the map edge, so the edge check has
// to come first. It must also refuse NaN and infinity before a coordinate is used to find a cell.
TEST(Placement, GoldenTableOfEveryMessageAndCode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char*                                 name;
        std::function<void(MatchWorld&, Defs&)>     setup;
        // A pointer to a member of Defs, because the table is built before any case's world and
        // its defs exist.
        BuildingDef* Defs::*                        def;
        int32_t                                     seat;
        glm::vec2                                   point;
        // Quarter turns in this table: 0 puts the door on the +z side, 1 on the +x side, which is
        // towards the water of shoreline.
        int32_t                                     rotation;
        // True leaves out the rules of code 9: scouting, enemy bases and distance from the own
        // base.
        bool                                        skipTerritory;
        int32_t                                     code;  // -1: it may stand there
        std::string                                 message;
    };
    auto none = [](MatchWorld&, Defs&) {};
    // A mission of one player, who may not use superweapons.
    static const MissionDef noSuperweapons = [] {
        MissionDef m;
        m.players.resize(1);
        m.players[0].superweapons = false;
        return m;
    }();
    // The world keeps only the address of the mission, hence the static def above. The mission
    // lists one player, so seat 0 is refused the silo while seat 1 lies past the list and falls
    // back to the match setting.
    auto playsNoSuperweaponsMission = [](MatchWorld& w, Defs&) { w.missionRuntime.mission = &noSuperweapons; };
    // The footprint of most cases is 10 x 10, reaching 5 m from its point. A point 11 m from the
    // edge leaves 6 m of margin and fits; 10.9 m does not. A cache at x = 49 is 4 m from the side
    // at 45 and fits, at 48.9 it does not. Structures at x = 40 and 52 have sides at 45 and 47,
    // and those 2 m are enough; 1.9 m are not. On a slope of 0.1 m a column the 10 m rise by 0.5
    // m, over the 0.25 that fussy bears.
    const std::vector<Case> cases = {
        {"open ground", none, &Defs::plain, 0, {40.0f, 40.0f}, 0, true, -1, ""},
        {"superweapons off", [](MatchWorld& w, Defs&) { w.superweaponsAllowed = false; }, &Defs::silo, 0,
         {40.0f, 40.0f}, 0, true, 0, "Superweapons are off in this match"},
        {"superweapons on", none, &Defs::silo, 0, {40.0f, 40.0f}, 0, true, -1, ""},
        {"a mission's player without superweapons", playsNoSuperweaponsMission, &Defs::silo, 0, {40.0f, 40.0f}, 0,
         true, 0, "Superweapons are off in this match"},
        {"a seat past the mission's players", playsNoSuperweaponsMission, &Defs::silo, 1, {40.0f, 40.0f}, 0, true, -1,
         ""},
        {"10.9 m from the west edge", none, &Defs::plain, 0, {10.9f, 40.0f}, 0, true, 0, "Too near the edge of the map"},
        {"11 m from the west edge", none, &Defs::plain, 0, {11.0f, 40.0f}, 0, true, -1, ""},
        {"11 m from the north edge", none, &Defs::plain, 0, {40.0f, 117.0f}, 0, true, -1, ""},
        {"10.9 m from the north edge", none, &Defs::plain, 0, {40.0f, 117.1f}, 0, true, 0, "Too near the edge of the map"},
        {"NaN x", none, &Defs::plain, 0, {nan, 40.0f}, 0, true, 0, "Too near the edge of the map"},
        {"NaN z on a superweapon", [](MatchWorld& w, Defs&) { w.superweaponsAllowed = false; }, &Defs::silo, 0,
         {40.0f, nan}, 0, false, 0, "Too near the edge of the map"},
        {"infinite x", none, &Defs::shore, 0, {inf, 40.0f}, 0, true, 0, "Too near the edge of the map"},
        {"on a deck",
         [](MatchWorld& w, Defs&) {
             // The mask needs an entry for each vertex before one can be marked.
             w.terrain.deckMask.assign(static_cast<size_t>(w.terrain.vertexCount()), 0);
             // Vertex 21, 21 is at 42 m, 42 m, inside the footprint of 35 to 45 m. One deck vertex
             // is enough to refuse it.
             w.terrain.deckMask[static_cast<size_t>(w.terrain.vertexIndex(21, 21))] = 1;
         },
         &Defs::plain, 0, {40.0f, 40.0f}, 0, true, 1, "Not on a bridge"},
        {"shore over a built cell",
         [](MatchWorld& w, Defs&) {
             // A 10 x 10 shore structure covers 5 x 5 cells of 2 m. At x = 83 it spans 78 to 88 m,
             // so one column of five is land; at 79 three columns are, 15 cells; at 77 four are,
             // 20 cells, which is too much land. At 85 none is left.
             shoreline(w, 1.0f, 2.0f);
             // The built cell spans 78 to 80 m, within the footprint of 76 to 86 m. Shore
             // structures get their own message and code 1 here, where an ordinary structure gets
             // code 3.
             w.navGrid.addOccupancyRect({79.0f, 61.0f}, {2.0f, 2.0f}, 1);
         },
         &Defs::shore, 0, {81.0f, 61.0f}, 1, true, 1, "Something is built there"},
        {"shore all water", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, 0, {85.0f, 61.0f},
         1, true, 2, "Needs some land: put it on a shoreline"},
        {"shore with 5 land cells of 25", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, 0,
         {83.0f, 61.0f}, 1, true, -1, ""},
        {"shore with 15 land cells of 25", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, 0,
         {79.0f, 61.0f}, 1, true, -1, ""},
        {"shore with 20 land cells of 25", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, 0,
         {77.0f, 61.0f}, 1, true, 2, "Needs more water: put it on a shoreline"},
        {"shore bank at 4.9 m", [](MatchWorld& w, Defs&) { shoreline(w, 4.9f, 2.0f); }, &Defs::shore, 0,
         {81.0f, 61.0f}, 1, true, 5, "The bank is too high above the water"},
        {"shore bank at 4.8 m", [](MatchWorld& w, Defs&) { shoreline(w, 4.8f, 2.0f); }, &Defs::shore, 0,
         {81.0f, 61.0f}, 1, true, -1, ""},
        {"built cell", [](MatchWorld& w, Defs&) { w.navGrid.addOccupancyRect({43.0f, 37.0f}, {2.0f, 2.0f}, 1); },
         &Defs::plain, 0, {40.0f, 40.0f}, 0, true, 3, "Needs clear, level ground"},
        {"wet cell", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::plain, 0, {76.0f, 60.0f}, 0, true,
         3, "Needs clear, level ground"},
        {"rough structure in water", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::rough, 0,
         {76.0f, 60.0f}, 0, true, 3, "Needs clear, level ground"},
        {"rough structure on a 5 m step", [](MatchWorld& w, Defs&) { setGround(w, [](int32_t c) { return c <= 20 ? 1.0f : 6.0f; }); },
         &Defs::rough, 0, {40.0f, 40.0f}, 0, true, 4, "The ground is too uneven"},
        {"rough structure on a 4 m step", [](MatchWorld& w, Defs&) { setGround(w, [](int32_t c) { return c <= 20 ? 1.0f : 5.0f; }); },
         &Defs::rough, 0, {40.0f, 40.0f}, 0, true, -1, ""},
        {"0.5 m of slope against Uneven 0.25",
         [](MatchWorld& w, Defs&) { setGround(w, [](int32_t c) { return 1.0f + 0.1f * static_cast<float>(c); }); },
         &Defs::fussy, 0, {40.0f, 40.0f}, 0, true, 4, "The ground is too uneven"},
        {"cache 3.9 m off the footprint", [](MatchWorld& w, Defs&) { cacheAt(w, {48.9f, 40.0f}, 0); }, &Defs::plain, 0,
         {40.0f, 40.0f}, 0, true, 6, "Too close to a supply cache"},
        {"cache 4 m off the footprint", [](MatchWorld& w, Defs&) { cacheAt(w, {49.0f, 40.0f}, 0); }, &Defs::plain, 0,
         {40.0f, 40.0f}, 0, true, -1, ""},
        {"structures 2 m apart", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.plain, {40.0f, 60.0f}); }, &Defs::plain,
         0, {52.0f, 60.0f}, 0, true, -1, ""},
        {"structures 1.9 m apart", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.plain, {40.0f, 60.0f}); },
         &Defs::plain, 0, {51.9f, 60.0f}, 0, true, 7, "Too close to another structure"},
        {"in front of a door", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.doorway, {40.0f, 60.0f}); },
         &Defs::small, 0, {40.0f, 72.0f}, 0, true, 7, "That would block a door"},
        {"behind a door", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.doorway, {40.0f, 60.0f}); },
         &Defs::small, 0, {40.0f, 48.0f}, 0, true, -1, ""},
        {"own door blocked by a structure", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.small, {40.0f, 72.0f}); },
         &Defs::doorway, 0, {40.0f, 60.0f}, 0, true, 7, "Its door needs room in front"},
        {"deep-water door in shallows", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::deepShore, 0,
         {81.0f, 61.0f}, 1, true, 8, "The water off the mouth is too shallow or narrow for big ships"},
        {"deep-water door in deep water", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 4.0f); }, &Defs::deepShore, 0,
         {81.0f, 61.0f}, 1, true, -1, ""},
        {"boat door facing along the shore", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, 0,
         {81.0f, 61.0f}, 0, true, 8, "Boats need open water off the mouth"},
        {"door onto built ground", [](MatchWorld& w, Defs&) { w.navGrid.addOccupancyRect({41.0f, 69.0f}, {2.0f, 2.0f}, 1); },
         &Defs::doorway, 0, {40.0f, 60.0f}, 0, true, 8, "Keep the door clear"},
        {"new base on unscouted ground", none, &Defs::newBase, 0, {40.0f, 40.0f}, 0, false, 9, "You haven't scouted there"},
        {"new base of no seat", [](MatchWorld& w, Defs&) { w.fog.reset({128.0f, 128.0f}, false); }, &Defs::newBase, -1,
         {40.0f, 40.0f}, 0, false, 9, "You haven't scouted there"},
        {"new base near a seen enemy",
         [](MatchWorld& w, Defs& d) {
             // After this reset seat 0 passes the scouting check, which it fails in the world as
             // first built. Seat -1 fails it either way.
             w.fog.reset({128.0f, 128.0f}, false);
             // The enemy stands 60 m away, and seenBy[0] marks it as known to seat 0. Both are
             // needed for the refusal.
             w.registry.get<Building>(structureAt(w, 1, *d.plain, {40.0f, 100.0f})).seenBy[0] = 1;
         },
         &Defs::newBase, 0, {40.0f, 40.0f}, 0, false, 9, "Too close to an enemy base"},
        {"new base near an unseen enemy",
         [](MatchWorld& w, Defs& d) {
             w.fog.reset({128.0f, 128.0f}, false);
             // Left unseen on purpose: the placement is allowed, so the answer does not give away
             // an enemy the seat has not found.
             structureAt(w, 1, *d.plain, {40.0f, 100.0f});
         },
         &Defs::newBase, 0, {40.0f, 40.0f}, 0, false, -1, ""},
        {"new base near a seen ally",
         [](MatchWorld& w, Defs& d) {
             w.fog.reset({128.0f, 128.0f}, false);
             w.seats[0].team = w.seats[1].team = 2;
             // Setting equal teams is not enough by itself; the alliances are worked out from them
             // here. Distance and sighting match the enemy case, so only the alliance changes the
             // answer.
             w.updateAlliances();
             w.registry.get<Building>(structureAt(w, 1, *d.plain, {40.0f, 100.0f})).seenBy[0] = 1;
         },
         &Defs::newBase, 0, {40.0f, 40.0f}, 0, false, -1, ""},
        {"new base 80 m from a seen enemy",
         [](MatchWorld& w, Defs& d) {
             w.fog.reset({128.0f, 128.0f}, false);
             // From z = 40 to 120 is 80 m, which is far enough. This spot is itself too near the
             // map edge to be built on, but structureAt does not ask.
             w.registry.get<Building>(structureAt(w, 1, *d.plain, {40.0f, 120.0f})).seenBy[0] = 1;
         },
         &Defs::newBase, 0, {40.0f, 40.0f}, 0, false, -1, ""},
        {"60 m from the own base", [](MatchWorld& w, Defs& d) { structureAt(w, 0, *d.small, {40.0f, 100.0f}); },
         &Defs::plain, 0, {40.0f, 40.0f}, 0, false, -1, ""},
        {"60.5 m from the own base", [](MatchWorld& w, Defs& d) { structureAt(w, 0, *d.small, {40.0f, 100.5f}); },
         &Defs::plain, 0, {40.0f, 40.0f}, 0, false, 9, "Too far from your base"},
        {"far from the base but skipping territory", none, &Defs::plain, 0, {40.0f, 40.0f}, 0, true, -1, ""},
        {"near an enemy's base only", [](MatchWorld& w, Defs& d) { structureAt(w, 1, *d.small, {40.0f, 60.0f}); },
         &Defs::plain, 0, {40.0f, 40.0f}, 0, false, 9, "Too far from your base"},
        {"30 m from a full cache", [](MatchWorld& w, Defs&) { cacheAt(w, {40.0f, 70.0f}, 500); }, &Defs::supplied, 0,
         {40.0f, 40.0f}, 0, false, -1, ""},
        {"30 m from an empty cache", [](MatchWorld& w, Defs&) { cacheAt(w, {40.0f, 70.0f}, 0); }, &Defs::supplied, 0,
         {40.0f, 40.0f}, 0, false, 9, "Too far from your base"},
    };
    std::vector<std::string> messagesSeen;
    for (const Case& c : cases) {
        PlacementWorld p;
        c.setup(p.w(), p.d);
        // Start values that no check produces: codes run from 0 to 9. If they survive, a
        // successful call wrote to neither out pointer.
        const char*    message = "untouched";
        int32_t        code    = 99;
        // p.d.*c.def reads the chosen pointer from this case's Defs, and the outer star turns it
        // into the def.
        const bool     ok      = p.w().checkPlacement(c.seat, *(p.d.*c.def), c.point, c.rotation, c.skipTerritory,
                                                      &message, &code);
        EXPECT_EQ(ok, c.code < 0) << c.name;
        EXPECT_EQ(code, c.code < 0 ? 99 : c.code) << c.name;
        EXPECT_EQ(std::string(message), c.code < 0 ? std::string("untouched") : c.message) << c.name;
        // Without out pointers the answer is the same.
        EXPECT_EQ(p.w().checkPlacement(c.seat, *(p.d.*c.def), c.point, c.rotation, c.skipTerritory), ok) << c.name;
        if (c.code >= 0 && std::find(messagesSeen.begin(), messagesSeen.end(), c.message) == messagesSeen.end())
            messagesSeen.push_back(c.message);
    }
    // Codes are shared between messages, codes 7, 8 and 9 having three each, so messages are
    // counted. The number changes when the last row for a message is dropped or a row brings a new
    // one.
    EXPECT_EQ(messagesSeen.size(), 19u);
}

// The message is that of a failed try and may be left over when a later rotation fits. Success has
// to be read from the returned rotation, which is -1 when nothing fits, and not from the message.
TEST(Placement, ChoosingARotation) {
    struct Case {
        const char*                             name;
        std::function<void(MatchWorld&, Defs&)> setup;
        BuildingDef* Defs::*                    def;
        glm::vec2                               point;
        // Quarter turns for a fixed structure, degrees for a free-turning one.
        int32_t                                 rotation;
        std::string                             message;
    };
    const std::vector<Case> cases = {
        {"fixed structure fits at 0", [](MatchWorld&, Defs&) {}, &Defs::plain, {40.0f, 40.0f}, 0, "untouched"},
        {"fixed structure does not fit", [](MatchWorld& w, Defs&) { w.navGrid.addOccupancyRect({41.0f, 41.0f}, {2.0f, 2.0f}, 1); },
         &Defs::plain, {40.0f, 40.0f}, -1, "Needs clear, level ground"},
        // A 12 x 4 free-turning structure blocked at both ends of its length at 0 and 90 degrees
        // but clear along the diagonal.
        {"free turn fits at 45",
         [](MatchWorld& w, Defs& d) {
             d.plain->FreeTurn = true;
             d.plain->Size     = {12.0f, 4.0f};
             // At 0 degrees the footprint spans x 34 to 46 and z 38 to 42 and takes in this cell;
             // at 90 degrees it takes in the next one. At 45 degrees its length runs towards +x
             // and -z, and the nearest corner of either cell is 4 / sqrt(2) = 2.83 m from that
             // axis, beyond the half width of 2 m.
             w.navGrid.addOccupancyRect({45.0f, 41.0f}, {2.0f, 2.0f}, 1);
             w.navGrid.addOccupancyRect({41.0f, 45.0f}, {2.0f, 2.0f}, 1);
         },
         &Defs::plain, {40.0f, 40.0f}, 45, "Needs clear, level ground"},
        {"shore faces the water", [](MatchWorld& w, Defs&) { shoreline(w, 1.0f, 2.0f); }, &Defs::shore, {81.0f, 61.0f}, 1,
         "Boats need open water off the mouth"},
        {"shore on dry land", [](MatchWorld&, Defs&) {}, &Defs::shore, {41.0f, 41.0f}, -1,
         "Needs more water: put it on a shoreline"},
    };
    for (const Case& c : cases) {
        PlacementWorld p;
        c.setup(p.w(), p.d);
        const char* message = "untouched";
        EXPECT_EQ(p.w().chooseRotation(0, *(p.d.*c.def), c.point, true, &message), c.rotation) << c.name;
        EXPECT_EQ(std::string(message), c.message) << c.name;
        // canPlaceAt has to say yes exactly when some rotation was found.
        EXPECT_EQ(p.w().canPlaceAt(0, *(p.d.*c.def), c.point, true), c.rotation >= 0) << c.name;
    }
}

TEST(Placement, ShoreStructureCreatedWithoutARotationFacesTheWater) {
    PlacementWorld p;
    shoreline(p.w(), 1.0f, 2.0f);
    // The -1 leaves the rotation to the world. At 0 the door would face along the shore and be
    // refused, so one quarter turn, a yaw of pi / 2 towards +x, is expected.
    const Entity e = p.w().createStructure(0, *p.d.shore, {81.0f, 61.0f}, true, -1);
    EXPECT_FLOAT_EQ(p.w().registry.get<Transform>(e).yaw, 1.5707963f);
    EXPECT_FLOAT_EQ(p.w().registry.get<Transform>(e).y, kNoWaterLevel);
}

}  // namespace
}  // namespace bkn
