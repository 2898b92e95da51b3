// The Map check: its numbers per start and its findings over small worlds made
// for each case, and its window in real UI frames without a display.

#include "editor/panels/map_check.h"
#include "panel_frame.h"

#include "defs/map_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Builds small editor worlds with hand-placed starts, supply caches, towns, water and roads, runs
// the map check on them and compares its rows and finding texts with numbers worked out by hand.
// The fixture's helpers write straight into the live world; run() then fills app->mapCheck, which
// found() and allFindings() read, so every placement has to come before the run. Two tests skip
// the world and hand finished rows to finishMapCheck. The window tests draw UI frames instead,
// where the ran flag decides whether the window makes a new run.
constexpr int32_t kCheckMostSupplies = std::numeric_limits<int32_t>::max();

// Fixture whose helpers all work on the world openMap made last; cache, town and sink add to it
// and are lost when openMap is called again.
class MapCheck : public PanelFrameTest {
protected:
    void draw() override {
        app->drawMainMenu();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 40.0f));
        app->drawMapCheck();
    }
    // Has to match the title of the window that drawMapCheck opens, or the lookups through
    // panelWindow() would find nothing.
    const char* windowName() const override { return "Map check"; }

    // A new map of that many metres with these starts and nothing else on it.
    void openMap(int32_t metres, std::initializer_list<glm::vec2> starts, const std::string& teams = "") {
        // A new map brings supply caches of its own. They are removed below, as are its towns, so
        // that the amounts in a test are the ones it placed.
        app->game.openEditor(nullptr, metres);
        MatchWorld& w = world();
        std::vector<Entity> piles;
        // The piles are collected first and destroyed afterwards, so the view isn't walked while
        // its entities disappear.
        w.registry.view<SupplyPile>().each([&](const Entity e) { piles.push_back(e); });
        for (const Entity e : piles) w.registry.destroy(e);
        w.towns.clear();
        w.playerCount = static_cast<int32_t>(starts.size());
        // The copy doesn't check the room in w.starts, so a test must not list more starts than it
        // holds. Entries past playerCount keep what the new map put there.
        std::copy(starts.begin(), starts.end(), w.starts.begin());
        editor().doc.teams = teams;
    }
    // Places a supply pile at a map position: at.y is the world's z. The amount is given twice,
    // filling both of the pile's first two fields with the same number.
    void cache(glm::vec2 at, int32_t amount) {
        Registry& r = world().registry;
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<SupplyPile>(e, amount, amount);
    }
    // Adds a town zone without any buildings. The two flags tell where a zone came from, and the
    // check treats them differently: a district's income is left out, a station's counts.
    void town(glm::vec2 centre, float radius, int32_t income, bool fromDistrict = false, bool fromStation = false) {
        Town t;
        t.centre = centre;
        t.radius = radius;
        t.income = income;
        t.fromDistrict = fromDistrict;
        t.fromStation = fromStation;
        world().towns.push_back(t);
    }
    // The ground within the box set to height, and the grid made again; the sea lies at -1.2 m.
    void sink(glm::vec2 from, glm::vec2 to, float height) {
        // Works on vertices, not cells: a row of width cells has width + 1 vertices, hence the <=
        // in both loops. Points on the box's edge are included, and a box reaching past the map
        // does no harm.
        Terrain& t = world().terrain;
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) {
                const glm::vec2 p{float(col) * t.cellSize, float(row) * t.cellSize};
                if (p.x < from.x || p.x > to.x || p.y < from.y || p.y > to.y) continue;
                const size_t i = size_t(t.vertexIndex(col, row));
                t.heights[i] = height;
                // surfaceHeights may be shorter than heights, so the index is tested before the
                // same height goes in there too.
                if (i < t.surfaceHeights.size()) t.surfaceHeights[i] = height;
            }
        // Without this the nav grid would still describe the ground from before, and a trench
        // would cut no route.
        world().navGrid.build(t, world().navGrid.settings);
    }
    // Returns a reference to the app's own state, so a later run changes what an earlier caller
    // still holds.
    const MapCheckState& run() {
        app->runMapCheck();
        return app->mapCheck;
    }
    // Compares whole sentences, so a finding with one different digit counts as missing.
    bool found(const std::string& finding) const {
        const std::vector<std::string>& f = app->mapCheck.findings;
        return std::find(f.begin(), f.end(), finding) != f.end();
    }
    // A row's line: its label under the table's id.
    ImGuiID startRow(const char* label) { return ImHashStr(label, 0, ImHashStr("starts", 0, panelWindow()->ID)); }
    // Joined for failure messages, so that a failed comparison shows what the check did say.
    std::string allFindings() const {
        std::string all;
        for (const std::string& f : app->mapCheck.findings) all += f + "\n";
        return all;
    }
};

// ---- reach and enemies

TEST_F(MapCheck, DeepWaterBetweenTwoStartsCutsTheSecondOffAndLeavesNoRoute) {
    // The trench runs from x 100 to 156 and past both map edges in z, so there is no way around
    // it. Equal caches keep supply findings out of the expected list.
    openMap(256, {{40.0f, 128.0f}, {216.0f, 128.0f}});
    cache({40.0f, 128.0f}, 5000);
    cache({216.0f, 128.0f}, 5000);
    sink({100.0f, -10.0f}, {156.0f, 300.0f}, -10.0f);
    const MapCheckState& s = run();
    ASSERT_EQ(s.rows.size(), 2u);
    // Reach is measured from start 1, which therefore reaches itself; start 2 lies beyond the
    // water.
    EXPECT_TRUE(s.rows[0].reached);
    EXPECT_FALSE(s.rows[1].reached);
    for (const MapCheckRow& row : s.rows) {
        // A start without a route keeps the starting values: 1e30 for the nearest enemy and 0 for
        // the farthest. The bound of 1e29 leaves room for float rounding.
        EXPECT_GE(row.nearestEnemy, 1e29f);
        EXPECT_EQ(row.farthestEnemy, 0.0f);
        // The trench's near side is 60 m from each start, within the 160 m for boats. As both have
        // water, no navy finding joins the list.
        EXPECT_TRUE(row.boats);
    }
    const std::vector<std::string> expected = {
        "Start 1 has no ground route to any other start",
        "Start 2 can't be reached by ground from start 1 (water, cliffs or walls between): tanks can't get there",
        "Start 2 has no ground route to any other start",
    };
    // The whole list is compared, order included: findings come start by start, and for start 2
    // the missing reach comes before the missing route.
    EXPECT_EQ(s.findings, expected);
    EXPECT_TRUE(s.ran);
    // No start has an enemy it can reach, so low and high never meet a value and stay at 1e30 and
    // 0. Low above high thus means that there is no spread.
    EXPECT_EQ(s.nearestEnemyLow, 1e30f);
    EXPECT_EQ(s.nearestEnemyHigh, 0.0f);
}

// Each start's team is the digit at its place in the string, and 0 means no team. With "1122"
// start 1 skips its ally 40 m away, and its nearest enemy is start 3 at 176 m.
TEST_F(MapCheck, TeamsDigitsMakeAlliesThatAreNeverEnemies) {
    // Starts 1 and 2 stand 40 m apart; 3 and 4 far from them.
    const glm::vec2 a{40.0f, 40.0f}, b{80.0f, 40.0f}, c{40.0f, 216.0f}, d{216.0f, 216.0f};
    // Straight lines serve as the expected routes, as nothing stands in the way. The 3 m of
    // tolerance below take up what a route over the grid adds.
    const float     ab = glm::distance(a, b), ac = glm::distance(a, c), ad = glm::distance(a, d);
    const float     bc = glm::distance(b, c), bd = glm::distance(b, d), cd = glm::distance(c, d);
    struct Case {
        const char* teams;
        float       nearest[4];
        float       farthest[4];
    };
    // In "1210" start 3 skips start 1, though both start 1 and start 4 are 176 m away; its enemies
    // are start 4 at 176 m and start 2 at about 180 m.
    const Case cases[] = {
        {"1122", {ac, bc, ac, bd}, {ad, bd, bc, ad}},
        {"0000", {ab, ab, ac, cd}, {ad, bd, bc, ad}},
        {"", {ab, ab, ac, cd}, {ad, bd, bc, ad}},
        // Start 1's team of one: a missing digit is 0, so start 2 is its enemy.
        {"1", {ab, ab, ac, cd}, {ad, bd, bc, ad}},
        // Starts 1 and 3 (team 1) are allies; team 2 stands alone and team 0 sees every start as an enemy.
        {"1210", {ab, ab, cd, cd}, {ad, bd, bc, ad}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.teams);
        // Each case gets a fresh map, so neither teams nor rows carry over from the one before.
        openMap(256, {a, b, c, d}, k.teams);
        const MapCheckState& s = run();
        ASSERT_EQ(s.rows.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(s.rows[i].reached) << i;
            EXPECT_NEAR(s.rows[i].nearestEnemy, k.nearest[i], 3.0f) << i;
            EXPECT_NEAR(s.rows[i].farthestEnemy, k.farthest[i], 3.0f) << i;
        }
    }
}

TEST_F(MapCheck, StartsInALineGiveTheSpreadFromTheirRoadDistances) {
    // Nearest enemies 300, 300 and 600 m: 600 is above 300 / 0.75.
    openMap(1024, {{100.0f, 512.0f}, {400.0f, 512.0f}, {1000.0f, 512.0f}});
    // The 300 m between the first two is nearest for both, while the third has 600 m to the
    // second. The limit is 300 / 0.75 = 400 m, and 600 is past it.
    const MapCheckState& s = run();
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_NEAR(s.rows[0].nearestEnemy, 300.0f, 3.0f);
    EXPECT_NEAR(s.rows[0].farthestEnemy, 900.0f, 3.0f);
    EXPECT_NEAR(s.rows[2].nearestEnemy, 600.0f, 3.0f);
    EXPECT_NEAR(s.nearestEnemyLow, 300.0f, 3.0f);
    EXPECT_NEAR(s.nearestEnemyHigh, 600.0f, 3.0f);
    // Built from the measured distances cut to whole metres, because a grid route may come out as
    // 299.8 and would then read 299 in the finding.
    const std::string spread = "The nearest enemy is " + std::to_string(int64_t(s.nearestEnemyLow)) +
                               " m by road from one start but " + std::to_string(int64_t(s.nearestEnemyHigh)) +
                               " m from another: some starts get attacked much sooner";
    EXPECT_TRUE(found(spread)) << allFindings();
}

// ---- supplies and towns

TEST_F(MapCheck, SuppliesAndTownsCountWithinTheirRadius) {
    // A cache counts by its own position, a town as soon as its rim is within 250 m. For start 1
    // that leaves caches of 100 + 20 and towns of 30 + 40.
    openMap(1024, {{200.0f, 200.0f}, {800.0f, 800.0f}});
    cache({200.0f + 249.0f, 200.0f}, 100);
    cache({200.0f, 200.0f + 251.0f}, 1000);  // just outside
    cache({200.0f, 200.0f}, 20);
    town({200.0f + 340.0f, 200.0f}, 100.0f, 30);                     // 340 < 100 + 250
    town({200.0f, 200.0f + 360.0f}, 100.0f, 500);                    // too far
    town({200.0f, 200.0f}, 50.0f, 7000, true);                       // a district's: left out
    town({200.0f - 100.0f, 200.0f}, 10.0f, 40, false, true);         // a station's
    const MapCheckState& s = run();
    ASSERT_EQ(s.rows.size(), 2u);
    // The caches at 249 m and at the start itself count; the one at 251 m would have raised the
    // supplies to 1120.
    EXPECT_EQ(s.rows[0].caches, 2);
    EXPECT_EQ(s.rows[0].supplies, 120);
    EXPECT_EQ(s.rows[0].townIncome, 70);
    EXPECT_EQ(s.rows[1].caches, 0);
    EXPECT_EQ(s.bestSupplies, 120);
    EXPECT_EQ(s.bestTownIncome, 70);
    // Start 2 has nothing near it, so one empty base gives three findings: its share of supplies,
    // its share of income and the missing cache.
    EXPECT_TRUE(found("Start 2: supplies within 250 m are 0 % of the best start's")) << allFindings();
    EXPECT_TRUE(found("Start 2: town income within reach is $0/min against the best start's $70")) << allFindings();
    EXPECT_TRUE(found("Start 2 has no supply cache within 250 m")) << allFindings();
    // Having a cache is enough for start 1; how little is in it plays no part in this finding.
    EXPECT_FALSE(found("Start 1 has no supply cache within 250 m"));
}

// Two amounts of 2147483647 add up to 4294967294, which a 32-bit sum can't hold, so the totals in
// the rows have to be 64-bit.
TEST_F(MapCheck, LargestAmountsAddUpWithoutOverflow) {
    openMap(1024, {{200.0f, 200.0f}, {800.0f, 800.0f}});
    cache({200.0f, 200.0f}, kCheckMostSupplies);
    cache({210.0f, 200.0f}, kCheckMostSupplies);
    cache({800.0f, 800.0f}, kCheckMostSupplies);
    town({200.0f, 200.0f}, 100.0f, kCheckMostSupplies);
    town({200.0f, 220.0f}, 100.0f, kCheckMostSupplies);
    town({800.0f, 800.0f}, 100.0f, 1);
    const MapCheckState& s = run();
    // One factor is widened before the multiplication; done in int32_t it would overflow right
    // here in the test.
    const int64_t twice = 2 * int64_t(kCheckMostSupplies);
    EXPECT_EQ(s.rows[0].supplies, twice);
    EXPECT_EQ(s.rows[0].townIncome, twice);
    EXPECT_EQ(s.bestSupplies, twice);
    // Start 2 has one full cache against two, which is exactly 50 %. The percentage must be worked
    // out in 64 bits as well, as the amount times 100 is far above 2147483647.
    EXPECT_TRUE(found("Start 2: supplies within 250 m are 50 % of the best start's")) << allFindings();
    EXPECT_TRUE(found("Start 2: town income within reach is $1/min against the best start's $4294967294"))
        << allFindings();
    // Start 1 is the best in both sums, so any sentence about it would mean that a total had
    // wrapped round.
    EXPECT_EQ(std::count_if(s.findings.begin(), s.findings.end(),
                            [](const std::string& f) { return f.rfind("Start 1", 0) == 0; }),
              0)
        << allFindings();
}

// The findings from rows as a run leaves them: shares, spread and boats.
TEST_F(MapCheck, FindingsFollowTheSharesOfTheBestStart) {
    // One row of start 2's amounts, measured against a start 1 that has 5000 in supplies and $100
    // of town income.
    struct Case {
        int64_t     supplies;
        int64_t     towns;
        const char* expected;  // start 2's findings, one a line
    };
    // The limit is three quarters, tested before rounding: 3750 of 5000 is 75 % and passes, while
    // 3749 is 74.98 % and is reported as 74, since the fraction is cut off.
    const Case cases[] = {
        {2000, 100, "Start 2: supplies within 250 m are 40 % of the best start's\n"},
        {3800, 100, ""},  // 76 %
        {3749, 100, "Start 2: supplies within 250 m are 74 % of the best start's\n"},
        {3750, 100, ""},
        {5000, 74, "Start 2: town income within reach is $74/min against the best start's $100\n"},
        {0, 0,
         "Start 2: supplies within 250 m are 0 % of the best start's\n"
         "Start 2: town income within reach is $0/min against the best start's $100\n"
         "Start 2 has no supply cache within 250 m\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.supplies);
        MapCheckState s;
        // The rows are filled by hand, so no terrain or routes take part. The best amounts aren't
        // set here, which leaves finishMapCheck to take them from the rows.
        s.rows.resize(2);
        for (MapCheckRow& row : s.rows) {
            // Both starts are reached, have the same enemy distance and lack boats, so neither
            // reach, spread nor navy can add a sentence.
            row.reached = true;
            row.nearestEnemy = 500.0f;
        }
        s.rows[0].caches = 1;
        s.rows[0].supplies = 5000;
        s.rows[0].townIncome = 100;
        // Ties the cache count to the supplies, so that the missing cache is reported just in the
        // case with nothing at all.
        s.rows[1].caches = k.supplies > 0 ? 1 : 0;
        s.rows[1].supplies = k.supplies;
        s.rows[1].townIncome = k.towns;
        finishMapCheck(s);
        std::string got;
        for (const std::string& f : s.findings) got += f + "\n";
        // Comparing the joined text checks the wording, the order and that nothing else was found.
        EXPECT_EQ(got, k.expected);
        EXPECT_TRUE(s.ran);
    }
}

TEST_F(MapCheck, SpreadNeedsThreeStartsAndAGapPastAQuarter) {
    const std::string spread600to900 =
        "The nearest enemy is 600 m by road from one start but 900 m from another: some starts get attacked much sooner";
    // The enemy distances of all starts in the case, where 1e30 stands for a start without an
    // enemy.
    struct Case {
        std::vector<float> nearest;
        std::string        expected;
    };
    // With 600 m as the lowest, the limit is 600 / 0.75 = 800 m: 900 is past it, 790 isn't. The
    // count of three is taken after leaving out the 1e30 entries, so the last case has one start
    // left.
    const Case cases[] = {
        {{600.0f, 700.0f, 900.0f}, spread600to900},
        {{600.0f, 700.0f, 790.0f}, ""},
        {{600.0f, 900.0f}, ""},
        // A start without an enemy is no part of the spread.
        {{600.0f, 700.0f, 900.0f, 1e30f}, spread600to900},
        {{600.0f, 1e30f, 1e30f}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nearest.size());
        MapCheckState s;
        for (const float nearest : k.nearest)
            s.rows.push_back({.reached = true, .nearestEnemy = nearest, .farthestEnemy = 0.0f, .caches = 1});
        finishMapCheck(s);
        const std::vector<std::string>& f = s.findings;
        // The exact sentence is looked for first. The count by prefix after it also catches a
        // spread reported twice or with other numbers; findings about missing routes are ignored.
        const bool made = std::find(f.begin(), f.end(), spread600to900) != f.end();
        EXPECT_EQ(made, !k.expected.empty());
        EXPECT_EQ(std::count_if(f.begin(), f.end(), [](const std::string& x) { return x.rfind("The nearest", 0) == 0; }),
                  k.expected.empty() ? 0 : 1);
    }
}

// ---- boat water

TEST_F(MapCheck, OnlyStartsBesideDeepEnoughWaterHaveBoats) {
    // The starts are 700 m apart, so a pool dug beside one of them is far outside the 160 m of the
    // others.
    const glm::vec2 starts[4] = {{150.0f, 150.0f}, {850.0f, 150.0f}, {150.0f, 850.0f}, {850.0f, 850.0f}};
    struct Case {
        const char* name;
        int32_t     seaside;   // starts with a pool beside them
        float       gap;       // m from the start to the pool's near side
        const char* expected;  // the boat finding, or empty
    };
    // The finding is about an uneven share of water, so it stays away both when all starts have it
    // and when none has. At 175 m the pool is past the 160 m and counts as none.
    const Case cases[] = {
        {"one of four", 1, 60.0f, "1 of 4 starts have boat water by the base: only they can build a navy"},
        {"all four", 4, 60.0f, ""},
        {"none", 0, 60.0f, ""},
        {"too far to count", 1, 175.0f, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Made anew for each case, because sink changes the terrain for good and the last pools
        // would still be there.
        openMap(1024, {starts[0], starts[1], starts[2], starts[3]});
        for (int32_t i = 0; i < k.seaside; ++i) {
            const glm::vec2 p = starts[i];
            // A pool 60 m wide and 80 m long, starting gap metres east of the start. At -10 m its
            // bed is well under the sea at -1.2 m.
            sink({p.x + k.gap, p.y - 40.0f}, {p.x + k.gap + 60.0f, p.y + 40.0f}, -10.0f);
        }
        const MapCheckState& s = run();
        ASSERT_EQ(s.rows.size(), 4u);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(s.rows[size_t(i)].boats, i < k.seaside && k.gap < 160.0f) << i;
        const std::vector<std::string>& f = s.findings;
        // Found by one word, as these starts have no caches and other findings may stand beside
        // it. A missing finding turns into an empty string for the comparison.
        const auto boats = std::find_if(f.begin(), f.end(), [](const std::string& x) { return x.find("navy") != x.npos; });
        EXPECT_EQ(boats == f.end() ? std::string() : *boats, k.expected);
    }
}

// ---- roads under the ground

// 256 m of flat ground with a 25 m hill in the middle, three roads across it
// along x: at z 230 (flat), 128 (over the top) and 100 (over its flank).
MapDef hillWithRoads(bool listsStarts) {
    MapDef map;
    map.id = "hill-with-roads";
    map.name = "Hill";
    // 128 cells of 2 m give the 256 m. The heights belong to grid points, so the array is sized by
    // the map's own columns and rows.
    map.widthCells = 128;
    map.border = false;
    map.players = 2;
    const int32_t columns = map.gridColumns();
    map.heights.resize(size_t(columns) * size_t(map.gridRows()));
    for (int32_t row = 0; row < map.gridRows(); ++row)
        for (int32_t col = 0; col < columns; ++col) {
            // Metres from the middle: column 64 gives 64 * 2 - 128 = 0. There the hill has its
            // full 25 m.
            const float dx = float(col) * 2.0f - 128.0f, dz = float(row) * 2.0f - 128.0f;
            // A bell shape. On the flank road, 28 m off the middle, it still rises to about 16 m;
            // at z 230, 102 m off, less than 0.1 m is left, so that road counts as flat.
            map.heights[size_t(row) * size_t(columns) + size_t(col)] = 25.0f * std::exp(-(dx * dx + dz * dz) / 1800.0f);
        }
    for (const float z : {230.0f, 128.0f, 100.0f}) {
        RoadPath road;
        road.kind = RoadKind::Country;
        // Two points are all each road has, and both lie where the hill has faded to a few
        // centimetres. The rise is between them.
        road.points = {{20.0f, z}, {236.0f, z}};
        map.roadPaths.push_back(road);
    }
    // The one difference between the two maps the test compares: with starts listed the roads stay
    // as written, without them they are carved as the world is built.
    if (listsStarts) map.starts = {{30.0f, 30.0f}, {226.0f, 30.0f}};
    return map;
}

// Picks the road findings by their lower-case start, in the order of the check, and copies them so
// that they outlive the next run.
std::vector<std::string> roadFindings(const MapCheckState& s) {
    std::vector<std::string> roads;
    for (const std::string& f : s.findings)
        if (f.rfind("road ", 0) == 0) roads.push_back(f);
    return roads;
}

// The metres of "road N runs under the ground for X m; ...".
int32_t metresUnder(const std::string& finding) {
    // Skips the five characters of " for " and lets atoi stop at the space before "m": "for 90 m"
    // gives 90. A text without " for " gives -1, which fails the lower bounds in the test.
    const size_t at = finding.find(" for ");
    return at == std::string::npos ? -1 : std::atoi(finding.c_str() + at + 5);
}

TEST_F(MapCheck, RoadsOfAMapThatListsItsStartsRunUnderTheHillsUntilLaidAgain) {
    const MapDef listing = hillWithRoads(true);
    // The size argument is 0 because the map brings its own width.
    app->game.openEditor(&listing, 0);
    ASSERT_EQ(world().roads.size(), 3u);
    std::vector<std::string> roads = roadFindings(run());
    // The flat road gives no finding. The numbers in the text count from 1, so roads[1] and
    // roads[2] of the world are "road 2" and "road 3".
    ASSERT_EQ(roads.size(), 2u) << allFindings();
    struct Case {
        const char* prefix;
        int32_t     least, most;  // metres: about 90 over the top and 74 over the flank
    };
    // Wide ranges, since the length depends on where the samples along the road fall; the
    // comparison after the loop checks that the flank gives the smaller one.
    const Case cases[] = {{"road 2 runs under the ground for ", 60, 120}, {"road 3 runs under the ground for ", 45, 105}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(roads[i]);
        EXPECT_EQ(roads[i].rfind(cases[i].prefix, 0), 0u);
        EXPECT_GE(metresUnder(roads[i]), cases[i].least);
        EXPECT_LE(metresUnder(roads[i]), cases[i].most);
        const std::string tail = " m; lay it again to carve it";
        EXPECT_EQ(roads[i].substr(roads[i].size() - tail.size()), tail);
    }
    // The flank's road is the shallower cut.
    EXPECT_LT(metresUnder(roads[1]), metresUnder(roads[0]));
    EXPECT_EQ(roads[0], "road 2 runs under the ground for " + std::to_string(metresUnder(roads[0])) +
                            " m; lay it again to carve it");

    // Laid again, road 3 is carved into the flank and says nothing more.
    const RoadPath old = world().roads[2];
    // Index 2 is "road 3" in the findings. A copy is passed, so the argument doesn't refer to the
    // road being replaced.
    app->game.relayRoad(2, old);
    roads = roadFindings(run());
    // Asks the terrain directly as well, so a finding that merely went missing wouldn't pass for a
    // carved road.
    EXPECT_EQ(world().terrain.roadLengthUnderGround(world().roads[2]), 0.0f);
    ASSERT_EQ(roads.size(), 1u) << allFindings();
    EXPECT_EQ(roads[0].rfind("road 2 runs under the ground for ", 0), 0u);

    // The same map without Start lines has its roads carved as the world is built.
    const MapDef carved = hillWithRoads(false);
    app->game.openEditor(&carved, 0);
    ASSERT_EQ(world().roads.size(), 3u);
    EXPECT_TRUE(roadFindings(run()).empty()) << allFindings();
}

// ---- the window

TEST_F(MapCheck, MenuAsksForARunThatTheWindowMakesOnce) {
    // Two starts with equal caches and no towns or water: nothing sets them apart, which is what
    // the sentence for a clean result needs.
    openMap(1024, {{200.0f, 512.0f}, {800.0f, 512.0f}});
    cache({200.0f, 512.0f}, 3000);
    cache({800.0f, 512.0f}, 3000);
    // Set beforehand so that the menu entry has to clear it; otherwise the window would have no
    // reason to run and rows would stay empty.
    app->mapCheck.ran = true;  // an earlier run
    ASSERT_TRUE(choose({"Map", "Check the map..."}));
    EXPECT_TRUE(app->mapCheck.windowOpen);
    frame();
    ASSERT_TRUE(app->mapCheck.ran);
    ASSERT_EQ(app->mapCheck.rows.size(), 2u);
    EXPECT_TRUE(shows("Every start is reachable and none is far behind the others.")) << frameText;
    EXPECT_TRUE(shows("Supplies and towns within 250 m of a start; boat water within 160 m")) << frameText;
    EXPECT_TRUE(shows("Click a start to look at it. Routes are the ground ones tanks take; bridges and fords count."));
    EXPECT_TRUE(shows("$3000")) << frameText;

    // Edits meanwhile show only after "Check again".
    cache({800.0f, 512.0f}, 9000);
    frame();
    // Drawing alone doesn't run the check again while ran is set, so the row still holds the 3000
    // from before the edit.
    EXPECT_EQ(app->mapCheck.rows[1].supplies, 3000);
    ASSERT_TRUE(clickItem("Check again"));
    // 3000 + 9000 at start 2. Start 1's unchanged 3000 is now a quarter of the best, which brings
    // up its finding.
    EXPECT_EQ(app->mapCheck.rows[1].supplies, 12000);
    EXPECT_TRUE(shows("Start 1: supplies within 250 m are 25 % of the best start's")) << frameText;
    EXPECT_FALSE(shows("Every start is reachable"));

    // Closed, the results stay; the menu asks again.
    app->mapCheck.windowOpen = false;
    frame();
    EXPECT_TRUE(app->mapCheck.ran);
    EXPECT_EQ(app->mapCheck.rows.size(), 2u);
    cache({200.0f, 512.0f}, 1);
    ASSERT_TRUE(choose({"Map", "Check the map..."}));
    // The frames that choose() draws are enough for the window to open and make its run, so no
    // further frame is needed before reading the rows.
    EXPECT_TRUE(app->mapCheck.windowOpen && app->mapCheck.ran);
    EXPECT_EQ(app->mapCheck.rows[0].supplies, 3001);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MapCheck, ClickingARowLooksAtItsStartFromAtLeast120m) {
    const glm::vec2 third{200.0f, 60.0f};
    struct Case {
        float distance;
        float expected;
    };
    // The click takes the larger of the present distance and 120 m: 80 is raised to 120, while 300
    // stays.
    const Case cases[] = {{80.0f, 120.0f}, {120.0f, 120.0f}, {300.0f, 300.0f}};
    openMap(256, {{40.0f, 40.0f}, {200.0f, 200.0f}, third, {40.0f, 200.0f}});
    app->mapCheck.windowOpen = true;
    // The row can be clicked only once the window and its table have been drawn, so frames come
    // before the first lookup.
    frame();
    frame();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        Camera& camera = app->game.camera;
        camera.focus = {0.0f, 0.0f};
        camera.distance = k.distance;
        // Differs from every expected value, so the last check passes only if the click sets the
        // target along with the distance.
        camera.distanceTarget = 10.0f;
        frame();
        // The label is the visible number plus "##start"; the whole string goes into the ID, so
        // leaving out the hidden part would miss the row.
        ASSERT_TRUE(clickIn(panelWindow()->Rect(), startRow("3##start")));
        EXPECT_EQ(camera.focus, third);
        EXPECT_EQ(camera.distance, k.expected);
        EXPECT_EQ(camera.distanceTarget, k.expected);
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MapCheck, WithoutAWorldThereAreNoRowsAndTheGreenSentence) {
    // With no world the run still has to finish and set ran. An empty list of findings then reads
    // as the good result.
    app->game.world.reset();
    app->mapCheck.windowOpen = true;
    frame();
    EXPECT_TRUE(app->mapCheck.ran);
    EXPECT_TRUE(app->mapCheck.rows.empty());
    EXPECT_TRUE(app->mapCheck.findings.empty());
    EXPECT_TRUE(shows("Every start is reachable and none is far behind the others."));
    EXPECT_TRUE(app->mapCheck.windowOpen);
}

TEST_F(MapCheck, ScriptedCheckOpensTheWindow) {
    // True comes first, so in the second round the window is already open and the option has to
    // close it. No frame is drawn in between, which is why ran is still false.
    for (const bool check : {true, false}) {
        app->options.openMapCheck = check;
        app->applyScriptedOptions();
        EXPECT_EQ(app->mapCheck.windowOpen, check);
        EXPECT_FALSE(app->mapCheck.ran);
    }
}

}  // namespace
}  // namespace bkn
