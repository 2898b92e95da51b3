// Trains on their lines: supply trains shuttling between stations and paying
// deliveries; mission trains step on their own.

#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/rules.h"

#include <algorithm>

namespace bkn {

namespace {

// The supply train's next stop: a station, or the turning point (station -1).
struct SupplyStop {
    int32_t station   = -1;
    float   remaining = 0.0f;  // metres ahead
};

// A station the train has not yet served on this run: past its last stop in the
// running direction, stations at the same spot counting in list order. A train
// halts up to 5 cm short of a station, so without this two stations at one spot
// (facing each other across the track) would hold it there for good.
bool pastLastSupplyStop(const MatchWorld& world, const Train& train, size_t station) {
    const int32_t last = train.lastStation;
    if (last < 0 || static_cast<size_t>(last) >= world.stations.size()) return true;
    const RailStation& previous = world.stations[static_cast<size_t>(last)];
    if (previous.line != train.line) return true;
    const float beyond = (world.stations[station].along - previous.along) * static_cast<float>(train.direction);
    return beyond > 0.0f || (beyond == 0.0f && station > static_cast<size_t>(last));
}

// The nearest station ahead on the train's line, short of the turning point and
// past the last one it stood at; the turning point when there is none.
SupplyStop nextSupplyStop(const MatchWorld& world, const Train& train, float trainLength) {
    const RailwaySettings& railway = world.rules.railway;
    const RailLine&        line    = world.railLines[static_cast<size_t>(train.line)];
    const float            dir     = static_cast<float>(train.direction);
    // The train turns with its far end EndGap short of the line's end.
    const float turnAt = train.direction > 0 ? line.length() - railway.EndGap - trainLength / 2.0f
                                             : railway.EndGap + trainLength / 2.0f;
    SupplyStop stop{.station = -1, .remaining = (turnAt - train.position) * dir};
    for (size_t s = 0; s < world.stations.size(); ++s) {
        const RailStation& station = world.stations[s];
        if (station.line != train.line || static_cast<int32_t>(s) == train.lastStation) continue;
        const float ahead = (station.along - train.position) * dir;
        // Short of the turning point, and the first of equally near stations.
        if (ahead >= 0.0f && ahead < stop.remaining && pastLastSupplyStop(world, train, s))
            stop = {.station = static_cast<int32_t>(s), .remaining = ahead};
    }
    return stop;
}

// Pays a stop's delivery to the seat holding the station's town, when one holds
// it uncontested.
void paySupplyDelivery(MatchWorld& world, const RailStation& station) {
    if (station.town >= world.towns.size()) return;  // the town was erased
    const Town& town = world.towns[static_cast<size_t>(station.town)];
    if (town.owner < 0 || town.owner >= kSeatCount || town.contested) return;
    const int32_t delivery = station.delivery >= 0 ? station.delivery : world.rules.railway.Delivery;
    if (delivery <= 0) return;
    SeatState&    seat   = world.seats[static_cast<size_t>(town.owner)];
    const int32_t amount = truncateToInt(static_cast<float>(delivery) * seat.incomeScale);
    seat.addMoney(amount);
    seat.earned += amount;
    MatchEvent event;
    event.kind     = EventDeliveryPaid;
    event.position = {town.centre.x, 0.0f, town.centre.y};
    event.owner    = town.owner;
    event.index    = static_cast<int32_t>(station.town);
    event.value    = -1;
    world.events.push_back(event);
}

}  // namespace

void MatchWorld::updateTrains(float dt) {
    const RailwaySettings& railway = rules.railway;
    // Every supply train is made of the [Railway] cars: one length for all.
    const float supplyLength = Train{}.length(railway);
    for (size_t i = 0; i < trains.size(); ++i) {
        Train& train           = trains[i];
        train.previousPosition = train.position;
        if (train.line < 0 || static_cast<size_t>(train.line) >= railLines.size()) continue;
        if (train.owner >= 0) {
            stepMissionTrain(train, dt);
            continue;
        }
        if (train.state == 3) continue;  // retired for a mission train
        if (train.wait > 0.0f) {
            train.wait = std::max(0.0f, train.wait - dt);
            continue;
        }
        const SupplyStop stop = nextSupplyStop(*this, train, supplyLength);
        if (!driveTrain(train, stop.remaining, railway, dt, true)) continue;
        train.wait        = std::max(0.0f, railway.Stop);
        train.lastStation = stop.station;
        if (stop.station < 0) {
            train.direction = -train.direction;
            continue;
        }
        paySupplyDelivery(*this, stations[static_cast<size_t>(stop.station)]);
    }
}

}  // namespace bkn
