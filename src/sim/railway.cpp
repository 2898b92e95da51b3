// The railway built with the world: rail lines along the railway roads, the
// map's stations beside them as towns of their own, and the supply trains;
// the cars of a train and where they stand along its line.

#include "sim/match_world.h"

#include "base/det_math.h"
#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "sim/railway.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Floor for the divisor in pointAt: two samples on the same spot would otherwise divide by zero.
constexpr float kMinRailSegment = 0.0001f;
constexpr float kDirectionNudge = 0.000001f;  // keeps a zero-length segment's direction defined
constexpr float kMinTrainLength = 1.0f;
// Double tracks lie 2 m either side of the line; a platform stands beyond the outer rail.
constexpr float kTrackOffset = 2.0f;
constexpr float kMinTrainSpeed = 0.5f;   // m/s: no train creeps slower
constexpr float kMinTrainAccel = 0.05f;  // m/s^2
constexpr float kArrivalGap    = 0.05f;  // m left that count as arrived

// The cars end to end with a coupling gap between neighbours, at least 1 m.
float carsLength(const std::vector<TrainCar>& cars, float coupling) {
    float length = 0.0f;
    // The first car adds no gap, so n cars have n - 1 couplings: cars of 10, 8 and 8 m with a 1 m
    // coupling make 28 m.
    for (size_t i = 0; i < cars.size(); ++i) length += cars[i].length + (i > 0 ? coupling : 0.0f);
    return std::max(length, kMinTrainLength);
}

float supplyTrainLength(const RailwaySettings& railway) { return carsLength(railway.cars, railway.Coupling); }

}  // namespace

std::vector<TrainCar> trainCarList(const Train& train, const RailwaySettings& railway) {
    if (train.owner < 0) return railway.cars;
    std::vector<TrainCar> cars = {railway.MissionLoco, railway.MissionCoach};
    // A train handed more flatcars than any mission sends stops at the limit.
    const int32_t flats = std::min(train.flats, kMaxTrainFlats);
    // A zero or negative flats count adds nothing, leaving just the locomotive and the coach.
    for (int32_t i = 0; i < flats; ++i) cars.push_back(railway.MissionFlat);
    return cars;
}

// The overloads without settings read the global rules(), while buildRailways reads the world's
// own rules member; lengths agree only while both hold the same railway settings.
std::vector<TrainCar> trainCarList(const Train& train) { return trainCarList(train, rules().railway); }

float Train::length(const RailwaySettings& railway) const {
    return carsLength(trainCarList(*this, railway), railway.Coupling);
}

float Train::length() const { return length(rules().railway); }

float Train::carPosition(int32_t car, const RailwaySettings& railway) const {
    const std::vector<TrainCar> cars = trainCarList(*this, railway);
    // A negative index also falls back to the train's middle.
    if (car < 0 || static_cast<size_t>(car) >= cars.size()) return position;
    float before = 0.0f;  // the cars ahead of this one with their couplings
    for (int32_t i = 0; i < car; ++i) before += cars[static_cast<size_t>(i)].length + railway.Coupling;
    const float own    = cars[static_cast<size_t>(car)].length;
    // Offset of the car's middle from the train's middle, positive towards the front. With cars of
    // 10, 8 and 8 m and a 1 m coupling, half the length is 14, giving 9, -1 and -10.
    const float offset = carsLength(cars, railway.Coupling) / 2.0f - before - own / 2.0f;
    // A supply train keeps its first car towards the line's end whichever way it runs.
    const float sign = owner >= 0 ? static_cast<float>(direction) : 1.0f;
    // With an offset of 9 at position 100, a mission train running backwards has its locomotive at
    // 91; a supply train's first car is at 109 in either direction.
    return position + offset * sign;
}

float Train::carPosition(int32_t car) const { return carPosition(car, rules().railway); }

bool driveTrain(Train& train, float remaining, const RailwaySettings& railway, float dt, bool brake) {
    // A stop already passed counts as zero metres left, so the train arrives at once instead of
    // reversing.
    const float left     = std::max(0.0f, remaining);
    // The floors keep a train moving under zero or negative settings, and a positive accel keeps
    // the square root below defined.
    const float topSpeed = std::max(railway.Speed, kMinTrainSpeed);
    const float accel    = std::max(railway.Accel, kMinTrainAccel);
    // The speed from which the train still stops within what is left.
    const float stopping = brake ? std::max(kMinTrainSpeed, std::sqrt(2.0f * accel * left)) : topSpeed;
    // Only speeding up is limited by accel; the stopping cap applies at once. With accel 0.5 and
    // 16 m left the cap is sqrt(2 * 0.5 * 16) = 4 m/s.
    train.speed          = std::min({train.speed + accel * dt, topSpeed, stopping});
    // Capping the step at what is left keeps the train from running past its stop, however long
    // the tick.
    const float step     = std::min(left, train.speed * dt);
    train.position += step * static_cast<float>(train.direction);
    if (left - step >= kArrivalGap) return false;
    // Arrival clears the speed even without braking. The position is not snapped, so the train may
    // stand just under 0.05 m short.
    train.speed = 0.0f;
    return true;
}

// The side offset is taken across the line's own direction, not the train's, so a given side means
// the same track for both directions. A train without a valid line gets the ground point at the
// world origin.
glm::vec3 MatchWorld::pointBesideTrain(const Train& train, float distance) const {
    glm::vec2 point(0.0f);
    if (train.line >= 0 && static_cast<size_t>(train.line) < railLines.size()) {
        const auto [p, dir] = railLines[static_cast<size_t>(train.line)].pointAt(distance);
        point               = p + train.side * glm::vec2(dir.y, -dir.x);
    }
    return {point.x, terrain.heightAt(point.x, point.y), point.y};
}

std::pair<glm::vec2, glm::vec2> RailLine::pointAt(float distance) const {
    if (points.empty()) return {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
    if (points.size() == 1) return {points[0], glm::vec2(1.0f, 0.0f)};
    // lengths must run parallel to points: the search below indexes both with the same i.
    const float d    = std::clamp(distance, 0.0f, length());
    // Finds the segment holding d, stopping at the last one so that i + 1 stays valid. With
    // lengths 0, 2, 4, 5, d = 3 gives i = 1 and t = 0.5, while d = 5 gives i = 2 and t = 1.
    size_t      i    = 0;
    while (i + 2 < points.size() && !(lengths[i + 1] > d)) ++i;
    const float     t   = (d - lengths[i]) / std::max(lengths[i + 1] - lengths[i], kMinRailSegment);
    const glm::vec2 a   = points[i], b = points[i + 1];
    glm::vec2       dir = b - a + glm::vec2(kDirectionNudge);
    dir /= std::sqrt(dir.x * dir.x + dir.y * dir.y);
    return {a + (b - a) * t, dir};
}

// Can run again on a built world. The order matters: stations search the finished lines, and
// trains need the line lengths.
void MatchWorld::buildRailways(const MapDef* map) {
    const RailwaySettings& railway = rules.railway;
    // The towns of the stations from an earlier build go with their stations;
    // the buildings' town indices follow the towns that stay.
    std::vector<int32_t> newIndex(towns.size(), -1);
    // Compacts the towns in place, keeping their order. For towns A, station, B the new indices
    // are 0, -1, 1, so a building of B moves from 2 to 1 and one of the station's town gets -1.
    size_t               kept = 0;
    for (size_t t = 0; t < towns.size(); ++t) {
        if (towns[t].fromStation) continue;
        newIndex[t] = static_cast<int32_t>(kept);
        if (kept != t) towns[kept] = std::move(towns[t]);
        ++kept;
    }
    towns.resize(kept);
    for (int32_t& t : townOfBuilding)
        if (t >= 0 && static_cast<size_t>(t) < newIndex.size()) t = newIndex[static_cast<size_t>(t)];
    // Stations and trains hold indices into railLines, so the three lists are emptied together.
    railLines.clear();
    stations.clear();
    trains.clear();

    for (size_t r = 0; r < roads.size(); ++r) {
        const RoadPath& road = roads[r];
        if (!road.isRail()) continue;
        const std::vector<MapPoint> resampled = resamplePolyline(road.points, kRoadSampleStep);
        if (resampled.size() < 2) continue;
        RailLine line;
        // Skipped roads make line and road indices differ, hence the stored road index.
        line.road        = static_cast<int32_t>(r);
        line.lengths     = cumulativeLengths(resampled);
        line.doubleTrack = road.kind != RoadKind::Rail;
        line.points.reserve(resampled.size());
        for (const MapPoint& p : resampled) line.points.emplace_back(p.x, p.z);
        railLines.push_back(std::move(line));
    }

    if (map) {
        for (const MapStation& s : map->stations) {
            const glm::vec2 site(s.x, s.z);
            RailStation     station;
            station.site     = site;
            station.delivery = s.delivery;
            // Starting at the reach leaves line at -1 for a site that far or farther from every
            // sample; on a tie the earlier sample wins.
            float best       = railway.StationReach;
            for (size_t l = 0; l < railLines.size(); ++l) {
                for (size_t i = 0; i < railLines[l].points.size(); ++i) {
                    const glm::vec2 d    = railLines[l].points[i] - site;
                    const float     dist = std::sqrt(d.x * d.x + d.y * d.y);
                    if (dist < best) {
                        best          = dist;
                        station.line  = static_cast<int32_t>(l);
                        station.along = railLines[l].lengths[i];
                    }
                }
            }
            Town town;
            town.name        = s.name;
            town.centre      = site;
            town.radius      = railway.StationRadius;
            town.income      = s.income;
            town.fromStation = true;
            if (station.line >= 0) {
                const RailLine& line      = railLines[static_cast<size_t>(station.line)];
                const auto [p, dir]       = line.pointAt(station.along);
                const glm::vec2 n(dir.y, -dir.x);
                const glm::vec2 toSite    = site - p;
                // Picks the side of the line the site lies on; a site exactly on the line takes
                // the positive side.
                const float     sideSign  = toSite.x * n.x + toSite.y * n.y >= 0.0f ? 1.0f : -1.0f;
                const float     edge      = railway.PlatformEdge + (line.doubleTrack ? kTrackOffset : 0.0f);
                station.platform          = p + sideSign * n * (edge + railway.StationDepth / 2.0f);
                // Both arguments change sign with the side, so platforms on opposite sides face
                // half a turn apart.
                station.platformYaw       = detAtan2(-sideSign * dir.y, sideSign * dir.x);
                town.centre               = p + sideSign * n * (edge + kTrackOffset);
            }
            // Must be read before the push, when the size is the index the new town will get.
            station.town = towns.size();
            towns.push_back(std::move(town));
            stations.push_back(station);
        }
    }

    // Lines and stations stay without trains; going on would place empty trains of the 1 m minimum
    // length.
    if (railway.cars.empty()) return;
    const float length = supplyTrainLength(railway);
    for (size_t l = 0; l < railLines.size(); ++l) {
        const RailLine& line = railLines[l];
        if (line.length() < std::max(2.0f * length, railway.MinLine)) continue;
        Train forward;
        forward.line             = static_cast<int32_t>(l);
        // position is the train's middle: a 28 m train with an EndGap of 5 starts at 19, its rear
        // 5 m from the line's start. On a 200 m line the backward train starts at 181.
        forward.position         = length / 2.0f + railway.EndGap;
        forward.previousPosition = forward.position;
        forward.direction        = 1;
        forward.side             = line.doubleTrack ? -kTrackOffset : 0.0f;
        trains.push_back(forward);
        if (!line.doubleTrack) continue;
        Train backward            = forward;
        backward.position         = line.length() - length / 2.0f - railway.EndGap;
        backward.previousPosition = backward.position;
        backward.direction        = -1;
        backward.side             = kTrackOffset;
        // The forward train keeps a wait of 0, so the pair does not start with equal waits.
        backward.wait             = railway.Stop / 2.0f;
        trains.push_back(backward);
    }
}

}  // namespace bkn
