// The state digest: its bytes, its trace of sections, and what each section hashes.

#include "state_digest_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::digest;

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
             // The second case takes paths the first need not: a null mission pointer, no
             // BridgeState in the context, a tank without Builder, and two signed fields below
             // zero. The bytes and the direct hash must treat all of them alike.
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
        // The tests below read the digest's words one by one. This equality is what lets them
        // speak for stateDigest: a plain FNV over the gathered bytes must give the same value as
        // hashing the world directly.
        EXPECT_EQ(digestPlainFnv(bytes.data(), bytes.size()), stateDigest(s.w)) << c.name;
        // The last word is the fog hash.
        const std::vector<uint64_t> words = digestWords(s.w);
        // back() on an empty vector is undefined, so this has to be an ASSERT, which leaves the
        // test at once, where an EXPECT would go on.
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
    // The name check above only records a failure and carries on. This one stops the test before
    // back() is called on a trace that may be empty.
    ASSERT_EQ(trace.size(), expected.size());
    EXPECT_EQ(trace.back().digest, digest);
    EXPECT_EQ(stateDigest(s.w), digest) << "a trace changes nothing";

    // Each entry holds the hash of the bytes up to where the next section's name begins.
    std::vector<uint8_t> bytes;
    stateDigestBytes(s.w, bytes);
    const std::vector<uint64_t> words = digestWords(s.w);
    size_t                      at    = 0;
    // The last entry is left out because no section name follows it; its digest was compared with
    // the whole digest above.
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        // The search starts one word past the present section's name, so it only moves forward and
        // cannot find an earlier word again.
        const size_t next = digestFindSection(words, trace[i + 1].section, at + 1);
        ASSERT_NE(next, std::string::npos) << trace[i + 1].section;
        // Trace digests are cumulative: each covers the bytes from the very start, not just its
        // own section. Words are eight bytes wide, so if the next name starts at word 10, the hash
        // runs over the first 80 bytes.
        EXPECT_EQ(trace[i].digest, digestPlainFnv(bytes.data(), next * 8)) << trace[i].section;
        at = next;
    }
}

TEST(StateDigest, PlayersHashEverySeatWithDefinitionsAsTextOrTheMarker) {
    test::SimWorld s;
    MatchWorld&    w = *s.world;
    // The seat holds a pointer to this definition, but the digest takes the id's length and text,
    // so the address the definition lands on does not matter.
    FactionDef&    a = s.rules.factions.findOrAdd("A");
    w.tickCount      = 5;
    w.playerCount    = 2;  // the seats past it are hashed all the same
    w.seats[2].faction     = &a;
    w.seats[5].money       = -3;
    w.seats[5].incomeScale = 0.5f;
    w.seats[5].earned      = -7;
    w.seats[7].team        = 4;
    const std::vector<uint64_t> body = digestSectionBody(digestWords(w), "Players", "Towns");
    // The section opens with two words ahead of the seats: tickCount, then playerCount.
    std::vector<uint64_t>       expected = {5, 2};
    // A seat without a faction takes seven words, the marker and six values. Seat 2 takes eight,
    // because its id "A" needs a length and a letter where the others have the marker alone.
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        const SeatState& st = w.seats[static_cast<size_t>(seat)];
        if (seat == 2) {
            expected.push_back(1);   // the id's length
            expected.push_back(65);  // 'A'
        } else {
            expected.push_back(kDigestNullDefinition);
        }
        // The two literal zeros are the words between money and incomeScale, which are 0 for all
        // seats in this world. Signed fields are widened to 64 bits with their sign, and the float
        // has its own conversion.
        expected.insert(expected.end(), {digestSignedWord(st.money), 0, 0, digestFloatWord(st.incomeScale),
                                         digestSignedWord(st.team), digestSignedWord(st.earned)});
    }
    EXPECT_EQ(body, expected);
    // Two opening words, five seats of seven words and seat 2's extra word put seat 5 at 2 + 35 +
    // 1 = 38. Its money follows at 39.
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
    // The maximum is fixed at 100, so hp 100 means whole and 99 damaged. The bridge is the only
    // one in the list, which makes 0 its index for the proxies and builders below.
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
             // Removing the component leaves a pool that exists but is empty. The section must
             // depend on elements, not on whether the pool was ever made.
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
             // A whole bridge alone writes no section, as an earlier case shows, so here it is the
             // proxy that brings it in.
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
             // Setting wireBridge without bridge is not a job. Index 0 is a real bridge, as the
             // case before shows, so the default of bridge must differ from 0.
             oneBridge(r, 100.0f, 0.0f);
             r.emplace<Builder>(r.create(), Builder{.wireBridge = 1});
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps pools and context objects of one case from bringing
        // sections into the next.
        test::SimWorld s;
        c.setUp(*s.world, s.world->registry);
        std::vector<DigestTraceEntry> trace;
        stateDigest(*s.world, &trace);
        const std::vector<std::string> names = digestTraceNames(trace);
        const std::vector<uint64_t>    words = digestWords(*s.world);
        const auto has = [&](const std::string& section) {
            const bool traced = std::find(names.begin(), names.end(), section) != names.end();
            // The trace and the hashed words must agree on whether the section is there. A name in
            // only one of them fails here, even if the flag compared below happens to match.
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
    // The idle engineer has only wireBridge set, so it must be missing from the body; the wiring
    // one names bridge 0 and must appear.
    const Entity idle   = r.create();
    const Entity wiring = r.create();
    const Entity proxy  = r.create();
    r.emplace<Builder>(idle, Builder{.wireBridge = 1});
    r.emplace<Builder>(wiring, Builder{.bridge = 0, .wireBridge = 1});
    r.emplace<BridgeTarget>(proxy, BridgeTarget{0});
    const std::vector<uint64_t> body = digestSectionBody(digestWords(*s.world), "Bridges", "CityTarget");
    // A bridge gives three words: hit points, down and work progress. Its maximum of 100 is not
    // among them. The engineer gives its entity, bridge and wireBridge, the proxy its entity and
    // bridge index, with no counts in between.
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
    // The tag added last is hashed first, so b comes before a. Its -1 is sign-extended to a full
    // word.
    const std::vector<uint64_t> expected = {entityBits(b), digestSignedWord(-1), entityBits(a), 2};
    EXPECT_EQ(body, expected);
}

TEST(StateDigest, StorageOrderIsPartOfTheState) {
    // The same two entities with the same seats, stored first-to-last and last-to-first.
    uint64_t              digests[2] = {};
    std::vector<uint64_t> bodies[2];
    for (int32_t order = 0; order < 2; ++order) {
        // Both rounds start from a new world and create the entities in the same order, so the
        // entity bits match and only the order of the emplace calls differs.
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
    // Here first was stored last, so its pair of entity 0 and seat 1 leads, and entity 1 with seat
    // 2 follows.
    EXPECT_EQ(bodies[1], (std::vector<uint64_t>{0, 1, 1, 2}));

    // A pool never made hashes nothing, an emptied one neither.
    test::SimWorld bare;
    EXPECT_TRUE(digestSectionBody(digestWords(*bare.world), "Owner", "Health").empty());
}

TEST(StateDigest, OneTickWithoutCommandsChangesTheDigest) {
    test::SimWorld s;
    const uint64_t fresh = stateDigest(*s.world);
    // Reading twice before the tick shows the value is stable, so the difference found afterwards
    // comes from the tick.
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
        // These lengths become 0, 6, 12, 15, 21, 27, 30 and 36. The explored grids run from 40 to
        // 47, which leaves each remainder from 0 to 7 over eight-byte steps.
        now.assign(team * 5 + (team % 3), 0);
        seen.assign(40 + team, 0);
        // The stride changes with the team. For teams 2 and 5 it is a multiple of 3, so i % 3 is 0
        // each time and those grids stay all zero, 12 and 27 bytes long.
        for (size_t i = 0; i < now.size(); i += team + 1) now[i] = static_cast<uint8_t>(i % 3);
        // Ones 11 apart leave ten zeros between them, a run longer than one eight-byte step, and
        // the start at team shifts where the runs fall.
        for (size_t i = team; i < seen.size(); i += 11) seen[i] = 1;
    }
    // An empty grid between filled ones adds no bytes, but its count of 0 still costs one
    // multiplication.
    fog.explored[6].clear();
    const auto plain = [](const VisibilityGrids& g) {
        uint64_t h = kHashStart;
        for (size_t team = 0; team < 8; ++team) {
            for (const std::vector<uint8_t>* grid : {&g.visibleNow[team], &g.explored[team]}) {
                // A zero byte leaves h unchanged by the xor and only multiplies it, so a run of
                // three zeros amounts to h times the prime cubed. Any shortcut over zeros has to
                // match that.
                for (const uint8_t b : *grid) h = (h ^ b) * kFnvPrime;
                // The count goes in as one 64-bit value, not byte by byte. It marks where one grid
                // ends and the next begins.
                h = (h ^ static_cast<uint64_t>(grid->size())) * kFnvPrime;
            }
        }
        return h;
    };
    EXPECT_EQ(fogHash(fog), plain(fog));

    // A byte moved from one grid's end to the next grid's start is another state.
    VisibilityGrids moved = fog;
    // The byte is copied before pop_back drops it. The lengths go from 36 and 47 to 35 and 48
    // while the joined bytes stay the same, so only the counts can tell the two states apart.
    moved.explored[7].insert(moved.explored[7].begin(), moved.visibleNow[7].back());
    moved.visibleNow[7].pop_back();
    EXPECT_EQ(fogHash(moved), plain(moved));
    EXPECT_NE(fogHash(moved), fogHash(fog));
    // One more zero at the end of a zero run.
    VisibilityGrids longer = fog;
    // This grid's last one is at index 33, so its closing run grows from six zeros to seven and
    // its count from 40 to 41.
    longer.explored[0].push_back(0);
    EXPECT_NE(fogHash(longer), fogHash(fog));
}

}  // namespace
}  // namespace bkn
