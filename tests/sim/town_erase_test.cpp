// Taking a town zone out: the zone indices of the town buildings and the
// stations follow the zones that stay, and a building of the zone that went
// lowers no other zone when it falls.

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

std::vector<std::string> zoneNames(const MatchWorld& world) {
    std::vector<std::string> names;
    for (const Town& town : world.towns) names.push_back(town.name);
    return names;
}

TEST(TownErase, IndicesFollowTheZonesThatStay) {
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    world.towns          = {Town{.name = "Ashby"}, Town{.name = "Brent"}, Town{.name = "Crowle"}, Town{.name = "Halt"}};
    world.townOfBuilding = {0, 1, 2, -1, 3, 1};
    world.stations.resize(3);
    world.stations[0].town = 3;
    world.stations[1].town = 1;
    world.stations[2].town = 0;

    world.eraseTown(1);
    EXPECT_EQ(zoneNames(world), (std::vector<std::string>{"Ashby", "Crowle", "Halt"}));
    EXPECT_EQ(world.townOfBuilding, (std::vector<int32_t>{0, -1, 1, -1, 2, -1}));
    EXPECT_EQ(world.stations[0].town, 2u);
    EXPECT_GE(world.stations[1].town, world.towns.size()) << "its own zone went: it names none";
    EXPECT_EQ(world.stations[2].town, 0u);

    world.eraseTown(3);  // past the end: nothing happens
    EXPECT_EQ(world.towns.size(), 3u);
    EXPECT_EQ(world.townOfBuilding, (std::vector<int32_t>{0, -1, 1, -1, 2, -1}));
}

TEST(TownErase, BuildingsOfTheErasedZoneBelongToNone) {
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string              name;
        size_t                   erase;
        std::vector<int32_t>     before;
        std::vector<int32_t>     after;
        std::vector<std::string> names;
    };
    // Three zones A, B, C.
    const std::vector<Case> cases = {
        {"the first", 0, {0, 1, 2, -1}, {-1, 0, 1, -1}, {"B", "C"}},
        {"the middle", 1, {0, 1, 2, 1}, {0, -1, 1, -1}, {"A", "C"}},
        {"the last", 2, {2, 0, 2, 1}, {-1, 0, -1, 1}, {"A", "B"}},
        {"past the end", 3, {0, 1, 2}, {0, 1, 2}, {"A", "B", "C"}},
        {"far past the end", std::numeric_limits<size_t>::max(), {0, 1, 2}, {0, 1, 2}, {"A", "B", "C"}},
        {"entries already past the zones drop by one", 0, {3, 7, kMaxInt, -5}, {2, 6, kMaxInt - 1, -5}, {"B", "C"}},
        {"no buildings", 1, {}, {}, {"A", "C"}},
    };
    for (const Case& c : cases) {
        test::SimWorld sim;
        MatchWorld&    world = *sim.world;
        world.towns          = {Town{.name = "A"}, Town{.name = "B"}, Town{.name = "C"}};
        world.townOfBuilding = c.before;
        world.eraseTown(c.erase);
        EXPECT_EQ(world.townOfBuilding, c.after) << c.name;
        EXPECT_EQ(zoneNames(world), c.names) << c.name;
    }

    // Erasing a zone, then shooting down each of its buildings: the zone that
    // takes its place, or none past the end, keeps its worth and income.
    struct Fall {
        std::string        name;
        size_t             erase;
        size_t             building;  // falls after the erase
        std::vector<float> worths;    // of the zones that stay, afterwards
    };
    const std::vector<Fall> falls = {
        {"a building of the erased first zone", 0, 0, {4.0f, 4.0f}},
        {"a building of the erased last zone", 2, 2, {4.0f, 4.0f}},
        {"a building of a zone that stays", 0, 1, {3.0f, 4.0f}},
    };
    for (const Fall& f : falls) {
        test::SimWorld sim;
        MatchWorld&    world = *sim.world;
        TownBuildings  layout;
        for (int32_t i = 0; i < 3; ++i) {
            TownBuilding b;
            b.x = 10.0f + 12.0f * static_cast<float>(i), b.z = 20.0f, b.width = 10.0f, b.depth = 10.0f;
            layout.buildings.push_back(b);
        }
        world.storeTownBuildings(layout, false);
        for (const char* name : {"A", "B", "C"})
            world.towns.push_back(Town{.name = name, .income = 120, .baseIncome = 120, .remainingWorth = 4.0f,
                                       .startWorth = 4.0f});
        world.townOfBuilding = {0, 1, 2};
        world.eraseTown(f.erase);

        CityState& city = *world.registry.ctx().find<CityState>();
        city.hitPoints[f.building] = 0.0f;
        city.fallen                = {static_cast<int32_t>(f.building)};
        world.updateTownBuildings();
        std::vector<float> worths;
        for (const Town& town : world.towns) worths.push_back(town.remainingWorth);
        EXPECT_EQ(worths, f.worths) << f.name;
        EXPECT_EQ(world.events.size(), 1u) << f.name << ": it still falls";
    }
}

}  // namespace
}  // namespace bkn
