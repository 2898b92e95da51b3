// The easter-egg window: which houses can hold it, where on the front it sits,
// which props hide it, and how many candidates are tried.

#include "base/numbers.h"
#include "data/town_defs.h"
#include "town/civic_buildings.h"
#include "town/easter_egg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace bkn {
namespace {

// Plots of every lot kind with one facade pair, and a garden plot without any.
struct EggPlots {
    // The plot none has a facade pair but no lot, while bare is a garden without a pair, so each
    // of the two conditions can fail on its own.
    PlotDef garden, terrace, courtyard, carPark, yard, none, bare;

    EggPlots() {
        // Pointers to the members let one loop fill all seven plots. They are local to the
        // constructor, so they tie nothing to the finished object.
        const std::pair<PlotDef*, uint8_t> lots[] = {{&garden, LotGarden}, {&terrace, LotTerrace},
                                                     {&courtyard, LotCourtyard}, {&carPark, LotCarPark},
                                                     {&yard, LotYard}, {&none, LotNone}, {&bare, LotGarden}};
        for (const auto& [plot, lot] : lots) {
            plot->lot = lot;
            plot->colours = {glm::vec3(1.0f)};
            if (plot != &bare) plot->facades = {{0, -1}};
        }
    }
};

// A 9 m wide house with a pitched roof: its window column is the middle one.
TownBuilding eggHouse(const PlotDef* plot, float x, float z) {
    // Yaw and base keep their defaults, and most tests below count on the front then facing +z.
    // The depth of 8 m puts the front 4 m from the centre, so a house at z = 50 has its window at
    // z = 54.
    TownBuilding b;
    b.x = x;
    b.z = z;
    b.width = 9.0f;
    b.depth = 8.0f;
    b.eaves = 6.0f;
    b.roof = 3.0f;
    // Only the address is stored, so the EggPlots object has to outlive the houses made from it.
    // Each test therefore declares its plots before its town.
    b.plot = plot;
    return b;
}

CivicPlan ordinaryPlan(size_t buildings) {
    CivicPlan plan;
    // One entry per building: kinds runs parallel to the building list, by index.
    plan.kinds.assign(buildings, kCivicOrdinary);
    return plan;
}

EasterEggWindow pickIn(const std::vector<TownBuilding>& buildings, const std::vector<ClutterInstance>& props = {}) {
    return pickEasterEgg(buildings, ordinaryPlan(buildings.size()), props);
}

// A prop this far from a point.
ClutterInstance eggProp(glm::vec3 at, float dx, float dz) { return {.x = at.x + dx, .z = at.z + dz}; }

// Each row that must fail differs from an accepted house in one property, so a wrong result points
// at a single rule. The two eaves rows close in on the height limit from both sides: 4.8 m is
// enough, 4.7 m is not.
TEST(EasterEgg, OnlyPitchedHousesOfGardensAndTerracesHoldTheWindow) {
    const EggPlots plots;
    struct Case {
        const char*    name;
        const PlotDef* plot;
        float          roof;
        float          eaves;
        uint8_t        kind;
        bool           found;
    };
    const Case cases[] = {
        {"garden", &plots.garden, 3.0f, 6.0f, kCivicOrdinary, true},
        {"terrace", &plots.terrace, 3.0f, 6.0f, kCivicOrdinary, true},
        {"eaves 4.8 m", &plots.garden, 3.0f, 4.8f, kCivicOrdinary, true},
        {"flat roof", &plots.garden, 0.0f, 6.0f, kCivicOrdinary, false},
        {"church", &plots.garden, 3.0f, 6.0f, kCivicChurch, false},
        {"school", &plots.terrace, 3.0f, 6.0f, kCivicSchool, false},
        {"eaves 4.7 m", &plots.garden, 3.0f, 4.7f, kCivicOrdinary, false},
        {"car park", &plots.carPark, 3.0f, 6.0f, kCivicOrdinary, false},
        {"yard", &plots.yard, 3.0f, 6.0f, kCivicOrdinary, false},
        {"courtyard", &plots.courtyard, 3.0f, 6.0f, kCivicOrdinary, false},
        {"no lot", &plots.none, 3.0f, 6.0f, kCivicOrdinary, false},
        {"no facade pair", &plots.bare, 3.0f, 6.0f, kCivicOrdinary, false},
        {"no plot", nullptr, 3.0f, 6.0f, kCivicOrdinary, false},
    };
    std::vector<TownBuilding> noneOfThem;
    CivicPlan                 theirPlan;
    for (const Case& c : cases) {
        TownBuilding b = eggHouse(c.plot, 100.0f, 100.0f);
        b.roof = c.roof;
        b.eaves = c.eaves;
        CivicPlan plan = ordinaryPlan(1);
        plan.kinds[0] = c.kind;
        const EasterEggWindow window = pickEasterEgg(std::vector<TownBuilding>{b}, plan, {});
        EXPECT_EQ(window.found, c.found) << c.name;
        // Only the refused houses go on to the combined town below, since a single accepted one
        // would give that town a window.
        if (c.found) continue;
        EXPECT_EQ(window.normal, glm::vec3(0.0f)) << c.name;
        EXPECT_EQ(window.position, glm::vec3(0.0f)) << c.name;
        // The size is read before the house is added, so the first refused house stays at x = 100,
        // the second moves to 120, and the tenth to 280.
        b.x += 20.0f * float(noneOfThem.size());
        noneOfThem.push_back(b);
        // Pushed in step with the houses. If the two lists slipped, the church and school kinds
        // would land on other houses, and those two would become ordinary garden and terrace
        // houses that can hold the window.
        theirPlan.kinds.push_back(c.kind);
    }
    // A whole town of them has no window either.
    const EasterEggWindow window = pickEasterEgg(noneOfThem, theirPlan, {});
    EXPECT_FALSE(window.found);
    EXPECT_EQ(window.normal, glm::vec3(0.0f));
}

TEST(EasterEgg, WindowSitsInTheMiddleColumnOfTheTopStorey) {
    const EggPlots plots;
    struct Case {
        float     eaves;
        float     width;
        float     yaw;
        glm::vec3 position;  // the house stands at (100, 50) on base 2, 8 m deep
        glm::vec3 normal;
    };
    // Each expected height is base + eaves less half a storey, so it is measured down from the
    // eaves. For eaves 7.5 that is 2 + 7.5 - 1.25 = 8.25. For eaves 7 the storey is held to 3 m,
    // which gives 2 + 7 - 1.5 = 7.5 and not the 7.25 that a 3.5 m storey would give.
    const Case cases[] = {
        {7.5f, 9.0f, 0.0f, {100.0f, 8.25f, 54.0f}, {0, 0, 1}},       // 3 storeys of 2.5 m; columns -3, 0, 3
        {7.0f, 12.0f, 0.0f, {98.5f, 7.5f, 54.0f}, {0, 0, 1}},        // 3.5 m storeys become 3; -1.5 before 1.5
        {4.8f, 6.0f, 0.0f, {98.5f, 5.6f, 54.0f}, {0, 0, 1}},         // 2.4 m storeys stay
        {10.5f, 9.0f, 0.0f, {100.0f, 11.1875f, 54.0f}, {0, 0, 1}},   // 3.5 storeys round to 4
        {5.0f, 4.0f, 0.0f, {100.0f, 5.75f, 54.0f}, {0, 0, 1}},       // one column
        {6.0f, 12.0f, kPi / 2.0f, {104.0f, 6.5f, 51.5f}, {1, 0, 0}}, // front towards +x, width along -z
        {6.0f, 12.0f, kPi, {101.5f, 6.5f, 46.0f}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        TownBuilding b = eggHouse(&plots.garden, 100.0f, 50.0f);
        b.base = 2.0f;
        b.eaves = c.eaves;
        b.width = c.width;
        // Turning the house turns the column offset too. With yaw at half pi the front moves to x
        // = 100 + 4 = 104, and the column at -1.5 along the width ends up at z = 50 + 1.5 = 51.5.
        b.yaw = c.yaw;
        const EasterEggWindow window = pickIn({b});
        ASSERT_TRUE(window.found);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(window.position[k], c.position[k], 1e-4f) << c.eaves << " " << c.width << " " << k;
            EXPECT_NEAR(window.normal[k], c.normal[k], 1e-6f) << c.eaves << " " << c.width << " " << k;
        }
    }
}

// Two houses 100 m apart; props are placed round the window picked without props.
TEST(EasterEgg, PropsInFrontHideAWindowPropsBehindDoNot) {
    const EggPlots                  plots;
    const std::vector<TownBuilding> town = {eggHouse(&plots.garden, 100.0f, 50.0f),
                                            eggHouse(&plots.terrace, 200.0f, 50.0f)};
    const EasterEggWindow           first = pickIn(town);
    ASSERT_TRUE(first.found);
    // The exact comparison holds because a 9 m front has its middle column at offset 0, so the
    // window's x is the house's own x. The height may be left at 0 here, as eggProp reads only x
    // and z.
    const glm::vec3 other = first.position.x == 100.0f ? glm::vec3(200.0f, 0.0f, 54.0f) : glm::vec3(100.0f, 0.0f, 54.0f);

    enum Result { kSame, kOther, kNone };
    struct Case {
        const char* name;
        float       dx, dz;  // from the first window; +z is its front
        bool        blockOther;
        Result      result;
    };
    // The limits are tested on values that floats hold exactly: 54 + 6 = 60 and 54 - 0.5 = 53.5.
    // Both count as not hiding, so the reach is strictly less than 6 m and the cut behind the wall
    // strictly less than 0.5 m.
    const Case cases[] = {
        {"a car 5 m in front", 0.0f, 5.0f, false, kOther},
        {"a lamp 5.9 m to the side", 5.9f, 0.0f, false, kOther},
        {"0.4 m behind", 0.0f, -0.4f, false, kOther},
        {"6 m in front", 0.0f, 6.0f, false, kSame},
        {"0.5 m behind", 0.0f, -0.5f, false, kSame},
        {"0.5 m behind, 3 m aside", 3.0f, -0.5f, false, kSame},
        {"both hidden", 0.0f, 2.0f, true, kNone},
    };
    for (const Case& c : cases) {
        // The offsets are taken from the window picked without props, because which of the two
        // houses comes first depends on the hash. The second house is 100 m away, so this prop
        // cannot hide its window as well.
        std::vector<ClutterInstance> props = {eggProp(first.position, c.dx, c.dz)};
        if (c.blockOther) props.push_back(eggProp(other, 0.0f, 2.0f));
        const EasterEggWindow window = pickIn(town, props);
        switch (c.result) {
        case kSame: EXPECT_EQ(window.position, first.position) << c.name; break;
        case kOther:
            EXPECT_TRUE(window.found) << c.name;
            EXPECT_EQ(window.position.x, other.x) << c.name;
            break;
        case kNone:
            EXPECT_FALSE(window.found) << c.name;
            EXPECT_EQ(window.normal, glm::vec3(0.0f)) << c.name;
            break;
        }
    }
}

// A hundred houses 15 m apart in a row; a prop 3 m before a window hides it.
TEST(EasterEgg, OfMoreThanSixtyFourCandidatesSixtyFourAreTried) {
    const EggPlots            plots;
    std::vector<TownBuilding> town;
    // With 15 m between houses, a prop 3 m before one window is about 15.3 m from the next one,
    // well beyond the 6 m reach. Each prop thus hides exactly one window.
    for (int32_t i = 0; i < 100; ++i) town.push_back(eggHouse(&plots.garden, 20.0f + 15.0f * float(i), 50.0f));
    const auto windowOf = [&](int32_t i) { return glm::vec3(town[size_t(i)].x, 0.0f, 54.0f); };
    // Undoes x = 20 + 15 i from the row above; rounding absorbs any float error in the position.
    const auto indexOf = [](const EasterEggWindow& w) { return int32_t(std::lround((w.position.x - 20.0f) / 15.0f)); };
    const auto allHiddenBut = [&](int32_t open) {
        std::vector<ClutterInstance> props;
        for (int32_t i = 0; i < 100; ++i)
            if (i != open) props.push_back(eggProp(windowOf(i), 0.0f, 3.0f));
        return props;
    };

    // This pick shows where the trials begin. The later picks can be measured from s because the
    // seed does not take the props in, so hiding windows leaves the start where it is.
    const EasterEggWindow start = pickIn(town);
    ASSERT_TRUE(start.found);
    const int32_t s = indexOf(start);

    // The trials go on cyclically from the first.
    const EasterEggWindow next = pickIn(town, {eggProp(windowOf(s), 0.0f, 3.0f)});
    ASSERT_TRUE(next.found);
    // The remainder wraps the row: if the start is house 99, the next trial is house 0.
    EXPECT_EQ(indexOf(next), (s + 1) % 100);

    // The start itself is the first trial, so s + 63 is the sixty-fourth and last. The houses at s
    // + 64 and s + 99 have open windows too, but the search gives up before it reaches them.
    const EasterEggWindow last = pickIn(town, allHiddenBut((s + 63) % 100));
    ASSERT_TRUE(last.found);
    EXPECT_EQ(indexOf(last), (s + 63) % 100);
    EXPECT_FALSE(pickIn(town, allHiddenBut((s + 64) % 100)).found);
    EXPECT_FALSE(pickIn(town, allHiddenBut((s + 99) % 100)).found);
}

// The seed hashes the count of town buildings and the candidates' positions.
TEST(EasterEgg, OnlyCandidatesAndTheBuildingCountMoveTheWindow) {
    const EggPlots            plots;
    std::vector<TownBuilding> town;
    for (int32_t i = 0; i < 10; ++i) town.push_back(eggHouse(&plots.garden, 20.0f + 15.0f * float(i), 50.0f));
    town.push_back(eggHouse(&plots.carPark, 500.0f, 500.0f));
    const EasterEggWindow picked = pickIn(town);
    ASSERT_TRUE(picked.found);

    // The car park house is no candidate, so moving it changes neither the count nor a candidate's
    // position, and the pick must stay.
    town.back().x = 700.0f;
    town.back().z = 123.0f;
    EXPECT_EQ(pickIn(town).position, picked.position);

    std::set<float> picks;
    for (int32_t extra = 0; extra < 16; ++extra) {
        // Picked before the next yard is added, so the building counts run from 11 to 26 while the
        // ten candidates stay the same. More than one distinct result then shows that the count
        // enters the seed.
        picks.insert(pickIn(town).position.x);
        town.push_back(eggHouse(&plots.yard, 900.0f, 20.0f * float(extra)));
    }
    EXPECT_GT(picks.size(), 1u);
}

TEST(EasterEgg, LogLineGivesPlaceHeightAndFacing) {
    // The line gives x, then z, rounded to whole metres: 987.6 becomes 988. The angle is counted
    // from +z towards +x, so a normal along +x reads 90 and one along -z reads 180.
    EXPECT_EQ(easterEggLogLine({true, {1234.4f, 6.3f, 987.6f}, {1.0f, 0.0f, 0.0f}}),
              "Town: the easter-egg window at 1234 988 (6.3 m up), facing 90 deg");
    EXPECT_EQ(easterEggLogLine({true, {10.0f, 12.5f, 20.0f}, {0.0f, 0.0f, -1.0f}}),
              "Town: the easter-egg window at 10 20 (12.5 m up), facing 180 deg");
}

// Positions, sizes and heights that no reader lets through still give an
// answer, and a plan that lists fewer buildings than the town is no fault.
TEST(EasterEgg, HostileHousesNeitherBreakNorStallThePick) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const EggPlots  plots;
    std::vector<TownBuilding> town;
    for (const float v : {nan, inf, -inf, 1e30f, -1e30f, 500.0f}) {
        for (int32_t field = 0; field < 5; ++field) {
            TownBuilding b = eggHouse(&plots.garden, 100.0f, 100.0f);
            // One bad value goes into one field at a time, which makes 6 x 5 = 30 houses. The
            // pointers refer to this round's b, so the value is written before b is copied into
            // the town.
            float* target[] = {&b.x, &b.width, &b.depth, &b.eaves, &b.yaw};
            *target[field] = v;
            town.push_back(b);
        }
    }
    const std::vector<ClutterInstance> props = {{.x = nan, .z = 0.0f}, {.x = -inf, .z = inf}, {.x = 1e30f}};
    // The empty plan lists no kinds at all, so reading one per building without a bounds check
    // would run past its end. A window must still be found, as some houses stay ordinary, such as
    // the one with x = 500.
    const EasterEggWindow window = pickEasterEgg(town, CivicPlan{}, props);
    EXPECT_TRUE(window.found);

    TownBuilding wide = eggHouse(&plots.garden, 100.0f, 100.0f);
    // On its own, so that no other house can supply the answer. A column count taken from this
    // width would not fit a 32-bit integer, and stepping through that many columns would not end
    // in useful time.
    wide.width = 1e30f;
    EXPECT_TRUE(pickIn({wide}).found);
}

}  // namespace
}  // namespace bkn
