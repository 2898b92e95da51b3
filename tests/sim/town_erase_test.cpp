// Taking a town zone out: the zone indices of the town buildings and the
// stations follow the zones that stay.

#include "sim_fixture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bkn
