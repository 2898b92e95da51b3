// Where a computer seat builds: the 4 m candidate grid from -outer up to the
// last offset not above outer, radii that name no grid, the reachability trial
// that leaves the navigation grid as it was, and a map-sized radius on a
// shipped map that walks only the map.

#include "sim/ai/economy_planner_local.h"

#include "data/rules.h"
#include "records/match_staging.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace bkn::build_site_test {

// Flat 128 m ground with seat 0's HQ in the middle and a 4 m pad to place.
struct SiteWorld {
    test::SimWorld   sim{64, 64};
    BuildingDef*     hq  = nullptr;
    BuildingDef*     pad = nullptr;
    DifficultyValues difficulty;
    PersonaValues    persona;

    SiteWorld() {
        hq       = &test::addBuilding(sim.rules, "FieldHQ", 16, 16);
        pad      = &test::addBuilding(sim.rules, "Pad", 4, 4);
        pad->Cost = 100;
        sim.rules.game.StartBuilding = hq;
        sim.world->createStructure(0, *hq, {64.0f, 64.0f}, true, 0);
    }
    AiContext context() { return AiContext{*sim.world, 0, 1, difficulty, persona}; }
    std::optional<glm::vec2> find(glm::vec2 centre, float inner, float outer, std::optional<glm::vec2> preferred,
                                  std::optional<glm::vec2> reach = std::nullopt,
                                  const std::optional<SiteRect>& reserved = std::nullopt) {
        AiContext c = context();
        return findBuildSite(c, *pad, centre, inner, outer, preferred, reach, reserved);
    }
};

TEST(BuildSiteGrid, OffsetsRunFromMinusOuterInStepsOfFourToTheLastNotAboveOuter) {
    struct Case {
        float     outer;
        glm::vec2 centre;
        glm::vec2 towards;   // the preferred point, from the centre
        glm::vec2 expected;  // the site, from the centre
    };
    const Case cases[] = {
        // outer 30: -30, -26 ... 26, 30 (0 is not on the grid; ties go to the lower row)
        {30.0f, {64.0f, 64.0f}, {100.0f, 0.0f}, {26.0f, -2.0f}},
        {30.0f, {64.0f, 64.0f}, {-100.0f, 0.0f}, {-26.0f, -2.0f}},
        {30.0f, {64.0f, 64.0f}, {0.0f, -100.0f}, {-2.0f, -26.0f}},
        {30.0f, {64.0f, 64.0f}, {0.0f, 100.0f}, {-2.0f, 26.0f}},
        // outer 31: -31, -27 ... 25, 29
        {31.0f, {65.0f, 65.0f}, {100.0f, 0.0f}, {29.0f, 1.0f}},
        {31.0f, {65.0f, 65.0f}, {-100.0f, 0.0f}, {-27.0f, 1.0f}},
        {31.0f, {65.0f, 65.0f}, {0.0f, 100.0f}, {1.0f, 29.0f}},
        {31.0f, {65.0f, 65.0f}, {0.0f, -100.0f}, {1.0f, -27.0f}},
    };
    for (const Case& c : cases) {
        SiteWorld w;
        const std::optional<glm::vec2> site = w.find(c.centre, 0.0f, c.outer, c.centre + c.towards);
        ASSERT_TRUE(site.has_value()) << c.outer << " " << c.towards.x << " " << c.towards.y;
        EXPECT_EQ(*site - c.centre, c.expected) << c.outer << " " << c.towards.x << " " << c.towards.y;
    }
}

TEST(BuildSiteGrid, TheRingBetweenTheRadiiAndTheReservedRectangle) {
    struct Case {
        const char*             name;
        float                   inner;
        float                   outer;
        std::optional<SiteRect> reserved;
        glm::vec2               expected;  // from the centre (64, 64 + 40), no preferred point
    };
    const Case cases[] = {
        {"the centre itself", 0.0f, 0.0f, std::nullopt, {0.0f, 0.0f}},
        {"nearest on the grid", 0.0f, 8.0f, std::nullopt, {0.0f, 0.0f}},
        // inner 5: the nearest offsets of length 5 or more are (-4, -4) and its mirrors; the lowest row wins
        {"inner radius", 5.0f, 8.0f, std::nullopt, {-4.0f, -4.0f}},
        // the reserved rectangle keeps the pad off the centre and the row below it
        {"reserved", 0.0f, 8.0f, SiteRect{{64.0f, 102.0f}, {4.0f, 2.0f}}, {0.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SiteWorld       w;
        const glm::vec2 centre(64.0f, 104.0f);
        const std::optional<glm::vec2> site = w.find(centre, c.inner, c.outer, std::nullopt, std::nullopt, c.reserved);
        ASSERT_TRUE(site.has_value()) << c.name;
        EXPECT_EQ(*site - centre, c.expected) << c.name;
    }
}

TEST(BuildSiteGrid, RadiiThatNameNoGridGiveNoSite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float inner;
        float outer;
        bool  found;
    };
    const Case cases[] = {
        {0.0f, -1.0f, false}, {0.0f, nan, false}, {0.0f, inf, false}, {0.0f, -inf, false},
        {nan, 20.0f, false},  {inf, 20.0f, false}, {-inf, 20.0f, true}, {0.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        SiteWorld w;
        EXPECT_EQ(w.find({64.0f, 104.0f}, c.inner, c.outer, std::nullopt).has_value(), c.found)
            << c.inner << " " << c.outer;
    }
    SiteWorld w;
    EXPECT_FALSE(w.find({nan, 64.0f}, 0.0f, 20.0f, std::nullopt).has_value());
    EXPECT_TRUE(w.sim.world->pendingCommands.empty());
}

TEST(BuildSiteReach, TheTrialFootprintLeavesTheGridAsItWas) {
    SiteWorld  w;
    NavGrid&   grid = w.sim.world->navGrid;
    const auto occupancy = grid.occupancy;
    const auto blocked   = grid.classes[MoveGround].blocked;
    const auto clearance = grid.classes[MoveGround].clearanceBlocked;
    const bool reached   = grid.canReach({10.0f, 10.0f}, {120.0f, 120.0f}, 4.0f, MoveGround);

    const std::optional<glm::vec2> withReach = w.find({64.0f, 64.0f}, 10.0f, 30.0f, glm::vec2(100.0f, 64.0f),
                                                      glm::vec2(10.0f, 10.0f));
    const std::optional<glm::vec2> without   = w.find({64.0f, 64.0f}, 10.0f, 30.0f, glm::vec2(100.0f, 64.0f));
    ASSERT_TRUE(withReach.has_value());
    EXPECT_EQ(withReach, without);  // open ground: the door side is reachable everywhere
    EXPECT_EQ(grid.occupancy, occupancy);
    EXPECT_EQ(grid.classes[MoveGround].blocked, blocked);
    EXPECT_EQ(grid.classes[MoveGround].clearanceBlocked, clearance);
    EXPECT_EQ(grid.canReach({10.0f, 10.0f}, {120.0f, 120.0f}, 4.0f, MoveGround), reached);
}

TEST(BuildSiteReach, ADoorSideWalledOffFromTheReachPointIsRefused) {
    SiteWorld w;
    NavGrid&  grid = w.sim.world->navGrid;
    // A closed ring of occupied cells round the reach point at (20, 20).
    for (float x = 8.0f; x <= 32.0f; x += 2.0f) {
        grid.addOccupancyRect({x, 8.0f}, {2.0f, 2.0f}, 1);
        grid.addOccupancyRect({x, 32.0f}, {2.0f, 2.0f}, 1);
        grid.addOccupancyRect({8.0f, x}, {2.0f, 2.0f}, 1);
        grid.addOccupancyRect({32.0f, x}, {2.0f, 2.0f}, 1);
    }
    ASSERT_FALSE(grid.canReach({20.0f, 20.0f}, {100.0f, 64.0f}, 4.0f, MoveGround));
    EXPECT_TRUE(w.find({64.0f, 64.0f}, 10.0f, 30.0f, glm::vec2(100.0f, 64.0f)).has_value());
    EXPECT_FALSE(w.find({64.0f, 64.0f}, 10.0f, 30.0f, glm::vec2(100.0f, 64.0f), glm::vec2(20.0f, 20.0f)).has_value());
}

TEST(BuildSiteShippedMap, AMapSizedRadiusOnKesselFindsWhatASmallOneFinds) {
    const Rules& rules = test::shippedRules();
    auto         world = std::make_unique<MatchWorld>(rules);
    MatchSpec    spec;
    spec.map = "Kessel";
    ASSERT_TRUE(stageMatchWorld(*world, spec));
    const BuildingDef* depot = rules.findBuilding("SupplyDepot");
    ASSERT_NE(depot, nullptr);

    // The supply pile nearest seat 0's start.
    const glm::vec2 start = world->starts[0];
    glm::vec2       pile(0.0f);
    float           nearest = std::numeric_limits<float>::max();
    world->registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile&) {
        const float d = std::hypot(t.x - start.x, t.z - start.y);
        if (d < nearest) {
            nearest = d;
            pile    = {t.x, t.z};
        }
    });
    ASSERT_LT(nearest, std::numeric_limits<float>::max());

    DifficultyValues difficulty;
    PersonaValues    persona;
    AiContext        context{*world, 0, 1, difficulty, persona};
    // Both radii are multiples of 4: the same grid.
    const std::optional<glm::vec2> small = findBuildSite(context, *depot, pile, 10.0f, 60.0f, std::nullopt, pile,
                                                         std::nullopt);
    const std::optional<glm::vec2> huge  = findBuildSite(context, *depot, pile, 10.0f, 1e6f, std::nullopt, pile,
                                                         std::nullopt);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(huge, small);
}


TEST(BuildSiteStagedMatch, ANewBaseFirstTakesADepotBySuppliesWhereTheWorldBuildsIt) {
    const Rules& rules = test::shippedRules();
    auto         world = std::make_unique<MatchWorld>(rules);
    MatchSpec    spec;
    spec.terrainSeed  = 5;
    spec.terrainCells = 128;
    ASSERT_TRUE(stageMatchWorld(*world, spec));
    world->seats[0].money = 5000;
    const BuildingDef* depot = rules.findBuilding("SupplyDepot");
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(world->countStructuresOfDef(0, depot, false), 0);

    DifficultyValues difficulty;
    PersonaValues    persona;
    EconomyPlanner   planner;
    Perception       perception;
    AiContext        context{*world, 0, 1, difficulty, persona};
    // A complete HQ and no depot by any supplies: the supplies are low.
    planner.think(context, perception, 5);
    std::vector<const BuildingDef*> placed;
    for (const Command& c : world->pendingCommands) {
        EXPECT_EQ(c.seat, 0);
        if (c.kind == CommandKind::PlaceBuilding) placed.push_back(c.building);
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front(), depot);

    // The world takes the order as it stands: the site is one it builds on.
    world->tick(kTickSeconds);
    EXPECT_EQ(world->countStructuresOfDef(0, depot, false), 1);
    EXPECT_EQ(world->seats[0].money, 5000 - depot->Cost);
}

}  // namespace bkn::build_site_test
