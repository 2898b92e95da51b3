// Jets on the generated 4096 m map: 600 jets of four seats (one alliance, so
// that nothing but the jets' own cycle runs) based at 40 airfields and 10
// carriers, flying attack-move sorties 800 m out and back. A base's jets fly as
// one squadron, ordered out again once all of them are parked. The shipped
// Airfield holds 4 jets and the Carrier 2, so the bases are copies of them with
// 16 and 4 slots. Every 20 s an airfield falls and is rebuilt on its spot 2 s
// later: its jets in the air look for another base, those on the ground are
// lost and made again at a base of their seat with a free slot, so that 600
// jets stay.
//
// Prints per tick the jets' share of the movement phase and of the economy
// phase (updateJetBases), each the phase's time less its time in the same world
// before the jets came; the modes the jets spend their time in and the sorties
// flown; and, every 10th tick, the conflict tests and base searches the jets ask
// for on that tick answered by a plain walk over every jet and structure, beside
// the same answers from an index of the jets by base built for the tick, the
// same again the project's way (indexJetsByHome once, then anyJetOfHome per
// question, as the movement phase asks them), and the inbound questions
// answered by the flight code's own inboundJetNear.
//
//   bkn_jet_bench [ticks] [data folder]    one core (pinned after the world build)
//   bkn_jet_bench --all-cores ...          every core
//
// Index:
// [SECTION] Phase timing
// [SECTION] Bases and jets
// [SECTION] Orders and losses
// [SECTION] Conflict tests and base searches
// [SECTION] The run

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/det_math.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/jets.h"
#include "sim/match_record.h"
#include "sim/match_world.h"
#include "terrain/nav_grid.h"
#include "world/world_build.h"

#include <glm/geometric.hpp>

namespace jet_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

constexpr int32_t  kSeats         = 4;
constexpr int32_t  kAirfields     = 40;
constexpr int32_t  kCarriers      = 10;
constexpr int32_t  kAirfieldSlots = 16;
constexpr int32_t  kAirfieldJets  = 14;  // at the start; 40 x 14 + 10 x 4 = 600
constexpr int32_t  kCarrierSlots  = 4;
constexpr int32_t  kDefaultTicks  = 5400;  // three minutes of play: most squadrons fly twice
constexpr int32_t  kBeforeTicks   = 300;   // the world without jets
constexpr int32_t  kSamplePeriod  = 10;    // ticks between two samples of the conflict tests
constexpr uint64_t kOrderPeriod   = 30;    // a base's squadron is checked for orders once a second
constexpr uint64_t kLossPeriod    = 600;
constexpr uint64_t kRebuildDelay  = 60;
constexpr float    kSortieReach   = 800.0f;
constexpr float    kMapMargin     = 150.0f;  // sortie points stay this far inside the map
constexpr float    kRealTimeTicks = 30.0f;
constexpr float    kInboundRadius = 360.0f;  // what the flight code counts as a jet close to its base

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bench::WallAndCpu perTickOf(const bench::WallAndCpu& sum, int32_t ticks) {
    const double n = std::max(ticks, 1);
    return {sum.wall / n, sum.cpu / n};
}

// ---------------------------------------------------------------------------
// [SECTION] Phase timing
// ---------------------------------------------------------------------------

// Seconds of the economy and movement phases, from the hook before each to its own,
// by the wall clock and in the process's CPU time.
class JetPhaseClock final : public PhaseProfiler {
public:
    bench::WallAndCpu economy;
    bench::WallAndCpu movement;

    void phase(const char* name) override {
        const bench::ClockReading now;
        const bench::WallAndCpu   s{std::chrono::duration<double>(now.wall - last_.wall).count(), now.cpu - last_.cpu};
        if (std::strcmp(name, "economy") == 0) economy.add(s);
        if (std::strcmp(name, "movement") == 0) movement.add(s);
        last_ = now;
    }
    void reset() { economy = movement = {}; }

private:
    bench::ClockReading last_;
};

// ---------------------------------------------------------------------------
// [SECTION] Bases and jets
// ---------------------------------------------------------------------------

struct BenchBase {
    Entity    entity         = kNullEntity;
    int32_t   seat           = 0;
    bool      carrier        = false;
    glm::vec2 at             = glm::vec2(0.0f);
    glm::vec2 goal           = glm::vec2(0.0f);  // where its jets fly their sorties
    uint64_t  firstOrderTick = 0;                // the bases' orders go out on different ticks
};

struct BenchJet {
    Entity  entity    = kNullEntity;
    int32_t seat      = 0;
    int32_t lastMode  = JetParked;
    int32_t modeTicks = 0;  // ticks in that mode without a break
};

// The kinds made: copies of the shipped ones, the bases with more slots.
struct BenchDefs {
    BuildingDef    airfield;
    UnitDef        carrier;
    const UnitDef* fighter      = nullptr;
    const UnitDef* striker      = nullptr;
    const UnitDef* navalFighter = nullptr;
};

bool makeBenchDefs(const Rules& rules, BenchDefs& defs) {
    const BuildingDef* airfield = rules.findBuilding("Airfield");
    const UnitDef*     carrier  = rules.findUnit("Carrier");
    defs.fighter                = rules.findUnit("Fighter");
    defs.striker                = rules.findUnit("Striker");
    defs.navalFighter           = rules.findUnit("NavalFighter");
    if (!airfield || !carrier || !defs.fighter || !defs.striker || !defs.navalFighter) return false;
    // The shipped slots' column drawn out to sixteen, nose toward the runway: jets
    // of two columns would cross each other's taxi paths.
    defs.airfield = *airfield;
    defs.airfield.JetSlot.clear();
    defs.airfield.jetSlotYaws.clear();
    for (int32_t i = 0; i < kAirfieldSlots; ++i) {
        defs.airfield.JetSlot.push_back({-12.0f, -26.0f + 9.0f * static_cast<float>(i)});
        defs.airfield.jetSlotYaws.push_back(0.5f * 3.14159265f);
    }
    defs.carrier = *carrier;
    for (int32_t i = static_cast<int32_t>(defs.carrier.JetSlot.size()); i < kCarrierSlots; ++i) {
        defs.carrier.JetSlot.push_back({i % 2 == 0 ? 5.0f : -5.0f, -32.0f});
        defs.carrier.jetSlotYaws.push_back(3.14159265f);
    }
    return true;
}

glm::vec2 benchOnMap(const MatchWorld& world, glm::vec2 p) {
    const float side = world.terrain.longestSide();
    return glm::clamp(p, glm::vec2(kMapMargin), glm::vec2(side - kMapMargin));
}

// Ten airfields a seat in two rows across its quarter of the map, clear of the
// river through the middle.
std::vector<BenchBase> placeAirfields(MatchWorld& world, const BenchDefs& defs) {
    std::vector<BenchBase> bases;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const glm::vec2 quarter(2048.0f * static_cast<float>(seat % 2), 2048.0f * static_cast<float>(seat / 2));
        for (int32_t k = 0; k < kAirfields / kSeats; ++k) {
            BenchBase b;
            b.seat = seat;
            b.at   = quarter + glm::vec2(260.0f + 380.0f * static_cast<float>(k % 5), k < 5 ? 500.0f : 1500.0f);
            const float turn = 2.4f * static_cast<float>(bases.size());
            b.goal           = benchOnMap(world, b.at + kSortieReach * glm::vec2(detSin(turn), detCos(turn)));
            b.entity         = world.createStructure(seat, defs.airfield, b.at, true, 0);
            b.firstOrderTick = 1 + static_cast<uint64_t>(bases.size()) * 3;
            bases.push_back(b);
        }
    }
    return bases;
}

// Carriers in the deep water nearest points along the river, seats in turn.
void placeCarriers(MatchWorld& world, const BenchDefs& defs, const RiverDef& river, std::vector<BenchBase>& bases) {
    for (int32_t c = 0; c < kCarriers; ++c) {
        const float x = 300.0f + 380.0f * static_cast<float>(c);
        float       z = 2048.0f;
        for (size_t i = 1; i < river.points.size(); ++i)
            if (x <= river.points[i].x) {
                const RiverPoint& a = river.points[i - 1];
                const RiverPoint& b = river.points[i];
                z = a.z + (b.z - a.z) * std::clamp((x - a.x) / std::max(b.x - a.x, 1e-3f), 0.0f, 1.0f);
                break;
            }
        BenchBase base;
        base.seat    = c % kSeats;
        base.carrier = true;
        base.at      = world.navGrid.nearestPassable({x, z}, defs.carrier.moveClass());
        base.goal    = benchOnMap(world, base.at + glm::vec2(0.0f, c % 2 == 0 ? kSortieReach : -kSortieReach));
        base.entity  = world.createUnit(defs.carrier, base.seat, base.at, 0.0f);
        base.firstOrderTick = 1 + static_cast<uint64_t>(bases.size()) * 3;
        bases.push_back(base);
    }
}

// A new jet homed and parked on the base's lowest free slot, as production leaves one.
bool addParkedJet(MatchWorld& world, const UnitDef& def, const BenchBase& base, std::vector<BenchJet>& jets) {
    if (world.freeJetSlots(base.entity) < 1) return false;
    Registry&    r = world.registry;
    const Entity e = world.createUnit(def, base.seat, base.at, 0.0f);
    if (!world.homeJet(e, base.entity)) return false;
    Jet&            jet  = r.get<Jet>(e);
    Transform&      t    = r.get<Transform>(e);
    const glm::vec2 slot = world.jetSlotPosition(jet);
    jet.mode             = JetParked;
    t = Transform{slot.x, standingHeight(r, world.terrain, base.entity, slot), slot.y, world.jetSlotYaw(jet)};
    parkAtSlot(r, e, jet);
    r.get<PrevTransform>(e) = PrevTransform{t.x, t.y, t.z, t.yaw};
    jets.push_back({e, base.seat, JetParked, 0});
    return true;
}

const UnitDef& jetKindFor(const BenchDefs& defs, const BenchBase& base, size_t made) {
    if (base.carrier) return *defs.navalFighter;
    return made % 2 == 0 ? *defs.fighter : *defs.striker;
}

// ---------------------------------------------------------------------------
// [SECTION] Orders and losses
// ---------------------------------------------------------------------------

struct CycleCounts {
    int64_t                takeOffs    = 0;  // airborne from a roll or a launch
    int64_t                landings    = 0;  // touched down
    int64_t                parked      = 0;  // back on a slot after a landing
    int64_t                orders      = 0;
    int64_t                basesLost   = 0;
    int64_t                jetsLost    = 0;
    int64_t                jetsMade    = 0;
    std::array<int64_t, 8> modeTicks   = {};  // jets in each mode, summed over the ticks
    int32_t                longestTaxi = 0;   // the most ticks a jet spent taxiing out or back at a stretch
};

// A base's jets fly as one squadron: once every jet homed there is parked
// without orders, all are ordered out together (checked once a second). Jets
// taxiing out and back at once would meet head-on on the taxi paths.
void orderSorties(MatchWorld& world, const std::vector<BenchBase>& bases, const std::vector<BenchJet>& jets,
                  CycleCounts& counts) {
    const Registry& r    = world.registry;
    const uint64_t  next = world.tickCount + 1;
    for (const BenchBase& base : bases) {
        if (next < base.firstOrderTick || (next - base.firstOrderTick) % kOrderPeriod != 0) continue;
        Command c;
        c.kind     = CommandKind::AttackMove;
        c.seat     = base.seat;
        c.point    = base.goal;
        bool ready = true;
        for (const BenchJet& j : jets) {
            const Jet& jet = r.get<Jet>(j.entity);
            if (jet.home != base.entity) continue;
            ready = ready && jet.mode == JetParked && !r.anyOf<MoveOrder, AttackOrder>(j.entity);
            c.units.push_back(j.entity);
        }
        if (!ready || c.units.empty()) continue;
        world.pendingCommands.push_back(std::move(c));
        ++counts.orders;
    }
}

// Every kLossPeriod ticks an airfield falls; kRebuildDelay later a new one of
// its seat stands on the spot.
struct LossPlan {
    int64_t  lost        = 0;
    size_t   falling     = 0;
    uint64_t rebuildTick = 0;  // 0: none waiting
};

void loseAndRebuild(MatchWorld& world, const BenchDefs& defs, std::vector<BenchBase>& bases, LossPlan& plan,
                    CycleCounts& counts) {
    const uint64_t next = world.tickCount + 1;
    if (plan.rebuildTick != 0 && next == plan.rebuildTick) {
        BenchBase& b     = bases[plan.falling];
        b.entity         = world.createStructure(b.seat, defs.airfield, b.at, true, 0);
        plan.rebuildTick = 0;
    }
    if (next % kLossPeriod != kLossPeriod / 2 || plan.rebuildTick != 0) return;
    // Airfields in a spread order: seats and rows in turn.
    plan.falling = static_cast<size_t>((plan.lost * 7) % kAirfields);
    if (Health* h = world.registry.tryGet<Health>(bases[plan.falling].entity)) h->hp = 0.0f;
    plan.rebuildTick = next + kRebuildDelay;
    ++plan.lost;
    ++counts.basesLost;
}

// Jets lost are made again at a base of their seat with a free slot; the mode
// changes are counted.
void followJets(MatchWorld& world, const BenchDefs& defs, const std::vector<BenchBase>& bases,
                std::vector<BenchJet>& jets, CycleCounts& counts) {
    const Registry&        r       = world.registry;
    std::array<int32_t, 8> missing = {};
    std::erase_if(jets, [&](const BenchJet& j) {
        if (r.valid(j.entity)) return false;
        ++missing[static_cast<size_t>(j.seat)];
        ++counts.jetsLost;
        return true;
    });
    for (BenchJet& j : jets) {
        const int32_t mode = r.get<Jet>(j.entity).mode;
        ++counts.modeTicks[static_cast<size_t>(std::clamp(mode, 0, 7))];
        if (mode == j.lastMode) {
            ++j.modeTicks;
            if (mode == JetTaxiOut || mode == JetTaxiBack)
                counts.longestTaxi = std::max(counts.longestTaxi, j.modeTicks);
            continue;
        }
        if (mode == JetAirborne && j.lastMode == JetTakeOffRoll) ++counts.takeOffs;
        if (mode == JetLandingRoll) ++counts.landings;
        if (mode == JetParked && j.lastMode == JetTaxiBack) ++counts.parked;
        j.lastMode  = mode;
        j.modeTicks = 0;
    }
    for (const BenchBase& base : bases) {
        while (missing[static_cast<size_t>(base.seat)] > 0 && r.valid(base.entity) &&
               world.isUsableJetBase(base.entity, base.seat) &&
               addParkedJet(world, jetKindFor(defs, base, static_cast<size_t>(counts.jetsMade)), base, jets)) {
            --missing[static_cast<size_t>(base.seat)];
            ++counts.jetsMade;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Conflict tests and base searches
// ---------------------------------------------------------------------------

enum AskKind : int32_t {
    AskAhead, AskTakeOff, AskInbound, AskLanding, AskDeckQueue, AskDeckClear, AskBase, kAskKinds,
};

const char* const kAskNames[kAskKinds] = {
    "a jet ahead on the taxi path", "runway busy for take-off", "a jet inbound near the base",
    "runway busy for landing",      "jets queued ahead on deck", "deck clear to line up",
    "the nearest base with a slot",
};

// One question a jet asks in its tick, with what its answer depends on.
struct Ask {
    AskKind        kind    = AskAhead;
    bool           ifNo    = false;  // asked only when the jet's question before it was answered no
    Entity         jet     = kNullEntity;
    Jet            state;
    glm::vec2      at      = glm::vec2(0.0f);
    float          yaw     = 0.0f;
    int32_t        seat    = 0;
    const UnitDef* def     = nullptr;
    AirfieldLayout layout;
    glm::vec2      homeAt  = glm::vec2(0.0f);
    bool           taxiway = false;  // the home has a runway and a taxiway
};

// Walks the questions in order, skipping those whose question before was
// answered yes; answer(ask) gives one answer. The count of yes, and of each
// kind asked when `asked` is given.
template <class Answer>
int64_t answerInTurn(const std::vector<Ask>& asks, Answer&& answer, std::array<int64_t, kAskKinds>* asked) {
    int64_t yes  = 0;
    bool    last = false;
    for (const Ask& a : asks) {
        if (a.ifNo && last) continue;
        last = answer(a);
        yes += last ? 1 : 0;
        if (asked) ++(*asked)[static_cast<size_t>(a.kind)];
    }
    return yes;
}

// A jet taxiing back that has not yet left the runway.
bool askStillOnRunway(const Ask& a, const Jet& other, glm::vec2 at) {
    if (other.step != 0) return false;
    if (!a.taxiway) return true;
    const glm::vec2 d = at - a.layout.runwayStart;
    return std::fabs(a.layout.runwayDir.x * d.y - a.layout.runwayDir.y * d.x) < 7.0f;
}

// Whether one other jet of the same home makes the answer true.
bool askHitBy(const Ask& a, Entity e, const Jet& other, glm::vec2 at) {
    switch (a.kind) {
    case AskAhead: {
        const bool rolling = other.mode == JetTaxiOut || other.mode == JetTakeOffRoll ||
                             other.mode == JetLandingRoll || other.mode == JetTaxiBack;
        if (!rolling) return false;
        const glm::vec2 forward(detSin(a.yaw), detCos(a.yaw));
        const float     along = glm::dot(at - a.at, forward);
        const float     side  = std::fabs(forward.y * (at.x - a.at.x) - forward.x * (at.y - a.at.y));
        return along > 0.5f && along < 11.0f && side < 3.0f;
    }
    case AskTakeOff:
        switch (other.mode) {
        case JetTaxiOut: return other.step > 1;
        case JetTakeOffRoll:
            return !a.taxiway ||
                   std::fabs(glm::dot(at - a.layout.runwayStart, a.layout.runwayDir) - other.progress) < 35.0f;
        case JetFinalApproach:
        case JetLandingRoll: return true;
        case JetTaxiBack: return askStillOnRunway(a, other, at);
        default: return false;
        }
    case AskInbound:
        return other.mode == JetReturning && (other.step == 0 || a.taxiway) &&
               glm::distance(at, a.homeAt) <= kInboundRadius;
    case AskLanding: {
        if (other.mode == JetTakeOffRoll || (other.mode == JetTaxiOut && other.step > 1)) return true;
        const bool onRunway = other.mode == JetFinalApproach || other.mode == JetLandingRoll ||
                              (other.mode == JetTaxiBack && askStillOnRunway(a, other, at));
        if (!onRunway) return false;
        const float     side    = a.state.side < 0.0f ? -1.0f : 1.0f;
        const glm::vec2 landing = side * a.layout.runwayDir;
        return (other.side < 0.0f ? -1.0f : 1.0f) != side || glm::dot(landing, at - a.at) < (a.taxiway ? 40.0f : 55.0f);
    }
    case AskDeckQueue:
        return other.lane == a.state.lane && other.mode == JetTaxiOut &&
               (other.taxiStartTick < a.state.taxiStartTick ||
                (other.taxiStartTick == a.state.taxiStartTick && entityBits(e) < entityBits(a.jet)));
    case AskDeckClear:
        return (other.lane == a.state.lane &&
                (other.mode == JetTakeOffRoll || (other.mode == JetTaxiOut && other.step > 1))) ||
               other.mode == JetFinalApproach || other.mode == JetLandingRoll;
    default: return false;
    }
}

// The questions of this tick: the jets' modes and steps say which tests their
// motion makes (landing: the jets of the pattern near enough to reach the gate).
void gatherAsks(const MatchWorld& world, std::vector<Ask>& asks) {
    asks.clear();
    const Registry& r = world.registry;
    r.view<Jet, Unit, Owner, Transform>().each(
        [&](Entity e, const Jet& jet, const Unit& unit, const Owner& owner, const Transform& t) {
            if (!unit.def) return;
            Ask a;
            a.jet   = e;
            a.state = jet;
            a.at    = {t.x, t.z};
            a.yaw   = t.yaw;
            a.seat  = owner.seat;
            a.def   = unit.def;
            const auto ask = [&](AskKind kind, bool ifNo = false) {
                a.kind = kind;
                a.ifNo = ifNo;
                asks.push_back(a);
            };
            const bool aloft = jet.mode == JetAirborne || jet.mode == JetReturning || jet.mode == JetFinalApproach;
            if (jet.home == kNullEntity || !r.valid(jet.home)) {
                if (aloft) ask(AskBase);
                return;
            }
            const Transform* home = r.tryGet<Transform>(jet.home);
            if (!home || !airfieldLayoutOf(r, jet, a.layout)) return;
            a.homeAt  = {home->x, home->z};
            a.taxiway = a.layout.hasRunway && a.layout.hasTaxiway;
            if (a.layout.onCarrier && !aloft) {
                if (jet.mode != JetTaxiOut) return;
                ask(AskDeckQueue);
                if (jet.step == 1) {
                    ask(AskDeckClear, true);
                    ask(AskInbound, true);
                }
                return;
            }
            if (jet.mode == JetTaxiOut && a.layout.hasRunway) {
                if (jet.step == 1) {
                    ask(AskTakeOff);
                    ask(AskInbound, true);
                } else if (a.taxiway && (jet.step == 0 || jet.step == 2)) {
                    ask(AskAhead);
                }
            } else if (jet.mode == JetTaxiBack && a.taxiway && (jet.step == 0 || jet.step == 3)) {
                ask(AskAhead);
            } else if (jet.mode == JetReturning && jet.step == 0 && a.layout.hasRunway) {
                const float glide  = a.layout.onCarrier ? 70.0f : std::max(70.0f, a.def->FlyHeight / 0.2f);
                const glm::vec2 mid = a.layout.runwayStart + a.layout.runwayDir * (0.5f * a.layout.runwayLength);
                if (glm::distance(a.at, mid) < glide + 10.0f + 0.5f * a.layout.runwayLength) ask(AskLanding);
            }
        });
}

// Each question by a walk over every jet; the base search by a walk over every
// structure and carrier, counting a candidate's jets by a walk over every jet.
int64_t answerByPlainWalk(const MatchWorld& world, const std::vector<Ask>& asks,
                          std::array<int64_t, kAskKinds>* asked = nullptr) {
    const Registry& r = world.registry;
    return answerInTurn(
        asks,
        [&](const Ask& a) {
            if (a.kind != AskBase)
                return r.view<Jet, Transform>().findIf([&](Entity e, const Jet& other, const Transform& t) {
                    return e != a.jet && other.home == a.state.home && askHitBy(a, e, other, glm::vec2(t.x, t.z));
                });
            Entity     best     = kNullEntity;
            float      bestDist = 0.0f;
            const auto consider = [&](Entity e, const Transform& t) {
                if (!world.isUsableJetBase(e, a.seat) || !world.jetMayUseBase(*a.def, e)) return;
                const float d = glm::distance(glm::vec2(t.x, t.z), a.at);
                if (best != kNullEntity && d >= bestDist) return;
                if (world.freeJetSlots(e) < 1) return;
                best     = e;
                bestDist = d;
            };
            r.view<Building, Transform>().each([&](Entity e, const Building&, const Transform& t) { consider(e, t); });
            if (a.def->CarrierJet)
                r.view<Carrier, Transform>().each([&](Entity e, const Carrier&, const Transform& t) { consider(e, t); });
            return best != kNullEntity;
        },
        asked);
}

// The jets of the tick sorted by home (view order kept within a home), walked
// only over the asking jet's home; the bases with their free slots counted once.
class JetsByBase {
public:
    int64_t answer(const MatchWorld& world, const std::vector<Ask>& asks) {
        build(world);
        return answerInTurn(
            asks,
            [&](const Ask& a) {
                if (a.kind == AskBase) return nearestBase(world, a) != kNullEntity;
                const auto [first, last] = rangeOf(a.state.home);
                for (auto it = first; it != last; ++it)
                    if (it->entity != a.jet && askHitBy(a, it->entity, *it->jet, it->at)) return true;
                return false;
            },
            nullptr);
    }

private:
    struct Entry {
        uint32_t   home   = 0;
        Entity     entity = kNullEntity;
        const Jet* jet    = nullptr;
        glm::vec2  at     = glm::vec2(0.0f);
    };
    struct Candidate {
        Entity    base    = kNullEntity;
        glm::vec2 at      = glm::vec2(0.0f);
        bool      carrier = false;
        int32_t   free    = 0;
    };
    std::vector<Entry>     jets_;
    std::vector<Candidate> bases_;

    void build(const MatchWorld& world) {
        const Registry& r = world.registry;
        jets_.clear();
        r.view<Jet, Transform>().each([&](Entity e, const Jet& jet, const Transform& t) {
            jets_.push_back({entityBits(jet.home), e, &jet, {t.x, t.z}});
        });
        std::stable_sort(jets_.begin(), jets_.end(), [](const Entry& a, const Entry& b) { return a.home < b.home; });
        bases_.clear();
        const auto add = [&](Entity e, const Transform& t, bool carrier) {
            const int32_t slots = world.jetSlotCount(e);
            if (slots < 1) return;
            const auto [first, last] = rangeOf(e);
            bases_.push_back({e, {t.x, t.z}, carrier, slots - static_cast<int32_t>(last - first)});
        };
        r.view<Building, Transform>().each([&](Entity e, const Building&, const Transform& t) { add(e, t, false); });
        r.view<Carrier, Transform>().each([&](Entity e, const Carrier&, const Transform& t) { add(e, t, true); });
    }

    std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> rangeOf(Entity home) const {
        const auto byHome = [](const Entry& e, uint32_t home) { return e.home < home; };
        const auto first  = std::lower_bound(jets_.begin(), jets_.end(), entityBits(home), byHome);
        auto       last   = first;
        while (last != jets_.end() && last->home == entityBits(home)) ++last;
        return {first, last};
    }

    Entity nearestBase(const MatchWorld& world, const Ask& a) const {
        Entity best     = kNullEntity;
        float  bestDist = 0.0f;
        for (const Candidate& c : bases_) {
            if (c.free < 1 || (c.carrier && !a.def->CarrierJet)) continue;
            const float d = glm::distance(c.at, a.at);
            if (best != kNullEntity && d >= bestDist) continue;
            if (!world.isUsableJetBase(c.base, a.seat) || !world.jetMayUseBase(*a.def, c.base)) continue;
            best     = c.base;
            bestDist = d;
        }
        return best;
    }
};

struct AskTimes {
    double                         plain          = 0.0;  // seconds, summed over the samples
    double                         byBase         = 0.0;
    double                         inboundPlain   = 0.0;  // the inbound questions alone
    double                         inboundProject = 0.0;  // the same by the flight code's inboundJetNear
    double                         project        = 0.0;  // every question the project's way
    double                         plainAgain     = 0.0;  // the plain walk timed beside it
    int32_t                        samples        = 0;
    std::array<int64_t, kAskKinds> asked          = {};  // answered, by kind
    int64_t                        yes            = 0;
    int64_t                        differ         = 0;  // samples whose ways disagree on the count of yes
};

int64_t answerByProject(const MatchWorld& world, const std::vector<Ask>& asks) {
    return answerInTurn(
        asks, [&](const Ask& a) { return inboundJetNear(world.registry, a.state.home, a.jet); }, nullptr);
}

// Every question as the movement phase answers it: the jets indexed by home once
// (indexJetsByHome), each conflict test walking its own base's jets
// (anyJetOfHome); the rare base searches as the plain walk does them.
int64_t answerAsTheProjectDoes(MatchWorld& world, const std::vector<Ask>& asks) {
    Registry& r = world.registry;
    indexJetsByHome(r);
    const int64_t    yes = answerInTurn(
        asks,
        [&](const Ask& a) {
            if (a.kind == AskBase) return answerByPlainWalk(world, std::vector<Ask>{a}) > 0;
            return anyJetOfHome(r, a.state.home, [&](Entity e, const Jet& other) {
                const Transform* t = r.tryGet<Transform>(e);
                return e != a.jet && t && askHitBy(a, e, other, glm::vec2(t->x, t->z));
            });
        },
        nullptr);
    dropJetsByHome(r);
    return yes;
}

// Each pair taken in turns, so that neither side always meets warm caches.
template <class First, class Second>
void timeInTurns(bool firstFirst, First&& first, double& firstSeconds, Second&& second, double& secondSeconds) {
    for (int side = 0; side < 2; ++side) {
        const Clock::time_point start = Clock::now();
        if ((side == 0) == firstFirst) {
            first();
            firstSeconds += secondsSince(start);
        } else {
            second();
            secondSeconds += secondsSince(start);
        }
    }
}

void sampleAsks(MatchWorld& world, std::vector<Ask>& asks, std::vector<Ask>& inbound, JetsByBase& index,
                AskTimes& times) {
    gatherAsks(world, asks);
    inbound.clear();
    for (const Ask& a : asks)
        if (a.kind == AskInbound) {
            inbound.push_back(a);
            inbound.back().ifNo = false;  // each asked on its own here
        }
    int64_t    plainYes = 0, indexYes = 0, inboundYes = 0, projectYes = 0;
    const bool order = times.samples % 2 == 0;
    timeInTurns(
        order, [&] { plainYes = answerByPlainWalk(world, asks, &times.asked); }, times.plain,
        [&] { indexYes = index.answer(world, asks); }, times.byBase);
    timeInTurns(
        order, [&] { inboundYes = answerByPlainWalk(world, inbound); }, times.inboundPlain,
        [&] { projectYes = answerByProject(world, inbound); }, times.inboundProject);
    int64_t again = 0, allYes = 0;
    timeInTurns(
        order, [&] { again = answerByPlainWalk(world, asks); }, times.plainAgain,
        [&] { allYes = answerAsTheProjectDoes(world, asks); }, times.project);
    times.differ += again != allYes ? 1 : 0;
    ++times.samples;
    times.yes += plainYes;
    times.differ += plainYes != indexYes || inboundYes != projectYes ? 1 : 0;
}

}  // namespace jet_bench

// ---------------------------------------------------------------------------
// [SECTION] The run
// ---------------------------------------------------------------------------

int jet_bench::run(int argc, char** argv) {
    const bench::MatchRunArgs args = bench::parseMatchRunArgs(argc, argv, kDefaultTicks, BKN_DATA_DIR);
    std::string               error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "Jet bench: %s\n", error.c_str());
        return 1;
    }
    const Rules& data = rules();
    BenchDefs    defs;
    if (!makeBenchDefs(data, defs)) {
        std::fprintf(stderr, "Jet bench: the data has no Airfield, Carrier, Fighter, Striker or NavalFighter\n");
        return 1;
    }

    const MapDef            map        = bench::generatedMap();
    const Clock::time_point buildStart = Clock::now();
    auto                    world      = std::make_unique<MatchWorld>(data);
    world->playerCount                 = std::max(kSeats, std::min(map.players, 8));
    world->levelsGround                = false;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    const double buildSeconds = secondsSince(buildStart);
    if (args.oneCore) bench::pinToCores(1);
    for (int32_t seat = 0; seat < kSeats; ++seat) world->seats[static_cast<size_t>(seat)].team = 0;
    world->updateAlliances();

    std::vector<BenchBase> bases = placeAirfields(*world, defs);
    placeCarriers(*world, defs, map.rivers.front(), bases);

    // The world before the jets: what the two phases cost without them.
    JetPhaseClock clock;
    world->profiler = &clock;
    for (int32_t t = 0; t < kBeforeTicks; ++t) world->tick(kTickSeconds);
    const bench::WallAndCpu economyBefore  = perTickOf(clock.economy, kBeforeTicks);
    const bench::WallAndCpu movementBefore = perTickOf(clock.movement, kBeforeTicks);

    std::vector<BenchJet> jets;
    CycleCounts           counts;
    for (const BenchBase& base : bases)
        for (int32_t i = 0; i < (base.carrier ? kCarrierSlots : kAirfieldJets); ++i)
            if (addParkedJet(*world, jetKindFor(defs, base, jets.size()), base, jets)) ++counts.jetsMade;
    const size_t startJets = jets.size();
    std::printf("Jet bench: the generated 4096 m map built in %.1f s; %d airfields of %d slots and %d carriers of %d "
                "slots; %zu jets of %d allied seats; %d ticks (%.0f s of play) on %s\n",
                buildSeconds, kAirfields, kAirfieldSlots, kCarriers, kCarrierSlots, startJets, kSeats, args.ticks,
                args.ticks / kRealTimeTicks, args.oneCore ? "one core" : "every core");
    std::fflush(stdout);

    LossPlan          plan;
    AskTimes          asked;
    JetsByBase        index;
    std::vector<Ask>  asks, inbound;
    clock.reset();
    bench::WallAndCpu whole;
    for (int32_t t = 0; t < args.ticks; ++t) {
        loseAndRebuild(*world, defs, bases, plan, counts);
        orderSorties(*world, bases, jets, counts);
        const bench::ClockReading start;
        world->tick(kTickSeconds);
        whole.addSince(start);
        world->events.clear();
        followJets(*world, defs, bases, jets, counts);
        if (world->tickCount % kSamplePeriod == 0) sampleAsks(*world, asks, inbound, index, asked);
    }
    world->profiler = nullptr;

    const bench::WallAndCpu economy  = perTickOf(clock.economy, args.ticks);
    const bench::WallAndCpu movement = perTickOf(clock.movement, args.ticks);
    const bench::WallAndCpu jetMove{std::max(0.0, movement.wall - movementBefore.wall),
                                    std::max(0.0, movement.cpu - movementBefore.cpu)};
    const bench::WallAndCpu jetBases{std::max(0.0, economy.wall - economyBefore.wall),
                                     std::max(0.0, economy.cpu - economyBefore.cpu)};
    const double            project = jetMove.wall + jetBases.wall;
    std::printf("\nPhases, ms per tick by the wall clock and in the process's CPU time; load %s\n",
                bench::loadAverageText().c_str());
    std::printf("%-26s %17s %17s %17s\n", "", "before the jets", "with the jets", "the jets' share");
    std::printf("%-26s %8s %8s %8s %8s %8s %8s\n", "", "wall", "cpu", "wall", "cpu", "wall", "cpu");
    const auto phaseRow = [](const char* name, const bench::WallAndCpu* before, const bench::WallAndCpu& with,
                             const bench::WallAndCpu& share) {
        if (before)
            std::printf("%-26s %8.4f %8.4f", name, before->wall * 1e3, before->cpu * 1e3);
        else
            std::printf("%-26s %8s %8s", name, "", "");
        std::printf(" %8.4f %8.4f %8.4f %8.4f", with.wall * 1e3, with.cpu * 1e3, share.wall * 1e3, share.cpu * 1e3);
    };
    phaseRow("movement (moveJet, decks)", &movementBefore, movement, jetMove);
    std::printf("\n");
    phaseRow("economy (updateJetBases)", &economyBefore, economy, jetBases);
    std::printf("\n");
    bench::WallAndCpu both = economy, bothShare = jetMove;
    both.add(movement);
    bothShare.add(jetBases);
    phaseRow("both", nullptr, both, bothShare);
    std::printf("   aim: under 2 ms: %s\n", bench::goalText(project * 1e3 < 2.0));
    const bench::WallAndCpu perTick = perTickOf(whole, args.ticks);
    std::printf("whole tick %.4f ms, cpu %.4f ms (%.0f ticks/s)\n", perTick.wall * 1e3, perTick.cpu * 1e3,
                1.0 / std::max(perTick.wall, 1e-12));

    int64_t jetTicks = 0;
    for (const int64_t m : counts.modeTicks) jetTicks += m;
    static const char* const kModeNames[8] = {"parked", "taxiing out", "take-off roll", "airborne", "returning",
                                              "final approach", "landing roll", "taxiing back"};
    std::printf("\nThe jets' time by mode:");
    for (size_t m = 0; m < 8; ++m)
        std::printf("%s %s %.1f %%", m == 0 ? "" : ",", kModeNames[m], 100.0 * counts.modeTicks[m] / std::max<int64_t>(jetTicks, 1));
    std::printf("\nTake-offs %lld, landings %lld, parked again %lld; %lld orders; %lld airfields lost, %lld jets "
                "lost and %lld made again (%zu jets at the end); the longest taxi without a break %d ticks\n",
                static_cast<long long>(counts.takeOffs), static_cast<long long>(counts.landings),
                static_cast<long long>(counts.parked), static_cast<long long>(counts.orders),
                static_cast<long long>(counts.basesLost), static_cast<long long>(counts.jetsLost),
                static_cast<long long>(counts.jetsMade - static_cast<int64_t>(startJets)), jets.size(),
                counts.longestTaxi);

    const double n = std::max(asked.samples, 1);
    std::printf("\nConflict tests and base searches on %d ticks (every %dth), asked per tick:", asked.samples,
                kSamplePeriod);
    for (int32_t k = 0; k < kAskKinds; ++k)
        std::printf("%s %s %.1f", k == 0 ? "" : ",", kAskNames[k], asked.asked[static_cast<size_t>(k)] / n);
    std::printf("; answered yes %.1f\n", asked.yes / n);
    const auto row = [&](const char* name, double seconds, double plain) {
        std::printf("%-52s %10.4f %14.1f\n", name, seconds * 1e3 / n, plain / std::max(seconds, 1e-12));
    };
    std::printf("%-52s %10s %14s\n", "", "ms/tick", "x plain walk");
    row("every question: plain walk over every jet, structure", asked.plain, asked.plain);
    row("every question: an index of the jets by base", asked.byBase, asked.plain);
    row("jet inbound near: plain walk", asked.inboundPlain, asked.inboundPlain);
    row("jet inbound near: the flight code's inboundJetNear", asked.inboundProject, asked.inboundPlain);
    row("every question: the project's index of jets by home", asked.project, asked.plainAgain);
    std::printf("the same answers every way: %s\n", asked.differ == 0 ? "yes" : "NO");
    const double speedUp = asked.plainAgain / std::max(asked.project, 1e-12);
    std::printf("goal: the project's conflict tests and base searches at least 5 times the plain walk: %.1fx; the "
                "project's jets %.4f ms a tick beside the plain walk's %.4f: %s\n",
                speedUp, project * 1e3, asked.plainAgain * 1e3 / n, bench::goalText(speedUp >= 5.0));
    return 0;
}
