// One seat's economy on Proving, run twice. Beside the map's supply depot an
// engineer truck builds a power plant and a vehicle works placed by
// PlaceBuilding; the depot makes two supply trucks that haul from the caches;
// the works makes a tank and is sold, damaged, with a second tank queued. The
// seat's money equals the test's own ledger (start, costs, deliveries, the
// sale's refund) on every tick and never falls below 0, what the caches lost
// is what the trucks carry or delivered, and the two runs hash the same tick by
// tick.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/match_record.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kLedgerSeat        = 0;
constexpr int32_t  kLedgerStartMoney  = 10000;
constexpr float    kLedgerIncomeScale = 1.25f;   // a delivery of 500 pays 625: the scale must be applied
constexpr uint64_t kLedgerTickLimit   = 4800;    // 160 s: everything below happens in about 80 s
constexpr uint64_t kLedgerSaleDelay   = 60;      // ticks between queueing the second tank and the sale
constexpr float    kLedgerSaleHealth  = 0.7f;    // the works is sold at 70 % of its hit points
constexpr uint64_t kLedgerAfterSale   = 30;      // ticks run on after the sale and the deliveries

// ---------------------------------------------------------------------------
// What the run checks and hashes
// ---------------------------------------------------------------------------

struct LedgerRun {
    bool                  ready = false;          // the map, its depot and every definition were found
    std::vector<uint32_t> hashes;                 // one per tick
    std::string           firstMismatch;          // the first tick whose money, earned or caches disagree
    int32_t               lowestMoney     = kLedgerStartMoney;
    bool                  powerPlaced     = false;  // a site of the definition appeared in the command's tick
    bool                  worksPlaced     = false;
    bool                  sitesWhereAsked = false;  // both at the commands' points
    bool                  powerDone       = false;  // finished, with its completion event
    bool                  worksDone       = false;
    int32_t               trucksMade      = 0;      // unit-ready events of the seat
    int32_t               tanksMade       = 0;
    std::vector<int32_t>  deliveriesPerTruck;       // in the order the trucks were made
    int32_t               powerMadeBeforeSale = 0;
    int32_t               powerUsedBeforeSale = 0;
    int32_t               powerUsedAfterSale  = -1;
    bool                  sold                = false;
    int32_t               expectedRefund      = -1;
    int32_t               soldEventValue      = -1;     // the sale event's refund
    bool                  soldEventSubject    = false;  // the event names the works
    bool                  worksGone           = false;
    bool                  cellsAsBefore       = false;  // the works' cells free again after the sale
    uint64_t              ticks               = 0;
};

// Money, earnings and power of every seat, queues, sites, builders, cargo,
// harvesters, caches, and the position and health of everything that has them.
uint32_t ledgerWorldHash(MatchWorld& world) {
    test::ByteHash h;
    for (const SeatState& s : world.seats) {
        h.value(s.money);
        h.value(s.earned);
        h.value(s.powerMade);
        h.value(s.powerUsed);
    }
    Registry& registry = world.registry;
    registry.view<ProductionQueue>().each([&](Entity e, ProductionQueue& q) {
        h.value(e);
        h.value(q.progress);
        h.value(q.queue.size());
        for (const UnitDef* def : q.queue) h.text(def ? def->id : std::string());
    });
    registry.view<Construction>().each([&](Entity e, Construction& c) {
        h.value(e);
        h.value(c.progress);
        h.value(c.builder);
    });
    registry.view<Builder>().each([&](Entity e, Builder& b) {
        h.value(e);
        h.value(b.site);
        h.value(b.repairTarget);
        h.value(b.working);
        h.value(b.autoRepair);
    });
    registry.view<Cargo>().each([&](Entity e, Cargo& c) {
        h.value(e);
        h.value(c.unload);
        h.value(c.items.size());
        for (const CargoItem& item : c.items) {
            h.text(item.def ? item.def->id : std::string());
            h.value(item.hp);
            h.value(item.tag);
        }
    });
    registry.view<Harvester>().each([&](Entity e, Harvester& v) {
        h.value(e);
        h.value(v.pile);
        h.value(v.load);
        h.value(v.timer);
        h.value(v.attempts);
        h.value(v.avoidPile);
        h.value(v.avoidUntil);
        h.value(v.spotTarget);
        h.value(v.spotIndex);
    });
    registry.view<SupplyPile>().each([&](Entity e, SupplyPile& p) {
        h.value(e);
        h.value(p.amount);
    });
    registry.view<Transform>().each([&](Entity e, Transform& t) {
        h.value(e);
        h.value(t);
        if (const Health* health = registry.tryGet<Health>(e)) h.value(*health);
    });
    return h.h;
}

// The refund of a finished structure's sale: its cost times the refund share
// times its health fraction in 32-bit floats, rounded down, and every queued
// unit's full cost.
int32_t ledgerSaleValue(const BuildingDef& def, float refundShare, const Health& health, int32_t queuedCost) {
    const float fraction = std::clamp(health.hp / health.maxHp, 0.0f, 1.0f);
    const float share    = static_cast<float>(def.Cost) * refundShare * fraction;
    return static_cast<int32_t>(std::floor(share)) + queuedCost;
}

// ---------------------------------------------------------------------------
// The seat's economy, driven tick by tick
// ---------------------------------------------------------------------------

class LedgerMatch {
public:
    LedgerMatch() : world_(std::make_unique<MatchWorld>(test::shippedRules())) {
        const Rules&  data = test::shippedRules();
        const MapDef* map  = data.findMap("Proving");
        powerDef_          = data.findBuilding("PowerPlant");
        worksDef_          = data.findBuilding("VehicleWorks");
        depotDef_          = data.findBuilding("SupplyDepot");
        engineerDef_       = data.findUnit("EngineerTruck");
        truckDef_          = data.findUnit("SupplyTruck");
        tankDef_           = data.findUnit("T72B");
        faction_           = data.findFaction("RedDirectorate");  // the T72B's faction
        EXPECT_NE(map, nullptr);
        if (!map || !powerDef_ || !worksDef_ || !depotDef_ || !engineerDef_ || !truckDef_ || !tankDef_ || !faction_)
            return;
        world_->playerCount = 2;
        buildMatchWorld(*world_, map->seed, false, map->widthCells, map);
        world_->registry.view<Building, Owner>().each([&](Entity e, Building& b, Owner& o) {
            if (b.def == depotDef_ && o.seat == kLedgerSeat) depot_ = e;
        });
    }

    void run(LedgerRun& out) {
        Registry& registry = world_->registry;
        if (depot_ == kNullEntity) return;
        out.ready = true;

        SeatState& seat = world_->seats[kLedgerSeat];
        seat.money       = kLedgerStartMoney;
        seat.faction     = faction_;
        seat.incomeScale = kLedgerIncomeScale;
        ledger_          = kLedgerStartMoney;
        registry.view<SupplyPile>().each([&](Entity e, SupplyPile& p) { cachesAtStart_.push_back({e, p.amount}); });

        const Transform& depotAt = registry.get<Transform>(depot_);
        const glm::vec2  truckAt = world_->navGrid.nearestPassable(doorPoint(depotAt, *depotDef_, 12.0f), MoveGround);
        world_->createUnit(*engineerDef_, kLedgerSeat, truckAt, 0.0f);

        // Tick 1: a power plant and two supply trucks.
        const glm::vec2 powerAt = placeFor(*powerDef_);
        world_->pendingCommands.push_back(placeCommand(*powerDef_, powerAt));
        world_->pendingCommands.push_back(queueCommand(*truckDef_));
        world_->pendingCommands.push_back(queueCommand(*truckDef_));
        ledger_ -= powerDef_->Cost + 2 * truckDef_->Cost;
        step(out);
        out.powerPlaced = siteOf(*powerDef_) != kNullEntity;
        power_          = siteOf(*powerDef_);

        // Tick 2: the vehicle works, where it fits beside the plant's site; the
        // engineer is busy, so it takes the site by itself when the plant is done.
        occupancyBefore_ = world_->navGrid.occupancy;
        const glm::vec2 worksAt = placeFor(*worksDef_);
        world_->pendingCommands.push_back(placeCommand(*worksDef_, worksAt));
        ledger_ -= worksDef_->Cost;
        step(out);
        works_          = siteOf(*worksDef_);
        out.worksPlaced = works_ != kNullEntity;
        if (!out.powerPlaced || !out.worksPlaced) return;
        const Transform& p = registry.get<Transform>(power_);
        const Transform& w = registry.get<Transform>(works_);
        out.sitesWhereAsked = p.x == powerAt.x && p.z == powerAt.y && w.x == worksAt.x && w.z == worksAt.y;

        uint64_t secondTankAt = 0, soldAt = 0;
        bool     firstTankQueued = false;
        while (world_->tickCount < kLedgerTickLimit) {
            const bool worksStands = registry.valid(works_);
            if (worksStands && !firstTankQueued && !registry.allOf<Construction>(works_)) {
                world_->pendingCommands.push_back(queueCommand(*tankDef_));
                ledger_ -= tankDef_->Cost;
                firstTankQueued = true;
            }
            if (worksStands && secondTankAt == 0 && out.tanksMade == 1) {
                world_->pendingCommands.push_back(queueCommand(*tankDef_));
                ledger_ -= tankDef_->Cost;
                secondTankAt = world_->tickCount + 1;
            }
            if (worksStands && secondTankAt != 0 && world_->tickCount + 1 == secondTankAt + kLedgerSaleDelay)
                sell(out);
            if (out.sold && soldAt == 0) soldAt = world_->tickCount + 1;
            step(out);
            if (soldAt == world_->tickCount) {
                out.worksGone          = !registry.valid(works_);
                out.powerUsedAfterSale = seat.powerUsed;
                out.cellsAsBefore      = world_->navGrid.occupancy == occupancyBefore_;
            }
            const bool delivered = out.deliveriesPerTruck.size() == 2 &&
                                   std::all_of(out.deliveriesPerTruck.begin(), out.deliveriesPerTruck.end(),
                                               [](int32_t n) { return n > 0; });
            if (soldAt != 0 && delivered && world_->tickCount >= soldAt + kLedgerAfterSale) break;
        }
        out.powerDone = power_ != kNullEntity && registry.valid(power_) && !registry.allOf<Construction>(power_) &&
                        powerFinished_;
        out.worksDone = worksFinished_;
        out.ticks     = world_->tickCount;
    }

private:
    std::unique_ptr<MatchWorld> world_;
    const BuildingDef*          powerDef_    = nullptr;
    const BuildingDef*          worksDef_    = nullptr;
    const BuildingDef*          depotDef_    = nullptr;
    const UnitDef*              engineerDef_ = nullptr;
    const UnitDef*              truckDef_    = nullptr;
    const UnitDef*              tankDef_     = nullptr;
    const FactionDef*           faction_     = nullptr;
    Entity                      depot_ = kNullEntity, power_ = kNullEntity, works_ = kNullEntity;
    int64_t                     ledger_ = 0, earned_ = 0;
    int64_t                     delivered_ = 0;  // supplies unloaded at the depot
    bool                        powerFinished_ = false, worksFinished_ = false;
    std::vector<std::pair<Entity, int32_t>> cachesAtStart_;
    std::vector<Entity>                     trucks_;  // in the order they were made
    std::vector<int16_t>                    occupancyBefore_;

    Command placeCommand(const BuildingDef& def, glm::vec2 at) const {
        Command c;
        c.kind     = CommandKind::PlaceBuilding;
        c.seat     = kLedgerSeat;
        c.building = &def;
        c.point    = at;
        return c;
    }

    Command queueCommand(const UnitDef& def) const {
        Command c;
        c.kind = CommandKind::QueueUnit;
        c.seat = kLedgerSeat;
        c.unit = &def;
        return c;
    }

    // The open point nearest the depot where the seat may build the structure,
    // searched on a 4 m grid within the seat's build radius.
    glm::vec2 placeFor(const BuildingDef& def) {
        const Transform& d = world_->registry.get<Transform>(depot_);
        std::vector<glm::vec2> candidates;
        for (int32_t j = -14; j <= 14; ++j)
            for (int32_t i = -14; i <= 14; ++i)
                candidates.push_back({d.x + 4.0f * static_cast<float>(i), d.z + 4.0f * static_cast<float>(j)});
        const glm::vec2 centre(d.x, d.z);
        std::stable_sort(candidates.begin(), candidates.end(), [&](glm::vec2 a, glm::vec2 b) {
            return glm::length(a - centre) < glm::length(b - centre);
        });
        for (const glm::vec2 p : candidates)
            if (world_->canPlaceAt(kLedgerSeat, def, p, false)) return p;
        ADD_FAILURE() << "no place for " << def.id << " near the depot";
        return centre;
    }

    Entity siteOf(const BuildingDef& def) {
        Entity site = kNullEntity;
        world_->registry.view<Building, Owner, Construction>().each(
            [&](Entity e, Building& b, Owner& o, Construction&) {
                if (b.def == &def && o.seat == kLedgerSeat) site = e;
            });
        return site;
    }

    // Damages the works to the sale's health and sells it in the next tick.
    void sell(LedgerRun& out) {
        Registry&        registry = world_->registry;
        Health&          health   = registry.get<Health>(works_);
        ProductionQueue& queue    = registry.get<ProductionQueue>(works_);
        health.hp                 = health.maxHp * kLedgerSaleHealth;
        EXPECT_TRUE(queue.queue.size() == 1 && queue.queue.front() == tankDef_) << "the second tank should wait";
        out.expectedRefund      = ledgerSaleValue(*worksDef_, world_->rules.game.SellRefund, health, tankDef_->Cost);
        out.powerMadeBeforeSale = world_->seats[kLedgerSeat].powerMade;
        out.powerUsedBeforeSale = world_->seats[kLedgerSeat].powerUsed;
        Command c;
        c.kind   = CommandKind::Sell;
        c.seat   = kLedgerSeat;
        c.target = works_;
        world_->pendingCommands.push_back(c);
        ledger_ += out.expectedRefund;
        out.sold = true;
    }

    // One tick: deliveries are read from the trucks' loads before and after.
    void step(LedgerRun& out) {
        Registry& registry = world_->registry;
        std::vector<std::pair<Entity, int32_t>> loads;
        registry.view<Harvester, Owner>().each([&](Entity e, Harvester& h, Owner& o) {
            if (o.seat == kLedgerSeat) loads.push_back({e, h.load});
        });

        world_->tick(kTickSeconds);

        const float scale = world_->seats[kLedgerSeat].incomeScale;
        for (const auto& [truck, load] : loads) {
            const Harvester* h = registry.valid(truck) ? registry.tryGet<Harvester>(truck) : nullptr;
            if (load <= 0 || !h || h->load != 0) continue;
            // Halves away from zero: a load is never negative.
            const int64_t income = static_cast<int64_t>(std::floor(static_cast<float>(load) * scale + 0.5f));
            ledger_ += income;
            earned_ += income;
            delivered_ += load;
            for (size_t i = 0; i < trucks_.size(); ++i)
                if (trucks_[i] == truck) ++out.deliveriesPerTruck[i];
        }
        for (const MatchEvent& e : world_->events) {
            if (e.owner != kLedgerSeat) continue;
            if (e.kind == EventUnitReady && e.unitDef == truckDef_) {
                ++out.trucksMade;
            } else if (e.kind == EventUnitReady && e.unitDef == tankDef_) {
                ++out.tanksMade;
            } else if (e.kind == EventStructureComplete) {
                powerFinished_ = powerFinished_ || e.buildingDef == powerDef_;
                worksFinished_ = worksFinished_ || e.buildingDef == worksDef_;
            } else if (e.kind == EventStructureSold) {
                out.soldEventValue   = e.value;
                out.soldEventSubject = e.subject == static_cast<int32_t>(entityBits(works_));
            }
        }
        world_->events.clear();
        registry.view<Harvester, Owner>().each([&](Entity e, Harvester&, Owner& o) {
            if (o.seat != kLedgerSeat || std::find(trucks_.begin(), trucks_.end(), e) != trucks_.end()) return;
            trucks_.push_back(e);
            out.deliveriesPerTruck.push_back(0);
        });

        // What left the caches is in the trucks or was delivered.
        int64_t taken = 0, carried = 0;
        for (const auto& [cache, amount] : cachesAtStart_)
            if (const SupplyPile* p = registry.valid(cache) ? registry.tryGet<SupplyPile>(cache) : nullptr)
                taken += amount - p->amount;
        registry.view<Harvester>().each([&](Entity, Harvester& h) { carried += h.load; });

        const SeatState& seat = world_->seats[kLedgerSeat];
        out.lowestMoney       = std::min(out.lowestMoney, seat.money);
        const bool agree = seat.money == ledger_ && seat.earned == earned_ && taken == delivered_ + carried;
        if (out.firstMismatch.empty() && !agree) {
            std::ostringstream what;
            what << "tick " << world_->tickCount << ": money " << seat.money << " against the ledger's " << ledger_
                 << ", earned " << seat.earned << " against " << earned_ << ", taken from the caches " << taken
                 << " against " << delivered_ << " delivered and " << carried << " carried";
            out.firstMismatch = what.str();
        }
        out.hashes.push_back(ledgerWorldHash(*world_));
    }
};

LedgerRun runLedgerMatch() {
    LedgerRun   run;
    LedgerMatch match;
    match.run(run);
    return run;
}

TEST(ProvingEconomy, OneSeatBuildsProducesHaulsAndSellsToTheLedgerTheSameEveryRun) {
    const LedgerRun first = runLedgerMatch();
    ASSERT_TRUE(first.ready) << "Proving, its seat-0 supply depot or a definition is missing";
    ASSERT_TRUE(first.powerPlaced) << "PlaceBuilding made no power plant site";
    ASSERT_TRUE(first.worksPlaced) << "PlaceBuilding made no vehicle works site";
    EXPECT_TRUE(first.sitesWhereAsked);
    EXPECT_EQ(first.firstMismatch, "");
    EXPECT_GE(first.lowestMoney, 0);

    EXPECT_TRUE(first.powerDone);
    EXPECT_TRUE(first.worksDone);
    EXPECT_EQ(first.trucksMade, 2);
    EXPECT_EQ(first.tanksMade, 1);
    ASSERT_EQ(first.deliveriesPerTruck.size(), 2u);
    for (size_t i = 0; i < first.deliveriesPerTruck.size(); ++i)
        EXPECT_GT(first.deliveriesPerTruck[i], 0) << "truck " << i << " never delivered in " << first.ticks << " ticks";

    // The plant's 100 against the works' 30; the map's depot is self-powered.
    EXPECT_EQ(first.powerMadeBeforeSale, 100);
    EXPECT_EQ(first.powerUsedBeforeSale, 30);
    ASSERT_TRUE(first.sold) << "the works never made its first tank";
    // 2000 x 0.5 x 0.7 and the queued tank's 1100.
    EXPECT_EQ(first.expectedRefund, 1800);
    EXPECT_EQ(first.soldEventValue, first.expectedRefund);
    EXPECT_TRUE(first.soldEventSubject);
    EXPECT_TRUE(first.worksGone);
    EXPECT_EQ(first.powerUsedAfterSale, 0);
    EXPECT_TRUE(first.cellsAsBefore) << "the sold works left its footprint in the navigation grid";

    const LedgerRun second = runLedgerMatch();
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i)
        ASSERT_EQ(second.hashes[i], first.hashes[i]) << "the runs part on tick " << i + 1;
}

}  // namespace
}  // namespace bkn
