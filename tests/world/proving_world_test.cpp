// The towns, trains and town buildings of Proving in a scripted match, run
// twice. Seat 0's tanks drive into Brookfield and take it; over the sixty
// checks from the capture on, the seat's money grows by the town's income at
// the seat's income scale and by nothing else, while the supply trains stop at
// the unowned stations and pay nobody. Then the seat is handed both station
// towns, and the trains' stops there pay it the stations' deliveries, each with
// its event. Meanwhile seat 1's tanks shell a building on the edge of Aldbury
// until it falls, and Aldbury's income drops with its worth. The seat's money
// follows the test's own ledger on every tick, and the two runs hash the same
// (towns, trains, bridges, town buildings, money) tick by tick.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/match_event.h"
#include "sim/town_records.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kWorldSeat        = 0;  // takes Brookfield, later holds the station towns
constexpr int32_t  kWorldShellSeat   = 1;  // shells Aldbury from outside its circle
constexpr int32_t  kWorldStartMoney  = 5000;
// Every share is exact in floats: 100 a minute pays 2.5 a check, 120 pays 3, a
// delivery of 150 pays 225 and one of 200 pays 300.
constexpr float    kWorldIncomeScale = 1.5f;
constexpr int32_t  kWorldTanks       = 3;     // a side
constexpr int32_t  kWorldCheckTicks  = 30;    // a town check once a second
constexpr int32_t  kWorldMinute      = 60;    // checks
constexpr uint64_t kWorldTickLimit   = 7200;  // four minutes; everything below happens in about two
// West of Brookfield, outside its circle and out of reach of the hostile
// pillbox and tank east of the town.
const glm::vec2    kWorldTankStart   = {330.0f, 240.0f};
const glm::vec2    kWorldTakePoint   = {440.0f, 240.0f};
constexpr float    kWorldStandOff    = 12.0f;  // m outside the town's circle, where the shelling tanks stand

// ---------------------------------------------------------------------------
// What a run records
// ---------------------------------------------------------------------------

struct TownsRun {
    bool                  ready           = false;  // the map, its towns, stations and the tank were found
    bool                  shellersOutside = false;  // every shelling tank outside every town circle
    std::vector<uint32_t> hashes;                   // one per tick
    std::string           firstMismatch;            // the first tick whose money disagrees with the ledger
    uint64_t              ticks = 0;

    // Brookfield
    int32_t   captureEvents    = 0;
    uint64_t  captureTick      = 0;
    int32_t   captureOwner     = -2;
    int32_t   captureValue     = -2;
    glm::vec3 capturePosition  = glm::vec3(-1.0f);
    int32_t   brookfieldIncome = 0;
    int64_t   minuteGrowth     = -1;  // seat money over the sixty checks from the capture on
    bool      minuteTaken      = false;
    int32_t   brookfieldOwner  = -2;  // at the end

    // Supply trains
    std::array<int32_t, 2> stopsUnowned = {};  // arrivals at each station while its town had no owner
    std::array<int32_t, 2> stopsOwned   = {};  // after the seat was handed the station towns
    std::array<int32_t, 2> deliveries   = {};  // delivery events for each station's town
    int32_t                eventsUnowned = 0;  // delivery events before the hand-over
    std::string            firstWrongDelivery;
    std::array<int32_t, 2> deliveryPaid = {};  // what one stop at each station pays the seat

    // The shelled building of Aldbury
    int32_t  building       = -1;
    float    buildingWorth  = 0.0f;
    int32_t  fallEvents     = 0;
    uint64_t fallTick       = 0;
    int64_t  shellImpacts   = 0;  // impacts of the shelling seat's shots
    int32_t  incomeBefore   = 0;
    int32_t  incomeAfter    = 0;
    float    startWorth     = 0.0f;
    float    worthAfter     = 0.0f;
    float    hitPointsAfter = 1.0f;
    int32_t  aldburyOwner   = -2;  // at the end
    int32_t  shellSeatMoney = -1;  // at the end
};

// Towns, trains, bridges, the town buildings' hit points and the seats' money.
uint32_t townsRunHash(const MatchWorld& world) {
    test::ByteHash h;
    for (const Town& t : world.towns) {
        h.value(t.owner);
        h.value(t.capturer);
        h.value(t.progress);
        h.value(t.incomeCarry);
        h.value(t.contested);
        h.value(t.income);
        h.value(t.remainingWorth);
    }
    for (const Train& t : world.trains) {
        h.value(t.position);
        h.value(t.speed);
        h.value(t.wait);
        h.value(t.lastStation);
        h.value(t.state);
        h.value(t.direction);
    }
    if (const BridgeState* bridges = world.registry.ctx().find<BridgeState>())
        for (const Bridge& b : bridges->bridges) {
            h.value(b.hitPoints);
            h.value(b.down);
            h.value(b.workProgress);
        }
    if (const CityState* city = world.registry.ctx().find<CityState>()) {
        h.list(city->hitPoints);
        h.list(city->fallen);
    }
    for (const SeatState& s : world.seats) {
        h.value(s.money);
        h.value(s.earned);
    }
    return h.h;
}

// Halves away from zero.
int32_t townsRoundIncome(double v) { return static_cast<int32_t>(std::lround(v)); }

// ---------------------------------------------------------------------------
// The match, driven tick by tick
// ---------------------------------------------------------------------------

class TownsMatch {
public:
    TownsMatch() : world_(std::make_unique<MatchWorld>(test::shippedRules())) {
        const Rules&  rules = test::shippedRules();
        const MapDef* map   = rules.findMap("Proving");
        tankDef_            = rules.findUnit("T72B");
        EXPECT_NE(map, nullptr);
        if (!map || !tankDef_) return;
        world_->playerCount = 2;
        buildMatchWorld(*world_, map->seed, false, map->widthCells, map);
    }

    void run(TownsRun& out) {
        if (!findPlaces(out)) return;
        out.ready = true;
        for (const int32_t seat : {kWorldSeat, kWorldShellSeat}) {
            world_->seats[static_cast<size_t>(seat)].money       = kWorldStartMoney;
            world_->seats[static_cast<size_t>(seat)].incomeScale = kWorldIncomeScale;
        }
        ledger_ = kWorldStartMoney;
        carry_.assign(world_->towns.size(), 0.0);
        raiseTanks(out);

        bool handedOver = false;
        while (world_->tickCount < kWorldTickLimit) {
            // The sixty checks from the capture on are done: hand the seat the station towns.
            if (out.captureTick != 0 && !handedOver &&
                world_->tickCount == out.captureTick + (kWorldMinute - 1) * kWorldCheckTicks) {
                out.minuteGrowth = static_cast<int64_t>(world_->seats[kWorldSeat].money) - moneyBeforeCapture_;
                out.minuteTaken  = true;
                for (const RailStation& s : world_->stations) world_->towns[s.town].owner = kWorldSeat;
                handedOver = true;
            }
            const bool stationsPaid = out.deliveries[0] > 0 && out.deliveries[1] > 0;
            if (handedOver && stationsPaid && out.fallEvents > 0) break;
            step(out, handedOver);
        }
        out.ticks           = world_->tickCount;
        out.aldburyOwner    = world_->towns[aldbury_].owner;
        out.brookfieldOwner = world_->towns[brookfield_].owner;
        out.shellSeatMoney  = world_->seats[kWorldShellSeat].money;
    }

private:
    std::unique_ptr<MatchWorld> world_;
    const UnitDef*              tankDef_            = nullptr;
    size_t                      brookfield_         = 0;
    size_t                      aldbury_            = 0;   // the first town with worth
    int32_t                     building_           = -1;  // the shelled building of that town
    int64_t                     ledger_             = 0;   // what the seat's money should be
    int64_t                     moneyBeforeCapture_ = 0;
    std::vector<double>         carry_;                    // per town: the ledger's unpaid income

    bool findPlaces(TownsRun& out) {
        if (world_->terrain.heights.empty() || world_->stations.size() != 2) return false;
        bool foundBrookfield = false, foundAldbury = false;
        for (size_t t = 0; t < world_->towns.size(); ++t) {
            if (world_->towns[t].name == "Brookfield") {
                brookfield_     = t;
                foundBrookfield = true;
            }
            if (!foundAldbury && world_->towns[t].startWorth > 0.0f) {
                aldbury_     = t;
                foundAldbury = true;
            }
        }
        if (!foundBrookfield || !foundAldbury) return false;
        for (const RailStation& s : world_->stations)
            if (s.line < 0 || s.town >= world_->towns.size()) return false;

        // The building of the town farthest from its centre: nothing of the town
        // stands between it and open ground outside the circle.
        const Town& town  = world_->towns[aldbury_];
        float       reach = -1.0f;
        for (size_t i = 0; i < world_->townOfBuilding.size() && i < world_->townBuildings.size(); ++i) {
            if (world_->townOfBuilding[i] != static_cast<int32_t>(aldbury_)) continue;
            const TownBuilding& b = world_->townBuildings[i];
            const float         d = glm::length(glm::vec2(b.x, b.z) - town.centre);
            if (d > reach) {
                reach     = d;
                building_ = static_cast<int32_t>(i);
            }
        }
        out.building      = building_;
        out.buildingWorth = building_ >= 0 ? townBuildingWorth(world_->townBuildings[static_cast<size_t>(building_)])
                                           : 0.0f;
        return building_ >= 0;
    }

    // Seat 0's tanks west of Brookfield, sent in; seat 1's just outside Aldbury's
    // circle beyond the building, ordered to attack it.
    void raiseTanks(TownsRun& out) {
        NavGrid&            grid = world_->navGrid;
        std::vector<Entity> takers, shellers;
        for (int32_t i = 0; i < kWorldTanks; ++i) {
            const glm::vec2 spot = kWorldTankStart + glm::vec2(0.0f, 10.0f * static_cast<float>(i - 1));
            takers.push_back(world_->createUnit(*tankDef_, kWorldSeat, grid.nearestPassable(spot, MoveGround), 0.0f));
        }
        const Town&         town = world_->towns[aldbury_];
        const TownBuilding& b    = world_->townBuildings[static_cast<size_t>(building_)];
        const glm::vec2     out1 = glm::normalize(glm::vec2(b.x, b.z) - town.centre);
        const glm::vec2     side(out1.y, -out1.x);
        out.shellersOutside = true;
        for (int32_t i = 0; i < kWorldTanks; ++i) {
            const glm::vec2 spot = town.centre + out1 * (town.radius + kWorldStandOff) +
                                   side * (10.0f * static_cast<float>(i - 1));
            const glm::vec2 at = grid.nearestPassable(spot, MoveGround);
            for (const Town& t : world_->towns)
                out.shellersOutside = out.shellersOutside && glm::length(at - t.centre) > t.radius;
            shellers.push_back(world_->createUnit(*tankDef_, kWorldShellSeat, at, 0.0f));
        }

        Command take;
        take.kind  = CommandKind::Move;
        take.seat  = kWorldSeat;
        take.units = takers;
        take.point = kWorldTakePoint;
        world_->pendingCommands.push_back(take);
        Command shell;
        shell.kind  = CommandKind::Attack;
        shell.seat  = kWorldShellSeat;
        shell.units = shellers;
        shell.city  = building_;
        world_->pendingCommands.push_back(shell);
    }

    // The station a supply train arrived at in the tick, -1 none.
    static int32_t arrivalStation(const Train& before, const Train& after) {
        const bool arrived = after.lastStation >= 0 && after.lastStation != before.lastStation;
        return arrived ? after.lastStation : -1;
    }

    void step(TownsRun& out, bool handedOver) {
        const std::vector<Train> trainsBefore = world_->trains;
        std::vector<int32_t>     incomes;
        for (const Town& t : world_->towns) incomes.push_back(t.income);
        const int32_t moneyBefore         = world_->seats[kWorldSeat].money;
        const int32_t aldburyIncomeBefore = world_->towns[aldbury_].income;

        world_->tick(kTickSeconds);

        const std::vector<Town>& towns = world_->towns;
        const SeatState&         seat  = world_->seats[kWorldSeat];

        // The ledger: the seat's uncontested towns at a check, then the stops.
        if (world_->tickCount % kWorldCheckTicks == 0)
            for (size_t t = 0; t < towns.size() && t < carry_.size(); ++t) {
                if (towns[t].owner != kWorldSeat || towns[t].contested) continue;
                carry_[t] += static_cast<double>(incomes[t]) / 60.0 * static_cast<double>(kWorldIncomeScale);
                const double whole = std::floor(carry_[t]);
                carry_[t] -= whole;
                ledger_ += static_cast<int64_t>(whole);
            }
        std::vector<int64_t> paidTowns;  // the town of every stop that pays, in train order
        for (size_t i = 0; i < world_->trains.size() && i < trainsBefore.size(); ++i) {
            const int32_t s = arrivalStation(trainsBefore[i], world_->trains[i]);
            if (s < 0 || static_cast<size_t>(s) >= world_->stations.size()) continue;
            const RailStation& station = world_->stations[static_cast<size_t>(s)];
            const Town&        town    = towns[station.town];
            if (s < 2) ++(town.owner < 0 ? out.stopsUnowned : out.stopsOwned)[static_cast<size_t>(s)];
            if (town.owner != kWorldSeat || town.contested) continue;
            const int32_t delivery = station.delivery >= 0 ? station.delivery : world_->rules.railway.Delivery;
            if (delivery <= 0) continue;
            const int64_t pay = static_cast<int64_t>(static_cast<double>(delivery) * kWorldIncomeScale);
            ledger_ += pay;
            if (s < 2) out.deliveryPaid[static_cast<size_t>(s)] = static_cast<int32_t>(pay);
            paidTowns.push_back(static_cast<int64_t>(station.town));
        }
        if (out.firstMismatch.empty() && seat.money != ledger_) {
            std::ostringstream what;
            what << "tick " << world_->tickCount << ": money " << seat.money << " (was " << moneyBefore
                 << ") against the ledger's " << ledger_;
            out.firstMismatch = what.str();
        }

        std::vector<int64_t> eventTowns;
        for (const MatchEvent& e : world_->events) {
            if (e.kind == EventTownCaptured && e.index == static_cast<int32_t>(brookfield_)) {
                if (++out.captureEvents == 1) {
                    out.captureTick      = world_->tickCount;
                    out.captureOwner     = e.owner;
                    out.captureValue     = e.value;
                    out.capturePosition  = e.position;
                    out.brookfieldIncome = incomes[brookfield_];
                    moneyBeforeCapture_  = moneyBefore;
                }
            } else if (e.kind == EventDeliveryPaid) {
                eventTowns.push_back(e.index);
                if (!handedOver) ++out.eventsUnowned;
                for (size_t s = 0; s < world_->stations.size() && s < 2; ++s)
                    if (static_cast<int64_t>(world_->stations[s].town) == e.index) ++out.deliveries[s];
                const bool inList = e.index >= 0 && static_cast<size_t>(e.index) < towns.size();
                const Town* town  = inList ? &towns[static_cast<size_t>(e.index)] : nullptr;
                const bool  right = town && e.owner == kWorldSeat && e.value == -1 && e.position.x == town->centre.x &&
                                   e.position.y == 0.0f && e.position.z == town->centre.y;
                if (!right && out.firstWrongDelivery.empty()) {
                    std::ostringstream what;
                    what << "tick " << world_->tickCount << ": a delivery event for town " << e.index << ", owner "
                         << e.owner << ", value " << e.value;
                    out.firstWrongDelivery = what.str();
                }
            } else if (e.kind == EventTownBuildingFell && e.subject == building_) {
                if (++out.fallEvents == 1) {
                    out.fallTick     = world_->tickCount;
                    out.incomeBefore = aldburyIncomeBefore;
                }
            } else if (e.kind == EventImpact && e.owner == kWorldShellSeat) {
                ++out.shellImpacts;
            }
        }
        if (eventTowns != paidTowns && out.firstWrongDelivery.empty()) {
            std::ostringstream what;
            what << "tick " << world_->tickCount << ": " << eventTowns.size() << " delivery events for "
                 << paidTowns.size() << " paying stops";
            out.firstWrongDelivery = what.str();
        }
        world_->events.clear();

        // Taken in the tick of the fall: later shells may bring down more of the town.
        if (out.fallEvents > 0 && out.fallTick == world_->tickCount) {
            const Town&      aldbury = towns[aldbury_];
            const CityState& city    = world_->registry.ctx().get<CityState>();
            out.incomeAfter          = aldbury.income;
            out.startWorth           = aldbury.startWorth;
            out.worthAfter           = aldbury.remainingWorth;
            out.hitPointsAfter       = city.hitPoints[static_cast<size_t>(building_)];
        }
        out.hashes.push_back(townsRunHash(*world_));
    }
};

TownsRun runTownsMatch() {
    TownsRun   run;
    TownsMatch match;
    match.run(run);
    return run;
}

TEST(ProvingWorld, TanksTakeBrookfieldTrainsPayTheStationsShellsLowerAldburyTheSameEveryRun) {
    const TownsRun first = runTownsMatch();
    ASSERT_TRUE(first.ready) << "Proving, Brookfield, a town with worth, the two stations or the T72B is missing";
    ASSERT_TRUE(first.shellersOutside) << "a shelling tank stands inside a town's circle";
    EXPECT_EQ(first.firstMismatch, "");

    // Brookfield is taken once, by the seat, from nobody, and pays 100 a minute at 1.5.
    ASSERT_EQ(first.captureEvents, 1) << "in " << first.ticks << " ticks";
    EXPECT_EQ(first.captureOwner, kWorldSeat);
    EXPECT_EQ(first.captureValue, -1);
    EXPECT_EQ(first.capturePosition, glm::vec3(450.0f, 0.0f, 230.0f));
    EXPECT_EQ(first.captureTick % kWorldCheckTicks, 0u);
    EXPECT_EQ(first.brookfieldIncome, 100);
    ASSERT_TRUE(first.minuteTaken);
    EXPECT_EQ(first.minuteGrowth, 150) << "the seat's money over the sixty checks from the capture on";
    EXPECT_EQ(first.brookfieldOwner, kWorldSeat);

    // Stops at unowned station towns pay nothing; once the seat holds them,
    // every stop pays it the station's delivery (150 by default, Aldbury
    // Station's own 200) at 1.5, with one event each.
    EXPECT_EQ(first.eventsUnowned, 0);
    EXPECT_GT(first.stopsUnowned[0] + first.stopsUnowned[1], 0);
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_GT(first.stopsOwned[s], 0) << "station " << s;
        EXPECT_EQ(first.deliveries[s], first.stopsOwned[s]) << "station " << s;
    }
    EXPECT_EQ(first.deliveryPaid[0], 225);
    EXPECT_EQ(first.deliveryPaid[1], 300);
    EXPECT_EQ(first.firstWrongDelivery, "");

    // The building falls to seat 1's shells, once; Aldbury keeps its owner (none)
    // and loses the building's worth and its share of the income.
    ASSERT_EQ(first.fallEvents, 1) << "falls of building " << first.building << " in " << first.ticks << " ticks";
    EXPECT_GT(first.shellImpacts, 0);
    EXPECT_LE(first.hitPointsAfter, 0.0f);
    EXPECT_EQ(first.incomeBefore, 150);
    EXPECT_NEAR(first.worthAfter, first.startWorth - first.buildingWorth, 1e-3f);
    EXPECT_EQ(first.incomeAfter, townsRoundIncome(150.0 * first.worthAfter / first.startWorth));
    EXPECT_LT(first.incomeAfter, first.incomeBefore);
    EXPECT_EQ(first.aldburyOwner, -1);
    EXPECT_EQ(first.shellSeatMoney, kWorldStartMoney);

    const TownsRun second = runTownsMatch();
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i)
        ASSERT_EQ(second.hashes[i], first.hashes[i]) << "the runs part on tick " << i + 1;
}

}  // namespace
}  // namespace bkn
