// Construction sites and builders: how sites grow and finish, which sites and
// repairs builders take, where they walk, and the point in front of a door.

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// Every comparison with NaN is false, so a guard such as BuildTime <= 0 lets it through. The table
// below gives it a row of its own for that reason.
constexpr float kConstructionNaN = std::numeric_limits<float>::quiet_NaN();

// A 128 m flat world with an 8 x 8 m structure of 1000 hp built in 10 s and an engineer.
struct ConstructionScene {
    // Declared first because members are initialised in order of declaration: works, engineer and
    // world all bind to things inside sim.
    test::SimWorld sim;
    BuildingDef&   works    = test::addBuilding(sim.rules, "Works", 8.0f, 8.0f);
    UnitDef&       engineer = test::addUnit(sim.rules, "Engineer");
    MatchWorld&    world    = *sim.world;

    // The definitions are changed through references, so a test can still override a value such as
    // BuildTime. It does so before it creates the site, as the starting health and progress belong
    // to the structure made from the definition.
    ConstructionScene() {
        works.BuildTime  = 10.0f;
        works.MaxHealth  = 1000.0f;
        engineer.Builder = true;
    }
    // The false asks for an unfinished structure, which carries a Construction component and
    // starts at a tenth of its health. The last argument is the rotation. Note that
    // createStructure takes the seat first and createUnit takes the definition first.
    Entity site(int32_t seat, glm::vec2 at) { return world.createStructure(seat, works, at, false, 0); }
    Entity builder(int32_t seat, glm::vec2 at) { return world.createUnit(engineer, seat, at, 0.0f); }
    // A finished structure of the seat at a fraction of its health.
    Entity damaged(int32_t seat, glm::vec2 at, float fraction) {
        const Entity e                   = world.createStructure(seat, works, at, true, 0);
        // Health is stored in points, not as a fraction: 0.5 of 1000 gives 500.
        world.registry.get<Health>(e).hp = fraction * works.MaxHealth;
        return e;
    }
    Builder& of(Entity builder) { return world.registry.get<Builder>(builder); }
    // The presence of the Construction component is what tells a site from a finished structure.
    // There is no separate flag to check.
    bool     underConstruction(Entity e) const { return world.registry.allOf<Construction>(e); }
    // Only for entities that are still sites, since it reads the Construction component without
    // testing for it.
    Entity   claimOf(Entity site) const { return world.registry.get<Construction>(site).builder; }
};

// ---------------------------------------------------------------------------
// Sites
// ---------------------------------------------------------------------------

TEST(ConstructionSites, FinishInTheirBuildingTimeWithHealthToMatch) {
    // Building adds the missing 900 hp evenly over the building time instead of setting health
    // from progress, so damage taken on the way stays. At 10 s and 30 ticks a second that is 3 hp
    // a tick for 300 ticks: 100 grows to 1000, while 40 grows to 940. Two builders are no faster
    // than one. Building times that are zero, negative or NaN finish in the first tick and still
    // grant the whole 900.
    struct Case {
        const char* name;
        float       buildTime;
        int32_t     builders;
        float       startHp;  // below 0: as made, a tenth
        int32_t     ticks;    // the tick that finishes the site
        float       endHp;
    };
    const Case cases[] = {
        {"10 s with one builder", 10.0f, 1, -1.0f, 300, 1000.0f},
        {"10 s with two builders", 10.0f, 2, -1.0f, 300, 1000.0f},
        {"5 s: 32-bit sums of 1/30 fall just short at 150", 5.0f, 1, -1.0f, 151, 1000.0f},
        {"damaged while building", 10.0f, 1, 40.0f, 300, 940.0f},
        {"no building time", 0.0f, 1, -1.0f, 1, 1000.0f},
        {"a negative building time", -1.0f, 1, -1.0f, 1, 1000.0f},
        {"a small negative building time", -0.001f, 1, -1.0f, 1, 1000.0f},
        {"a NaN building time", kConstructionNaN, 1, -1.0f, 1, 1000.0f},
        {"no building time, damaged", 0.0f, 1, 40.0f, 1, 940.0f},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        s.works.BuildTime = c.buildTime;
        const Entity site = s.site(0, {60.0f, 60.0f});
        // The east edge of the footprint is at x = 64, so the builders stand 2 m from it, well
        // within reach. With two of them they stand at z = 58 and z = 62.
        for (int32_t i = 0; i < c.builders; ++i) s.builder(0, {66.0f, 58.0f + 4.0f * static_cast<float>(i)});
        Health& health = s.world.registry.get<Health>(site);
        ASSERT_FLOAT_EQ(health.hp, 100.0f) << c.name;
        // Lowered after creation, as if the site had been hit, with progress still at zero.
        if (c.startHp >= 0.0f) health.hp = c.startHp;

        // Stays -1 if the site never finishes. The loop stops at 400 ticks, beyond the longest
        // expected 301 or fewer, so a stuck site fails the comparison instead of hanging the test.
        int32_t finishedAt = -1;
        for (int32_t tick = 1; tick <= 400 && finishedAt < 0; ++tick) {
            s.world.updateConstruction(kTickSeconds);
            // Checked every tick, because a bad building time could push health out of range for a
            // moment and be hidden by the end value. A NaN health fails as well, since both
            // comparisons are then false.
            ASSERT_TRUE(health.hp >= 0.0f && health.hp <= 1000.0f)
                << c.name << " at tick " << tick << ": " << health.hp;
            if (!s.underConstruction(site)) finishedAt = tick;
        }
        EXPECT_EQ(finishedAt, c.ticks) << c.name;
        // The tolerance leaves room for rounding over up to 300 separate additions.
        EXPECT_NEAR(health.hp, c.endHp, 0.01f) << c.name;
    }
}

// Reach is 8 m, measured from the edge of the footprint and not from its centre. Work depends on
// seat and distance alone: no builder here is assigned to the site under test, and one that is
// bound for another site still helps while it passes.
TEST(ConstructionSites, AdvanceOnlyWithABuilderOfTheirSeatInReach) {
    struct Case {
        const char* name;
        int32_t     seat;
        float       gap;               // from the footprint's east edge
        bool        assignedElsewhere;
        bool        advances;
    };
    const Case cases[] = {
        {"own builder at the reach", 0, 8.0f, false, true},
        {"own builder just beyond it", 0, 8.5f, false, false},
        {"another seat's builder alongside", 1, 1.0f, false, false},
        {"own builder passing on its way to another site", 0, 5.0f, true, true},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity site    = s.site(0, {60.0f, 60.0f});
        // The site is 8 m wide around x = 60, so its east edge is at 64. A gap of 8 puts the
        // builder at x = 72, exactly on the limit, which counts as in reach.
        const Entity builder = s.builder(c.seat, {64.0f + c.gap, 60.0f});
        if (c.assignedElsewhere) s.world.assignBuilder(builder, s.site(0, {100.0f, 100.0f}));

        s.world.updateConstruction(kTickSeconds);
        const float progress = s.world.registry.get<Construction>(site).progress;
        const float hp       = s.world.registry.get<Health>(site).hp;
        // Progress is counted in seconds of work, not as a fraction of the building time, so one
        // tick adds exactly kTickSeconds.
        EXPECT_FLOAT_EQ(progress, c.advances ? kTickSeconds : 0.0f) << c.name;
        // One tick of 1/30 s out of 10 s is 1/300 of the 900 hp to gain, which is 3 hp on top of
        // the initial 100.
        EXPECT_FLOAT_EQ(hp, c.advances ? 103.0f : 100.0f) << c.name;
    }
}

// The free unit appears 3 m beyond the front face. The structure is 4 m deep, so that is 2 + 3 = 5
// m from its centre: z = 65 when it faces +z, x = 65 after a quarter turn.
TEST(ConstructionSites, AFinishedStructureIsAnnouncedAndGivesItsFreeUnitAtTheDoor) {
    struct Case {
        const char* name;
        int32_t     rotation;
        bool        doorBlocked;
        glm::vec2   spawn;  // with a blocked door: the point it must be near
    };
    // An 8 x 4 m structure at (60, 60): its door faces +z, or +x at a quarter turn.
    const Case cases[] = {
        {"facing +z", 0, false, {60.0f, 65.0f}},
        {"a quarter turn: facing +x", 1, false, {65.0f, 60.0f}},
        {"door blocked: the nearest open ground", 0, true, {60.0f, 65.0f}},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        // The scene keeps references into the rules and goes on using them after this call, so
        // adding a definition must not move the ones already there.
        UnitDef& truck     = test::addUnit(s.sim.rules, "Truck");
        s.works.Size       = {8.0f, 4.0f};
        s.works.FreeUnit   = &truck;
        s.works.BuildTime  = 0.0f;
        // Seat 3 and not 0, so that an owner left at zero on the event or on the truck would show
        // up.
        const Entity site  = s.world.createStructure(3, s.works, {60.0f, 60.0f}, false, c.rotation);
        // Unrotated, the west face is at x = 56 and the builder is 6 m away. After a quarter turn
        // the face is at 58 and the gap is exactly the 8 m reach, so moving the builder further
        // out would stop that row from finishing.
        s.builder(3, {50.0f, 60.0f});
        const BuildingDef& block = test::addBuilding(s.sim.rules, "Block", 4.0f, 4.0f);
        // The block covers x 58 to 62 and z 64 to 68, which includes the door point at (60, 65).
        // It is stamped into the navigation grid only, so no second structure exists in the
        // registry.
        if (c.doorBlocked) s.world.navGrid.stampFootprint(block, {60.0f, 66.0f}, 0.0f, +1);
        // Drops whatever the setup announced, so the count below covers this one update.
        s.world.events.clear();

        s.world.updateConstruction(kTickSeconds);
        ASSERT_FALSE(s.underConstruction(site)) << c.name;

        ASSERT_EQ(s.world.events.size(), 1u) << c.name;
        const MatchEvent& event = s.world.events[0];
        const Transform&  t     = s.world.registry.get<Transform>(site);
        EXPECT_EQ(event.kind, EventStructureComplete) << c.name;
        EXPECT_EQ(event.position, glm::vec3(t.x, t.y, t.z)) << c.name;
        EXPECT_EQ(event.owner, 3) << c.name;
        EXPECT_EQ(event.buildingDef, &s.works) << c.name;
        // Fields that mean nothing for a finished structure must keep their defaults. Comparing
        // with a fresh event avoids repeating those defaults here.
        const MatchEvent blank;
        EXPECT_EQ(event.direction, blank.direction) << c.name;
        EXPECT_EQ(event.heading, blank.heading) << c.name;
        EXPECT_EQ(event.subject, blank.subject) << c.name;
        EXPECT_EQ(event.unitDef, blank.unitDef) << c.name;
        EXPECT_EQ(event.index, blank.index) << c.name;
        EXPECT_EQ(event.value, blank.value) << c.name;

        std::vector<Entity> trucks;
        s.world.registry.view<Unit, Transform, Owner>().each(
            [&](Entity e, const Unit& u, const Transform&, const Owner&) {
                // The builder is a Unit too, so the truck is picked out by its definition.
                if (u.def == &truck) trucks.push_back(e);
            });
        ASSERT_EQ(trucks.size(), 1u) << c.name;
        const Transform& ut = s.world.registry.get<Transform>(trucks[0]);
        EXPECT_EQ(s.world.registry.get<Owner>(trucks[0]).seat, 3) << c.name;
        // The unit faces the same way whatever the rotation of the structure.
        EXPECT_EQ(ut.yaw, 0.0f) << c.name;
        if (c.doorBlocked) {
            EXPECT_FALSE(s.world.navGrid.blockedAt({ut.x, ut.z}, MoveGround)) << c.name;
            // The exact spot depends on the grid, so only two things are required: the ground is
            // open, and it lies close to the door point, near the edge of the block.
            EXPECT_LE(glm::distance(glm::vec2(ut.x, ut.z), c.spawn), 2.3f) << c.name;
        } else {
            EXPECT_NEAR(ut.x, c.spawn.x, 1e-4f) << c.name;
            EXPECT_NEAR(ut.z, c.spawn.y, 1e-4f) << c.name;
        }
    }
}

// The rotation counts quarter turns for ordinary definitions and degrees for those with FreeTurn.
// In the first row the door is half the depth plus the margin from the centre, 2 + 3 = 5 m. With
// no margin it lies on the face, at z = 62.
TEST(ConstructionSites, DoorPointLiesBeyondTheFrontFaceOnTheCentreLine) {
    struct Case {
        const char* name;
        glm::vec2   size;
        bool        freeTurn;
        int32_t     rotation;
        float       margin;
        glm::vec2   door;
    };
    const Case cases[] = {
        {"facing +z", {8.0f, 4.0f}, false, 0, 3.0f, {60.0f, 65.0f}},
        {"facing +x: depth and width swap", {8.0f, 4.0f}, false, 1, 3.0f, {65.0f, 60.0f}},
        {"facing -z", {8.0f, 4.0f}, false, 2, 3.0f, {60.0f, 55.0f}},
        {"facing -x", {8.0f, 4.0f}, false, 3, 3.0f, {55.0f, 60.0f}},
        {"on the face itself", {8.0f, 4.0f}, false, 0, 0.0f, {60.0f, 62.0f}},
        {"turned 45 degrees: off the corner", {12.0f, 8.0f}, true, 45, 3.0f, {73.0f, 73.0f}},
    };
    for (const Case& c : cases) {
        BuildingDef def;
        def.Size     = c.size;
        def.FreeTurn = c.freeTurn;
        // No world is needed: the door point follows from the transform, the definition and the
        // margin alone.
        const Transform t{60.0f, 0.0f, 60.0f, rotationToYaw(def, c.rotation)};
        const glm::vec2 door = doorPoint(t, def, c.margin);
        // The door is a point on the ground plane, so its y holds the world's z.
        EXPECT_NEAR(door.x, c.door.x, 1e-4f) << c.name;
        EXPECT_NEAR(door.y, c.door.y, 1e-4f) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------

TEST(ConstructionBuilders, IdleBuildersClaimTheNearestUnclaimedSite) {
    enum class Claim { None, Living, Dead };
    struct Case {
        const char* name;
        Claim       nearClaim;
        bool        takesNear;
    };
    const Case cases[] = {
        {"unclaimed: the nearer site", Claim::None, true},
        {"claimed by a living builder: the farther one", Claim::Living, false},
        {"its claimer died: the nearer site again", Claim::Dead, true},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity builder = s.builder(0, {20.0f, 20.0f});
        const Entity nearer  = s.site(0, {40.0f, 20.0f});
        const Entity farther = s.site(0, {80.0f, 20.0f});
        s.site(1, {22.0f, 32.0f});  // another seat's, nearest of all
        if (c.nearClaim != Claim::None) {
            // The claimer has a site of its own, so it does not compete for the farther one during
            // the update.
            const Entity claimer = s.builder(0, {110.0f, 110.0f});
            s.world.assignBuilder(claimer, nearer);
            // The site may still name the destroyed builder, so a claim has to count only while
            // its claimer is alive. Otherwise the site would stay taken for good.
            if (c.nearClaim == Claim::Dead) s.world.registry.destroy(claimer);
        }

        s.world.updateBuilders();
        const Entity expected = c.takesNear ? nearer : farther;
        EXPECT_EQ(s.of(builder).site, expected) << c.name;
        // A claim is recorded on both sides, in the builder and in the site, and the two must
        // agree.
        EXPECT_EQ(s.claimOf(expected), builder) << c.name;
        // Sent on its way to the site.
        EXPECT_TRUE(s.world.registry.allOf<MoveOrder>(builder)) << c.name;
    }

    // Two idle builders never share a site.
    ConstructionScene s;
    const Entity      first  = s.builder(0, {20.0f, 20.0f});
    const Entity      second = s.builder(0, {20.0f, 24.0f});
    s.site(0, {40.0f, 20.0f});
    s.site(0, {80.0f, 20.0f});
    // Both builders are nearest to the same site. The claim of whichever is handled first must
    // therefore be visible to the other within this same update.
    s.world.updateBuilders();
    EXPECT_NE(s.of(first).site, kNullEntity);
    EXPECT_NE(s.of(second).site, kNullEntity);
    EXPECT_NE(s.of(first).site, s.of(second).site);
}

TEST(ConstructionBuilders, AssigningMovesTheClaimAndStopsTheBuilder) {
    ConstructionScene s;
    const Entity builder = s.builder(0, {20.0f, 20.0f});
    const Entity first   = s.site(0, {40.0f, 20.0f});
    const Entity second  = s.site(0, {80.0f, 20.0f});
    const Entity damaged = s.damaged(0, {40.0f, 60.0f}, 0.5f);
    s.world.assignBuilder(builder, first);
    // The builder is given every kind of work and order at once, so that the next assignment has
    // something of each to clear.
    s.of(builder).repairTarget = damaged;
    s.of(builder).autoRepair   = 1;
    s.world.registry.emplace<MoveOrder>(builder);
    s.world.registry.emplace<Path>(builder);
    s.world.registry.emplace<AttackOrder>(builder);

    s.world.assignBuilder(builder, second);
    // The old site must be released, or no other builder would ever pick it up.
    EXPECT_EQ(s.claimOf(first), kNullEntity);
    EXPECT_EQ(s.claimOf(second), builder);
    EXPECT_EQ(s.of(builder).site, second);
    EXPECT_EQ(s.of(builder).repairTarget, kNullEntity);
    EXPECT_EQ(s.of(builder).autoRepair, 0);
    // The extra parentheses keep the macro from splitting its argument at the commas of the
    // template list.
    EXPECT_FALSE((s.world.registry.anyOf<MoveOrder, Path, AttackOrder>(builder)));

    // Something that is no site, or a gone one, changes nothing.
    s.world.assignBuilder(builder, damaged);
    // The handle now refers to a destroyed entity. It must be rejected before the builder's
    // present claim is given up.
    s.world.registry.destroy(first);
    s.world.assignBuilder(builder, first);
    EXPECT_EQ(s.of(builder).site, second);
    EXPECT_EQ(s.claimOf(second), builder);
}

// The two rows need different checks: a destroyed site is no longer a valid entity, while a
// finished one is still alive and has merely lost its Construction component.
TEST(ConstructionBuilders, DropSitesThatAreGoneOrFinished) {
    struct Case {
        const char* name;
        bool        destroyed;
    };
    const Case cases[] = {{"the site died", true}, {"the site was finished", false}};
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity builder = s.builder(0, {20.0f, 20.0f});
        // Once finished by hand, this structure still has only a tenth of its health. At about 79
        // m from the builder it is too far off to become an automatic repair, which would send the
        // builder walking and break the last check.
        const Entity site    = s.site(0, {80.0f, 80.0f});
        s.world.assignBuilder(builder, site);
        if (c.destroyed)
            s.world.registry.destroy(site);
        else
            s.world.registry.remove<Construction>(site);
        s.world.updateBuilders();
        EXPECT_EQ(s.of(builder).site, kNullEntity) << c.name;
        EXPECT_FALSE(s.world.registry.allOf<MoveOrder>(builder)) << c.name;
    }
}

// The lowest health fraction wins, and distance decides only between equals. The tie is tried in
// both orders of creation, so taking simply the first or the last candidate fails one of the rows.
// The radius is measured to the footprint and includes its limit.
TEST(ConstructionBuilders, AutomaticRepairsTakeTheMostDamagedStructureWithinReach) {
    struct Target {
        float   fraction;
        float   gap;  // from the builder to the footprint
        int32_t seat = 0;
        bool    takenByAnother = false;
    };
    struct Case {
        const char*         name;
        std::vector<Target> targets;
        int32_t             expected;  // index into targets, -1 none
        float               radius = 40.0f;
    };
    const Case cases[] = {
        {"the most damaged, though farther", {{0.5f, 10.0f}, {0.2f, 30.0f}}, 1},
        {"beyond 40 m: not seen", {{0.5f, 10.0f}, {0.2f, 41.0f}}, 0},
        {"at 40 m: seen", {{0.5f, 10.0f}, {0.2f, 40.0f}}, 1},
        {"equally damaged: the nearer", {{0.5f, 30.0f}, {0.5f, 10.0f}}, 1},
        {"equally damaged: the nearer, made first", {{0.5f, 10.0f}, {0.5f, 30.0f}}, 0},
        {"another builder's target is passed over", {{0.2f, 10.0f, 0, true}, {0.5f, 20.0f}}, 1},
        {"another seat's and undamaged ones are not candidates", {{0.2f, 10.0f, 1}, {1.0f, 20.0f}}, -1},
        {"no radius: none", {{0.5f, 10.0f}}, -1, 0.0f},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        // The radius is read from the rules at the time of the search. Zero turns automatic
        // repairs off.
        s.sim.rules.game.AutoRepairRadius = c.radius;
        const Entity        builder       = s.builder(0, {20.0f, 20.0f});
        std::vector<Entity> made;
        for (size_t i = 0; i < c.targets.size(); ++i) {
            const Target& t = c.targets[i];
            // Straight ahead of the builder; the south face lies 4 m before the centre.
            made.push_back(s.damaged(t.seat, {20.0f, 24.0f + t.gap}, t.fraction));
            // The other builder's target is set directly. That alone must reserve the structure,
            // as there is no claim on the structure's side to look at.
            if (t.takenByAnother) s.of(s.builder(0, {100.0f, 100.0f})).repairTarget = made.back();
        }
        const Entity expected = c.expected < 0 ? kNullEntity : made[static_cast<size_t>(c.expected)];
        // The search is called directly, so neither new sites nor walking can influence the
        // result.
        EXPECT_EQ(s.world.findRepairTarget(builder, 0, {20.0f, 20.0f}), expected) << c.name;
    }
}

// The first builder's choice has to be visible to the second within one update, as with sites.
// Which of them is handled first is left open, so the checks hold for either order.
TEST(ConstructionBuilders, TwoIdleBuildersRepairDifferentStructures) {
    ConstructionScene s;
    const Entity      first  = s.builder(0, {20.0f, 20.0f});
    const Entity      second = s.builder(0, {20.0f, 22.0f});
    const Entity      worse  = s.damaged(0, {40.0f, 20.0f}, 0.3f);
    const Entity      better = s.damaged(0, {20.0f, 40.0f}, 0.6f);
    s.world.updateBuilders();
    // Whichever looks first takes the worse one.
    EXPECT_NE(s.of(first).repairTarget, s.of(second).repairTarget);
    // Differing targets alone would also allow one builder to have none. This makes sure that both
    // have one.
    for (const Entity e : {first, second})
        EXPECT_TRUE(s.of(e).repairTarget == worse || s.of(e).repairTarget == better);
    EXPECT_EQ(s.of(first).autoRepair, 1);
    EXPECT_EQ(s.of(second).autoRepair, 1);
}

// The site is much farther away than the damaged structure, 36 m against 4 m, and still goes
// first. What decides is autoRepair: 1 marks a repair the builder chose itself, which may be
// dropped, and 0 one that was ordered, which may not.
TEST(ConstructionBuilders, ANewSiteTakesOverAnAutomaticRepairButNotAnOrderedOne) {
    struct Case {
        const char* name;
        bool        automatic;
    };
    const Case cases[] = {{"automatic repair: the site", true}, {"ordered repair: kept", false}};
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity builder = s.builder(0, {20.0f, 20.0f});
        const Entity damaged = s.damaged(0, {20.0f, 28.0f}, 0.5f);
        s.of(builder).repairTarget = damaged;
        s.of(builder).autoRepair   = c.automatic ? 1 : 0;
        const Entity site          = s.site(0, {60.0f, 20.0f});

        s.world.updateBuilders();
        EXPECT_EQ(s.of(builder).site, c.automatic ? site : kNullEntity) << c.name;
        EXPECT_EQ(s.of(builder).repairTarget, c.automatic ? kNullEntity : damaged) << c.name;
        // With an ordered repair the site must stay unclaimed, so that another builder can take
        // it.
        EXPECT_EQ(s.claimOf(site), c.automatic ? builder : kNullEntity) << c.name;
    }
}

TEST(ConstructionBuilders, BuildersUnderOrdersOrOnABridgeGetNoAutomaticWork) {
    enum class Busy { Move, Attack, Bridge };
    struct Case {
        const char* name;
        Busy        busy;
    };
    const Case cases[] = {
        {"moved by the player", Busy::Move},
        {"attacking", Busy::Attack},
        {"on a bridge job", Busy::Bridge},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity builder = s.builder(0, {20.0f, 20.0f});
        const Entity site    = s.site(0, {40.0f, 20.0f});
        // A repair is on offer beside the site, so the test covers both kinds of automatic work.
        s.damaged(0, {20.0f, 40.0f}, 0.5f);
        const glm::vec2 goal(100.0f, 100.0f);
        switch (c.busy) {
            case Busy::Move: s.world.registry.emplace<MoveOrder>(builder).goal = goal; break;
            case Busy::Attack: s.world.registry.emplace<AttackOrder>(builder); break;
            // Zero is already a valid bridge job, so the test for having one must not treat it as
            // none.
            case Busy::Bridge: s.of(builder).bridge = 0; break;
        }

        s.world.updateBuilders();
        EXPECT_EQ(s.of(builder).site, kNullEntity) << c.name;
        EXPECT_EQ(s.of(builder).repairTarget, kNullEntity) << c.name;
        EXPECT_EQ(s.claimOf(site), kNullEntity) << c.name;
        if (c.busy == Busy::Move) {
            // The player's goal must survive the update and not be replaced by a walk to the site.
            EXPECT_EQ(s.world.registry.get<MoveOrder>(builder).goal, goal) << c.name;
        }
    }
}

// The goal is 3 m out from the nearest point of the footprint, which spans 56 to 64 on both axes.
// From (60, 30) that point is (60, 56) and the goal (60, 53). If no open ground lies within 6 m of
// the goal, the door point is used: 64 + 3 = 67.
TEST(ConstructionBuilders, WalkToAPointBesideTheFootprintOrElseToTheDoor) {
    struct Case {
        const char* name;
        glm::vec2   from;
        bool        walledIn;  // walls against the site's south, east and west faces
        bool        alreadyMoving;
        bool        sent;
        glm::vec2   goal;
    };
    // The nearest point is the corner (56, 56), and 3 m along the diagonal is about 2.12 m on each
    // axis, giving 53.88.
    const float diagonal = 56.0f - 3.0f / std::sqrt(2.0f);
    const Case  cases[]  = {
        {"3 m out on the builder's side", {60.0f, 30.0f}, false, false, true, {60.0f, 53.0f}},
        {"off a corner", {30.0f, 30.0f}, false, false, true, {diagonal, diagonal}},
        {"the open ground there is beyond 6 m: the door", {60.0f, 30.0f}, true, false, true, {60.0f, 67.0f}},
        {"in reach already: stays", {60.0f, 49.0f}, false, false, false, {0.0f, 0.0f}},
        {"already on its way: left alone", {60.0f, 30.0f}, false, true, true, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        ConstructionScene s;
        const Entity site    = s.site(0, {60.0f, 60.0f});
        const Entity builder = s.builder(0, c.from);
        s.world.assignBuilder(builder, site);
        if (c.walledIn) {
            // The open ground nearest the south face is then 13 m off, below the wall.
            NavGrid& nav = s.world.navGrid;
            // This wall covers z 44 to 56 across the whole map, and the other two fill z 56 to 64
            // on either side of the site. Only the ground north of it, where the door is, stays
            // open nearby. The walls also cut the builder off from the door, which does not matter
            // here because only the goal is checked.
            nav.stampFootprint(test::addBuilding(s.sim.rules, "South", 128.0f, 12.0f), {64.0f, 50.0f}, 0.0f, +1);
            nav.stampFootprint(test::addBuilding(s.sim.rules, "West", 56.0f, 8.0f), {28.0f, 60.0f}, 0.0f, +1);
            nav.stampFootprint(test::addBuilding(s.sim.rules, "East", 64.0f, 8.0f), {96.0f, 60.0f}, 0.0f, +1);
        }
        // Must follow assignBuilder, which removes any move order the builder has.
        if (c.alreadyMoving) s.world.registry.emplace<MoveOrder>(builder).goal = {1.0f, 1.0f};

        s.world.updateBuilders();
        const MoveOrder* order = s.world.registry.tryGet<MoveOrder>(builder);
        // For the builder already under way, sent means that its order is still there. Its goal of
        // (1, 1) then shows that it was not replaced.
        ASSERT_EQ(order != nullptr, c.sent) << c.name;
        // A builder in reach has no order, so the goal in its row is not used.
        if (!order) continue;
        EXPECT_NEAR(order->goal.x, c.goal.x, 1e-3f) << c.name;
        EXPECT_NEAR(order->goal.y, c.goal.y, 1e-3f) << c.name;
    }
}

// Runs the whole tick instead of single updates, so claiming, walking, building and release have
// to work together. Nobody assigns the site: the builder has to find it itself.
TEST(ConstructionBuilders, ABuilderWalksToASiteBuildsItAndIsFreeAgain) {
    ConstructionScene s;
    s.works.BuildTime    = 2.0f;
    const Entity builder = s.builder(0, {20.0f, 20.0f});
    const Entity site    = s.site(0, {80.0f, 80.0f});
    s.world.events.clear();

    int32_t ticks = 0;
    // The limit is 50 s of game time for the walk and 2 s of building, so a builder that gets
    // stuck ends in a failure and not in an endless loop.
    while (s.underConstruction(site) && ticks < 1500) {
        s.world.tick(kTickSeconds);
        ++ticks;
    }
    ASSERT_FALSE(s.underConstruction(site));
    EXPECT_FLOAT_EQ(s.world.registry.get<Health>(site).hp, 1000.0f);
    const Transform& bt = s.world.registry.get<Transform>(builder);
    // The builder has to have walked into reach, 8 m from the footprint, and not have finished the
    // site from afar.
    EXPECT_LE(footprintDistance(s.world.registry.get<Transform>(site), s.works, {bt.x, bt.z}), 8.0f);
    size_t finishedEvents = 0;
    // Other kinds of events may occur during the run, so only completions are counted.
    for (const MatchEvent& e : s.world.events) finishedEvents += e.kind == EventStructureComplete ? 1u : 0u;
    EXPECT_EQ(finishedEvents, 1u);

    // One more tick lets the builder update notice that the site is finished, whichever of the two
    // updates comes first within a tick.
    s.world.tick(kTickSeconds);
    EXPECT_EQ(s.of(builder).site, kNullEntity);
}

}  // namespace
}  // namespace bkn
