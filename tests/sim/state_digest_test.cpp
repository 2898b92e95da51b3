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

namespace bkn {
namespace {

// ---- reading the digest's words back

// Byte-wise FNV-1a from the shared start value, one byte at a time.
uint64_t digestPlainFnv(const uint8_t* bytes, size_t n) {
    uint64_t h = kHashStart;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kFnvPrime;
    return h;
}

// The digest's bytes as 64-bit words, least significant byte first.
std::vector<uint64_t> digestWords(const MatchWorld& world) {
    std::vector<uint8_t> bytes;
    stateDigestBytes(world, bytes);
    EXPECT_EQ(bytes.size() % 8, 0u);
    std::vector<uint64_t> words(bytes.size() / 8);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t k = 0; k < 8; ++k) words[i] |= uint64_t{bytes[i * 8 + k]} << (8 * k);
    return words;
}

std::vector<uint64_t> digestNameWords(const std::string& name) {
    std::vector<uint64_t> out;
    for (const char c : name) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Where the words of a section's name start, at or after `from`; npos when absent.
size_t digestFindSection(const std::vector<uint64_t>& words, const std::string& name, size_t from = 0) {
    const std::vector<uint64_t> n = digestNameWords(name);
    for (size_t i = from; i + n.size() <= words.size(); ++i)
        if (std::equal(n.begin(), n.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string::npos;
}

// The words after a section's name up to the next section's name.
std::vector<uint64_t> digestSectionBody(const std::vector<uint64_t>& words, const std::string& name,
                                        const std::string& next) {
    const size_t start = digestFindSection(words, name);
    EXPECT_NE(start, std::string::npos) << name;
    const size_t bodyStart = start + name.size();
    const size_t end       = digestFindSection(words, next, bodyStart);
    EXPECT_NE(end, std::string::npos) << next;
    return {words.begin() + static_cast<std::ptrdiff_t>(bodyStart), words.begin() + static_cast<std::ptrdiff_t>(end)};
}

uint64_t digestFloatWord(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t digestSignedWord(int64_t v) { return static_cast<uint64_t>(v); }

std::vector<std::string> digestTraceNames(const std::vector<DigestTraceEntry>& trace) {
    std::vector<std::string> out;
    for (const DigestTraceEntry& e : trace) out.push_back(e.section);
    return out;
}

// ---- a world with every pool and list the digest reads

// One of everything: a mission playing, towns, pings, city and bridge damage with
// engineers at work, a train with passengers, units carrying every component,
// a factory site and a shell in flight; fog explored in places.
struct DigestRichWorld : test::SimWorld {
    MatchWorld&     w = *world;
    Registry&       r = world->registry;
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
    MissionDef      ridge;
    MissionDef      ford;
    Entity          tank      = kNullEntity;  // a unit with every unit component
    Entity          engineer  = kNullEntity;  // a builder with no bridge job
    Entity          depot     = kNullEntity;  // a structure with every structure component
    Entity          shellShot = kNullEntity;

    DigestRichWorld() : SimWorld(32, 32) {
        ridge.id = "Ridge";
        ford.id  = "Ford";
        w.tickCount   = 321;
        w.playerCount = 3;
        for (int32_t s = 0; s < kSeatCount; ++s) {
            SeatState& seat  = w.seats[static_cast<size_t>(s)];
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
        w.towns.push_back(town);
        w.pings.push_back({.seat = 1, .point = {12.0f, 14.0f}, .kind = 2, .tick = 300});
        missionState();
        CityState& city = r.ctx().emplace<CityState>();
        city.hitPoints    = {100.0f, 40.0f};
        city.maxHitPoints = {100.0f, 100.0f};
        BridgeState& bridges = r.ctx().emplace<BridgeState>();
        Bridge       bridge;
        bridge.hitPoints    = 60.0f;
        bridge.maxHitPoints = 100.0f;
        bridge.workProgress = 0.25f;
        bridges.bridges     = {bridge, bridge};
        Train train;
        train.line = 0, train.side = 2.0f, train.position = 40.0f, train.previousPosition = 39.0f;
        train.direction = 1, train.speed = 3.0f, train.wait = 0.5f, train.lastStation = 0, train.owner = 1;
        train.flats = 2, train.targetStation = 1, train.standTime = 20.0f, train.state = 1;
        train.aboard = {{.def = &rifle, .health = 50.0f, .tag = 0}};
        train.cargo  = {{.def = &tankDef, .health = 300.0f, .tag = 1}};
        w.trains.push_back(train);
        makeTank();
        makeEngineer();
        makeDepot();
        makeShell();
        for (int32_t team = 0; team < kSeatCount; ++team) {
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
        r.emplace<SubmarineHit>(tank, SubmarineHit{.hits = 2, .attacker = makeEntity(40, 1)});
        r.emplace<EntrainOrder>(tank, EntrainOrder{.train = 0, .ticks = 9});
        Turret turret;
        turret.yaw = 0.3f, turret.prevYaw = 0.2f, turret.reload = 1.5f, turret.recoil = 0.5f;
        turret.target = makeEntity(41, 0), turret.engaged = 1, turret.retargetTicks = 4, turret.shotCount = 12;
        turret.salvoCount = 2, turret.magazine = {5, 6, 7, 8}, turret.refillTime = 0.75f;
        for (size_t k = 0; k < turret.extra.size(); ++k)
            turret.extra[k] = {.reload = 0.5f + float(k), .salvoCount = int32_t(k) + 1,
                               .target = makeEntity(50 + uint32_t(k), 0), .engaged = 1};
        for (size_t k = 0; k < turret.lines.size(); ++k)
            turret.lines[k] = {.yaw = 0.1f * float(k), .reload = 0.2f + float(k), .recoil = 0.5f,
                               .salvoCount = int32_t(k), .readyTime = 0.3f + float(k)};
        turret.launcherNext = {1, 2, 3, 4};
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
        r.emplace<Selected>(tank);
        r.emplace<Immobile>(tank, Immobile{10.0f, 1.0f, 12.0f, 0.5f});
        r.emplace<FromMap>(tank, FromMap{.tag = 0, .hostile = 0});
        r.emplace<SelfPowered>(tank);
        r.emplace<Body>(tank, Body{2.0f, 3.0f});
        r.emplace<ConvoyRun>(tank, ConvoyRun{.player = 1, .destination = &depotDef, .amount = 500});
    }

    void makeEngineer() {
        engineer = r.create();
        r.emplace<Transform>(engineer, Transform{14.0f, 0.0f, 16.0f, 0.0f});
        r.emplace<Builder>(engineer, Builder{});
    }

    void makeDepot() {
        depot = r.create();
        r.emplace<Transform>(depot, Transform{40.0f, 0.0f, 40.0f, 0.0f});
        r.emplace<Building>(depot,
                            Building{.def = &depotDef, .seenBy = {1, 0, 1, 0, 1, 0, 1, 0}, .groundRelief = 0.5f});
        r.emplace<Civilian>(depot, Civilian{.tag = 0});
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
        p.pos = {1.0f, 2.0f, 3.0f}, p.prevPos = {0.5f, 1.5f, 2.5f}, p.origin = {0.0f, 1.0f, 2.0f};
        p.aim = {20.0f, 0.0f, 22.0f}, p.flightTime = 3.0f, p.elapsed = 1.0f, p.arcHeight = 4.0f;
        p.weapon = &shell, p.owner = 1, p.shooter = tank, p.superweapon = &nuke, p.homing = 1;
        p.target = makeEntity(58, 0), p.shotTarget = makeEntity(59, 0), p.decoyChecked = 1;
        r.emplace<Projectile>(shellShot, p);
    }
};

// The smallest change a value can take.
void digestNudge(float& f) { f = std::nextafter(f, std::numeric_limits<float>::infinity()); }
void digestNudge(glm::vec2& p, int32_t axis) { digestNudge(p[axis]); }
void digestNudge(glm::vec3& p, int32_t axis) { digestNudge(p[axis]); }
Entity digestOtherEntity(Entity e) { return makeEntity(entityIndex(e) + 1, entityVersion(e)); }

// ---------------------------------------------------------------------------

TEST(StateDigest, GatheredBytesHashToTheDigest) {
    struct Case {
        const char*                             name;
        std::function<void(DigestRichWorld&)>   setUp;
    };
    const Case cases[] = {
        {"every pool", [](DigestRichWorld&) {}},
        {"no mission, no bridge work, negative values",
         [](DigestRichWorld& s) {
             s.w.missionRuntime.mission = nullptr;
             s.r.ctx().erase<BridgeState>();
             s.r.remove<Builder>(s.tank);
             s.w.seats[3].money = -5;
             s.r.get<Owner>(s.tank).seat = -1;
         }},
    };
    for (const Case& c : cases) {
        DigestRichWorld s;
        c.setUp(s);
        std::vector<uint8_t> bytes;
        stateDigestBytes(s.w, bytes);
        EXPECT_EQ(digestPlainFnv(bytes.data(), bytes.size()), stateDigest(s.w)) << c.name;
        // The last word is the fog hash.
        const std::vector<uint64_t> words = digestWords(s.w);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), fogHash(s.w.fog)) << c.name;
        EXPECT_EQ(stateDigest(s.w), stateDigest(s.w)) << c.name << ": reading changes nothing";
    }
    test::SimWorld bare;
    std::vector<uint8_t> bytes;
    stateDigestBytes(*bare.world, bytes);
    EXPECT_EQ(digestPlainFnv(bytes.data(), bytes.size()), stateDigest(*bare.world));
}

TEST(StateDigest, TraceRunsFromPlayersToFogWithTheDigestAtEachSectionsEnd) {
    DigestRichWorld                s;
    std::vector<DigestTraceEntry>  trace;
    const uint64_t                 digest = stateDigest(s.w, &trace);
    const std::vector<std::string> expected = {
        "Players",    "Towns",      "Pings",     "Mission",    "City",      "Transform",       "PrevTransform",
        "Owner",      "Health",     "Unit",      "Turret",     "Projectile", "Jet",            "Chaff",
        "Carrier",    "SuperCharge", "Building", "Civilian",   "Construction", "Cargo",        "BoardOrder",
        "Rally",      "ProductionQueue", "SupplyPile", "Builder", "Patient", "Harvester",      "MoveOrder",
        "Formation",  "Stances",    "Path",      "Bridges",    "CityTarget", "AttackOrder",    "Fog"};
    EXPECT_EQ(digestTraceNames(trace), expected);
    ASSERT_EQ(trace.size(), expected.size());
    EXPECT_EQ(trace.back().digest, digest);
    EXPECT_EQ(stateDigest(s.w), digest) << "a trace changes nothing";

    // Each entry holds the hash of the bytes up to where the next section's name begins.
    std::vector<uint8_t> bytes;
    stateDigestBytes(s.w, bytes);
    const std::vector<uint64_t> words = digestWords(s.w);
    size_t                      at    = 0;
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        const size_t next = digestFindSection(words, trace[i + 1].section, at + 1);
        ASSERT_NE(next, std::string::npos) << trace[i + 1].section;
        EXPECT_EQ(trace[i].digest, digestPlainFnv(bytes.data(), next * 8)) << trace[i].section;
        at = next;
    }
}

TEST(StateDigest, PlayersHashEverySeatWithDefinitionsAsTextOrTheMarker) {
    test::SimWorld s;
    MatchWorld&    w = *s.world;
    FactionDef&    a = s.rules.factions.findOrAdd("A");
    w.tickCount      = 5;
    w.playerCount    = 2;  // the seats past it are hashed all the same
    w.seats[2].faction     = &a;
    w.seats[5].money       = -3;
    w.seats[5].incomeScale = 0.5f;
    w.seats[5].earned      = -7;
    w.seats[7].team        = 4;
    const std::vector<uint64_t> body = digestSectionBody(digestWords(w), "Players", "Towns");
    std::vector<uint64_t>       expected = {5, 2};
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        const SeatState& st = w.seats[static_cast<size_t>(seat)];
        if (seat == 2) {
            expected.push_back(1);   // the id's length
            expected.push_back(65);  // 'A'
        } else {
            expected.push_back(kDigestNullDefinition);
        }
        expected.insert(expected.end(), {digestSignedWord(st.money), 0, 0, digestFloatWord(st.incomeScale),
                                         digestSignedWord(st.team), digestSignedWord(st.earned)});
    }
    EXPECT_EQ(body, expected);
    EXPECT_EQ(body[2 + 5 * 7 + 1], kDigestNullDefinition) << "seat 5's null faction: one word";
    EXPECT_EQ(body[2 + 5 * 7 + 2], 0xFFFFFFFFFFFFFFFDull) << "its money -3, sign-extended";
}

TEST(StateDigest, SectionsOfOptionalPoolsAppearOnlyWithElements) {
    struct Case {
        const char*                                 name;
        std::function<void(MatchWorld&, Registry&)> setUp;
        bool                                        formation;
        bool                                        stances;
        bool                                        bridges;
    };
    const auto oneBridge = [](Registry& r, float hp, float work) {
        Bridge b;
        b.hitPoints = hp, b.maxHitPoints = 100.0f, b.workProgress = work;
        r.ctx().emplace<BridgeState>().bridges = {b};
    };
    const Case cases[] = {
        {"nothing", [](MatchWorld&, Registry&) {}, false, false, false},
        {"a formation pick", [](MatchWorld&, Registry& r) { r.emplace<FormationPick>(r.create(), FormationPick{3}); },
         true, false, false},
        {"a facing on arrival only",
         [](MatchWorld&, Registry& r) { r.emplace<FaceOnArrival>(r.create(), FaceOnArrival{1.0f}); }, true, false,
         false},
        {"a pick given and taken back",
         [](MatchWorld&, Registry& r) {
             const Entity e = r.create();
             r.emplace<FormationPick>(e);
             r.remove<FormationPick>(e);
         },
         false, false, false},
        {"a guard", [](MatchWorld&, Registry& r) { r.emplace<GuardOrder>(r.create()); }, false, true, false},
        {"a patrol", [](MatchWorld&, Registry& r) { r.emplace<PatrolOrder>(r.create()); }, false, true, false},
        {"a hold", [](MatchWorld&, Registry& r) { r.emplace<HoldOrder>(r.create()); }, false, true, false},
        {"a whole bridge", [&](MatchWorld&, Registry& r) { oneBridge(r, 100.0f, 0.0f); }, false, false, false},
        {"a damaged bridge", [&](MatchWorld&, Registry& r) { oneBridge(r, 99.0f, 0.0f); }, false, false, true},
        {"work on a whole bridge", [&](MatchWorld&, Registry& r) { oneBridge(r, 100.0f, 0.1f); }, false, false, true},
        {"a bridge proxy",
         [&](MatchWorld&, Registry& r) {
             oneBridge(r, 100.0f, 0.0f);
             r.emplace<BridgeTarget>(r.create(), BridgeTarget{0});
         },
         false, false, true},
        {"a bridge proxy without bridges",
         [](MatchWorld&, Registry& r) { r.emplace<BridgeTarget>(r.create(), BridgeTarget{0}); }, false, false, false},
        {"an engineer's bridge job without bridges",
         [](MatchWorld&, Registry& r) { r.emplace<Builder>(r.create(), Builder{.bridge = 0}); }, false, false, true},
        {"a builder without a bridge job",
         [&](MatchWorld&, Registry& r) {
             oneBridge(r, 100.0f, 0.0f);
             r.emplace<Builder>(r.create(), Builder{.wireBridge = 1});
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        test::SimWorld s;
        c.setUp(*s.world, s.world->registry);
        std::vector<DigestTraceEntry> trace;
        stateDigest(*s.world, &trace);
        const std::vector<std::string> names = digestTraceNames(trace);
        const std::vector<uint64_t>    words = digestWords(*s.world);
        const auto has = [&](const std::string& section) {
            const bool traced = std::find(names.begin(), names.end(), section) != names.end();
            EXPECT_EQ(traced, digestFindSection(words, section) != std::string::npos)
                << c.name << ": " << section << " traced and hashed alike";
            return traced;
        };
        EXPECT_EQ(has("Formation"), c.formation) << c.name;
        EXPECT_EQ(has("Stances"), c.stances) << c.name;
        EXPECT_EQ(has("Bridges"), c.bridges) << c.name;
        EXPECT_EQ(names.front(), "Players") << c.name;
        EXPECT_EQ(names.back(), "Fog") << c.name;
    }
}

TEST(StateDigest, BridgeSectionHashesBridgesEngineersAtWorkAndProxies) {
    test::SimWorld s;
    Registry&      r = s.world->registry;
    Bridge         b;
    b.hitPoints = 0.0f, b.maxHitPoints = 100.0f, b.down = true, b.workProgress = 0.5f;
    r.ctx().emplace<BridgeState>().bridges = {b};
    const Entity idle   = r.create();
    const Entity wiring = r.create();
    const Entity proxy  = r.create();
    r.emplace<Builder>(idle, Builder{.wireBridge = 1});
    r.emplace<Builder>(wiring, Builder{.bridge = 0, .wireBridge = 1});
    r.emplace<BridgeTarget>(proxy, BridgeTarget{0});
    const std::vector<uint64_t> body = digestSectionBody(digestWords(*s.world), "Bridges", "CityTarget");
    const std::vector<uint64_t> expected = {digestFloatWord(0.0f), 1, digestFloatWord(0.5f),  // the bridge
                                            entityBits(wiring), 0, 1,                         // the engineer at it
                                            entityBits(proxy), 0};
    EXPECT_EQ(body, expected);
}

TEST(StateDigest, WithoutAMissionTheMissionSectionHoldsTheScriptTagsAlone) {
    test::SimWorld s;
    Registry&      r = s.world->registry;
    const Entity   a = r.create();
    const Entity   b = r.create();
    r.emplace<ScriptTag>(a, ScriptTag{2});
    r.emplace<ScriptTag>(b, ScriptTag{-1});
    const std::vector<uint64_t> body = digestSectionBody(digestWords(*s.world), "Mission", "City");
    const std::vector<uint64_t> expected = {entityBits(b), digestSignedWord(-1), entityBits(a), 2};
    EXPECT_EQ(body, expected);
}

TEST(StateDigest, StorageOrderIsPartOfTheState) {
    // The same two entities with the same seats, stored first-to-last and last-to-first.
    uint64_t              digests[2] = {};
    std::vector<uint64_t> bodies[2];
    for (int32_t order = 0; order < 2; ++order) {
        test::SimWorld s;
        Registry&      r     = s.world->registry;
        const Entity   first = r.create();
        const Entity   second = r.create();
        if (order == 0) {
            r.emplace<Owner>(first, Owner{1});
            r.emplace<Owner>(second, Owner{2});
        } else {
            r.emplace<Owner>(second, Owner{2});
            r.emplace<Owner>(first, Owner{1});
        }
        digests[order] = stateDigest(*s.world);
        bodies[order]  = digestSectionBody(digestWords(*s.world), "Owner", "Health");
    }
    EXPECT_NE(digests[0], digests[1]);
    // The last packed element comes first.
    EXPECT_EQ(bodies[0], (std::vector<uint64_t>{1, 2, 0, 1}));
    EXPECT_EQ(bodies[1], (std::vector<uint64_t>{0, 1, 1, 2}));

    // A pool never made hashes nothing, an emptied one neither.
    test::SimWorld bare;
    EXPECT_TRUE(digestSectionBody(digestWords(*bare.world), "Owner", "Health").empty());
}

TEST(StateDigest, OneTickWithoutCommandsChangesTheDigest) {
    test::SimWorld s;
    const uint64_t fresh = stateDigest(*s.world);
    EXPECT_EQ(stateDigest(*s.world), fresh);
    s.world->tick(kTickSeconds);
    EXPECT_NE(stateDigest(*s.world), fresh);
}

TEST(StateDigest, FogHashIsTheGridsBytesWithTheirCounts) {
    // Grids of every length round the eight-byte steps, zero runs of every length among them.
    VisibilityGrids fog;
    for (size_t team = 0; team < 8; ++team) {
        std::vector<uint8_t>& now = fog.visibleNow[team];
        std::vector<uint8_t>& seen = fog.explored[team];
        now.assign(team * 5 + (team % 3), 0);
        seen.assign(40 + team, 0);
        for (size_t i = 0; i < now.size(); i += team + 1) now[i] = static_cast<uint8_t>(i % 3);
        for (size_t i = team; i < seen.size(); i += 11) seen[i] = 1;
    }
    fog.explored[6].clear();
    const auto plain = [](const VisibilityGrids& g) {
        uint64_t h = kHashStart;
        for (size_t team = 0; team < 8; ++team) {
            for (const std::vector<uint8_t>* grid : {&g.visibleNow[team], &g.explored[team]}) {
                for (const uint8_t b : *grid) h = (h ^ b) * kFnvPrime;
                h = (h ^ static_cast<uint64_t>(grid->size())) * kFnvPrime;
            }
        }
        return h;
    };
    EXPECT_EQ(fogHash(fog), plain(fog));

    // A byte moved from one grid's end to the next grid's start is another state.
    VisibilityGrids moved = fog;
    moved.explored[7].insert(moved.explored[7].begin(), moved.visibleNow[7].back());
    moved.visibleNow[7].pop_back();
    EXPECT_EQ(fogHash(moved), plain(moved));
    EXPECT_NE(fogHash(moved), fogHash(fog));
    // One more zero at the end of a zero run.
    VisibilityGrids longer = fog;
    longer.explored[0].push_back(0);
    EXPECT_NE(fogHash(longer), fogHash(fog));
}

// Each row changes one value of the world; the digest must change for every
// hashed value and stay for every value only the drawing or the set-up uses.
TEST(StateDigest, EveryHashedFieldChangesTheDigestAndLeftOutFieldsDoNot) {
    using Change = std::function<void(DigestRichWorld&)>;
    struct Row {
        std::string name;
        Change      change;
        bool        hashed = true;
    };
    std::vector<Row> rows;
    const auto hashed = [&](std::string name, Change change) {
        rows.push_back({std::move(name), std::move(change), true});
    };
    const auto leftOut = [&](std::string name, Change change) {
        rows.push_back({std::move(name), std::move(change), false});
    };

    // ---- Players
    hashed("tick", [](DigestRichWorld& s) { ++s.w.tickCount; });
    hashed("playerCount", [](DigestRichWorld& s) { ++s.w.playerCount; });
    for (size_t seat = 0; seat < 8; ++seat) {
        const std::string p = "seat " + std::to_string(seat) + " ";
        hashed(p + "faction", [seat](DigestRichWorld& s) {
            const FactionDef*& f = s.w.seats[seat].faction;
            f = f == &s.east ? &s.west : &s.east;
        });
        hashed(p + "money", [seat](DigestRichWorld& s) { ++s.w.seats[seat].money; });
        hashed(p + "powerMade", [seat](DigestRichWorld& s) { ++s.w.seats[seat].powerMade; });
        hashed(p + "powerUsed", [seat](DigestRichWorld& s) { ++s.w.seats[seat].powerUsed; });
        hashed(p + "incomeScale", [seat](DigestRichWorld& s) { digestNudge(s.w.seats[seat].incomeScale); });
        hashed(p + "team", [seat](DigestRichWorld& s) { ++s.w.seats[seat].team; });
        hashed(p + "earned", [seat](DigestRichWorld& s) { ++s.w.seats[seat].earned; });
    }
    hashed("a faction made null", [](DigestRichWorld& s) { s.w.seats[0].faction = nullptr; });

    // ---- Towns, Pings
    hashed("Town owner", [](DigestRichWorld& s) { ++s.w.towns[0].owner; });
    hashed("Town capturer", [](DigestRichWorld& s) { ++s.w.towns[0].capturer; });
    hashed("Town progress", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].progress); });
    hashed("Town incomeCarry", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].incomeCarry); });
    hashed("Town contested", [](DigestRichWorld& s) { s.w.towns[0].contested = !s.w.towns[0].contested; });
    hashed("Town income", [](DigestRichWorld& s) { ++s.w.towns[0].income; });
    hashed("Town remainingWorth", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].remainingWorth); });
    hashed("Ping seat", [](DigestRichWorld& s) { ++s.w.pings[0].seat; });
    hashed("Ping point x", [](DigestRichWorld& s) { digestNudge(s.w.pings[0].point, 0); });
    hashed("Ping point z", [](DigestRichWorld& s) { digestNudge(s.w.pings[0].point, 1); });
    hashed("Ping kind", [](DigestRichWorld& s) { ++s.w.pings[0].kind; });
    hashed("Ping tick", [](DigestRichWorld& s) { ++s.w.pings[0].tick; });

    // ---- Mission
    const auto mission = [](DigestRichWorld& s) -> MissionRuntime& { return s.w.missionRuntime; };
    hashed("mission id", [=](DigestRichWorld& s) { mission(s).mission = &s.ford; });
    hashed("clock", [=](DigestRichWorld& s) { digestNudge(mission(s).clock); });
    hashed("started", [=](DigestRichWorld& s) { mission(s).started = !mission(s).started; });
    hashed("outcome", [=](DigestRichWorld& s) { mission(s).outcome = 2; });
    hashed("objectiveStates[1]", [=](DigestRichWorld& s) { mission(s).objectiveStates[1] = ObjectiveState::Failed; });
    hashed("TriggerState enabled", [=](DigestRichWorld& s) { mission(s).triggerStates[1].enabled = true; });
    hashed("TriggerState fired", [=](DigestRichWorld& s) { ++mission(s).triggerStates[1].fired; });
    hashed("TriggerState lastFired", [=](DigestRichWorld& s) { digestNudge(mission(s).triggerStates[1].lastFired); });
    hashed("tagCounts[1]", [=](DigestRichWorld& s) { ++mission(s).tagCounts[1]; });
    hashed("messages (one more)", [=](DigestRichWorld& s) { mission(s).messages.push_back("Again."); });
    hashed("BarrageRound dueAt", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].dueAt); });
    hashed("BarrageRound originX", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].originX); });
    hashed("BarrageRound originZ", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].originZ); });
    hashed("BarrageRound aimX", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].aimX); });
    hashed("BarrageRound aimZ", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].aimZ); });
    hashed("BarrageRound weapon", [=](DigestRichWorld& s) { mission(s).barrageRounds[0].weapon = &s.rocket; });
    hashed("BarrageRound weapon null", [=](DigestRichWorld& s) { mission(s).barrageRounds[0].weapon = nullptr; });
    hashed("BarrageRound owner", [=](DigestRichWorld& s) { ++mission(s).barrageRounds[0].owner; });
    hashed("barrageCount", [=](DigestRichWorld& s) { ++mission(s).barrageCount; });
    hashed("timerEnd", [=](DigestRichWorld& s) { digestNudge(mission(s).timerEnd); });
    hashed("wave", [=](DigestRichWorld& s) { ++mission(s).wave; });
    hashed("waveStartedAt", [=](DigestRichWorld& s) { digestNudge(mission(s).waveStartedAt); });
    hashed("nextWaveAt", [=](DigestRichWorld& s) { digestNudge(mission(s).nextWaveAt); });
    hashed("waveBeaten", [=](DigestRichWorld& s) { mission(s).waveBeaten = true; });
    hashed("waveUnitsLeft", [=](DigestRichWorld& s) { ++mission(s).waveUnitsLeft; });
    hashed("tracked[1]", [=](DigestRichWorld& s) { mission(s).tracked[1] = 1; });
    hashed("ScriptTag tag", [](DigestRichWorld& s) { ++s.r.get<ScriptTag>(s.tank).tag; });
    leftOut("baseFlags", [=](DigestRichWorld& s) { mission(s).baseFlags[3] = 1; });
    leftOut("restricted", [=](DigestRichWorld& s) { mission(s).restricted[2] = 1; });
    leftOut("allowed", [=](DigestRichWorld& s) { mission(s).allowed[1].push_back("Tank"); });
    leftOut("seed", [=](DigestRichWorld& s) { ++mission(s).seed; });
    leftOut("earnedAtStart", [=](DigestRichWorld& s) { ++mission(s).earnedAtStart[4]; });
    leftOut("produceOrders", [=](DigestRichWorld& s) { ++mission(s).produceOrders[0].remaining; });
    leftOut("timerText", [=](DigestRichWorld& s) { mission(s).timerText = "Other"; });
    leftOut("flares", [=](DigestRichWorld& s) { mission(s).flares[0].label = "There"; });
    leftOut("marks", [=](DigestRichWorld& s) { mission(s).marks.push_back({.tag = 1, .label = "Us"}); });

    // ---- City
    hashed("CityState hitPoints[1]", [](DigestRichWorld& s) { digestNudge(s.r.ctx().get<CityState>().hitPoints[1]); });

    // ---- Transform, PrevTransform, Owner, Health
    hashed("Transform x", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).x); });
    hashed("Transform y", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).y); });
    hashed("Transform z", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).z); });
    hashed("Transform yaw", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).yaw); });
    hashed("PrevTransform x", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).x); });
    hashed("PrevTransform y", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).y); });
    hashed("PrevTransform z", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).z); });
    hashed("PrevTransform yaw", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).yaw); });
    hashed("Owner seat", [](DigestRichWorld& s) { ++s.r.get<Owner>(s.tank).seat; });
    hashed("Health hp", [](DigestRichWorld& s) { digestNudge(s.r.get<Health>(s.tank).hp); });
    hashed("Health maxHp", [](DigestRichWorld& s) { digestNudge(s.r.get<Health>(s.tank).maxHp); });

    // ---- Unit, Submerged, SubmarineHit, trains, EntrainOrder
    const auto unit = [](DigestRichWorld& s) -> Unit& { return s.r.get<Unit>(s.tank); };
    hashed("Unit def", [=](DigestRichWorld& s) { unit(s).def = &s.rifle; });
    hashed("Unit speed", [=](DigestRichWorld& s) { digestNudge(unit(s).speed); });
    hashed("Unit swimming", [=](DigestRichWorld& s) { unit(s).swimming ^= 1; });
    hashed("Unit holding", [=](DigestRichWorld& s) { unit(s).holding ^= 1; });
    hashed("Unit avoidTick", [=](DigestRichWorld& s) { ++unit(s).avoidTick; });
    hashed("Unit detour x", [=](DigestRichWorld& s) { digestNudge(unit(s).detour, 0); });
    hashed("Unit detour z", [=](DigestRichWorld& s) { digestNudge(unit(s).detour, 1); });
    hashed("Unit avoidCap", [=](DigestRichWorld& s) { digestNudge(unit(s).avoidCap); });
    hashed("Unit detouring", [=](DigestRichWorld& s) { unit(s).detouring ^= 1; });
    hashed("Unit giveUp", [=](DigestRichWorld& s) { unit(s).giveUp ^= 1; });
    hashed("Unit followingLeader", [=](DigestRichWorld& s) { unit(s).followingLeader ^= 1; });
    hashed("Submerged seenBy", [](DigestRichWorld& s) { s.r.get<Submerged>(s.tank).seenBy ^= 0x80; });
    hashed("Submerged exposure", [](DigestRichWorld& s) { digestNudge(s.r.get<Submerged>(s.tank).exposure); });
    hashed("SubmarineHit hits", [](DigestRichWorld& s) { ++s.r.get<SubmarineHit>(s.tank).hits; });
    hashed("SubmarineHit attacker", [](DigestRichWorld& s) {
        Entity& e = s.r.get<SubmarineHit>(s.tank).attacker;
        e = digestOtherEntity(e);
    });
    const auto train = [](DigestRichWorld& s) -> Train& { return s.w.trains[0]; };
    hashed("Train position", [=](DigestRichWorld& s) { digestNudge(train(s).position); });
    hashed("Train speed", [=](DigestRichWorld& s) { digestNudge(train(s).speed); });
    hashed("Train wait", [=](DigestRichWorld& s) { digestNudge(train(s).wait); });
    hashed("Train direction", [=](DigestRichWorld& s) { train(s).direction = -train(s).direction; });
    hashed("Train lastStation", [=](DigestRichWorld& s) { ++train(s).lastStation; });
    hashed("Train owner", [=](DigestRichWorld& s) { ++train(s).owner; });
    hashed("Train flats", [=](DigestRichWorld& s) { ++train(s).flats; });
    hashed("Train targetStation", [=](DigestRichWorld& s) { ++train(s).targetStation; });
    hashed("Train standTime", [=](DigestRichWorld& s) { digestNudge(train(s).standTime); });
    hashed("Train state", [=](DigestRichWorld& s) { ++train(s).state; });
    hashed("aboard passenger def", [=](DigestRichWorld& s) { train(s).aboard[0].def = &s.tankDef; });
    hashed("aboard passenger health", [=](DigestRichWorld& s) { digestNudge(train(s).aboard[0].health); });
    hashed("aboard passenger tag", [=](DigestRichWorld& s) { ++train(s).aboard[0].tag; });
    hashed("cargo passenger def", [=](DigestRichWorld& s) { train(s).cargo[0].def = nullptr; });
    hashed("cargo passenger health", [=](DigestRichWorld& s) { digestNudge(train(s).cargo[0].health); });
    hashed("cargo passenger tag", [=](DigestRichWorld& s) { ++train(s).cargo[0].tag; });
    hashed("EntrainOrder train", [](DigestRichWorld& s) { ++s.r.get<EntrainOrder>(s.tank).train; });
    hashed("EntrainOrder ticks", [](DigestRichWorld& s) { ++s.r.get<EntrainOrder>(s.tank).ticks; });
    leftOut("Train line", [=](DigestRichWorld& s) { ++train(s).line; });
    leftOut("Train side", [=](DigestRichWorld& s) { train(s).side = -2.0f; });
    leftOut("Train previousPosition", [=](DigestRichWorld& s) { digestNudge(train(s).previousPosition); });

    // ---- Turret
    const auto turret = [](DigestRichWorld& s) -> Turret& { return s.r.get<Turret>(s.tank); };
    hashed("Turret yaw", [=](DigestRichWorld& s) { digestNudge(turret(s).yaw); });
    hashed("Turret reload", [=](DigestRichWorld& s) { digestNudge(turret(s).reload); });
    hashed("Turret recoil", [=](DigestRichWorld& s) { digestNudge(turret(s).recoil); });
    hashed("Turret target", [=](DigestRichWorld& s) { turret(s).target = digestOtherEntity(turret(s).target); });
    hashed("Turret engaged", [=](DigestRichWorld& s) { turret(s).engaged ^= 1; });
    hashed("Turret salvoCount", [=](DigestRichWorld& s) { ++turret(s).salvoCount; });
    hashed("Turret refillTime", [=](DigestRichWorld& s) { digestNudge(turret(s).refillTime); });
    for (size_t k = 0; k < 4; ++k)
        hashed("Turret magazine[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { --turret(s).magazine[k]; });
    hashed("Turret retargetTicks", [=](DigestRichWorld& s) { ++turret(s).retargetTicks; });
    hashed("Turret shotCount", [=](DigestRichWorld& s) { ++turret(s).shotCount; });
    for (size_t k = 0; k < 3; ++k) {
        const std::string p = "Turret extra[" + std::to_string(k) + "] ";
        hashed(p + "reload", [=](DigestRichWorld& s) { digestNudge(turret(s).extra[k].reload); });
        hashed(p + "target", [=](DigestRichWorld& s) { turret(s).extra[k].target = kNullEntity; });
        hashed(p + "engaged", [=](DigestRichWorld& s) { turret(s).extra[k].engaged ^= 1; });
        hashed(p + "salvoCount", [=](DigestRichWorld& s) { ++turret(s).extra[k].salvoCount; });
    }
    for (size_t k = 0; k < kMaxTurretLines; ++k) {
        const std::string p = "Turret lines[" + std::to_string(k) + "] ";
        hashed(p + "yaw", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].yaw); });
        hashed(p + "reload", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].reload); });
        hashed(p + "salvoCount", [=](DigestRichWorld& s) { ++turret(s).lines[k].salvoCount; });
        hashed(p + "readyTime", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].readyTime); });
        leftOut(p + "recoil", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].recoil); });
    }
    for (size_t k = 0; k < 4; ++k)
        hashed("Turret launcherNext[" + std::to_string(k) + "]",
               [=](DigestRichWorld& s) { ++turret(s).launcherNext[k]; });
    leftOut("Turret prevYaw", [=](DigestRichWorld& s) { digestNudge(turret(s).prevYaw); });

    // ---- Projectile
    const auto shot = [](DigestRichWorld& s) -> Projectile& { return s.r.get<Projectile>(s.shellShot); };
    for (int32_t axis = 0; axis < 3; ++axis) {
        const std::string a = std::string(1, "xyz"[axis]);
        hashed("Projectile pos " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).pos, axis); });
        hashed("Projectile origin " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).origin, axis); });
        hashed("Projectile aim " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).aim, axis); });
        leftOut("Projectile prevPos " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).prevPos, axis); });
    }
    hashed("Projectile flightTime", [=](DigestRichWorld& s) { digestNudge(shot(s).flightTime); });
    hashed("Projectile elapsed", [=](DigestRichWorld& s) { digestNudge(shot(s).elapsed); });
    hashed("Projectile arcHeight", [=](DigestRichWorld& s) { digestNudge(shot(s).arcHeight); });
    hashed("Projectile weapon", [=](DigestRichWorld& s) { shot(s).weapon = &s.rocket; });
    hashed("Projectile owner", [=](DigestRichWorld& s) { ++shot(s).owner; });
    hashed("Projectile shooter", [=](DigestRichWorld& s) { shot(s).shooter = digestOtherEntity(shot(s).shooter); });
    hashed("Projectile superweapon", [=](DigestRichWorld& s) { shot(s).superweapon = &s.storm; });
    hashed("Projectile superweapon null", [=](DigestRichWorld& s) { shot(s).superweapon = nullptr; });
    hashed("Projectile homing", [=](DigestRichWorld& s) { shot(s).homing ^= 1; });
    hashed("Projectile target", [=](DigestRichWorld& s) { shot(s).target = digestOtherEntity(shot(s).target); });
    hashed("Projectile shotTarget",
           [=](DigestRichWorld& s) { shot(s).shotTarget = digestOtherEntity(shot(s).shotTarget); });
    hashed("Projectile decoyChecked", [=](DigestRichWorld& s) { shot(s).decoyChecked ^= 1; });

    // ---- Jet, Chaff, Carrier, SuperCharge
    const auto jet = [](DigestRichWorld& s) -> Jet& { return s.r.get<Jet>(s.tank); };
    hashed("Jet mode", [=](DigestRichWorld& s) { jet(s).mode = JetFinalApproach; });
    hashed("Jet home", [=](DigestRichWorld& s) { jet(s).home = digestOtherEntity(jet(s).home); });
    hashed("Jet slot", [=](DigestRichWorld& s) { ++jet(s).slot; });
    hashed("Jet stores", [=](DigestRichWorld& s) { ++jet(s).stores; });
    hashed("Jet rearmTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).rearmTimer); });
    for (size_t k = 0; k < 4; ++k)
        hashed("Jet rounds[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { ++jet(s).rounds[k]; });
    hashed("Jet overshootTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).overshootTimer); });
    hashed("Jet turnCooldown", [=](DigestRichWorld& s) { digestNudge(jet(s).turnCooldown); });
    hashed("Jet step", [=](DigestRichWorld& s) { ++jet(s).step; });
    hashed("Jet side", [=](DigestRichWorld& s) { jet(s).side = -jet(s).side; });
    hashed("Jet orbitTurned", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitTurned); });
    hashed("Jet orbitBearing", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitBearing); });
    hashed("Jet orbitCentre x", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitCentre, 0); });
    hashed("Jet orbitCentre z", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitCentre, 1); });
    hashed("Jet fuelTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).fuelTimer); });
    hashed("Jet deckPos x", [=](DigestRichWorld& s) { digestNudge(jet(s).deckPos, 0); });
    hashed("Jet deckPos z", [=](DigestRichWorld& s) { digestNudge(jet(s).deckPos, 1); });
    hashed("Jet deckYaw", [=](DigestRichWorld& s) { digestNudge(jet(s).deckYaw); });
    hashed("Jet lane", [=](DigestRichWorld& s) { ++jet(s).lane; });
    hashed("Jet taxiStartTick", [=](DigestRichWorld& s) { ++jet(s).taxiStartTick; });
    hashed("Jet rebaseTo", [=](DigestRichWorld& s) { jet(s).rebaseTo = digestOtherEntity(jet(s).rebaseTo); });
    leftOut("Jet progress", [=](DigestRichWorld& s) { digestNudge(jet(s).progress); });
    hashed("Chaff cooldown", [](DigestRichWorld& s) { digestNudge(s.r.get<Chaff>(s.tank).cooldown); });
    hashed("Carrier deck busy", [](DigestRichWorld& s) { s.r.get<Carrier>(s.tank).deckBusy = false; });
    hashed("SuperCharge charge", [](DigestRichWorld& s) { digestNudge(s.r.get<SuperCharge>(s.depot).charge); });
    hashed("SuperCharge launches", [](DigestRichWorld& s) { ++s.r.get<SuperCharge>(s.depot).launches; });

    // ---- structures and the economy
    const auto building = [](DigestRichWorld& s) -> Building& { return s.r.get<Building>(s.depot); };
    hashed("Building def", [=](DigestRichWorld& s) { building(s).def = &s.mill; });
    hashed("Building groundRelief", [=](DigestRichWorld& s) { digestNudge(building(s).groundRelief); });
    for (size_t k = 0; k < 8; ++k)
        hashed("Building seenBy[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { building(s).seenBy[k] ^= 1; });
    hashed("Civilian (one more)", [](DigestRichWorld& s) { s.r.emplace<Civilian>(s.engineer); });
    leftOut("Civilian tag", [](DigestRichWorld& s) { ++s.r.get<Civilian>(s.depot).tag; });
    hashed("Construction progress", [](DigestRichWorld& s) { digestNudge(s.r.get<Construction>(s.depot).progress); });
    hashed("Construction builder", [](DigestRichWorld& s) { s.r.get<Construction>(s.depot).builder = s.engineer; });
    const auto cargo = [](DigestRichWorld& s) -> Cargo& { return s.r.get<Cargo>(s.tank); };
    hashed("Cargo unload", [=](DigestRichWorld& s) { cargo(s).unload = !cargo(s).unload; });
    hashed("CargoItem def", [=](DigestRichWorld& s) { cargo(s).items[0].def = &s.tankDef; });
    hashed("CargoItem hp", [=](DigestRichWorld& s) { digestNudge(cargo(s).items[0].hp); });
    hashed("CargoItem tag", [=](DigestRichWorld& s) { ++cargo(s).items[0].tag; });
    hashed("Cargo items (one more)", [=](DigestRichWorld& s) { cargo(s).items.push_back(cargo(s).items[0]); });
    hashed("BoardOrder transport", [](DigestRichWorld& s) {
        Entity& e = s.r.get<BoardOrder>(s.tank).transport;
        e = digestOtherEntity(e);
    });
    hashed("BoardOrder ticks", [](DigestRichWorld& s) { ++s.r.get<BoardOrder>(s.tank).ticks; });
    hashed("Rally point x", [](DigestRichWorld& s) { digestNudge(s.r.get<Rally>(s.depot).point, 0); });
    hashed("Rally point z", [](DigestRichWorld& s) { digestNudge(s.r.get<Rally>(s.depot).point, 1); });
    const auto queue = [](DigestRichWorld& s) -> ProductionQueue& { return s.r.get<ProductionQueue>(s.depot); };
    hashed("ProductionQueue progress", [=](DigestRichWorld& s) { digestNudge(queue(s).progress); });
    hashed("ProductionQueue entry", [=](DigestRichWorld& s) { queue(s).queue[0] = &s.tankDef; });
    hashed("ProductionQueue (one more)", [=](DigestRichWorld& s) { queue(s).queue.push_back(&s.rifle); });
    hashed("SupplyPile amount", [](DigestRichWorld& s) { --s.r.get<SupplyPile>(s.depot).amount; });
    hashed("SupplyPile initialAmount", [](DigestRichWorld& s) { ++s.r.get<SupplyPile>(s.depot).initialAmount; });
    const auto builder = [](DigestRichWorld& s) -> Builder& { return s.r.get<Builder>(s.tank); };
    hashed("Builder site", [=](DigestRichWorld& s) { builder(s).site = kNullEntity; });
    hashed("Builder repairTarget", [=](DigestRichWorld& s) { builder(s).repairTarget = kNullEntity; });
    hashed("Builder working", [=](DigestRichWorld& s) { builder(s).working ^= 1; });
    hashed("Builder autoRepair", [=](DigestRichWorld& s) { builder(s).autoRepair ^= 1; });
    leftOut("Builder wireBridge without a bridge job",
            [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).wireBridge ^= 1; });
    leftOut("Builder bridge without a job either way",
            [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).bridge = -2; });
    hashed("Patient structure", [](DigestRichWorld& s) { s.r.get<Patient>(s.tank).structure = s.depot; });
    hashed("Patient treated", [](DigestRichWorld& s) { s.r.get<Patient>(s.tank).treated ^= 1; });
    const auto harvester = [](DigestRichWorld& s) -> Harvester& { return s.r.get<Harvester>(s.tank); };
    hashed("Harvester pile", [=](DigestRichWorld& s) { harvester(s).pile = s.depot; });
    hashed("Harvester load", [=](DigestRichWorld& s) { ++harvester(s).load; });
    hashed("Harvester timer", [=](DigestRichWorld& s) { digestNudge(harvester(s).timer); });
    hashed("Harvester attempts", [=](DigestRichWorld& s) { ++harvester(s).attempts; });
    hashed("Harvester avoidPile", [=](DigestRichWorld& s) { harvester(s).avoidPile = kNullEntity; });
    hashed("Harvester avoidUntil", [=](DigestRichWorld& s) { ++harvester(s).avoidUntil; });
    hashed("Harvester spotTarget", [=](DigestRichWorld& s) { harvester(s).spotTarget = s.depot; });
    hashed("Harvester spotIndex", [=](DigestRichWorld& s) { ++harvester(s).spotIndex; });

    // ---- orders
    const auto move = [](DigestRichWorld& s) -> MoveOrder& { return s.r.get<MoveOrder>(s.tank); };
    hashed("MoveOrder goal x", [=](DigestRichWorld& s) { digestNudge(move(s).goal, 0); });
    hashed("MoveOrder goal z", [=](DigestRichWorld& s) { digestNudge(move(s).goal, 1); });
    hashed("MoveOrder attackMove", [=](DigestRichWorld& s) { move(s).attackMove ^= 1; });
    hashed("MoveOrder bestRemaining", [=](DigestRichWorld& s) { digestNudge(move(s).bestRemaining); });
    hashed("MoveOrder stuckTicks", [=](DigestRichWorld& s) { ++move(s).stuckTicks; });
    hashed("MoveOrder formationId", [=](DigestRichWorld& s) { ++move(s).formationId; });
    hashed("MoveOrder groupSpeed", [=](DigestRichWorld& s) { digestNudge(move(s).groupSpeed); });
    hashed("FormationPick kind", [](DigestRichWorld& s) { ++s.r.get<FormationPick>(s.tank).kind; });
    hashed("FaceOnArrival heading", [](DigestRichWorld& s) { digestNudge(s.r.get<FaceOnArrival>(s.tank).heading); });
    hashed("GuardOrder target", [](DigestRichWorld& s) { s.r.get<GuardOrder>(s.tank).target = kNullEntity; });
    hashed("GuardOrder point x", [](DigestRichWorld& s) { digestNudge(s.r.get<GuardOrder>(s.tank).point, 0); });
    hashed("GuardOrder point z", [](DigestRichWorld& s) { digestNudge(s.r.get<GuardOrder>(s.tank).point, 1); });
    const auto patrol = [](DigestRichWorld& s) -> PatrolOrder& { return s.r.get<PatrolOrder>(s.tank); };
    hashed("PatrolOrder next", [=](DigestRichWorld& s) { ++patrol(s).next; });
    hashed("PatrolOrder step", [=](DigestRichWorld& s) { patrol(s).step = -patrol(s).step; });
    hashed("PatrolOrder loop", [=](DigestRichWorld& s) { patrol(s).loop ^= 1; });
    hashed("PatrolOrder tries", [=](DigestRichWorld& s) { ++patrol(s).tries; });
    hashed("PatrolOrder leashPoint x", [=](DigestRichWorld& s) { digestNudge(patrol(s).leashPoint, 0); });
    hashed("PatrolOrder leashPoint z", [=](DigestRichWorld& s) { digestNudge(patrol(s).leashPoint, 1); });
    hashed("PatrolOrder points[1] x", [=](DigestRichWorld& s) { digestNudge(patrol(s).points[1], 0); });
    hashed("PatrolOrder points[1] z", [=](DigestRichWorld& s) { digestNudge(patrol(s).points[1], 1); });
    hashed("PatrolOrder points (one fewer)", [=](DigestRichWorld& s) { patrol(s).points.pop_back(); });
    hashed("HoldOrder point x", [](DigestRichWorld& s) { digestNudge(s.r.get<HoldOrder>(s.tank).point, 0); });
    hashed("HoldOrder point z", [](DigestRichWorld& s) { digestNudge(s.r.get<HoldOrder>(s.tank).point, 1); });
    const auto path = [](DigestRichWorld& s) -> Path& { return s.r.get<Path>(s.tank); };
    hashed("Path next", [=](DigestRichWorld& s) { ++path(s).next; });
    hashed("Path goal x", [=](DigestRichWorld& s) { digestNudge(path(s).goal, 0); });
    hashed("Path goal z", [=](DigestRichWorld& s) { digestNudge(path(s).goal, 1); });
    hashed("Path age", [=](DigestRichWorld& s) { ++path(s).age; });
    hashed("Path partial", [=](DigestRichWorld& s) { path(s).partial ^= 1; });
    hashed("Path points[0] x", [=](DigestRichWorld& s) { digestNudge(path(s).points[0], 0); });
    hashed("Path points[0] z", [=](DigestRichWorld& s) { digestNudge(path(s).points[0], 1); });
    hashed("Path points (one more)", [=](DigestRichWorld& s) { path(s).points.push_back({15.0f, 16.0f}); });
    leftOut("Path moveClass", [=](DigestRichWorld& s) { path(s).moveClass = MoveShip; });

    // ---- Bridges, CityTarget, AttackOrder
    const auto bridge = [](DigestRichWorld& s) -> Bridge& { return s.r.ctx().get<BridgeState>().bridges[1]; };
    hashed("Bridge hitPoints", [=](DigestRichWorld& s) { digestNudge(bridge(s).hitPoints); });
    hashed("Bridge down", [=](DigestRichWorld& s) { bridge(s).down = !bridge(s).down; });
    hashed("Bridge workProgress", [=](DigestRichWorld& s) { digestNudge(bridge(s).workProgress); });
    hashed("Builder bridge at work", [=](DigestRichWorld& s) { builder(s).bridge = 0; });
    hashed("Builder wireBridge at work", [=](DigestRichWorld& s) { builder(s).wireBridge ^= 1; });
    hashed("Builder taking a bridge job", [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).bridge = 1; });
    hashed("BridgeTarget bridge", [](DigestRichWorld& s) { ++s.r.get<BridgeTarget>(s.depot).bridge; });
    hashed("CityTarget building", [](DigestRichWorld& s) { ++s.r.get<CityTarget>(s.depot).building; });
    hashed("AttackOrder target", [](DigestRichWorld& s) {
        Entity& e = s.r.get<AttackOrder>(s.tank).target;
        e = digestOtherEntity(e);
    });

    // ---- Fog
    hashed("visibleNow of team 3", [](DigestRichWorld& s) { s.w.fog.visibleNow[3][100] = 1; });
    hashed("explored of team 7", [](DigestRichWorld& s) { s.w.fog.explored[7][0] = 1; });

    // ---- records the digest never reads
    leftOut("Selected", [](DigestRichWorld& s) { s.r.remove<Selected>(s.tank); });
    leftOut("Immobile", [](DigestRichWorld& s) { digestNudge(s.r.get<Immobile>(s.tank).x); });
    leftOut("FromMap", [](DigestRichWorld& s) { ++s.r.get<FromMap>(s.tank).tag; });
    leftOut("SelfPowered", [](DigestRichWorld& s) { s.r.emplace<SelfPowered>(s.depot); });
    leftOut("Body", [](DigestRichWorld& s) { digestNudge(s.r.get<Body>(s.tank).radius); });
    leftOut("ConvoyRun", [](DigestRichWorld& s) { ++s.r.get<ConvoyRun>(s.tank).amount; });
    leftOut("CityState maxHitPoints",
            [](DigestRichWorld& s) { digestNudge(s.r.ctx().get<CityState>().maxHitPoints[0]); });

    // Each change alone, one after the other on one world.
    DigestRichWorld s;
    uint64_t        before = stateDigest(s.w);
    for (const Row& row : rows) {
        row.change(s);
        const uint64_t after = stateDigest(s.w);
        if (row.hashed) EXPECT_NE(after, before) << row.name;
        else EXPECT_EQ(after, before) << row.name;
        before = after;
    }
    std::vector<uint8_t> bytes;
    stateDigestBytes(s.w, bytes);
    EXPECT_EQ(digestPlainFnv(bytes.data(), bytes.size()), before);
}

}  // namespace
}  // namespace bkn
