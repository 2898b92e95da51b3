// Firing a superweapon site: the salvo's missiles, their scatter and the events.

#include "sim_fixture.h"

#include "base/numbers.h"
#include "data/building_def.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace bkn {
namespace {

// Fires superweapons through the command queue and reads back the projectiles, the events and the
// charge that result. The constructor leaves a site that is already fully charged, so a single
// command can fire at once. command() queues and executes in one call, and missiles() copies the
// projectiles out of the registry for comparison. A firing spends the charge, so a test that fires
// twice has to refill it in between.
struct SalvoWorld {
    test::SimWorld  sim;  // 2 m cells
    SuperweaponDef* weapon = nullptr;
    BuildingDef*    siteDef = nullptr;
    Entity          site    = kNullEntity;

    // The leading entities exist to fix the site's id: with 5 of them it becomes entity 5, on
    // which the worked scatter figures depend. The default 128 cells give a square of 256 m.
    explicit SalvoWorld(int32_t missiles = 3, float spread = 20.0f, int32_t leadingEntities = 0, int32_t cells = 128)
        : sim(cells, cells) {
        weapon             = &sim.rules.superweapons.findOrAdd("Strike");
        weapon->ChargeTime = 120.0f;
        weapon->Missiles   = missiles;
        weapon->Spread     = spread;
        weapon->FlightTime = 8.0f;
        siteDef            = &test::addBuilding(sim.rules, "Silo", 8.0f, 8.0f);
        // Set before the site is created, because the charge is written right afterwards into the
        // SuperCharge that creation leaves on it.
        siteDef->Superweapon = weapon;
        for (int32_t i = 0; i < leadingEntities; ++i) sim.world->registry.create();
        site = sim.world->createStructure(0, *siteDef, {40.0f, 40.0f}, true, 0);
        sim.world->registry.get<SuperCharge>(site).charge = weapon->ChargeTime;
    }

    MatchWorld& world() { return *sim.world; }

    // In the order they were made.
    std::vector<Projectile> missiles() {
        std::vector<std::pair<uint32_t, Projectile>> made;
        // Projectiles are copied, so a list taken after one salvo stays unchanged while a later
        // one is fired.
        world().registry.view<Projectile>().each([&](Entity e, Projectile& p) { made.emplace_back(entityBits(e), p); });
        // A view promises no creation order. Entity bits rise with creation as long as no id is
        // reused.
        std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Projectile> out;
        for (const auto& [id, p] : made) out.push_back(p);
        return out;
    }

    // No world tick is run here, so the tests see the missiles as they were launched.
    void command(int32_t seat, Entity target, glm::vec2 point) {
        Command c;
        c.kind   = CommandKind::FireSuperweapon;
        c.seat   = seat;
        c.target = target;
        c.point  = point;
        world().pendingCommands.push_back(c);
        world().executeCommands();
    }
};

TEST(SuperweaponFire, SalvoFlightTimesAndEventsInOrder) {
    SalvoWorld w;
    w.command(0, w.site, {150.0f, 150.0f});
    const std::vector<Projectile> salvo = w.missiles();
    ASSERT_EQ(salvo.size(), 3u);
    // FlightTime plus a quarter of a second for each earlier missile: the third gets 8 + 2 x 0.25
    // = 8.5 s.
    const float flightTimes[] = {8.0f, 8.25f, 8.5f};
    for (size_t i = 0; i < salvo.size(); ++i) {
        EXPECT_FLOAT_EQ(salvo[i].flightTime, flightTimes[i]);
        EXPECT_EQ(salvo[i].superweapon, w.weapon);
        EXPECT_EQ(salvo[i].weapon, &w.weapon->missileWeapon);
        EXPECT_EQ(salvo[i].shooter, w.site);
        EXPECT_EQ(salvo[i].owner, 0);
        EXPECT_FLOAT_EQ(salvo[i].pos.y, w.world().registry.get<Transform>(w.site).y + 6.0f);
        EXPECT_LE(glm::distance(glm::vec2(salvo[i].aim.x, salvo[i].aim.z), glm::vec2(150.0f)), 20.0f + 1e-3f);
    }
    // The salvo reports one shot in all, not one per missile, and then the launch, whose position
    // is the ordered point and not a scattered aim.
    ASSERT_EQ(w.world().events.size(), 2u);
    EXPECT_EQ(w.world().events[0].kind, EventShot);
    EXPECT_EQ(w.world().events[0].superweapon, w.weapon);
    EXPECT_EQ(w.world().events[1].kind, EventSuperweaponLaunched);
    EXPECT_FLOAT_EQ(w.world().events[1].position.x, 150.0f);
    EXPECT_FLOAT_EQ(w.world().events[1].position.z, 150.0f);
    const SuperCharge& charge = w.world().registry.get<SuperCharge>(w.site);
    EXPECT_EQ(charge.charge, 0.0f);
    EXPECT_EQ(charge.launches, 1);
    EXPECT_FALSE(w.world().isSuperweaponCharged(w.site));
}

TEST(SuperweaponFire, ChargedAtExactlyTheChargeTimeOnly) {
    SalvoWorld w;
    SuperCharge& charge = w.world().registry.get<SuperCharge>(w.site);
    // One tick short, the order must leave neither missile nor event. Raised to exactly 120 s, the
    // same order fires.
    charge.charge       = w.weapon->ChargeTime - kTickSeconds;
    w.command(0, w.site, {150.0f, 150.0f});
    EXPECT_TRUE(w.missiles().empty());
    EXPECT_TRUE(w.world().events.empty());
    charge.charge = w.weapon->ChargeTime;
    w.command(0, w.site, {150.0f, 150.0f});
    EXPECT_EQ(w.missiles().size(), 3u);
}

TEST(SuperweaponFire, RefusedFiringsChangeNothing) {
    struct Case {
        const char* name;
        int32_t     seat;
        bool        underConstruction;
        float       charge;
        bool        siteIsNull;
    };
    // Each row breaks one condition and keeps the others, so a refusal can be traced to that
    // condition. Charge and launch count are compared too, because a refused order must not spend
    // anything.
    const Case cases[] = {
        {"another seat's site", 1, false, 120.0f, false},
        {"a site under construction", 0, true, 120.0f, false},
        {"a site not charged", 0, false, 60.0f, false},
        {"no site at all", 0, false, 120.0f, true},
    };
    for (const Case& c : cases) {
        SalvoWorld w;
        if (c.underConstruction) w.world().registry.emplace<Construction>(w.site);
        w.world().registry.get<SuperCharge>(w.site).charge = c.charge;
        w.command(c.seat, c.siteIsNull ? kNullEntity : w.site, {150.0f, 150.0f});
        EXPECT_TRUE(w.missiles().empty()) << c.name;
        EXPECT_TRUE(w.world().events.empty()) << c.name;
        EXPECT_EQ(w.world().registry.get<SuperCharge>(w.site).charge, c.charge) << c.name;
        EXPECT_EQ(w.world().registry.get<SuperCharge>(w.site).launches, 0) << c.name;
    }
}

TEST(SuperweaponFire, NoSpreadNearTheEdgeLandsTwoMetresInside) {
    SalvoWorld w(4, 0.0f);
    // The point lies 1 m from the map's edge and is moved in to 2 m. Without spread all four
    // missiles share that aim.
    w.command(0, w.site, {1.0f, 100.0f});
    const std::vector<Projectile> salvo = w.missiles();
    ASSERT_EQ(salvo.size(), 4u);
    for (const Projectile& p : salvo) {
        EXPECT_FLOAT_EQ(p.aim.x, 2.0f);
        EXPECT_FLOAT_EQ(p.aim.z, 100.0f);
    }
}

TEST(SuperweaponFire, ArcHeightGrowsWithDistanceFromSixtyMetres) {
    struct Case {
        float distance;
        float arc;
    };
    // 140 m is 0.35 of 400 m, while the same share of 50 m would be 17.5 m, so the short shot
    // shows the 60 m minimum.
    for (const Case c : {Case{50.0f, 60.0f}, Case{400.0f, 140.0f}}) {
        // From about x = 40 the long row reaches about x = 440, which the default 256 m square
        // would not hold.
        SalvoWorld w(1, 0.0f, 0, 256);  // 512 m square
        // The launch point is 6 m above the site; the flat ground is at its height.
        const Transform& at  = w.world().registry.get<Transform>(w.site);
        // The distance is the slanted one from the launch point, so the run along the ground is
        // the other leg of the triangle: sqrt(2500 - 36) = 49.64 m for the 50 m row.
        const float      run = std::sqrt(c.distance * c.distance - 36.0f);
        w.command(0, w.site, {at.x + run, at.z});
        const std::vector<Projectile> salvo = w.missiles();
        ASSERT_EQ(salvo.size(), 1u);
        ASSERT_FLOAT_EQ(salvo[0].aim.y, at.y);
        EXPECT_NEAR(salvo[0].arcHeight, c.arc, 1e-2f) << c.distance;
    }
}

TEST(SuperweaponFire, ScatterFollowsTheSiteAndTheLaunchCount) {
    // Site entity 5 (version 0) on its first launch: the aims worked by hand from
    // the hash h = launches * 0x9E37 - i * 0x7A143589, mixed with the site's
    // id * 0x9E3779B1, angle = (h & 0xFFFF) / 65535 turns, radius = sqrt(h >> 16 / 65535).
    SalvoWorld w(3, 20.0f, 5);
    // The expected aims hold for this id alone, so any other id stops the test here.
    ASSERT_EQ(entityBits(w.site), 5u);
    w.command(0, w.site, {128.0f, 128.0f});
    const std::vector<Projectile> first = w.missiles();
    ASSERT_EQ(first.size(), 3u);
    // Written as the ordered point plus an offset. The first offset is sqrt(5.65 x 5.65 + 17.08 x
    // 17.08), about 17.98 m long and so within the Spread of 20 m.
    const glm::vec2 expected[] = {{128.0f + 5.645943f, 128.0f - 17.075118f},
                                  {128.0f - 16.980873f, 128.0f + 8.487493f},
                                  {128.0f - 9.808807f, 128.0f - 9.151623f}};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(first[i].aim.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(first[i].aim.z, expected[i].y, 1e-3f) << i;
    }

    // A second salvo at the same point lands elsewhere.
    w.world().registry.get<SuperCharge>(w.site).charge = w.weapon->ChargeTime;
    w.command(0, w.site, {128.0f, 128.0f});
    const std::vector<Projectile> both = w.missiles();
    ASSERT_EQ(both.size(), 6u);
    // Sorted by creation, entries 3 to 5 are the second salvo. Each is compared with all three
    // aims of the first.
    for (size_t i = 3; i < 6; ++i)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_GT(glm::distance(glm::vec2(both[i].aim.x, both[i].aim.z), glm::vec2(first[k].aim.x, first[k].aim.z)),
                      0.01f);
}

TEST(SuperweaponFire, HugeSalvoStopsAtTheLimit) {
    // The largest int32 as missile count: the salvo has to end at 10000 missiles and still report
    // itself with the usual two events.
    SalvoWorld w(2147483647, 20.0f);
    w.command(0, w.site, {128.0f, 128.0f});
    EXPECT_EQ(w.missiles().size(), 10000u);
    EXPECT_EQ(w.world().events.size(), 2u);
}

TEST(SuperweaponFire, NoMissilesWhileTheRegistryIsFull) {
    // The site is made before the registry is filled up, so the order itself is a good one and the
    // lack of free entities alone keeps the missiles out.
    SalvoWorld w(3, 20.0f);
    while (w.world().registry.aliveCount() < kMaxLiveEntities) w.world().registry.create();
    w.command(0, w.site, {128.0f, 128.0f});
    EXPECT_TRUE(w.missiles().empty());
    EXPECT_EQ(w.world().registry.aliveCount(), kMaxLiveEntities);
}

}  // namespace
}  // namespace bkn
