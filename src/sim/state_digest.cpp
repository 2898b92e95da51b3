// The match digest: every simulated field hashed section by section as 64-bit
// words, from one walk that either hashes the bytes as it goes or gathers them.
//
// [SECTION] Words
// [SECTION] Fog
// [SECTION] The walk
// [SECTION] Entry points

#include "sim/state_digest.h"

#include "base/fnv.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// [SECTION] Words
// ---------------------------------------------------------------------------

// FNV-1a of k zero bytes is one multiplication by P^k: XOR with 0 changes nothing.
constexpr uint64_t digestPrimePower(int32_t k) {
    // The product wraps modulo 2^64, which is defined for unsigned values and is the arithmetic
    // FNV-1a uses. With k = 0 the result is 1, so multiplying by it changes nothing.
    uint64_t p = 1;
    for (int32_t i = 0; i < k; ++i) p *= kFnvPrime;
    return p;
}
// Each exponent is the number of zero bytes skipped at once: 4 after a 32-bit value, 7 after a
// single byte, 8 for a whole chunk of a fog grid.
constexpr uint64_t kDigestPrime4 = digestPrimePower(4);
constexpr uint64_t kDigestPrime7 = digestPrimePower(7);
constexpr uint64_t kDigestPrime8 = digestPrimePower(8);

// Hashes each word as it comes; the zero high bytes of a short value in one step.
struct DigestHashSink {
    // Read by closeSection through if constexpr, so that only a sink with a running digest `d` is
    // asked for one.
    static constexpr bool kKeepsDigest = true;
    // The state after everything hashed so far: closeSection samples it between sections and
    // stateDigest returns it at the end.
    uint64_t              d            = kHashStart;

    // Bytes are taken by shifting, lowest first, so the digest doesn't depend on the byte order of
    // the machine.
    void word(uint64_t w) {
        uint64_t h = d;
        for (int32_t i = 0; i < 8; ++i) h = fnvByte(h, static_cast<uint8_t>(w >> (8 * i)));
        d = h;
    }
    // Must give the same result as word(v). For v = 0x0102 the bytes 02, 01, 00, 00 are hashed one
    // by one, and the multiplication by P^4 stands for the four zero bytes of the upper half.
    void low32(uint32_t v) {
        uint64_t h = d;
        for (int32_t i = 0; i < 4; ++i) h = fnvByte(h, static_cast<uint8_t>(v >> (8 * i)));
        d = h * kDigestPrime4;
    }
    // Equal to word(v): one real byte, then P^7 for the seven zero bytes above it.
    void low8(uint8_t v) { d = fnvByte(d, v) * kDigestPrime7; }
};

// Gathers the bytes the hash sink would hash.
struct DigestByteSink {
    static constexpr bool kKeepsDigest = false;
    // Borrowed from the caller, who must keep it alive as long as the sink; values are only
    // appended here.
    std::vector<uint8_t>& out;

    void word(uint64_t w) {
        // The byte order must match that of DigestHashSink::word, or the gathered bytes would no
        // longer hash to the digest.
        for (int32_t i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    // Widening an unsigned value fills the upper bytes with zeros, so short values also take eight
    // bytes here. Those are the zeros the hash sink folds into its multiplication.
    void low32(uint32_t v) { word(v); }
    void low8(uint8_t v) { word(v); }
};

// ---------------------------------------------------------------------------
// [SECTION] Fog
// ---------------------------------------------------------------------------

// Byte-wise FNV-1a over a grid; eight zero bytes in a row (most of an unexplored
// map) take one multiplication.
uint64_t digestGridBytes(uint64_t h, const std::vector<uint8_t>& grid) {
    const uint8_t* p = grid.data();
    const size_t   n = grid.size();
    size_t         i = 0;
    // Full chunks of eight only; the loop below takes the rest. A grid of 20 bytes gives chunks at
    // 0 and 8 and leaves bytes 16 to 19.
    for (; i + 8 <= n; i += 8) {
        uint64_t chunk = 0;
        // The copy avoids reading the byte array through a wider pointer, which alignment and
        // aliasing rules forbid. The chunk is only compared with zero, so its byte order has no
        // effect.
        std::memcpy(&chunk, p + i, 8);
        if (chunk == 0) {
            // Same result as hashing the eight zero bytes singly, so this shortcut changes the
            // speed and not the value.
            h *= kDigestPrime8;
            continue;
        }
        // A chunk with even one non-zero byte goes through byte by byte, in grid order, zeros
        // included.
        for (size_t k = 0; k < 8; ++k) h = fnvByte(h, p[i + k]);
    }
    for (; i < n; ++i) h = fnvByte(h, p[i]);
    // The byte count ends the grid as one 64-bit value, one multiplication.
    return (h ^ static_cast<uint64_t>(n)) * kFnvPrime;
}

// ---------------------------------------------------------------------------
// [SECTION] The walk
// ---------------------------------------------------------------------------

// Calls f(entity, component) in the storage's order, from its last packed
// element to its first; a storage never made holds nothing.
template <class T, class F>
void eachStored(const Registry& registry, F&& f) {
    // Packed order goes into the hash as it stands. Two worlds with equal components stored in a
    // different order can therefore get different digests, so the order of adding and removing
    // components has to be deterministic too.
    const Storage<T>* s = registry.findStorage<T>();
    if (!s) return;
    const std::vector<Entity>& order = s->entities();
    // The test reads i before lowering it, so three elements are visited as 2, 1, 0 and an empty
    // storage never enters the body. The entity list and the components share the index, so f must
    // not add or remove a T.
    for (size_t i = order.size(); i-- > 0;) f(order[i], s->at(i));
}

template <class T>
bool anyStored(const Registry& registry) {
    // A storage that was made and then emptied counts the same as one never made, so the optional
    // sections depend on what exists now and not on what existed before.
    const Storage<T>* s = registry.findStorage<T>();
    return s && !s->empty();
}

// Engineers at a bridge, a bridge proxy, or a bridge damaged or being worked on.
bool bridgeWorkUnderWay(const Registry& registry) {
    // Builders are checked before the bridge state, so this can return true in a world that has no
    // BridgeState. A negative bridge index means the builder has no bridge.
    if (const Storage<Builder>* builders = registry.findStorage<Builder>()) {
        for (size_t i = 0; i < builders->size(); ++i)
            if (builders->at(i).bridge >= 0) return true;
    }
    const BridgeState* state = registry.ctx().find<BridgeState>();
    if (!state) return false;
    if (anyStored<BridgeTarget>(registry)) return true;
    // A bridge at full hit points with no work progress doesn't count, so a world of untouched
    // bridges leaves the whole section out.
    for (const Bridge& bridge : state->bridges)
        if (bridge.maxHitPoints > bridge.hitPoints || bridge.workProgress > 0.0f) return true;
    return false;
}

// One walk over the world in the digest's order, every value as its words.
template <class Sink>
class DigestWalk {
public:
    // Keeps references only, so the world, the sink and the trace must outlive the walk. The trace
    // may be null, which turns recording off.
    DigestWalk(const MatchWorld& w, Sink& s, std::vector<DigestTraceEntry>* t)
        : world(w), registry(w.registry), sink(s), trace(t) {}

    // The order of these calls is part of the digest: swapping two sections, or adding one,
    // changes the value for the same world.
    void run() {
        players();
        towns();
        pings();
        mission();
        city();
        bodies();
        units();
        combat();
        structures();
        orders();
        bridges();
        targets();
        section("Fog");
        // The fog enters as one finished 64-bit hash instead of its grids, so the byte sink
        // gathers eight bytes for it however large the map is.
        u64(fogHash(world.fog));
        // A section is normally closed by the start of the next one; the last has no successor and
        // needs this call to reach the trace.
        closeSection();
    }

private:
    // ---- values as words
    void flag(bool v) { sink.low8(v ? 1 : 0); }
    void u8(uint8_t v) { sink.low8(v); }
    // Negative values are sign-extended to the full word: -1 becomes eight FF bytes, while 255
    // passed to u8 becomes one FF and seven zeros. The short path is open only to values whose
    // upper bytes are zero.
    void i8(int8_t v) {
        if (v >= 0) sink.low8(static_cast<uint8_t>(v));
        else sink.word(static_cast<uint64_t>(static_cast<int64_t>(v)));
    }
    // Same rule as i8: 5 takes the short path, while -1 is hashed as a full word of ones and so
    // differs from u32(0xFFFFFFFF).
    void i32(int32_t v) {
        if (v >= 0) sink.low32(static_cast<uint32_t>(v));
        else sink.word(static_cast<uint64_t>(static_cast<int64_t>(v)));
    }
    void u32(uint32_t v) { sink.low32(v); }
    void i64(int64_t v) { sink.word(static_cast<uint64_t>(v)); }
    void u64(uint64_t v) { sink.word(v); }
    void entity(Entity e) { sink.low32(entityBits(e)); }
    // The exact bits are hashed, with no rounding: 1.0f goes in as 0x3F800000, and 0.0f and -0.0f
    // differ although they compare equal.
    void f32(float v) { sink.low32(std::bit_cast<uint32_t>(v)); }
    void point(glm::vec2 p) {
        f32(p.x);
        f32(p.y);
    }
    void point(glm::vec3 p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    // Both branches stand for the same eight bytes; the first merely skips the zero upper half.
    void count(size_t n) {
        if (n <= UINT32_MAX) sink.low32(static_cast<uint32_t>(n));
        else sink.word(static_cast<uint64_t>(n));
    }
    // The length goes first so that neighbouring texts can't run together: "ab" then "c" differs
    // from "a" then "bc". Each character takes a whole word, so "ab" adds three words. The cast
    // keeps the result independent of whether char is signed.
    void text(std::string_view s) {
        count(s.size());
        for (const char c : s) u8(static_cast<uint8_t>(c));
    }
    template <class Def>
    void definition(const Def* def) {
        // Definitions are hashed by id because their addresses can differ between runs and
        // machines. A null pointer still adds one word, so it leaves a mark in the stream.
        if (def) text(def->id);
        else sink.word(kDigestNullDefinition);
    }

    // ---- sections and pools
    void closeSection() {
        // The recorded value is the running digest since the start of the walk, not a hash of this
        // section alone. Comparing two traces, the first entry that differs names the section
        // where the worlds part. Before the first section `open` is null and nothing is recorded.
        if constexpr (Sink::kKeepsDigest) {
            if (trace && open) trace->push_back({open, sink.d});
        }
    }
    // The name's bytes as words, without a length first.
    void section(const char* name) {
        // Closing comes before the new name is hashed, so the entry of the previous section
        // doesn't contain it.
        closeSection();
        // Only the pointer is kept, and it is copied into the trace, so names must be string
        // literals or live as long as the trace.
        open = name;
        for (const char* c = name; *c; ++c) u8(static_cast<uint8_t>(*c));
    }
    // Each stored component: its entity, then its fields.
    template <class T, class F>
    void pool(F&& fields) {
        // The entity is hashed with its fields, so the same values on another entity give another
        // digest. An empty pool adds nothing.
        eachStored<T>(registry, [&](Entity e, const T& c) {
            entity(e);
            fields(c);
        });
    }
    void passenger(const TrainPassenger& p) {
        definition(p.def);
        f32(p.health);
        i32(p.tag);
    }

    // ---- the sections in order
    void players() {
        section("Players");
        // The tick is part of the state, so worlds that are otherwise equal but on different ticks
        // don't match.
        u64(world.tickCount);
        i32(world.playerCount);
        // Walks every entry of the seats, whatever playerCount says.
        for (const SeatState& seat : world.seats) {
            definition(seat.faction);
            i32(seat.money);
            i32(seat.powerMade);
            i32(seat.powerUsed);
            f32(seat.incomeScale);
            i32(seat.team);
            i64(seat.earned);
        }
    }

    void towns() {
        section("Towns");
        for (const Town& town : world.towns) {
            i32(town.owner);
            i32(town.capturer);
            f32(town.progress);
            f32(town.incomeCarry);
            flag(town.contested);
            i32(town.income);
            f32(town.remainingWorth);
        }
    }

    void pings() {
        section("Pings");
        for (const Ping& ping : world.pings) {
            i32(ping.seat);
            point(ping.point);
            i32(ping.kind);
            u64(ping.tick);
        }
    }

    void mission() {
        section("Mission");
        const MissionRuntime& m = world.missionRuntime;
        // Without a mission only the section name and the script tags below are hashed.
        if (m.mission) {
            text(m.mission->id);
            f32(m.clock);
            flag(m.started);
            i8(m.outcome);
            for (const ObjectiveState state : m.objectiveStates) i8(static_cast<int8_t>(state));
            for (const TriggerState& t : m.triggerStates) {
                flag(t.enabled);
                i32(t.fired);
                f32(t.lastFired);
            }
            for (const int32_t n : m.tagCounts) i32(n);
            // Only the number of messages goes in; their content doesn't affect the digest.
            u32(static_cast<uint32_t>(m.messages.size()));
            for (const BarrageRound& round : m.barrageRounds) {
                f32(round.dueAt);
                f32(round.originX);
                f32(round.originZ);
                f32(round.aimX);
                f32(round.aimZ);
                definition(round.weapon);
                i32(round.owner);
            }
            u32(static_cast<uint32_t>(m.barrageCount));
            f32(m.timerEnd);
            i32(m.wave);
            f32(m.waveStartedAt);
            f32(m.nextWaveAt);
            flag(m.waveBeaten);
            i32(m.waveUnitsLeft);
            // Reduced to 0 or 1, so two different non-zero values count as equal.
            for (const uint8_t t : m.tracked) flag(t != 0);
        }
        // Outside the mission test, so tags are hashed even when no mission runs.
        pool<ScriptTag>([&](const ScriptTag& s) { i32(s.tag); });
    }

    void city() {
        section("City");
        if (const CityState* state = registry.ctx().find<CityState>())
            for (const float hp : state->hitPoints) f32(hp);
    }

    void bodies() {
        section("Transform");
        pool<Transform>([&](const Transform& t) {
            f32(t.x);
            f32(t.y);
            f32(t.z);
            f32(t.yaw);
        });
        section("PrevTransform");
        pool<PrevTransform>([&](const PrevTransform& t) {
            f32(t.x);
            f32(t.y);
            f32(t.z);
            f32(t.yaw);
        });
        section("Owner");
        pool<Owner>([&](const Owner& o) { i32(o.seat); });
        section("Health");
        pool<Health>([&](const Health& h) {
            f32(h.hp);
            f32(h.maxHp);
        });
    }

    void units() {
        section("Unit");
        pool<Unit>([&](const Unit& u) {
            definition(u.def);
            f32(u.speed);
            u8(u.swimming);
            u8(u.holding);
            // The cast gives a 32-bit value with a zero upper half; it never takes the
            // sign-extended path of i32.
            u32(static_cast<uint32_t>(u.avoidTick));
            point(u.detour);
            f32(u.avoidCap);
            u8(u.detouring);
            u8(u.giveUp);
            u8(u.followingLeader);
        });
        // This pool and those after it, with the trains between them, have no section name of
        // their own, so a difference in them shows up in the trace under "Unit".
        pool<Submerged>([&](const Submerged& s) {
            u8(s.seenBy);
            f32(s.exposure);
        });
        pool<SubmarineHit>([&](const SubmarineHit& s) {
            u32(static_cast<uint32_t>(s.hits));
            entity(s.attacker);
        });
        // Trains live in the world and not in the registry, so their order here is that of the
        // list and no entity is written.
        for (const Train& train : world.trains) {
            f32(train.position);
            f32(train.speed);
            f32(train.wait);
            i32(train.direction);
            i32(train.lastStation);
            i32(train.owner);
            i32(train.flats);
            i32(train.targetStation);
            f32(train.standTime);
            u8(train.state);
            for (const TrainPassenger& p : train.aboard) passenger(p);
            for (const TrainPassenger& p : train.cargo) passenger(p);
        }
        pool<EntrainOrder>([&](const EntrainOrder& o) {
            i32(o.train);
            i32(o.ticks);
        });
    }

    void combat() {
        section("Turret");
        pool<Turret>([&](const Turret& t) {
            f32(t.yaw);
            f32(t.reload);
            f32(t.recoil);
            entity(t.target);
            u8(t.engaged);
            i32(t.salvoCount);
            f32(t.refillTime);
            for (const int32_t n : t.magazine) i32(n);
            i32(t.retargetTicks);
            u32(static_cast<uint32_t>(t.shotCount));
            for (const TurretExtra& x : t.extra) {
                f32(x.reload);
                entity(x.target);
                u8(x.engaged);
                i32(x.salvoCount);
            }
            for (const TurretLine& line : t.lines) {
                f32(line.yaw);
                f32(line.reload);
                i32(line.salvoCount);
                f32(line.readyTime);
            }
            for (const uint8_t next : t.launcherNext) u8(next);
        });
        section("Projectile");
        pool<Projectile>([&](const Projectile& p) {
            point(p.pos);
            point(p.origin);
            point(p.aim);
            f32(p.flightTime);
            f32(p.elapsed);
            f32(p.arcHeight);
            definition(p.weapon);
            i32(p.owner);
            entity(p.shooter);
            definition(p.superweapon);
            u8(p.homing);
            entity(p.target);
            entity(p.shotTarget);
            u8(p.decoyChecked);
        });
        section("Jet");
        pool<Jet>([&](const Jet& j) {
            i32(j.mode);
            entity(j.home);
            i32(j.slot);
            i32(j.stores);
            f32(j.rearmTimer);
            for (const int32_t n : j.rounds) i32(n);
            f32(j.overshootTimer);
            f32(j.turnCooldown);
            i32(j.step);
            f32(j.side);
            f32(j.orbitTurned);
            f32(j.orbitBearing);
            point(j.orbitCentre);
            f32(j.fuelTimer);
            point(j.deckPos);
            f32(j.deckYaw);
            i32(j.lane);
            i64(j.taxiStartTick);
            entity(j.rebaseTo);
        });
        section("Chaff");
        pool<Chaff>([&](const Chaff& c) { f32(c.cooldown); });
        section("Carrier");
        pool<Carrier>([&](const Carrier& c) { flag(c.deckBusy); });
        section("SuperCharge");
        pool<SuperCharge>([&](const SuperCharge& s) {
            f32(s.charge);
            u32(static_cast<uint32_t>(s.launches));
        });
    }

    void structures() {
        section("Building");
        pool<Building>([&](const Building& b) {
            definition(b.def);
            f32(b.groundRelief);
            for (const uint8_t seen : b.seenBy) flag(seen != 0);
        });
        section("Civilian");
        // No fields are read; which entities carry the component, and in what order, is all that
        // counts.
        pool<Civilian>([](const Civilian&) {});
        section("Construction");
        pool<Construction>([&](const Construction& c) {
            f32(c.progress);
            entity(c.builder);
        });
        section("Cargo");
        pool<Cargo>([&](const Cargo& c) {
            flag(c.unload);
            // The count tells where the items end and the next entity begins. Two items give the
            // flag, the number 2, then two groups of definition, health and tag.
            count(c.items.size());
            for (const CargoItem& item : c.items) {
                definition(item.def);
                f32(item.hp);
                i32(item.tag);
            }
        });
        section("BoardOrder");
        pool<BoardOrder>([&](const BoardOrder& b) {
            entity(b.transport);
            i32(b.ticks);
        });
        section("Rally");
        pool<Rally>([&](const Rally& r) { point(r.point); });
        section("ProductionQueue");
        pool<ProductionQueue>([&](const ProductionQueue& q) {
            f32(q.progress);
            count(q.queue.size());
            for (const UnitDef* def : q.queue) definition(def);
        });
        section("SupplyPile");
        pool<SupplyPile>([&](const SupplyPile& s) {
            i32(s.amount);
            i32(s.initialAmount);
        });
        section("Builder");
        // The builder's `bridge` and `wireBridge` are left out here; bridges() writes them, and
        // only for builders that have a bridge.
        pool<Builder>([&](const Builder& b) {
            entity(b.site);
            entity(b.repairTarget);
            u8(b.working);
            u8(b.autoRepair);
        });
        section("Patient");
        pool<Patient>([&](const Patient& p) {
            entity(p.structure);
            u8(p.treated);
        });
        section("Harvester");
        pool<Harvester>([&](const Harvester& h) {
            entity(h.pile);
            i32(h.load);
            f32(h.timer);
            i32(h.attempts);
            entity(h.avoidPile);
            i64(h.avoidUntil);
            entity(h.spotTarget);
            i32(h.spotIndex);
        });
    }

    void orders() {
        section("MoveOrder");
        pool<MoveOrder>([&](const MoveOrder& m) {
            point(m.goal);
            u8(m.attackMove);
            f32(m.bestRemaining);
            i32(m.stuckTicks);
            u32(m.formationId);
            f32(m.groupSpeed);
        });
        // When neither component exists even the name is left out, so such a world hashes as if
        // the section weren't part of the walk.
        if (anyStored<FormationPick>(registry) || anyStored<FaceOnArrival>(registry)) {
            section("Formation");
            pool<FormationPick>([&](const FormationPick& f) { u8(f.kind); });
            pool<FaceOnArrival>([&](const FaceOnArrival& f) { f32(f.heading); });
        }
        // One stored order of the three kinds opens the section; the pools that are empty then add
        // nothing to it.
        if (anyStored<GuardOrder>(registry) || anyStored<PatrolOrder>(registry) || anyStored<HoldOrder>(registry)) {
            section("Stances");
            pool<GuardOrder>([&](const GuardOrder& g) {
                entity(g.target);
                point(g.point);
            });
            // Besides the route this takes in the progress along it, because that steers later
            // ticks: updateStandingOrders moves on to the next waypoint once `tries` exceeds 2, so
            // units at the same spot with different counts would drift apart later.
            pool<PatrolOrder>([&](const PatrolOrder& p) {
                i32(p.next);
                i32(p.step);
                u8(p.loop);
                i32(p.tries);
                point(p.leashPoint);
                count(p.points.size());
                for (const glm::vec2 q : p.points) point(q);
            });
            pool<HoldOrder>([&](const HoldOrder& h) { point(h.point); });
        }
        section("Path");
        pool<Path>([&](const Path& p) {
            count(p.points.size());
            u64(p.next);
            point(p.goal);
            i32(p.age);
            u8(p.partial);
            for (const glm::vec2 q : p.points) point(q);
        });
    }

    void bridges() {
        // Returns before the name is hashed, so a world without bridge work gets no trace entry
        // for this section either.
        if (!bridgeWorkUnderWay(registry)) return;
        section("Bridges");
        // Tested again because a builder with a bridge is enough to get here without any
        // BridgeState.
        if (const BridgeState* state = registry.ctx().find<BridgeState>()) {
            for (const Bridge& bridge : state->bridges) {
                f32(bridge.hitPoints);
                flag(bridge.down);
                f32(bridge.workProgress);
            }
        }
        // Not a pool() call, because that would write the entity of every builder; here those
        // without a bridge leave no trace in the hash.
        eachStored<Builder>(registry, [&](Entity e, const Builder& b) {
            if (b.bridge < 0) return;
            entity(e);
            i32(b.bridge);
            u8(b.wireBridge);
        });
        pool<BridgeTarget>([&](const BridgeTarget& t) { i32(t.bridge); });
    }

    void targets() {
        section("CityTarget");
        pool<CityTarget>([&](const CityTarget& t) { i32(t.building); });
        section("AttackOrder");
        pool<AttackOrder>([&](const AttackOrder& a) { entity(a.target); });
    }

    const MatchWorld&              world;
    const Registry&                registry;
    Sink&                          sink;
    // Null when no trace is wanted. The byte sink never writes to it, as closeSection compiles to
    // nothing there.
    std::vector<DigestTraceEntry>* trace;
    const char*                    open = nullptr;  // the section being hashed
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------

uint64_t fogHash(const VisibilityGrids& fog) {
    // Starts a hash of its own, independent of the walk, so it can be called separately. For each
    // of the eight teams the visible grid comes before the explored one, and both arrays are
    // indexed without a check.
    uint64_t h = kHashStart;
    for (size_t team = 0; team < 8; ++team) {
        h = digestGridBytes(h, fog.visibleNow[team]);
        h = digestGridBytes(h, fog.explored[team]);
    }
    return h;
}

// The trace is appended to and not cleared, so a caller that reuses one vector must empty it
// between calls.
uint64_t stateDigest(const MatchWorld& world, std::vector<DigestTraceEntry>* trace) {
    DigestHashSink sink;
    DigestWalk<DigestHashSink>(world, sink, trace).run();
    return sink.d;
}

void stateDigestBytes(const MatchWorld& world, std::vector<uint8_t>& out) {
    // Old content is dropped first, while the vector keeps its capacity, so a buffer reused from
    // tick to tick seldom has to grow.
    out.clear();
    DigestByteSink sink{out};
    // Runs the same walk as stateDigest, so hashing these bytes one by one with FNV-1a from
    // kHashStart gives the same digest. Where two digests differ, the first differing byte shows
    // where the walks part.
    DigestWalk<DigestByteSink>(world, sink, nullptr).run();
}

}  // namespace bkn
