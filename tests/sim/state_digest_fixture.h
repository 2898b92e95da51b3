/*
 * Turns the digest's byte stream into 64-bit words a test can search, and builds a match world
 * with known values for it to read. digestWords supplies the words, digestFindSection locates a
 * section by its spelled-out name, and digestSectionBody cuts out what lies between two names. The
 * float and signed helpers give the word to expect for a value, while digestNudge and
 * digestOtherEntity make a small change to one, so digests taken before and after can be compared.
 * Constructing DigestRichWorld fills the seats, lists and registry in one go, creating the tank
 * before the depot and the shell that store its handle.
 */
#pragma once
// A world with one of everything the state digest hashes, and the digest's words.

#include "sim/state_digest.h"

#include "base/fnv.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bkn::test::digest {

// ---- reading the digest's words back

// Byte-wise FNV-1a from the shared start value, one byte at a time.
inline uint64_t digestPlainFnv(const uint8_t* bytes, size_t n) {
    uint64_t h = kHashStart;
    // The xor comes before the multiply, which is what makes this the 1a variant, and the product
    // wraps modulo 2^64. With n of 0 the loop is skipped and the result is the start value itself.
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kFnvPrime;
    return h;
}

// The digest's bytes as 64-bit words, least significant byte first.
inline std::vector<uint64_t> digestWords(const MatchWorld& world) {
    std::vector<uint8_t> bytes;
    stateDigestBytes(world, bytes);
    EXPECT_EQ(bytes.size() % 8, 0u);
    // The words start at zero, which the |= below depends on. The division rounds down, so the
    // loop reads whole groups of eight bytes and stays inside the buffer.
    std::vector<uint64_t> words(bytes.size() / 8);
    // Byte k lands at bit 8 * k, so the bytes 01 02 followed by six zeros read as 0x0201. Each
    // byte is widened to 64 bits before the shift, because shifting a plain int by up to 56 bits
    // would be undefined.
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t k = 0; k < 8; ++k) words[i] |= uint64_t{bytes[i * 8 + k]} << (8 * k);
    return words;
}

// Spells a name with one whole word per character, so "Elm" becomes 0x45, 0x6C, 0x6D and takes
// three words, not three bytes. Going through uint8_t keeps a negative char from being
// sign-extended into the upper bits.
inline std::vector<uint64_t> digestNameWords(const std::string& name) {
    std::vector<uint64_t> out;
    for (const char c : name) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Where the words of a section's name start, at or after `from`; npos when absent.
inline size_t digestFindSection(const std::vector<uint64_t>& words, const std::string& name, size_t from = 0) {
    const std::vector<uint64_t> n = digestNameWords(name);
    // Adding on the left avoids the unsigned wrap that words.size() - n.size() would give for a
    // name longer than the stream. The first match wins, and a longer name that begins with this
    // one matches too.
    for (size_t i = from; i + n.size() <= words.size(); ++i)
        if (std::equal(n.begin(), n.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string::npos;
}

// The words after a section's name up to the next section's name.
inline std::vector<uint64_t> digestSectionBody(const std::vector<uint64_t>& words, const std::string& name,
                                        const std::string& next) {
    const size_t start = digestFindSection(words, name);
    EXPECT_NE(start, std::string::npos) << name;
    // A name occupies name.size() words, so this steps over exactly the name. Searching for the
    // next name from here keeps the section's own name out of the match, and two names in a row
    // give an empty body. Both names must be present, with `next` after `name`.
    const size_t bodyStart = start + name.size();
    const size_t end       = digestFindSection(words, next, bodyStart);
    EXPECT_NE(end, std::string::npos) << next;
    return {words.begin() + static_cast<std::ptrdiff_t>(bodyStart), words.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Keeps the exact bit pattern in the low 32 bits with zeros above, so 1.0f gives 0x3F800000.
// Comparing bits tells 0.0f from -0.0f, which compare equal as floats.
inline uint64_t digestFloatWord(float f) { return std::bit_cast<uint32_t>(f); }
// Narrower signed arguments are widened with their sign on the way in, so an int32_t of -1 becomes
// a word with all 64 bits set.
inline uint64_t digestSignedWord(int64_t v) { return static_cast<uint64_t>(v); }

// Keeps the trace's order and any repeated names, so a test can check the sequence of sections and
// not just which ones occur.
inline std::vector<std::string> digestTraceNames(const std::vector<DigestTraceEntry>& trace) {
    std::vector<std::string> out;
    for (const DigestTraceEntry& e : trace) out.push_back(e.section);
    return out;
}

// ---- a world with every pool and list the digest reads

// One of everything: a mission playing, towns, pings, city and bridge damage with
// engineers at work, a train with passengers, units carrying every component,
// a factory site and a shell in flight; fog explored in places.
struct DigestRichWorld : test::SimWorld {
    // The base class is constructed first, so world and rules exist by the time these references
    // bind to them.
    MatchWorld&     w = *world;
    Registry&       r = world->registry;
    // Each kind of definition comes in a pair, so a pointer in the world can be switched to
    // another valid definition of its kind. Components store the addresses of these objects, so a
    // definition has to stay where it is while more are added.
    FactionDef&     east    = rules.factions.findOrAdd("East");
    FactionDef&     west    = rules.factions.findOrAdd("West");
    UnitDef&        tankDef = test::addUnit(rules, "Tank");
    UnitDef&        rifle   = test::addUnit(rules, "Rifle");
    WeaponDef&      shell   = rules.weapons.findOrAdd("Shell");
    WeaponDef&      rocket  = rules.weapons.findOrAdd("Rocket");
    SuperweaponDef& nuke    = rules.superweapons.findOrAdd("Nuke");
    SuperweaponDef& storm   = rules.superweapons.findOrAdd("Storm");
    BuildingDef&    depotDef = test::addBuilding(rules, "Depot", 10.0f, 10.0f);
    BuildingDef&    mill     = test::addBuilding(rules, "Mill", 8.0f, 8.0f);
    // The missions are members because the mission runtime keeps a pointer to ridge, which must
    // stay alive as long as that pointer is used.
    MissionDef      ridge;
    MissionDef      ford;
    // These handles stay null until the make functions run in the constructor.
    Entity          tank      = kNullEntity;  // a unit with every unit component
    Entity          engineer  = kNullEntity;  // a builder with no bridge job
    Entity          depot     = kNullEntity;  // a structure with every structure component
    Entity          shellShot = kNullEntity;

    DigestRichWorld() : SimWorld(32, 32) {
        ridge.id = "Ridge";
        ford.id  = "Ford";
        w.tickCount   = 321;
        w.playerCount = 3;
        // Fills every seat although playerCount is 3. Adding s makes most amounts differ by seat:
        // seat 3 has money 1003, powerMade 13 and powerUsed 8, so reading the wrong seat or field
        // shows.
        for (int32_t s = 0; s < kSeatCount; ++s) {
            SeatState& seat  = w.seats[static_cast<size_t>(s)];
            // Even seats get East and odd seats West, except seat 5, which has no faction and so
            // covers the null pointer.
            seat.faction     = s % 2 == 0 ? &east : (s == 5 ? nullptr : &west);
            seat.money       = 1000 + s;
            seat.powerMade   = 10 + s;
            seat.powerUsed   = 5 + s;
            seat.incomeScale = 1.25f;
            seat.team        = s % 2;
            seat.earned      = 5000 + s;
        }
        Town town;
        town.name = "Elm";
        town.owner = 1, town.capturer = 0, town.progress = 3.5f, town.incomeCarry = 0.25f;
        town.contested = true, town.income = 40, town.remainingWorth = 900.0f;
        // The list takes a copy, so the town's fields have to be set before this line. The train
        // further down follows the same order.
        w.towns.push_back(town);
        w.pings.push_back({.seat = 1, .point = {12.0f, 14.0f}, .kind = 2, .tick = 300});
        missionState();
        // City and bridge state live in the registry's context, one object of each type per world,
        // not as components on an entity.
        CityState& city = r.ctx().emplace<CityState>();
        city.hitPoints    = {100.0f, 40.0f};
        city.maxHitPoints = {100.0f, 100.0f};
        BridgeState& bridges = r.ctx().emplace<BridgeState>();
        Bridge       bridge;
        bridge.hitPoints    = 60.0f;
        bridge.maxHitPoints = 100.0f;
        bridge.workProgress = 0.25f;
        // Two separate copies with equal values, so a test can change one bridge and leave the
        // other as it was.
        bridges.bridges     = {bridge, bridge};
        Train train;
        train.line = 0, train.side = 2.0f, train.position = 40.0f, train.previousPosition = 39.0f;
        train.direction = 1, train.speed = 3.0f, train.wait = 0.5f, train.lastStation = 0, train.owner = 1;
        train.flats = 2, train.targetStation = 1, train.standTime = 20.0f, train.state = 1;
        train.aboard = {{.def = &rifle, .health = 50.0f, .tag = 0}};
        train.cargo  = {{.def = &tankDef, .health = 300.0f, .tag = 1}};
        w.trains.push_back(train);
        // The tank must come before the depot and the shell, which store its handle as builder and
        // shooter. In the other order they would store kNullEntity.
        makeTank();
        makeEngineer();
        makeDepot();
        makeShell();
        for (int32_t team = 0; team < kSeatCount; ++team) {
            // Each team marks its own cells, and different ones in the two grids: team 2 sets
            // visible cell 18 and explored cell 21. Mixing up teams or grids therefore changes the
            // result. The largest index used is (kSeatCount - 1) * 9 + 3, so the grids must be at
            // least that big.
            w.fog.visibleNow[static_cast<size_t>(team)][static_cast<size_t>(team * 9)] = 1;
            w.fog.explored[static_cast<size_t>(team)][static_cast<size_t>(team * 9 + 3)] = 1;
        }
    }
    DigestRichWorld(const DigestRichWorld&) = delete;

    void missionState() {
        MissionRuntime& m = w.missionRuntime;
        m.mission         = &ridge;
        m.clock           = 12.5f;
        m.started         = true;
        m.outcome         = 0;
        m.objectiveStates = {ObjectiveState::Shown, ObjectiveState::Hidden};
        // One trigger is enabled and has fired, the other is neither, so both values of the flag
        // occur.
        m.triggerStates   = {{.enabled = true, .fired = 1, .lastFired = 2.0f},
                             {.enabled = false, .fired = 0, .lastFired = -1.0f}};
        m.tagCounts       = {3, 1};
        m.messages        = {"Hold the ridge."};
        m.barrageRounds   = {{.dueAt = 14.0f, .originX = 1.0f, .originZ = 2.0f, .aimX = 30.0f, .aimZ = 31.0f,
                              .weapon = &shell, .owner = 1}};
        m.barrageCount    = 1;
        m.timerEnd        = 100.0f;
        m.wave            = 2;
        m.waveStartedAt   = 50.0f;
        m.nextWaveAt      = 80.0f;
        m.waveBeaten      = false;
        m.waveUnitsLeft   = 5;
        m.tracked         = {1, 0};
        // The two flag lists mark different seats, 0 and 1, so swapping the lists would show.
        m.baseFlags       = {1, 0, 0, 0, 0, 0, 0, 0};
        m.restricted      = {0, 1, 0, 0, 0, 0, 0, 0};
        m.allowed[1]      = {"Rifle"};
        m.seed            = 7;
        m.earnedAtStart   = {1, 2, 3, 4, 5, 6, 7, 8};
        m.produceOrders   = {{.player = 1, .unit = &rifle, .tag = 0, .attackArea = -1, .remaining = 2}};
        m.timerText       = "Relief";
        m.flares          = {{.area = 0, .label = "Here"}};
        m.marks           = {{.tag = 0, .label = "Them"}};
    }

    // Puts components on one entity that serve as sample values, not as a working unit. Handles
    // built with makeEntity are made from a bare index and version, not by create(), so they are
    // meant to be read as values and not looked up.
    void makeTank() {
        tank = r.create();
        r.emplace<Transform>(tank, Transform{10.0f, 1.0f, 12.0f, 0.5f});
        r.emplace<PrevTransform>(tank, PrevTransform{9.0f, 1.0f, 11.0f, 0.25f});
        r.emplace<Owner>(tank, Owner{1});
        r.emplace<Health>(tank, Health{300.0f, 400.0f});
        r.emplace<Unit>(tank, Unit{.def = &tankDef, .speed = 4.0f, .swimming = 1, .holding = 1, .avoidTick = 17,
                                   .detour = {3.0f, 4.0f}, .avoidCap = 2.0f, .detouring = 1, .giveUp = 1,
                                   .followingLeader = 1});
        r.emplace<Submerged>(tank, Submerged{.seenBy = 5, .exposure = 1.5f});
        // This handle has version 1 while the other made-up handles have version 0, so the version
        // part takes a non-zero value somewhere too.
        r.emplace<SubmarineHit>(tank, SubmarineHit{.hits = 2, .attacker = makeEntity(40, 1)});
        r.emplace<EntrainOrder>(tank, EntrainOrder{.train = 0, .ticks = 9});
        Turret turret;
        turret.yaw = 0.3f, turret.prevYaw = 0.2f, turret.reload = 1.5f, turret.recoil = 0.5f;
        turret.target = makeEntity(41, 0), turret.engaged = 1, turret.retargetTicks = 4, turret.shotCount = 12;
        turret.salvoCount = 2, turret.magazine = {5, 6, 7, 8}, turret.refillTime = 0.75f;
        // Adding k gives each slot its own values: slot 1 gets reload 1.5, salvoCount 2 and target
        // index 51. Reading slots in the wrong order then gives different words.
        for (size_t k = 0; k < turret.extra.size(); ++k)
            turret.extra[k] = {.reload = 0.5f + float(k), .salvoCount = int32_t(k) + 1,
                               .target = makeEntity(50 + uint32_t(k), 0), .engaged = 1};
        for (size_t k = 0; k < turret.lines.size(); ++k)
            turret.lines[k] = {.yaw = 0.1f * float(k), .reload = 0.2f + float(k), .recoil = 0.5f,
                               .salvoCount = int32_t(k), .readyTime = 0.3f + float(k)};
        turret.launcherNext = {1, 2, 3, 4};
        // The registry stores a copy, so the local turret must be complete here. The jet below is
        // built the same way.
        r.emplace<Turret>(tank, turret);
        Jet jet;
        jet.mode = JetReturning, jet.home = makeEntity(42, 0), jet.slot = 1, jet.stores = 4, jet.rounds = {1, 2, 3, 4};
        jet.rearmTimer = 0.5f, jet.fuelTimer = 30.0f, jet.overshootTimer = 1.0f, jet.turnCooldown = 2.0f;
        jet.step = 3, jet.side = -1.0f, jet.progress = 7.0f, jet.orbitTurned = 0.4f, jet.orbitBearing = 1.1f;
        jet.orbitCentre = {20.0f, 21.0f}, jet.deckPos = {1.5f, 2.5f}, jet.deckYaw = 0.2f, jet.lane = 1;
        jet.taxiStartTick = 250, jet.rebaseTo = makeEntity(43, 0);
        r.emplace<Jet>(tank, jet);
        r.emplace<Chaff>(tank, Chaff{2.5f});
        r.emplace<Carrier>(tank, Carrier{true});
        r.emplace<Cargo>(tank, Cargo{.items = {{.def = &rifle, .hp = 45.0f, .tag = 0}}, .unload = true});
        r.emplace<BoardOrder>(tank, BoardOrder{.transport = makeEntity(44, 0), .ticks = 6});
        r.emplace<Builder>(tank, Builder{.site = makeEntity(45, 0), .repairTarget = makeEntity(46, 0), .working = 1,
                                         .autoRepair = 1, .bridge = 1, .wireBridge = 1});
        r.emplace<Patient>(tank, Patient{.structure = makeEntity(47, 0), .treated = 1});
        r.emplace<Harvester>(tank, Harvester{.pile = makeEntity(48, 0), .load = 20, .timer = 1.5f, .attempts = 2,
                                             .avoidPile = makeEntity(49, 0), .avoidUntil = 400,
                                             .spotTarget = makeEntity(55, 0), .spotIndex = 3});
        r.emplace<MoveOrder>(tank, MoveOrder{.goal = {30.0f, 31.0f}, .attackMove = 1, .bestRemaining = 1e30f,
                                             .stuckTicks = 3, .formationId = 9, .groupSpeed = 3.5f});
        r.emplace<FormationPick>(tank, FormationPick{2});
        r.emplace<FaceOnArrival>(tank, FaceOnArrival{1.25f});
        r.emplace<GuardOrder>(tank, GuardOrder{.target = makeEntity(56, 0), .point = {5.0f, 6.0f}});
        r.emplace<PatrolOrder>(tank, PatrolOrder{.points = {{1.0f, 2.0f}, {3.0f, 4.0f}}, .next = 1, .step = -1,
                                                 .loop = 1, .tries = 2, .leashPoint = {7.0f, 8.0f}});
        r.emplace<HoldOrder>(tank, HoldOrder{{9.0f, 10.0f}});
        r.emplace<Path>(tank, Path{.points = {{11.0f, 12.0f}, {13.0f, 14.0f}}, .next = 1, .goal = {13.0f, 14.0f},
                                   .age = 5, .moveClass = MoveGround, .partial = 1});
        r.emplace<AttackOrder>(tank, AttackOrder{makeEntity(57, 0)});
        r.emplace<ScriptTag>(tank, ScriptTag{1});
        // Emplaced with no values, so what this line adds is the component's presence on the
        // entity.
        r.emplace<Selected>(tank);
        r.emplace<Immobile>(tank, Immobile{10.0f, 1.0f, 12.0f, 0.5f});
        r.emplace<FromMap>(tank, FromMap{.tag = 0, .hostile = 0});
        r.emplace<SelfPowered>(tank);
        r.emplace<Body>(tank, Body{2.0f, 3.0f});
        // The destination is the depot's definition, not the depot entity, so it does not matter
        // that makeDepot has not run yet.
        r.emplace<ConvoyRun>(tank, ConvoyRun{.player = 1, .destination = &depotDef, .amount = 500});
    }

    void makeEngineer() {
        engineer = r.create();
        r.emplace<Transform>(engineer, Transform{14.0f, 0.0f, 16.0f, 0.0f});
        // Every field keeps its default, in contrast to the tank's Builder, and the Builder pool
        // gets a second entry.
        r.emplace<Builder>(engineer, Builder{});
    }

    void makeDepot() {
        depot = r.create();
        r.emplace<Transform>(depot, Transform{40.0f, 0.0f, 40.0f, 0.0f});
        r.emplace<Building>(depot,
                            Building{.def = &depotDef, .seenBy = {1, 0, 1, 0, 1, 0, 1, 0}, .groundRelief = 0.5f});
        r.emplace<Civilian>(depot, Civilian{.tag = 0});
        // A handle to a real entity, valid because makeTank has already run.
        r.emplace<Construction>(depot, Construction{.progress = 4.0f, .builder = tank});
        r.emplace<Rally>(depot, Rally{{44.0f, 45.0f}});
        r.emplace<ProductionQueue>(depot, ProductionQueue{.queue = {&rifle}, .progress = 2.0f});
        r.emplace<SuperCharge>(depot, SuperCharge{.charge = 30.0f, .launches = 2});
        r.emplace<SupplyPile>(depot, SupplyPile{.amount = 700, .initialAmount = 1000});
        r.emplace<CityTarget>(depot, CityTarget{1});
        r.emplace<BridgeTarget>(depot, BridgeTarget{0});
    }

    void makeShell() {
        shellShot = r.create();
        Projectile p;
        // The three positions differ in every coordinate, so confusing current, previous and
        // origin would show.
        p.pos = {1.0f, 2.0f, 3.0f}, p.prevPos = {0.5f, 1.5f, 2.5f}, p.origin = {0.0f, 1.0f, 2.0f};
        p.aim = {20.0f, 0.0f, 22.0f}, p.flightTime = 3.0f, p.elapsed = 1.0f, p.arcHeight = 4.0f;
        p.weapon = &shell, p.owner = 1, p.shooter = tank, p.superweapon = &nuke, p.homing = 1;
        p.target = makeEntity(58, 0), p.shotTarget = makeEntity(59, 0), p.decoyChecked = 1;
        r.emplace<Projectile>(shellShot, p);
    }
};

// The smallest change a value can take.
inline void digestNudge(float& f) { f = std::nextafter(f, std::numeric_limits<float>::infinity()); }
// The axis picks the component, 0 or 1 here and 0 to 2 for the vec3 below, and the float overload
// changes it in place. Nudging 1.0f turns its bits from 0x3F800000 into 0x3F800001. The value must
// be finite, since positive infinity would stay as it is.
inline void digestNudge(glm::vec2& p, int32_t axis) { digestNudge(p[axis]); }
inline void digestNudge(glm::vec3& p, int32_t axis) { digestNudge(p[axis]); }
// Moves the index up by one and keeps the version, so index 40 version 1 becomes index 41 version
// 1. The result differs from e but need not name an entity that exists.
inline Entity digestOtherEntity(Entity e) { return makeEntity(entityIndex(e) + 1, entityVersion(e)); }
}  // namespace bkn::test::digest
