// Every place a shipped map names for play stands on dry ground in its built
// world: the starts, the supply caches, the town centres and where its roads meet.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/rules.h"
#include "world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

struct NamedPlace {
    std::string what;
    MapPoint    at;
};

// Where a segment of one road crosses one of another, or a road's end lies on another.
void addRoadMeetings(const std::vector<RoadPath>& roads, std::vector<NamedPlace>& places) {
    const auto add = [&](const std::string& what, MapPoint at) {
        for (const NamedPlace& place : places)
            if (place.what == what && std::abs(place.at.x - at.x) < 0.5f && std::abs(place.at.z - at.z) < 0.5f) return;
        places.push_back({what, at});
    };
    const auto cross = [](MapPoint a, MapPoint b, MapPoint c, MapPoint d, MapPoint& at) {
        const float rx = b.x - a.x, rz = b.z - a.z, sx = d.x - c.x, sz = d.z - c.z;
        const float denom = rx * sz - rz * sx;
        if (denom == 0.0f) return false;
        const float t = ((c.x - a.x) * sz - (c.z - a.z) * sx) / denom;
        const float u = ((c.x - a.x) * rz - (c.z - a.z) * rx) / denom;
        if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return false;
        at = {a.x + t * rx, a.z + t * rz};
        return true;
    };
    for (size_t i = 0; i < roads.size(); ++i)
        for (size_t j = i + 1; j < roads.size(); ++j) {
            const std::string what = "where roads " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " meet";
            const std::vector<MapPoint>& p = roads[i].points;
            const std::vector<MapPoint>& q = roads[j].points;
            for (size_t a = 0; a + 1 < p.size(); ++a)
                for (size_t c = 0; c + 1 < q.size(); ++c) {
                    MapPoint at;
                    if (cross(p[a], p[a + 1], q[c], q[c + 1], at)) add(what, at);
                }
            for (const MapPoint end : {p.front(), p.back()})
                if (!p.empty() && roads[j].distanceTo(end) < 1.0f) add(what, end);
            for (const MapPoint end : {q.front(), q.back()})
                if (!q.empty() && roads[i].distanceTo(end) < 1.0f) add(what, end);
        }
}

TEST(ShippedMaps, StartsCachesTownsAndRoadMeetingsStandOnDryGround) {
    const Rules& data = test::shippedRules();
    ASSERT_GT(data.maps.size(), 0u);
    for (const MapDef& map : data.maps) {
        SCOPED_TRACE(map.id);
        const std::unique_ptr<MatchWorld> world = test::buildForEditor(map);
        const Terrain&                    t     = world->terrain;

        std::vector<NamedPlace> places;
        for (size_t i = 0; i < map.starts.size(); ++i) places.push_back({"start " + std::to_string(i + 1), map.starts[i]});
        for (size_t i = 0; i < map.caches.size(); ++i)
            places.push_back({"supply cache " + std::to_string(i + 1), {map.caches[i].x, map.caches[i].z}});
        for (const MapTown& town : map.towns) places.push_back({"the centre of town " + town.name, {town.x, town.z}});
        addRoadMeetings(map.roadPaths, places);
        for (const NamedPlace& place : places) {
            // The sea stands at kNoWaterLevel wherever no lake or river stands higher.
            const float ground = t.groundHeightAt(place.at.x, place.at.z);
            const float water  = std::max(kNoWaterLevel, t.waterLevelAt(place.at.x, place.at.z));
            EXPECT_GT(ground, water) << place.what << " at (" << place.at.x << ", " << place.at.z << "): ground "
                                     << ground << " m under water at " << water << " m";
        }
    }
}

}  // namespace
}  // namespace bkn
