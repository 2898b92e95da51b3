/*
 * Checks what one sweep of removeDeadEntities does to a small world: which entities it destroys,
 * what it reports in the list of match events, and how it leaves the navigation grid and the
 * units' paths. The tests are driven by tables: a row gets a new DeathScene, its entities are
 * built by hand or through the world, health is set, and the sweep runs once. The assertions then
 * compare registry, grid and events with the row. Whatever a test needs from a dying entity has to
 * be copied before the sweep, because its components go with it.
 */
#include "sim/deaths.h"

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/model_def.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/match_event.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Members initialise in declaration order: w is bound through s, and r through w. Moving s below
// either of them would bind a reference through a world that does not exist yet.
struct DeathScene {
    SimWorld                s;
    MatchWorld&             w = *s.world;
    Registry&               r = w.registry;
    std::vector<MatchEvent> events;

    // Nothing here empties events between calls, so the event counts in the tests rely on one
    // sweep per scene.
    void run() { removeDeadEntities(r, w.navGrid, events); }
    // Leaves the entity valid, with its components in place, until run() sweeps it. The entity
    // must already have a Health component.
    void kill(Entity e) { r.get<Health>(e).hp = 0.0f; }
};

// The rule is "not above zero" rather than "at or below zero", and NaN tells the two apart: NaN <=
// 0 is false, but !(NaN > 0) is true, so an entity with broken health is still removed. A
// projectile or an entity without a Transform stays, even at 0 health.
TEST(Deaths, TakesEverythingNotAboveZeroHealthButProjectiles) {
    struct Case {
        std::string name;
        float       hp;
        bool        projectile;
        bool        transform;
        bool        dies;
    };
    const std::vector<Case> cases = {
        {"health exactly 0", 0.0f, false, true, true},
        {"health below 0", -25.0f, false, true, true},
        {"health NaN", std::numeric_limits<float>::quiet_NaN(), false, true, true},
        {"health just above 0", 0.001f, false, true, false},
        {"projectile at 0", 0.0f, true, true, false},
        {"no Transform", 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        DeathScene sc;
        const Entity e = sc.r.create();
        if (c.transform) sc.r.emplace<Transform>(e, 1.0f, 2.0f, 3.0f, 0.5f);
        sc.r.emplace<Health>(e, c.hp, 100.0f);
        if (c.projectile) sc.r.emplace<Projectile>(e);
        sc.run();
        EXPECT_EQ(sc.r.valid(e), !c.dies) << c.name;
        // An ASSERT because events[0] is read below; an empty list would otherwise be indexed out
        // of range.
        ASSERT_EQ(sc.events.size(), c.dies ? 1u : 0u) << c.name;
        if (!c.dies) continue;
        const MatchEvent& ev = sc.events[0];
        EXPECT_EQ(ev.kind, EventDeath) << c.name;
        // The entity is already destroyed here, so the event can carry its identity only as plain
        // bits; comparing them needs no lookup in the registry.
        EXPECT_EQ(ev.subject, static_cast<int32_t>(entityBits(e))) << c.name;
        EXPECT_EQ(ev.position, glm::vec3(1.0f, 2.0f, 3.0f)) << c.name;
        EXPECT_FLOAT_EQ(ev.heading, 0.5f) << c.name;
        // The entity was given no Owner, Unit or Building, so the event must hold the "none"
        // values: -1 for the seat and null for both definitions.
        EXPECT_EQ(ev.owner, -1) << c.name;
        EXPECT_EQ(ev.unitDef, nullptr) << c.name;
        EXPECT_EQ(ev.buildingDef, nullptr) << c.name;
    }
}

TEST(Deaths, AUnitsEventTellsWhatFellAndAnAircraftsFlight) {
    struct Case {
        std::string name;
        bool        air, jet, infantry;
        int32_t     jetMode;  // -1: no Jet component
        bool        prev;     // has a PrevTransform, 2 m back along x and 1 m along z
        uint8_t     airborne;
        glm::vec3   direction;
    };
    // The event's direction is a velocity, not a step: the pose moves from (10, 5, 10) to (12, 5,
    // 11), which is (2, 0, 1) m in a tick, and times 30 that gives (60, 0, 30).
    const glm::vec3 flight(60.0f, 0.0f, 30.0f);  // (2, 0, 1) m in one tick
    const glm::vec3 still(0.0f);
    // The two expectations vary separately. A parked or taxiing jet has airborne 0 but still
    // reports its motion, while a tank that moved just as far reports none. A helicopter has no
    // Jet component and counts as airborne; without a previous pose its direction is zero.
    const std::vector<Case> cases = {
        {"jet shot down in flight", true, true, false, JetAirborne, true, 1, flight},
        {"jet shot down returning", true, true, false, JetReturning, true, 1, flight},
        {"jet shot down on final approach", true, true, false, JetFinalApproach, true, 1, flight},
        {"jet on its slot", true, true, false, JetParked, true, 0, flight},
        {"jet taxiing back", true, true, false, JetTaxiBack, true, 0, flight},
        {"helicopter", true, false, false, -1, true, 1, flight},
        {"helicopter without a previous pose", true, false, false, -1, false, 1, still},
        {"tank on the move", false, false, false, -1, true, 0, still},
        {"infantry", false, false, true, -1, true, 0, still},
    };
    for (const Case& c : cases) {
        DeathScene sc;
        ModelDef& model   = sc.s.rules.models.findOrAdd("Hull");
        UnitDef&  def     = test::addUnit(sc.s.rules, "Victim");
        def.Air           = c.air;
        def.Jet           = c.jet;
        def.Infantry      = c.infantry;
        def.Model         = &model;
        const Entity e    = sc.r.create();
        sc.r.emplace<Transform>(e, 12.0f, 5.0f, 11.0f, 1.25f);
        if (c.prev) sc.r.emplace<PrevTransform>(e, 10.0f, 5.0f, 10.0f, 1.25f);
        sc.r.emplace<Owner>(e, 3);
        sc.r.emplace<Health>(e, 0.0f, 100.0f);
        sc.r.emplace<Unit>(e, Unit{.def = &def});
        // The turret's yaw must arrive as it is, -0.75, next to the hull's heading of 1.25, and
        // not added to it.
        Turret turret;
        turret.yaw = -0.75f;
        sc.r.emplace<Turret>(e, turret);
        if (c.jetMode >= 0) sc.r.emplace<Jet>(e, Jet{.mode = c.jetMode});

        sc.run();
        EXPECT_FALSE(sc.r.valid(e)) << c.name;
        ASSERT_EQ(sc.events.size(), 1u) << c.name;
        const MatchEvent& ev = sc.events[0];
        EXPECT_EQ(ev.kind, EventDeath) << c.name;
        EXPECT_EQ(ev.position, glm::vec3(12.0f, 5.0f, 11.0f)) << c.name;
        EXPECT_FLOAT_EQ(ev.heading, 1.25f) << c.name;
        EXPECT_FLOAT_EQ(ev.turretYaw, -0.75f) << c.name;
        EXPECT_EQ(ev.owner, 3) << c.name;
        EXPECT_EQ(ev.subject, static_cast<int32_t>(entityBits(e))) << c.name;
        EXPECT_EQ(ev.unitDef, &def) << c.name;
        EXPECT_EQ(ev.model, &model) << c.name;
        EXPECT_EQ(ev.infantry, c.infantry ? 1 : 0) << c.name;
        EXPECT_EQ(ev.airborne, c.airborne) << c.name;
        EXPECT_NEAR(ev.direction.x, c.direction.x, 1e-4f) << c.name;
        EXPECT_NEAR(ev.direction.y, c.direction.y, 1e-4f) << c.name;
        EXPECT_NEAR(ev.direction.z, c.direction.z, 1e-4f) << c.name;
        // Nothing of a structure, nothing of a shot.
        EXPECT_EQ(ev.buildingDef, nullptr) << c.name;
        EXPECT_EQ(ev.size, glm::vec2(0.0f)) << c.name;
        EXPECT_EQ(ev.weapon, nullptr) << c.name;
        EXPECT_EQ(ev.index, -1) << c.name;
    }
}

// Each way a structure comes into the world, at a heading that tells a swapped
// footprint from an unswapped one (an 8 x 4 m hall).
TEST(Deaths, AFallenStructureLeavesTheGroundAsItWasBeforeItStood) {
    // The three ways differ in what they do with the heading, so the expected footprint depends on
    // the way as well as on the angle.
    enum Made { Created, FromMapLine, CivilianPlaced };
    struct Case {
        std::string name;
        Made        made;
        bool        freeTurn;
        // For Created the number is a count of quarter turns, unless the structure turns freely,
        // when it is degrees: 1 means 90 degrees in the first row, 30 means 30 in the free-turning
        // one.
        float       degrees;  // rotation for Created, heading for the others
        glm::vec2   size;     // reported in the event
    };
    const glm::vec2 unswapped(8.0f, 4.0f), swapped(4.0f, 8.0f);
    // Rounding to the nearest quarter turn does not explain the sizes: a map structure at 40
    // degrees is swapped to 4 x 8, a civilian building at 40 is not, and a free-turning one stays
    // 8 x 4 even at 60.
    const std::vector<Case> cases = {
        {"structure at a quarter turn", Created, false, 1.0f, swapped},
        {"structure at no turn", Created, false, 0.0f, unswapped},
        {"structure at three quarter turns", Created, false, 3.0f, swapped},
        {"map structure drawn at 40 degrees", FromMapLine, false, 40.0f, swapped},
        {"map structure drawn at 140 degrees", FromMapLine, false, 140.0f, swapped},
        {"map structure drawn at -140 degrees", FromMapLine, false, -140.0f, swapped},
        {"map structure drawn at 100 degrees", FromMapLine, false, 100.0f, swapped},
        {"free-turning structure at 30 degrees", Created, true, 30.0f, unswapped},
        {"free-turning structure at 60 degrees", Created, true, 60.0f, unswapped},
        {"free-turning structure at 90 degrees", Created, true, 90.0f, swapped},
        {"free-turning map structure at 30 degrees", FromMapLine, true, 30.0f, unswapped},
        {"civilian building at 40 degrees", CivilianPlaced, false, 40.0f, unswapped},
        {"civilian building at 90 degrees", CivilianPlaced, false, 90.0f, swapped},
    };
    for (const Case& c : cases) {
        DeathScene sc;
        BuildingDef& hall = test::addBuilding(sc.s.rules, "Hall", 8.0f, 4.0f);
        hall.FreeTurn     = c.freeTurn;
        hall.Civilian     = c.made == CivilianPlaced;
        hall.MaxHealth    = 500.0f;
        // Both are copies, taken before the structure is made, since the grid is changed in place.
        const std::vector<int16_t> occupancy = sc.w.navGrid.occupancy;
        const std::vector<uint8_t> blocked   = sc.w.navGrid.classes[0].blocked;

        const glm::vec2 at(41.0f, 37.0f);
        Entity          e = kNullEntity;
        if (c.made == Created) {
            e = sc.w.createStructure(2, hall, at, true, static_cast<int32_t>(c.degrees));
        } else if (c.made == FromMapLine) {
            e = sc.w.spawnMapObjects(test::mapLine(2, "Hall", false, at.x, at.y, degreesToRadians(c.degrees)));
        } else {
            e = sc.w.placeCivilianBuilding(hall, at, degreesToRadians(c.degrees));
        }
        ASSERT_NE(e, kNullEntity) << c.name;
        // Proves that the structure did mark the grid; without this, the comparison after the
        // sweep would also pass for a structure that never occupied anything.
        ASSERT_NE(sc.w.navGrid.occupancy, occupancy) << c.name;
        // Copied by value because the sweep destroys the component. The event is compared with
        // where the structure really stood, not with the numbers in the row.
        const Transform t = sc.r.get<Transform>(e);

        sc.kill(e);
        sc.run();
        EXPECT_FALSE(sc.r.valid(e)) << c.name;
        EXPECT_EQ(sc.w.navGrid.occupancy, occupancy) << c.name;
        EXPECT_EQ(sc.w.navGrid.classes[0].blocked, blocked) << c.name;
        ASSERT_EQ(sc.events.size(), 1u) << c.name;
        const MatchEvent& ev = sc.events[0];
        EXPECT_EQ(ev.buildingDef, &hall) << c.name;
        EXPECT_EQ(ev.unitDef, nullptr) << c.name;
        EXPECT_EQ(ev.size, c.size) << c.name;
        EXPECT_FLOAT_EQ(ev.heading, t.yaw) << c.name;
        EXPECT_EQ(ev.position, glm::vec3(t.x, t.y, t.z)) << c.name;
        EXPECT_EQ(ev.owner, c.made == CivilianPlaced ? -1 : 2) << c.name;
        EXPECT_EQ(ev.airborne, 0) << c.name;
        EXPECT_EQ(ev.direction, glm::vec3(0.0f)) << c.name;
    }
}

TEST(Deaths, PathsAreDroppedOnceWhenAStructureFallsAndKeptWhenOnlyUnitsDie) {
    struct Case {
        std::string name;
        int32_t     structuresDying;  // of two
        bool        unitDies;         // the first of three walkers, itself on a path
        size_t      pathsLeft;
    };
    // A fallen structure takes all three paths, including those of walkers that live on; a dying
    // walker takes just its own.
    const std::vector<Case> cases = {
        {"nothing dies", 0, false, 3},
        {"a unit dies", 0, true, 2},
        {"one structure falls", 1, false, 0},
        {"two structures fall with a unit", 2, true, 0},
    };
    for (const Case& c : cases) {
        DeathScene sc;
        BuildingDef& hall = test::addBuilding(sc.s.rules, "Hall", 8.0f, 4.0f);
        UnitDef&     walker = test::addUnit(sc.s.rules, "Walker");
        const std::vector<int16_t> occupancy = sc.w.navGrid.occupancy;
        // The halls stand before the walkers get their paths, so a lost path can be put down to
        // the sweep and not to the building of a hall.
        const Entity halls[2] = {sc.w.createStructure(0, hall, {30.0f, 30.0f}, true, 1),
                                 sc.w.createStructure(1, hall, {70.0f, 70.0f}, true, 0)};
        std::vector<Entity> walkers;
        for (int i = 0; i < 3; ++i) {
            const Entity u = sc.w.createUnit(walker, 0, {10.0f + 10.0f * static_cast<float>(i), 100.0f}, 0.0f);
            sc.r.emplace<Path>(u, Path{.points = {{100.0f, 100.0f}}});
            walkers.push_back(u);
        }
        int removed = 0;
        // Counts removals one at a time. With two halls and a walker dying, the total must still
        // be 3: the second hall finds nothing left to drop, and the dead walker's path is not
        // counted twice.
        sc.r.onDestroy<Path>().push_back([&](Registry&, Entity) { ++removed; });
        for (int i = 0; i < c.structuresDying; ++i) sc.kill(halls[i]);
        if (c.unitDies) sc.kill(walkers[0]);

        sc.run();
        EXPECT_EQ(sc.r.storage<Path>().size(), c.pathsLeft) << c.name;
        EXPECT_EQ(removed, 3 - static_cast<int>(c.pathsLeft)) << c.name;
        EXPECT_EQ(sc.events.size(), static_cast<size_t>(c.structuresDying) + (c.unitDies ? 1u : 0u)) << c.name;
        EXPECT_EQ(sc.r.valid(walkers[1]), true) << c.name;
        // The copy was taken before either hall stood, so the grid can match it only once both
        // have fallen.
        if (c.structuresDying == 2) {
            EXPECT_EQ(sc.w.navGrid.occupancy, occupancy) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
