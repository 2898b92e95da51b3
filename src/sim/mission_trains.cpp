// Mission trains: sent to a station, they set their cargo down, take on the
// units ordered to entrain and leave the map with them.
//
// [SECTION] Placement beside a car
// [SECTION] Sending a mission train
// [SECTION] Mission train step
// [SECTION] Boarding

#include "sim/match_world.h"

#include "base/det_math.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/group_move.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace bkn {

namespace {

constexpr int32_t kMissionCoachCar  = 1;  // the locomotive is car 0
constexpr int32_t kMissionFirstFlat = 2;
constexpr float   kMissionTrackSide = 2.0f;  // a double track's rails either side of the line
// A leaving train runs until its last car is this far past the line's end.
constexpr float kMissionRunOff = 5.0f;
// Set-down places step outward in rows of three beside each car, facing away from the track.
constexpr float kMissionSetDownNear = 7.0f;
constexpr float kMissionSetDownStep = 2.5f;
constexpr float kMissionFacing      = 20.0f;
constexpr float kMissionBoardOffset = 4.0f;
constexpr float kMissionMinReach    = 2.0f;
// Ticks a unit walks under one move before it is sent to its boarding point again.
constexpr int32_t kMissionResendTicks = 45;

float missionSquaredDistance(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// The train's target station when it stands on the train's own line; null otherwise.
const RailStation* missionTargetOf(const MatchWorld& world, const Train& train) {
    if (train.targetStation < 0 || static_cast<size_t>(train.targetStation) >= world.stations.size()) return nullptr;
    const RailStation& station = world.stations[static_cast<size_t>(train.targetStation)];
    return station.line == train.line ? &station : nullptr;
}

const RailLine* missionLineOf(const MatchWorld& world, int32_t line) {
    return line >= 0 && static_cast<size_t>(line) < world.railLines.size() ? &world.railLines[static_cast<size_t>(line)]
                                                                           : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Placement beside a car
// ---------------------------------------------------------------------------

glm::vec2 MatchWorld::pointBesideCar(const Train& train, int32_t car, float offset) const {
    const RailLine* line = missionLineOf(*this, train.line);
    if (!line) return glm::vec2(0.0f);
    const auto [p, dir] = line->pointAt(train.carPosition(car, rules.railway));
    float platformSide  = 1.0f;
    if (train.targetStation >= 0 && static_cast<size_t>(train.targetStation) < stations.size()) {
        const RailStation& station = stations[static_cast<size_t>(train.targetStation)];
        if (const RailLine* own = missionLineOf(*this, station.line)) {
            const auto [at, along] = own->pointAt(station.along);
            const glm::vec2 toPlatform = station.platform - at;
            platformSide = toPlatform.x * along.y - toPlatform.y * along.x >= 0.0f ? 1.0f : -1.0f;
        }
    }
    const float sideways = platformSide * offset + train.side;
    return p + sideways * glm::vec2(dir.y, -dir.x);
}

// ---------------------------------------------------------------------------
// [SECTION] Sending a mission train
// ---------------------------------------------------------------------------

bool MatchWorld::spawnTrain(int32_t seat, glm::vec2 from, glm::vec2 to, int32_t flats, float standTime,
                            std::vector<TrainPassenger> cargo) {
    // A seat outside the eight would make a supply train of it, or units of no seat.
    if (seat < 0 || seat >= kSeatCount) return false;
    int32_t target = -1;
    float   best   = 0.0f;
    for (size_t s = 0; s < stations.size(); ++s) {
        if (!missionLineOf(*this, stations[s].line)) continue;
        const float d = missionSquaredDistance(stations[s].platform, to);
        if (target < 0 || d < best) {
            target = static_cast<int32_t>(s);
            best   = d;
        }
    }
    if (target < 0) return false;
    const RailStation& station = stations[static_cast<size_t>(target)];
    const RailLine&    line    = railLines[static_cast<size_t>(station.line)];

    float start = 0.0f;
    best        = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < line.points.size() && i < line.lengths.size(); ++i) {
        const float d = missionSquaredDistance(line.points[i], from);
        if (d < best) {
            best  = d;
            start = line.lengths[i];
        }
    }

    Train train;
    train.line             = station.line;
    train.position         = start;
    train.previousPosition = start;
    train.direction        = start <= station.along ? 1 : -1;
    train.side             = line.doubleTrack ? -kMissionTrackSide * static_cast<float>(train.direction) : 0.0f;
    train.owner            = seat;
    // Each flatcar is a car of its own; a mission asking for billions gets the most any train pulls.
    train.flats            = std::clamp(flats, 0, kMaxTrainFlats);
    train.targetStation    = target;
    train.standTime        = standTime > 0.0f ? standTime : 0.0f;  // NaN stands for no time
    train.cargo            = std::move(cargo);

    for (Train& other : trains)
        if (other.owner < 0 && other.line == station.line) other.state = 3;
    trains.push_back(std::move(train));
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Mission train step
// ---------------------------------------------------------------------------

namespace {

// The cargo comes off beside the coach (infantry) and the flatcars in turn,
// each unit on passable ground for its kind and facing away from the track.
void setDownMissionCargo(MatchWorld& world, Train& train) {
    std::vector<TrainPassenger> cargo = std::move(train.cargo);
    train.cargo.clear();
    // Units of no seat are never made.
    if (train.owner < 0 || train.owner >= kSeatCount) return;
    const int32_t lastFlat = std::max(train.flats - 1, 0);
    int32_t       vehicles = 0;
    const auto    wanted   = std::count_if(cargo.begin(), cargo.end(), [](const TrainPassenger& p) { return p.def; });
    int32_t       room     = world.missionUnitsAllowed(train.owner, static_cast<int32_t>(wanted));
    for (size_t i = 0; i < cargo.size(); ++i) {
        const TrainPassenger& passenger = cargo[i];
        if (!passenger.def) continue;
        const UnitDef& def = *passenger.def;
        const int32_t  car = def.Infantry ? kMissionCoachCar : kMissionFirstFlat + std::min(vehicles, lastFlat);
        if (!def.Infantry) ++vehicles;
        // The registry's bound and the seat's ceiling hold for every unit a mission makes: the passenger is dropped.
        if (world.registry.aliveCount() >= kMaxLiveEntities || room <= 0) continue;
        --room;
        const float     offset = kMissionSetDownNear + kMissionSetDownStep * static_cast<float>(i % 3);
        const glm::vec2 at     = world.navGrid.nearestPassable(world.pointBesideCar(train, car, offset), def.moveClass());
        const glm::vec2 facing = world.pointBesideCar(train, car, kMissionFacing) - at;
        const Entity    e      = world.createUnit(def, train.owner, at, detAtan2(facing.x, facing.y));
        if (!std::isnan(passenger.health)) world.registry.get<Health>(e).hp = passenger.health;
        if (passenger.tag >= 0) world.registry.emplaceOrReplace<ScriptTag>(e, passenger.tag);
        world.markMissionMade(e);
    }
}

}  // namespace

void MatchWorld::stepMissionTrain(Train& train, float dt) {
    if (train.state == 3) return;
    if (train.state == 1) {
        train.wait = std::max(train.wait - dt, 0.0f);
        if (train.wait <= 0.0f) train.state = 2;
        return;
    }
    const RailLine* line = missionLineOf(*this, train.line);
    if (!line) return;
    const RailwaySettings& railway = rules.railway;
    const float            forward = static_cast<float>(train.direction);
    if (train.state == 0) {
        const RailStation* station = missionTargetOf(*this, train);
        if (!station) return;
        if (!driveTrain(train, (station->along - train.position) * forward, railway, dt, true)) return;
        train.wait  = train.standTime;
        train.state = 1;
        setDownMissionCargo(*this, train);
        return;
    }
    if (train.state != 2) return;
    const float beyond = train.length(railway) / 2.0f + kMissionRunOff;
    const float end    = train.direction > 0 ? line->length() + beyond : -beyond;
    if (driveTrain(train, (end - train.position) * forward, railway, dt, false)) train.state = 3;
}

// ---------------------------------------------------------------------------
// [SECTION] Boarding
// ---------------------------------------------------------------------------

void MatchWorld::updateEntraining() {
    const RailwaySettings& railway = rules.railway;
    const float            reach   = std::max(railway.BoardReach, kMissionMinReach);
    const int32_t          seats   = std::max(railway.CoachSeats, 0);
    std::vector<Entity>    boarded;  // destroyed once the pass is over
    registry.view<Transform, EntrainOrder, Owner, Unit>().each(
        [&](Entity e, Transform& t, EntrainOrder& order, Owner& owner, Unit& u) {
            const bool known = order.train >= 0 && static_cast<size_t>(order.train) < trains.size();
            if (!known || !u.def) {
                registry.remove<EntrainOrder>(e);
                return;
            }
            Train& train = trains[static_cast<size_t>(order.train)];
            if (train.owner != owner.seat || train.state != 1) {
                registry.remove<EntrainOrder>(e);
                return;
            }
            int32_t infantry = 0, vehicles = 0;
            for (const TrainPassenger& p : train.aboard) {
                if (!p.def) continue;
                if (p.def->Infantry)
                    ++infantry;
                else
                    ++vehicles;
            }
            const bool isInfantry = u.def->Infantry;
            if (isInfantry ? infantry >= seats : vehicles >= train.flats) return;  // waits for room

            const int32_t   car   = isInfantry ? kMissionCoachCar : kMissionFirstFlat + vehicles;
            const glm::vec2 point = pointBesideCar(train, car, kMissionBoardOffset);
            if (missionSquaredDistance({t.x, t.z}, point) <= reach * reach) {
                const Health*    health = registry.tryGet<Health>(e);
                const ScriptTag* tag    = registry.tryGet<ScriptTag>(e);
                train.aboard.push_back({u.def, health ? health->hp : u.def->MaxHealth, tag ? tag->tag : -1});
                if (const Cargo* carried = registry.tryGet<Cargo>(e))
                    for (const CargoItem& item : carried->items) train.aboard.push_back({item.def, item.hp, item.tag});
                boarded.push_back(e);
                return;
            }
            if (registry.allOf<MoveOrder>(e) && ++order.ticks < kMissionResendTicks) return;
            order.ticks        = 0;
            const Entity unit[] = {e};
            issueGroupMove(registry, navGrid, unit, navGrid.nearestPassable(point, u.def->moveClass()), false,
                           FormationKind::Block);
        });
    for (const Entity e : boarded) {
        registry.remove<Selected>(e);
        registry.destroy(e);
    }
}

}  // namespace bkn
