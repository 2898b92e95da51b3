// Wildlife habitat cells and the placement of groups: open sea, woods and
// their edges, fields, blocked ground, how many groups a definition tries,
// the keep-off round the bases, and that a seed always gives the same animals.

#include "world/wildlife.h"

#include "base/numbers.h"
#include "data/model_def.h"
#include "data/scenery_defs.h"
#include "data/wildlife_defs.h"
#include "shaped_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

namespace bkn {
namespace {

// These models are never filled in. The tests only pass their addresses around, as tokens that
// tell one kind from another, and file scope keeps those addresses valid for every test.
ModelDef gHabitatOak, gHabitatBush, gHabitatDeer, gHabitatRook, gHabitatDuck;

// A square map of 4 m cells, its ground from a function, with a water level everywhere when one is given.
Terrain habitatTerrain(int32_t cells, const std::function<float(float x, float z)>& ground,
                       float waterLevel = kNoWaterLevel) {
    // The map is cells * 4 m wide and the habitat grid uses 8 m cells, so 64 terrain cells give
    // 256 m and 32 habitat columns.
    Terrain t = test::shapedTerrain(cells, 4.0f, ground);
    // Water levels are stored per vertex, so the list needs vertexCount() entries. With
    // kNoWaterLevel the list stays as shapedTerrain made it.
    if (waterLevel != kNoWaterLevel) t.waterLevels.assign(size_t(t.vertexCount()), waterLevel);
    return t;
}

// The pointer and the lambdas refer to the caller's terrain and don't copy it, so the terrain must
// outlive these inputs and any WildlifeGroups built from them.
WildlifeInputs habitatInputs(const Terrain& t) {
    WildlifeInputs in;
    in.terrain = &t;
    // The surface lies 0.25 m above the bare ground, so a height check can tell an animal placed
    // with surfaceHeight from one placed on the terrain itself.
    in.surfaceHeight = [&t](float x, float z) { return t.groundHeightAt(x, z) + 0.25f; };
    in.waterLevel = [&t](float x, float z) { return t.waterLevelAt(x, z); };
    in.inField = [](float, float) { return false; };
    in.blocked = [](float, float) { return false; };
    return in;
}

// The grid is row-major, with rows along z and columns along x. Row and col must both lie in 0 to
// w.cells - 1, as nothing here checks them.
uint8_t cellBits(const WildlifeGroups& w, int32_t row, int32_t col) {
    return w.habitat[size_t(row) * size_t(w.cells) + size_t(col)];
}

// The first draw of a build with this seed (the stream the groups use).
float firstDrawOf(uint32_t seed) {
    // This has to match the generator in the build step for step, or the seeds chosen with it fall
    // on the wrong side of 0.5. The | 1 keeps the start value odd, so it can't be zero.
    uint32_t s = (seed * 0x9E3779B1u) | 1u;
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 then gives
    // a value from 0 up to but not including 1.
    return float(s >> 8) / 16777216.0f;
}

// A valid ground animal that lives on meadow only. The zero KeepFromBases stops base distance from
// filtering anything until a test sets it, and group numbers and sizes stay at their defaults.
WildlifeDef meadowDeer() {
    WildlifeDef d;
    d.id = "Deer";
    d.moves = MovesGround;
    d.habitat = HabitatMeadow;
    d.stand = &gHabitatDeer;
    d.KeepFromBases = 0.0f;
    return d;
}

TEST(WildlifeRings, GrowFourNeighbourRingsUpToEight) {
    constexpr int32_t n = 12;
    std::vector<uint8_t> classes(size_t(n * n), 0);
    classes[0] = 1;
    std::vector<uint8_t> distances(classes.size(), 255);
    ringDistanceGrid(classes, n, distances, 1);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // With the only source in corner (0,0), the four-neighbour distance is row plus
            // column. Cell (4,4) gets 8, while (4,5) would need 9 and so keeps its 255; a diagonal
            // step such as (1,1) costs 2.
            const int32_t steps = i + j;
            EXPECT_EQ(distances[size_t(i * n + j)], steps <= 8 ? steps : 255) << i << "," << j;
        }

    // No cell of the class: nothing changes.
    std::vector<uint8_t> none(classes.size(), 255);
    // The classes hold only 0 and 1, so asking for class 7 finds no source to grow from.
    ringDistanceGrid(classes, n, none, 7);
    for (const uint8_t d : none) EXPECT_EQ(d, 255);
}

// Land to x = 200 m, sea beyond: water within five cells of land carries swimmers, farther out it is wet only.
TEST(WildlifeHabitat, OpenSeaIsWetButCarriesNoSwimmers) {
    // Column 24 spans 192 to 200 m with its centre at 196 m on land, and column 25 has its centre
    // at 204 m in the sea.
    const Terrain t = habitatTerrain(128, [](float x, float) { return x < 200.0f ? 1.0f : -3.0f; }, 0.0f);
    WildlifeGroups w;
    w.build(habitatInputs(t), {}, WildlifeSettings{}, 5);
    ASSERT_EQ(w.cells, 64);
    // Rows 0 and 63 lie on the map's border, as does column 63 below, so the border must not count
    // as land.
    for (const int32_t row : {0, 10, 31, 63}) {
        SCOPED_TRACE(row);
        // Column 24 (centre 196 m) is the last land cell.
        EXPECT_EQ(cellBits(w, row, 24) & kHabitatWet, 0);
        for (int32_t col = 25; col < 64; ++col) {
            // Columns 25 to 29 are one to five cells from land and carry both bits. Column 30 is
            // the sixth and is wet only.
            const uint8_t want = col - 24 <= 5 ? kHabitatWet | kHabitatWater : kHabitatWet;
            EXPECT_EQ(cellBits(w, row, col), want) << col;
        }
    }
}

// Flat dry ground with woods instances in some cells: only the woods kinds'
// own models count, two make a wood, and a wood's flat neighbours within three
// cells are its edge.
TEST(WildlifeHabitat, WoodsAndTheirEdges) {
    Terrain t = habitatTerrain(64, [](float, float) { return 1.0f; });
    RecordList<ClutterDef> kinds;
    kinds.add("Forest").models = {&gHabitatOak};
    kinds.add("Shrubs").models = {&gHabitatBush};
    // Puts an instance inside the given cell but off its centre, so the build has to find the cell
    // from the position. For row 16, column 16 that is x = 130, z = 133.
    const auto at = [](int32_t row, int32_t col, const ModelDef* model, uint16_t kind) {
        ClutterInstance c;
        c.model = model;
        c.kind = kind;
        c.x = float(col) * 8.0f + 2.0f;
        c.z = float(row) * 8.0f + 5.0f;
        return c;
    };
    WildlifeInputs in = habitatInputs(t);
    in.clutterKinds = &kinds;
    in.clutter = {
        at(16, 16, &gHabitatOak, 0), at(16, 16, &gHabitatOak, 0),                                 // a wood
        at(5, 5, &gHabitatOak, 0),                                                               // one tree
        at(5, 25, &gHabitatBush, 1), at(5, 25, &gHabitatBush, 1), at(5, 25, &gHabitatBush, 1),  // not woods
        at(25, 5, &gHabitatBush, 0), at(25, 5, &gHabitatBush, 0),  // not the Forest's model
        at(30, 30, &gHabitatOak, 7), at(30, 30, &gHabitatOak, 7),  // no such kind
    };
    // Woods paint under the centre of cell (row 8, column 24) makes a wood there too.
    t.setPaint(49, 17, 2, 255);
    WildlifeSettings rules;
    // Forest matches the first clutter kind, while Shrubs is left out, so three bushes in one cell
    // still make no wood.
    rules.WoodsLayers = {"Forest", "Orchard"};
    WildlifeGroups w;
    w.build(in, {}, rules, 5);
    EXPECT_TRUE(w.inputs.clutter.empty() && w.inputs.clutterKinds == nullptr) << "build-time lists are dropped";

    // Counts a diagonal step as one, so a wood's edge is a square of cells around it, unlike the
    // four-neighbour rings above.
    const auto chebyshev = [](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
        return std::max(std::abs(r0 - r1), std::abs(c0 - c1));
    };
    for (int32_t row = 0; row < w.cells; ++row)
        for (int32_t col = 0; col < w.cells; ++col) {
            const int32_t wood = std::min(chebyshev(row, col, 16, 16), chebyshev(row, col, 8, 24));
            // Cell (13,19) is 3 from the wood at (16,16), so it is edge and meadow. Cell (12,20)
            // is 4 from both woods and is meadow only. The lone tree at (5,5) must leave plain
            // meadow.
            const uint8_t want = wood == 0 ? 0 : wood <= 3 ? kHabitatWoodsEdge | kHabitatMeadow : kHabitatMeadow;
            ASSERT_EQ(cellBits(w, row, col), want) << row << "," << col;
        }
}

// Flat ground at 1 m, a lake from x = 162 m (columns 20 on), fields in rows
// 10..12, columns 17..19, and a wood in row 11, column 16.
struct FieldsByTheLake {
    // The 162 m limit falls between the vertices at 160 and 164 m, so column 19, centred at 156 m,
    // is land and column 20, centred at 164 m, is water. The inputs refer to this member, so a
    // copied fixture would still point at the first one's terrain.
    Terrain                terrain = habitatTerrain(64, [](float x, float) { return x < 162.0f ? 1.0f : -2.0f; }, 0.0f);
    RecordList<ClutterDef> kinds;
    WildlifeInputs         in;
    WildlifeSettings       rules;

    FieldsByTheLake() {
        kinds.add("Forest").models = {&gHabitatOak};
        rules.WoodsLayers = {"Forest"};
        in = habitatInputs(terrain);
        in.clutterKinds = &kinds;
        // Two trees go into the same cell because a single one doesn't make a wood.
        for (int32_t k = 0; k < 2; ++k) {
            ClutterInstance c;
            c.model = &gHabitatOak;
            c.x = 16.0f * 8.0f + 4.0f;
            c.z = 11.0f * 8.0f + 4.0f;
            in.clutter.push_back(c);
        }
        // The half-open bounds follow the 8 m grid: 136 to 160 m is columns 17 to 19, and 80 to
        // 104 m is rows 10 to 12.
        in.inField = [](float x, float z) { return x >= 136.0f && x < 160.0f && z >= 80.0f && z < 104.0f; };
    }
};

TEST(WildlifeHabitat, FieldsAreNeverMeadowButMayBeEdgeAndShore) {
    const FieldsByTheLake f;
    WildlifeGroups w;
    w.build(f.in, {}, f.rules, 5);
    struct Case {
        int32_t row, col;
        uint8_t want;
    };
    // The wood at (11,16) reaches three cells, so (12,19) is still edge and, with water in column
    // 20, shore and coast too. Row 30 is far from the wood and shows the water's effect alone:
    // meadow ends one cell before the lake.
    const Case cases[] = {
        {11, 17, kHabitatFields | kHabitatWoodsEdge},
        {10, 18, kHabitatFields | kHabitatWoodsEdge},
        {12, 19, kHabitatFields | kHabitatWoodsEdge | kHabitatShore | kHabitatCoast},  // by the water
        {11, 16, 0},                                                                // the wood itself
        {11, 13, kHabitatWoodsEdge | kHabitatMeadow},
        {30, 18, kHabitatMeadow},                                                   // two cells from the water
        {30, 19, kHabitatShore | kHabitatCoast},                                    // beside it
        {30, 20, kHabitatWet | kHabitatWater},
    };
    for (const Case& c : cases) EXPECT_EQ(cellBits(w, c.row, c.col), c.want) << c.row << "," << c.col;
}

TEST(WildlifeHabitat, BlockedGroundHasNoBits) {
    FieldsByTheLake f;
    // Everything the fields and the wood cover, and a band of open ground.
    f.in.blocked = [](float x, float z) { return (x >= 120.0f && x < 160.0f && z >= 72.0f && z < 112.0f) || z > 400.0f; };
    WildlifeGroups w;
    w.build(f.in, {}, f.rules, 5);
    for (int32_t row = 0; row < w.cells; ++row)
        for (int32_t col = 0; col < 20; ++col) {
            const glm::vec2 c{float(col) * 8.0f + 4.0f, float(row) * 8.0f + 4.0f};
            // The check works both ways: a blocked cell has no bits, and an open one has at least
            // one. The wood, which has no bits of its own, doesn't upset this because it lies
            // inside the blocked rectangle.
            EXPECT_EQ(cellBits(w, row, col) == 0, f.in.blocked(c.x, c.y)) << row << "," << col;
        }
}

// A flat dry square kilometre whose habitat lies away from the edge (or only in the given cells).
struct SquareKilometre {
    // 250 cells of 4 m make 1000 m a side, or 125 habitat cells.
    Terrain        terrain = habitatTerrain(250, [](float, float) { return 2.0f; });
    WildlifeInputs in;

    explicit SquareKilometre(std::function<bool(int32_t row, int32_t col)> open = {}) {
        in = habitatInputs(terrain);
        // The lambda takes open by value because it outlives the constructor's parameter. With an
        // empty open, rows and columns 2 to 120 are free and the border is blocked.
        in.blocked = [open](float x, float z) {
            const int32_t col = int32_t(x / 8.0f), row = int32_t(z / 8.0f);
            if (open) return !open(row, col);
            return row < 2 || col < 2 || row > 120 || col > 120;
        };
    }
};

TEST(WildlifePlacement, GroupsTriedFollowTheAreaTheDrawAndTheCandidates) {
    uint32_t lowSeed = 0, highSeed = 0;
    // Each seed fills one of the two slots, and the search ends once both are set. Zero means not
    // found yet, which is why seeds start at 1.
    for (uint32_t s = 1; s < 100 && (lowSeed == 0 || highSeed == 0); ++s)
        (firstDrawOf(s) < 0.5f ? lowSeed : highSeed) = s;
    ASSERT_TRUE(lowSeed != 0 && highSeed != 0);

    const auto sevenCells = [](int32_t row, int32_t col) { return row == 40 && col >= 40 && col < 47; };
    struct Case {
        const char* what;
        float       groups;
        uint32_t    seed;
        bool        sevenCandidates;
        size_t      want;
    };
    // The fraction of the wanted number is settled by the first draw: 2.5 gives 3 tries if the
    // draw is below 0.5, else 2. A whole 2 leaves no fraction, so both seeds give 2. In the last
    // case the seven candidate cells hold the number to 2, far under both Groups and MaxGroups.
    const Case cases[] = {
        {"2.5, draw below 0.5", 2.5f, lowSeed, false, 3},
        {"2.5, draw at or above 0.5", 2.5f, highSeed, false, 2},
        {"exactly 2", 2.0f, lowSeed, false, 2},
        {"exactly 2", 2.0f, highSeed, false, 2},
        {"7 candidates", 100.0f, lowSeed, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The nullptr becomes an empty function, which selects the fixture's plain border rule.
        SquareKilometre map(c.sevenCandidates ? std::function<bool(int32_t, int32_t)>(sevenCells) : nullptr);
        // An area of exactly one square kilometre makes Groups equal to the expected number of
        // groups, so the wanted counts can be read straight from the table.
        ASSERT_EQ(map.terrain.width * 4, 1000);
        std::deque<WildlifeDef> defs{meadowDeer()};
        defs[0].Groups = c.groups;
        defs[0].MaxGroups = 50;
        WildlifeGroups w;
        w.build(map.in, defs, WildlifeSettings{}, c.seed);
        EXPECT_EQ(w.groups.size(), c.want);
        EXPECT_EQ(w.animals.size(), c.want);  // one animal each
    }
}

TEST(WildlifePlacement, AStartExactlyKeepFromBasesAwayDoesNotExclude) {
    struct Case {
        float  keep;
        size_t groups;
    };
    // Only a distance smaller than KeepFromBases excludes a cell, so 150 still passes at 150 m and
    // 150.01 doesn't. A negative value keeps nothing away.
    const Case cases[] = {{150.0f, 1}, {150.01f, 0}, {-5.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        SquareKilometre map([](int32_t row, int32_t col) { return row == 40 && col == 40; });
        // Cell 40 has its centre at 40 * 8 + 4 = 324 m. Offsets of 90 and 120 give a distance of
        // exactly 150, with no rounding to blur the comparison.
        map.in.starts = {{324.0f + 90.0f, 324.0f + 120.0f}};  // 150 m from the cell's centre
        std::deque<WildlifeDef> defs{meadowDeer()};
        defs[0].KeepFromBases = c.keep;
        WildlifeGroups w;
        w.build(map.in, defs, WildlifeSettings{}, 3);
        EXPECT_EQ(w.groups.size(), c.groups);
        EXPECT_TRUE(w.inputs.starts.empty());
    }
}

// A hostile definition ends in bounded time and memory.
TEST(WildlifePlacement, HugeOrBrokenNumbersStayBounded) {
    struct Case {
        const char* what;
        float       groups;
        IntRange    size;
        float       spread;
        size_t      fewest, most;  // animals
    };
    // The huge case must still place at least 1000 animals, so refusing the definition outright
    // would fail, yet no more than 65536. Three groups of four give 12 even when the spread is not
    // a number.
    const Case cases[] = {
        {"huge", 1e30f, {1, 2147483647}, 8.0f, 1000, size_t(1) << 16},
        {"no number of groups", std::nanf(""), {1, 1}, 8.0f, 0, 0},
        {"no spread", 3.0f, {4, 4}, std::nanf(""), 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquareKilometre map;
        std::deque<WildlifeDef> defs{meadowDeer()};
        defs[0].Groups = c.groups;
        // Set far out of reach so that MaxGroups isn't what limits the result.
        defs[0].MaxGroups = 2000000000;
        defs[0].GroupSize = c.size;
        defs[0].Spread = c.spread;
        WildlifeGroups w;
        w.build(map.in, defs, WildlifeSettings{}, 9);
        EXPECT_GE(w.animals.size(), c.fewest);
        EXPECT_LE(w.animals.size(), c.most);
        for (const WildAnimal& a : w.animals) {
            const glm::vec2 home = w.groups[size_t(a.group)].home;
            EXPECT_TRUE(std::isfinite(a.position.x) && std::isfinite(a.position.z));
            if (std::isnan(c.spread)) {
                // Without a usable spread each member stands exactly on its group's home. Home is
                // a 2D point, so its y is the world z.
                EXPECT_TRUE(a.position.x == home.x && a.position.z == home.y);
            }
        }
    }
}

// Ground, birds and swimmers on the fields by the lake: every animal stands
// where its kind may, in its habitat, and the same seed gives the same animals.
TEST(WildlifePlacement, AnimalsStandOnTheirHabitatAndFollowTheSeed) {
    const FieldsByTheLake f;
    std::deque<WildlifeDef> defs(3);
    defs[0] = meadowDeer();
    defs[0].habitat = HabitatMeadow | HabitatWoodsEdge;
    // The map is 256 m square, about 0.066 square kilometres, so 400 asks for roughly 26 groups of
    // each kind before other limits apply.
    defs[0].Groups = 400.0f;
    defs[0].GroupSize = {2, 5};
    defs[0].KeepFromBases = 100.0f;
    defs[0].Spread = 10.0f;
    defs[1].id = "Rook";
    defs[1].moves = MovesBird;
    defs[1].habitat = HabitatFields | HabitatMeadow;
    defs[1].stand = &gHabitatRook;
    defs[1].fly = &gHabitatRook;
    defs[1].Groups = 400.0f;
    defs[1].GroupSize = {4, 9};
    defs[1].KeepFromBases = 0.0f;
    defs[2].id = "Duck";
    defs[2].moves = MovesSwim;
    defs[2].habitat = HabitatWater | HabitatShore;
    defs[2].swim = &gHabitatDuck;
    defs[2].Groups = 400.0f;
    defs[2].GroupSize = {2, 6};
    defs[2].KeepFromBases = 0.0f;
    WildlifeInputs in = f.in;
    in.starts = {{60.0f, 400.0f}};

    WildlifeGroups w, again, other;
    // All three builds get the same inputs and definitions, so the seed is the only thing that
    // differs between w and other.
    w.build(in, defs, f.rules, 77);
    again.build(in, defs, f.rules, 77);
    other.build(in, defs, f.rules, 78);
    ASSERT_GT(w.animals.size(), 20u);

    std::vector<int32_t> members(w.groups.size(), 0);
    for (const WildAnimal& a : w.animals) {
        ASSERT_TRUE(a.group >= 0 && size_t(a.group) < w.groups.size());
        ++members[size_t(a.group)];
        const WildlifeDef& d = *a.def;
        const glm::vec2    p{a.position.x, a.position.z};
        EXPECT_TRUE(w.suitsKind(d, p)) << d.id << " at " << p.x << " " << p.y;
        EXPECT_NE(uint32_t(w.habitatAt(p)) & d.habitat, 0u) << d.id;
        // Swimmers float at the water level. Ground animals and birds, which start out on the
        // ground, stand on the surface height.
        const float y = d.moves == MovesSwim ? in.waterLevel(p.x, p.y) : in.surfaceHeight(p.x, p.y);
        EXPECT_EQ(a.position.y, y);
        EXPECT_TRUE(a.state == kWildGrazing || a.state == kWildStanding);
        EXPECT_TRUE(a.size >= 0.6f && a.size < 1.2f && a.scale >= 0.9f && a.scale < 1.1f);
        EXPECT_TRUE(a.timer >= 2.0f && a.timer < 22.0f);
        // Members stay within half the Spread of home, 5 m for the deer, with a millimetre allowed
        // for rounding.
        EXPECT_LE(glm::length(p - w.groups[size_t(a.group)].home), d.Spread * 0.5f + 1e-3f);
    }
    for (size_t g = 0; g < w.groups.size(); ++g) {
        const WildGroup& group = w.groups[g];
        EXPECT_TRUE(members[g] >= group.def->GroupSize.min && members[g] <= group.def->GroupSize.max);
        // The keep-off is measured from the cell's centre, while home may lie elsewhere in the
        // cell. The corner of an 8 m cell is about 5.66 m from its centre, hence the 6 m of slack.
        EXPECT_GE(glm::length(group.home - glm::vec2(60.0f, 400.0f)), group.def->KeepFromBases - 6.0f);
        // A newly built group is at rest on the ground, so its three points coincide until
        // something moves it.
        EXPECT_TRUE(group.home == group.centre && group.home == group.landing && !group.airborne);
        EXPECT_TRUE(group.timer >= 10.0f && group.timer < 70.0f);
    }

    int32_t reported = 0;
    w.forEachGroup([&](const WildlifeDef&, glm::vec2, int32_t count) { reported += count; });
    EXPECT_EQ(size_t(reported), w.animals.size());

    const auto same = [](const WildlifeGroups& a, const WildlifeGroups& b) {
        // The sizes are compared first so that the loops below can index b by a's count.
        if (a.animals.size() != b.animals.size() || a.groups.size() != b.groups.size() || a.state != b.state)
            return false;
        for (size_t i = 0; i < a.animals.size(); ++i) {
            const WildAnimal &x = a.animals[i], &y = b.animals[i];
            // Floats are compared exactly, since a repeated seed must give identical values and
            // not just close ones. The def pointers match only because both builds were given the
            // same defs.
            if (x.def != y.def || x.group != y.group || x.position != y.position || x.heading != y.heading ||
                x.scale != y.scale || x.phase != y.phase || x.size != y.size || x.timer != y.timer ||
                x.state != y.state)
                return false;
        }
        for (size_t i = 0; i < a.groups.size(); ++i)
            if (a.groups[i].home != b.groups[i].home || a.groups[i].turnSign != b.groups[i].turnSign ||
                a.groups[i].timer != b.groups[i].timer)
                return false;
        return true;
    };
    EXPECT_TRUE(same(w, again));
    EXPECT_FALSE(same(w, other));
}

}  // namespace
}  // namespace bkn
