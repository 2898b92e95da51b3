// The Game's wildlife build: its switch, its log lines, the world queries it
// hands over (relief, fields, roads, towns and decks, start spots) and that a
// map always gets the same animals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "document_load.h"
#include "log_lines.h"

namespace bkn {
namespace {

// Loads the Kessel map into a Game, which places its wildlife, and then compares animals, groups,
// habitat bits and log lines with the world they came from. Several tests call buildWildlife()
// again after changing an environment switch, the shared rules or the terrain, and expect the new
// result to replace the old one. The rules are loaded once for the whole suite and shared by the
// tests, so a test that alters them has to put them back. Habitat cells are 8 m wide, which ties
// cell indices to world positions throughout.
class WildlifeBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::loadShippedRules()); }
};

// Sets an environment variable for the life of the object.
class EnvSwitch {
public:
    // Keeps the pointer without copying the text, so the name must outlive the object, as a string
    // literal does. The destructor unsets the variable and does not bring back an earlier value.
    explicit EnvSwitch(const char* name) : name_(name) { setenv(name, "1", 1); }
    ~EnvSwitch() { unsetenv(name_); }
    // A copy would unset the variable when it died, while the first object still counted on it.
    EnvSwitch(const EnvSwitch&) = delete;
    EnvSwitch& operator=(const EnvSwitch&) = delete;

private:
    const char* name_;
};

// The reference points into the shared rules, so they must be loaded first. EXPECT is used because
// gtest's ASSERT macros return without a value and do not fit a function that returns one.
const MapDef& kesselMap() {
    const MapDef* map = rules().findMap("Kessel");
    EXPECT_NE(map, nullptr);
    return *map;
}

// The grid is stored row by row, with rows along z and columns along x.
uint8_t habitatOfCell(const Game& game, int32_t row, int32_t col) {
    return game.wildlife.habitat[size_t(row) * size_t(game.wildlife.cells) + size_t(col)];
}

TEST_F(WildlifeBuild, TheLogLineCarriesTheCountAndTheGroupLinesAddUp) {
    test::LogLines all("");
    Game           game;
    {
        // The switch covers only this load. It ends with the block, so the later rebuild runs
        // without it.
        EnvSwitch log("BKN_WILDLIFELOG");
        test::loadDocument(game, kesselMap());
    }
    std::vector<std::string> lines, got;
    for (const std::string& l : all.lines) {
        // Searching backwards from position 0 tests for a prefix. Livestock lines are indented
        // like the group lines and have to be left out by name.
        if (l.rfind("Wildlife", 0) == 0) lines.push_back(l);
        if (l.rfind("  ", 0) == 0 && l.rfind("  livestock ", 0) != 0) got.push_back(l);
    }
    ASSERT_GT(game.wildlife.animals.size(), 0u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Wildlife habitat cells: fields ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("; 2 bases"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Wildlife: " + std::to_string(game.wildlife.animals.size()) + " animals and birds");

    std::vector<std::string> expected;
    game.wildlife.forEachGroup([&](const WildlifeDef& def, glm::vec2 home, int32_t count) {
        char line[160];
        std::snprintf(line, sizeof line, "  %s x%d at %.0f %.0f", def.id.c_str(), count, double(home.x),
                      double(home.y));
        expected.emplace_back(line);
    });
    // Comparing whole vectors also checks the order: the log must list the groups as forEachGroup
    // visits them.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected.size(), game.wildlife.groups.size());

    // Without the switch only the count is logged.
    all.lines.clear();
    game.buildWildlife();
    ASSERT_EQ(all.lines.size(), 1u);
    EXPECT_EQ(all.lines[0].rfind("Wildlife: ", 0), 0u);
}

TEST_F(WildlifeBuild, SwitchedOffOrWithoutDefinitionsNothingIsPlacedOrLogged) {
    Game game;
    test::loadDocument(game, kesselMap());
    ASSERT_FALSE(game.wildlife.animals.empty());
    ASSERT_FALSE(game.wildlife.groups.empty());
    {
        test::LogLines lines("Wildlife");
        EnvSwitch      off("BKN_NOWILDLIFE");
        EnvSwitch      log("BKN_WILDLIFELOG");
        game.buildWildlife();
        EXPECT_TRUE(game.wildlife.animals.empty());
        EXPECT_TRUE(game.wildlife.groups.empty());
        EXPECT_TRUE(lines.lines.empty());
    }
    // Fills the wildlife again, so that the next block too starts with animals that the build has
    // to clear away.
    game.buildWildlife();
    ASSERT_FALSE(game.wildlife.animals.empty());
    {
        test::LogLines          lines("Wildlife");
        std::deque<WildlifeDef> none;
        // Swapping moves no definitions in memory, and the second swap puts the shared rules back
        // before any check runs, so the other tests find them complete.
        none.swap(rules().wildlife);
        game.buildWildlife();
        none.swap(rules().wildlife);
        EXPECT_TRUE(game.wildlife.animals.empty());
        EXPECT_TRUE(game.wildlife.groups.empty());
        EXPECT_TRUE(lines.lines.empty());
    }
}

// Roads, towns and bridge decks are no habitat; field cover above 0.4 is Fields.
TEST_F(WildlifeBuild, RoadTownAndDeckCellsHaveNoBitsAndFieldsFollowTheCover) {
    Game game;
    test::loadDocument(game, kesselMap());
    Terrain& t = game.world->terrain;
    // With terrain cells of 2 m, a habitat cell is four terrain cells wide. The factor 4 in the
    // painting loops rests on this.
    ASSERT_EQ(t.cellSize, 2.0f);

    // Three blocks of 10 x 10 habitat cells, well away from the river.
    struct Block {
        const char* what;
        int32_t     row0, col0;
        int32_t     channel;  // -1: a deck
    };
    const Block blocks[] = {{"road", 20, 10, 0}, {"town", 20, 40, 3}, {"deck", 20, 70, -1}};
    int32_t hadBits = 0;
    for (const Block& b : blocks)
        for (int32_t row = b.row0; row < b.row0 + 10; ++row)
            for (int32_t col = b.col0; col < b.col0 + 10; ++col) hadBits += habitatOfCell(game, row, col) != 0;
    // Of the 300 cells, over 100 must have had bits, or finding zeros after the rebuild would
    // prove nothing.
    EXPECT_GT(hadBits, 100) << "the blocks were habitat before";

    t.deckMask.assign(size_t(t.vertexCount()), 0);
    for (const Block& b : blocks)
        for (int32_t row = b.row0 * 4; row <= (b.row0 + 10) * 4; ++row)
            for (int32_t col = b.col0 * 4; col <= (b.col0 + 10) * 4; ++col) {
                // The loops include the far edge, 41 vertices a side for ten cells, so the cells
                // on the border are covered at all their corners.
                if (b.channel >= 0) t.setPaint(col, row, b.channel, 255);
                else t.deckMask[size_t(t.vertexIndex(col, row))] = 1;
            }
    // A field's cover over x 400..480, z 200..280 (one texel a metre).
    FarmlandLayout& farm = game.farmland;
    farm.texels = int32_t(std::ceil(t.longestSide()));
    farm.cover.assign(size_t(farm.texels) * size_t(farm.texels), 0);
    farm.ids.assign(farm.cover.size() * 4, 0);
    // This covers habitat columns 50 to 59 and rows 25 to 34, between the town and the deck blocks
    // and overlapping neither.
    for (int32_t z = 200; z < 280; ++z)
        for (int32_t x = 400; x < 480; ++x) farm.cover[size_t(z) * size_t(farm.texels) + size_t(x)] = 255;
    game.buildWildlife();
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.what);
        for (int32_t row = b.row0; row < b.row0 + 10; ++row)
            for (int32_t col = b.col0; col < b.col0 + 10; ++col) EXPECT_EQ(habitatOfCell(game, row, col), 0);
    }
    for (const WildAnimal& a : game.wildlife.animals)
        for (const Block& b : blocks) {
            const bool inside = a.position.x >= float(b.col0) * 8.0f && a.position.x < float(b.col0 + 10) * 8.0f &&
                                a.position.z >= float(b.row0) * 8.0f && a.position.z < float(b.row0 + 10) * 8.0f;
            EXPECT_FALSE(inside) << b.what;
        }

    // Fields where the cover is above 0.4, never Meadow there.
    for (int32_t row = 0; row < game.wildlife.cells; ++row)
        for (int32_t col = 0; col < game.wildlife.cells; ++col) {
            const float   x = float(col) * 8.0f + 4.0f, z = float(row) * 8.0f + 4.0f;
            const uint8_t bits = habitatOfCell(game, row, col);
            // Wet cells and cells without any bits are skipped, because the cover alone does not
            // decide those.
            if ((bits & kHabitatWet) != 0 || bits == 0) continue;
            const bool field = game.farmland.coverAt(x, z) > 0.4f;
            EXPECT_EQ((bits & kHabitatFields) != 0, field) << x << " " << z;
            if (field) {
                EXPECT_EQ(bits & kHabitatMeadow, 0);
            }
        }
}

// Animals stand on the drawn relief or the water, away from the start spots,
// and the same map gives the same animals.
TEST_F(WildlifeBuild, PlacedFromTheWorldAndTheSameEveryTime) {
    Game first, second;
    test::loadDocument(first, kesselMap());
    test::loadDocument(second, kesselMap());
    const WildlifeGroups& w = first.wildlife;
    // The loop uses one index for both games, so the sizes must agree before it starts.
    ASSERT_EQ(w.animals.size(), second.wildlife.animals.size());
    ASSERT_EQ(w.groups.size(), second.wildlife.groups.size());
    const Terrain& t = first.world->terrain;
    for (size_t i = 0; i < w.animals.size(); ++i) {
        const WildAnimal& a = w.animals[i];
        const WildAnimal& b = second.wildlife.animals[i];
        // Exact equality is intended: both games must compute identical values, and their
        // definitions are the same objects in the shared rules.
        EXPECT_TRUE(a.def == b.def && a.position == b.position && a.heading == b.heading && a.state == b.state);
        const float y = a.def->moves == MovesSwim ? t.waterLevelAt(a.position.x, a.position.z)
                                                  : t.reliefHeightAt(first.reliefLayer, a.position.x, a.position.z);
        EXPECT_EQ(a.position.y, y) << a.def->id;
    }
    const std::vector<glm::vec2> starts = first.world->startSpots();
    ASSERT_EQ(starts.size(), 2u);
    // The distance is measured from the group's home, not from each animal, with 6 m of slack: a
    // KeepFromBases of 60 would require more than 54.
    for (const WildGroup& g : w.groups)
        for (const glm::vec2 s : starts) EXPECT_GT(glm::length(g.home - s), g.def->KeepFromBases - 6.0f) << g.def->id;
}

}  // namespace
}  // namespace bkn
