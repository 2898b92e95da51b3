// Whether a superweapon site's charge is complete.

#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// Builds a fresh world for each row, forces the site into the row's state and then compares the
// answer of isSuperweaponCharged. The def loses its superweapon after the structure exists, so the
// answer has to follow the def as it stands when asked. The last part asks about an entity with
// nothing but a SuperCharge, and about the null entity.
TEST(SuperweaponCharge, ChargedOnlyWhenFinishedAndFull) {
    struct Case {
        const char* name;
        float       charge;
        bool        underConstruction;
        bool        siteOfNoSuperweapon;
        bool        removed;
        bool        charged;
    };
    const Case cases[] = {
        {"just short of the charge time", 119.9f, false, false, false, false},
        {"at the charge time", 120.0f, false, false, false, true},
        {"past it", 500.0f, false, false, false, true},
        {"still being built", 120.0f, true, false, false, false},
        {"a structure that names no superweapon", 500.0f, false, true, false, false},
        {"a site that is gone", 500.0f, false, false, true, false},
    };
    for (const Case& c : cases) {
        test::SimWorld  sim;
        SuperweaponDef& weapon = sim.rules.superweapons.findOrAdd("Salvo");
        weapon.ChargeTime      = 120.0f;
        BuildingDef& site      = test::addBuilding(sim.rules, "Silo", 8.0f, 8.0f);
        site.Superweapon       = &weapon;
        MatchWorld&  world     = *sim.world;
        const Entity e         = world.createStructure(0, site, {40.0f, 40.0f}, true, 0);
        // The charge is written through get below, which needs the component to exist, so its
        // absence ends the test here.
        ASSERT_NE(world.registry.tryGet<SuperCharge>(e), nullptr) << c.name;
        world.registry.get<SuperCharge>(e).charge = c.charge;
        if (c.underConstruction) world.registry.emplace<Construction>(e);
        if (c.siteOfNoSuperweapon) site.Superweapon = nullptr;
        // Destroyed last, because the steps above still write to the entity's components.
        if (c.removed) world.registry.destroy(e);
        EXPECT_EQ(world.isSuperweaponCharged(e), c.charged) << c.name;
    }

    // A full charge on something that is not a structure counts for nothing.
    test::SimWorld sim;
    const Entity   bare = sim.world->registry.create();
    sim.world->registry.emplace<SuperCharge>(bare, SuperCharge{1000.0f, 0});
    EXPECT_FALSE(sim.world->isSuperweaponCharged(bare));
    EXPECT_FALSE(sim.world->isSuperweaponCharged(kNullEntity));
}

}  // namespace
}  // namespace bkn
