// The submarine hunt and the fleet: who hunts and where to, which ships make a
// fleet, what it may sail against, and carriers going forward to their station.

#include "sim/ai/computer_player.h"

#include "sim/ai/sea_stage.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bkn::fleet_test {

using sea_stage::kEnemy;
using sea_stage::kSeat;
using sea_stage::Stage;
using sea_stage::Water;

constexpr uint64_t kNow = 12000;

// Sets the world's clock and the perception's think tick to the same value, so that ages come out
// alike whichever of the two the code under test reads.
void at(Stage& st, uint64_t tick) {
    st.world.tickCount      = tick;
    st.perception.thinkTick = tick;
}

// ---------------------------------------------------------------------------
// Submarine hunt
// ---------------------------------------------------------------------------

// The unseen hit: on the north shore, 11 m from the channel's water.
constexpr glm::vec2 kHitPlace = {128.0f, 160.0f};

struct HuntCase {
    const char* name;
    Water       water;
    // Runs after the clock and the hit are set, so it can take the hit back or add a group that is
    // already out.
    void (*setUp)(Stage&);
    bool        airHunt;  // helicopters go straight to the hit place
    bool        seaHunt;  // boats go to the water nearest it
};

TEST(SubmarineHunt, WhoHuntsAndWhereTo) {
    const HuntCase cases[] = {
        {"sonar helicopters go straight to the place", Water::Channel,
         [](Stage& st) { st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0}); }, true, false},
        {"sonar boats go to the nearest water", Water::Channel,
         [](Stage& st) { st.units(st.sonarBoat, 2, {60, 120}, {6, 0}); }, false, true},
        {"both: two hunts, the helicopters' first", Water::Channel,
         [](Stage& st) {
             st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0});
             st.units(st.sonarBoat, 2, {60, 120}, {6, 0});
         },
         true, true},
        {"boats on a pond of their own stay", Water::ChannelAndPond,
         [](Stage& st) { st.units(st.sonarBoat, 2, {30, 24}, {6, 0}); }, false, false},
        {"a hunt already heading 79 m from the place", Water::Channel,
         [](Stage& st) {
             st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0});
             TaskGroup out;
             out.kind      = GroupKind::Hunt;
             // Due east of the hit, so the offset is the exact distance: (207, 160) is 79 m away.
             // Together with the 81 m case below it pins the limit between the two: a hunt bound
             // that near already covers the place.
             out.waypoints = {kHitPlace + glm::vec2(79.0f, 0.0f)};
             st.army.groups.push_back(out);
         },
         false, false},
        {"a hunt heading 81 m from the place", Water::Channel,
         [](Stage& st) {
             st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0});
             TaskGroup out;
             out.kind      = GroupKind::Hunt;
             out.waypoints = {kHitPlace + glm::vec2(81.0f, 0.0f)};
             st.army.groups.push_back(out);
         },
         true, false},
        {"a hunt coming home from the place", Water::Channel,
         [](Stage& st) {
             st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0});
             TaskGroup out;
             out.kind      = GroupKind::Hunt;
             // State 1 is a group on its way home. Even with its waypoint exactly on the hit it
             // does not count as a hunt there, so a new one has to form.
             out.state     = 1;
             out.waypoints = {kHitPlace};
             st.army.groups.push_back(out);
         },
         true, false},
        {"no unseen hit, no hunt", Water::Channel,
         [](Stage& st) {
             st.units(st.sonarHelicopter, 2, {60, 60}, {6, 0});
             st.perception.hiddenHitTick = -1;
         },
         false, false},
        {"busy, held or grouped hunters, and sonar without a weapon for ships", Water::Channel,
         [](Stage& st) {
             // Four helicopters, each ruled out for a different reason: an attack order, a Patient
             // component, a reservation (-1 in groupOf) and the errand. If one of these checks
             // were lost, that helicopter would form a hunt and the group count would be off.
             const std::vector<Entity> h = st.units(st.sonarHelicopter, 4, {60, 60}, {6, 0});
             st.world.registry.emplace<AttackOrder>(h[0], AttackOrder{h[3]});
             st.world.registry.emplace<Patient>(h[1]);
             st.army.groupOf[h[2]] = -1;
             st.army.errandUnit    = h[3];
             UnitDef& spotter      = st.s.rules.units.findOrAdd("Spotter");
             spotter               = st.sonarHelicopter;
             // The copy keeps everything of the sonar helicopter but its weapon, so the weapon
             // alone must rule it out.
             spotter.primaryWeapon = &st.cannon;
             st.unit(spotter, {80, 60});
         },
         false, false},
    };
    for (const HuntCase& c : cases) {
        Stage st(c.water);
        at(st, kNow);
        st.perception.hiddenHitTick = static_cast<int64_t>(kNow) - 30;
        st.perception.hiddenHitPos  = kHitPlace;
        c.setUp(st);
        const size_t before = st.army.groups.size();
        std::vector<Entity> helicopters, boats;
        // Members are compared as ordered lists, so the expected ones are gathered in the
        // registry's own view order and not in the order of creation. The spotter has a definition
        // of its own and lands in neither list.
        st.world.registry.view<Unit, Owner>().each([&](Entity e, const Unit& u, const Owner&) {
            if (u.def == &st.sonarHelicopter) helicopters.push_back(e);
            if (u.def == &st.sonarBoat) boats.push_back(e);
        });

        st.army.huntSubmarine(st.context, st.perception);
        const size_t formed = (c.airHunt ? 1u : 0u) + (c.seaHunt ? 1u : 0u);
        // An ASSERT, not an EXPECT: the lines below index the new groups and would read past the
        // end if fewer had formed.
        ASSERT_EQ(st.army.groups.size(), before + formed) << c.name;
        // The helicopters' hunt comes first when there are two, so the boats' hunt is at before +
        // 1 in that case and at before when boats hunt alone.
        size_t next = before;
        if (c.airHunt) {
            const TaskGroup& hunt = st.army.groups[next++];
            EXPECT_EQ(hunt.kind, GroupKind::Hunt) << c.name;
            EXPECT_EQ(hunt.members, helicopters) << c.name;
            EXPECT_EQ(hunt.waypoints, std::vector<glm::vec2>{kHitPlace}) << c.name;
            EXPECT_FALSE(hunt.naval) << c.name;
        }
        if (c.seaHunt) {
            const TaskGroup& hunt  = st.army.groups[next++];
            const glm::vec2  water = st.world.navGrid.nearestPassable(kHitPlace, MoveShip);
            EXPECT_EQ(hunt.kind, GroupKind::Hunt) << c.name;
            EXPECT_EQ(hunt.members, boats) << c.name;
            EXPECT_EQ(hunt.waypoints, std::vector<glm::vec2>{water}) << c.name;
            // The hit lies on land at z = 160 and the shore at z = 149; a result below 150 shows
            // that the goal was moved to the water and is not the hit place handed back.
            EXPECT_LT(water.y, 150.0f) << c.name;
            EXPECT_TRUE(hunt.naval) << c.name;
            // A naval group keeps the point it set out from, here the boats' centroid, as its
            // place to return to.
            EXPECT_EQ(hunt.homePoint, centroidOf(st.world, boats)) << c.name;
        }
        if (formed == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// The strike fleet
// ---------------------------------------------------------------------------

struct FleetCase {
    const char* name;
    int32_t     ships;     // shallow draught, armed
    int32_t     cruisers;  // deep draught, armed
    void (*setUp)(Stage&);
    bool        sails;
    glm::vec2   target;  // the point whose nearest water the fleet sails to
};

// The first four cases fix the smallest fleet: two ships are enough as soon as one of them is a
// deep-water warship, while surface warships alone need a third. The others have two cruisers or
// more, so numbers are not what holds them back.
TEST(StrikeFleet, WhichShipsSailAndWhere) {
    // An enemy tank seen 30 m inland of the channel's north shore (z = 149), and 41 m.
    const auto tankNear = [](Stage& st) { st.see(st.tank, {60, 179}, kNow); };
    const auto tankFar  = [](Stage& st) { st.see(st.tank, {60, 190}, kNow); };
    // The fallback goal when nothing else is in reach. It lies 216 - 149 = 67 m from the shore and
    // still draws the fleet.
    const glm::vec2 enemyStart = {216, 216};
    const FleetCase cases[] = {
        {"two deep-water warships sail", 0, 2, tankNear, true, {60, 179}},
        {"two surface warships do not", 2, 0, tankNear, false, {}},
        {"three surface warships sail", 3, 0, tankNear, true, {60, 179}},
        {"a deep and a surface warship sail", 1, 1, tankNear, true, {60, 179}},
        {"a unit beyond 0.9 x range inland: the water off the enemy start", 0, 2, tankFar, true, enemyStart},
        {"a structure 30 m inland", 0, 2, [](Stage& st) { st.know(st.bunker, {60, 179}); }, true, {60, 179}},
        {"a structure 41 m inland: the water off the enemy start", 0, 2,
         [](Stage& st) { st.know(st.bunker, {60, 190}); }, true, enemyStart},
        {"a town at sea", 0, 2,
         [](Stage& st) {
             Town town;
             town.centre = {180, 130};
             town.income = 100;
             town.atSea  = true;
             st.world.towns.push_back(town);
         },
         true, {180, 130}},
        {"an own town at sea is no target", 0, 2,
         [](Stage& st) {
             Town town;
             town.centre = {180, 130};
             town.income = 100;
             town.atSea  = true;
             // The same town as in the case above but for its owner, so ownership alone turns the
             // fleet to the enemy start.
             town.owner  = kSeat;
             st.world.towns.push_back(town);
         },
         true, enemyStart},
        {"an enemy ship outweighs a nearer tank", 0, 2,
         [](Stage& st) {
             st.see(st.tank, {60, 179}, kNow);
             // The first cruiser starts at (60, 120): the tank is 59 m away and the ship about 80
             // m, so going by distance alone would pick the tank.
             st.see(st.ship, {140, 125}, kNow);
         },
         true, {140, 125}},
        {"nothing in reach and the enemy start 271 m from water: no fleet", 0, 2,
         [](Stage& st) { st.world.starts[kEnemy] = {216, 420}; }, false, {}},
        {"ships under orders are not free", 0, 3,
         [](Stage& st) {
             st.world.registry.view<Unit, Owner>().each([&](Entity e, const Unit& u, const Owner&) {
                 if (u.def == &st.cruiser && !st.world.registry.allOf<MoveOrder>(e))
                     st.world.registry.emplace<MoveOrder>(e, MoveOrder{.goal = {10, 120}});
             });
         },
         false, {}},
    };
    for (const FleetCase& c : cases) {
        Stage st(Water::Channel);
        at(st, kNow);
        std::vector<Entity> made = st.units(st.ship, c.ships, {40, 120}, {0, 6});
        for (const Entity e : st.units(st.cruiser, c.cruisers, {60, 120}, {0, 6})) made.push_back(e);
        c.setUp(st);

        st.army.runFleet(st.context, st.perception);
        if (!c.sails) {
            EXPECT_EQ(st.countOfKind(GroupKind::Fleet), 0u) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        const std::vector<Entity> fleet(made.rbegin(), made.rend());  // view order: the last made first
        // One deep ship binds the whole fleet to deep water: in the mixed case the goal must be
        // passable for the cruiser, not just for the ship.
        const MoveClass           klass = c.cruisers > 0 ? MoveDeepShip : MoveShip;
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& group = st.army.groups[0];
        EXPECT_EQ(group.kind, GroupKind::Fleet) << c.name;
        EXPECT_EQ(group.members, fleet) << c.name;
        EXPECT_EQ(group.waypoints, std::vector<glm::vec2>{st.world.navGrid.nearestPassable(c.target, klass)})
            << c.name;
        EXPECT_TRUE(group.naval) << c.name;
        // Compared exactly, so the centroid is taken over the members in the group's own order:
        // float sums can differ in the last bits when the order changes.
        EXPECT_EQ(group.homePoint, centroidOf(st.world, fleet)) << c.name;
    }
}

// The same runFleet call also sends carriers to a station, by a plain Move and without making a
// group of them.
TEST(StrikeFleet, CarriersGoForwardToTheirStation) {
    struct Case {
        const char* name;
        glm::vec2   at;
        bool        moveOrder;
        bool        moves;
    };
    // The station: 30 % of the way from (40, 40) to (216, 216), at the nearest deep water.
    const Case cases[] = {
        {"a carrier far from the station", {30, 140}, false, true},
        {"a carrier at the station", {95, 112}, false, false},
        {"a carrier already under way", {30, 140}, true, false},
        {"a carrier on a pond of its own", {30, 24}, false, false},
    };
    for (const Case& c : cases) {
        Stage st(Water::ChannelAndPond);
        at(st, kNow);
        const Entity carrier = st.unit(st.carrier, c.at);
        // The goal is not the station: having a move order at all is enough for the carrier to be
        // left alone.
        if (c.moveOrder) st.world.registry.emplace<MoveOrder>(carrier, MoveOrder{.goal = {10, 120}});
        // 40 + 0.3 x (216 - 40) = 92.8 on both axes. That point is then shifted to the nearest
        // water a deep ship can use.
        const glm::vec2 station = st.world.navGrid.nearestPassable({92.8f, 92.8f}, MoveDeepShip);
        // Makes sure that this water is the channel. Were it the pond at (30, 24), the carrier
        // there could reach its station and the last case would prove nothing.
        ASSERT_GE(station.y, 100.0f);

        st.army.runFleet(st.context, st.perception);
        EXPECT_TRUE(st.army.groups.empty()) << c.name;
        if (!c.moves) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& move = st.world.pendingCommands[0];
        EXPECT_EQ(move.kind, CommandKind::Move) << c.name;
        EXPECT_EQ(move.seat, kSeat) << c.name;
        EXPECT_EQ(move.units, std::vector<Entity>{carrier}) << c.name;
        EXPECT_EQ(move.point, station) << c.name;
        EXPECT_EQ(move.target, kNullEntity) << c.name;
    }
}

}  // namespace bkn::fleet_test
