/*
 * Runs the terrain section readers on short texts and checks the stored settings or the exact
 * first error. ReaderRun parses a text and passes its sections to the given reader, stopping at
 * the first error. Clutter sections append layers, while the other sections tested here fill a
 * single settings object. An error found while reading a key carries that key's line, and one from
 * a check on the section's values carries the header's line.
 */
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ReaderRun;

// Adds the models before any text is read, because the readers resolve model names against
// rules.models. Fir is not among them, and the cases that expect "no [Model Fir]" rely on that.
struct SceneryRun : ReaderRun {
    SceneryRun() {
        rules.models.findOrAdd("Oak");
        rules.models.findOrAdd("Birch");
        rules.models.findOrAdd("Boulder");
    }
};

TEST(ClutterDef, LayersAppendInFileOrder) {
    SceneryRun run;
    // Density 200 and ClumpSize 2 sit exactly on their limits and must be accepted; the Messages
    // test has 200.5 and 1.9 just beyond them. The lower-case birch, ledge and thicket show that
    // names are matched without regard to case.
    ASSERT_EQ(run.read("terrain.ini",
                       "[Clutter Forest]\nModels = Oak, birch\nDensity = 200\nGround = ledge\nPaint = thicket\n"
                       "ClumpSize = 2\nScale = 0.5 1.5\nWet = 0.2 0.8\nDry = 0 0.5\nRange = 90\nChannel = 0.4\n"
                       "MinShare = 0.1\nMaxSlope = 0.6\nClump = 0.9\nNearWater = 1\n"
                       "[Clutter Forest]\nModels = Boulder\n",
                       readClutterSection),
              "");
    const RecordList<ClutterDef>& c = run.rules.clutter;
    // Two sections with the same id make two layers, and the second takes nothing from the first.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].id, "Forest");
    ASSERT_EQ(c[0].models.size(), 2u);
    EXPECT_EQ(c[0].models[1], run.rules.findModel("Birch"));
    EXPECT_EQ(c[0].Density, 200.0f);
    // The ground is stored as its place, counted from 0, in Grass, Dirt, Rock, Mud, Ledge, so
    // ledge is 4. The second layer's default of 0 is Grass.
    EXPECT_EQ(c[0].ground, 4);
    EXPECT_EQ(c[0].paint, kClutterPaintThicket);
    EXPECT_EQ(c[0].ClumpSize, 2.0f);
    EXPECT_EQ(c[0].Scale, std::make_pair(0.5f, 1.5f));
    EXPECT_EQ(c[0].Wet, std::make_pair(0.2f, 0.8f));
    EXPECT_EQ(c[0].Dry, std::make_pair(0.0f, 0.5f));
    EXPECT_EQ(c[0].Range, 90.0f);
    EXPECT_EQ(c[0].NearWater, 1.0f);
    // Defaults of the second layer.
    EXPECT_EQ(c[1].ground, 0);
    EXPECT_EQ(c[1].paint, kClutterPaintNone);
    EXPECT_EQ(c[1].Density, 2.0f);
    EXPECT_EQ(c[1].ClumpSize, 30.0f);
    EXPECT_EQ(c[1].Scale, std::make_pair(0.8f, 1.2f));
    EXPECT_EQ(c[1].Range, 160.0f);
}

TEST(ClutterDef, Messages) {
    struct Case {
        std::string body, error;
    };
    const Case cases[] = {
        {"Density = 1", "terrain.ini:1 [Clutter C] Models is required"},
        {"Models = Fir", "terrain.ini:2 [Clutter C] Models: no [Model Fir]"},
        {"Models =", "terrain.ini:1 [Clutter C] Models is required"},
        {"Models = Oak\nDensity = 200.5", "terrain.ini:1 [Clutter C] Density must be 0..200 per 1000 m2"},
        {"Models = Oak\nDensity = -1", "terrain.ini:1 [Clutter C] Density must be 0..200 per 1000 m2"},
        {"Models = Oak\nClumpSize = 1.9", "terrain.ini:1 [Clutter C] ClumpSize must be at least 2 m"},
        {"Models = Oak\nGround = Sand", "terrain.ini:1 [Clutter C] Ground must be Grass, Dirt, Rock, Mud or Ledge"},
        {"Models = Oak\nPaint = Swamp",
         "terrain.ini:3 [Clutter C] Paint: expected Road, Stream, Woods, Town, Fields, Thicket or Rock"},
        {"Models = Oak\nScale = 1", "terrain.ini:3 [Clutter C] Scale: expected two numbers"},
        {"Models = Oak\nSize = 1", "terrain.ini:3 [Clutter C] Size: unknown key"},
    };
    for (const Case& c : cases) {
        // A fresh run for each case keeps layers and parsed sections of earlier cases out of the
        // next one.
        SceneryRun run;
        EXPECT_EQ(run.read("terrain.ini", "[Clutter C]\n" + c.body + "\n", readClutterSection), c.error) << c.body;
    }
}

TEST(SceneryDefs, SingleSettingsLimits) {
    struct Case {
        std::string   text, error;
        SectionReadFn read;
    };
    // Each case carries its own reader, since read does not choose one by section type. The
    // accepted texts use the limits themselves (Roughness 2, LedgeReach 20, Reach 3, TreeSpacing
    // 4), so the ranges are inclusive. Not every setting rejects odd numbers: a FoamDepth of -5
    // gives no error. In "Oak Fir" the known first model does not save the list.
    const Case cases[] = {
        {"[Cliffs]\nRoughness = 2\nLedgeReach = 20\n", "", readCliffsSection},
        {"[Cliffs]\nRoughness = 2.1\n", "terrain.ini:1 [Cliffs] Roughness must be 0..2 m", readCliffsSection},
        {"[Cliffs]\nRoughness = -0.1\n", "terrain.ini:1 [Cliffs] Roughness must be 0..2 m", readCliffsSection},
        {"[Cliffs]\nLedgeReach = 21\n", "terrain.ini:1 [Cliffs] LedgeReach must be 0..20 m", readCliffsSection},
        {"[Cliffs]\nHeight = 1\n", "terrain.ini:2 [Cliffs] Height: unknown key", readCliffsSection},
        {"[Landform]\nWetTint = 1 1\n", "terrain.ini:2 [Landform] WetTint: expected three numbers",
         readLandformSection},
        {"[Outskirts]\nReach = 3\nTreeSpacing = 4\n", "", readOutskirtsSection},
        {"[Outskirts]\nReach = 3.5\n", "terrain.ini:1 [Outskirts] Reach must be 0..3 map widths",
         readOutskirtsSection},
        {"[Outskirts]\nForest = 1.2\n", "terrain.ini:1 [Outskirts] Forest must be 0..1", readOutskirtsSection},
        {"[Outskirts]\nFields = -1\n", "terrain.ini:1 [Outskirts] Fields must be 0..1", readOutskirtsSection},
        {"[Outskirts]\nTreeSpacing = 3.9\n", "terrain.ini:1 [Outskirts] TreeSpacing must be at least 4 m",
         readOutskirtsSection},
        {"[Outskirts]\nDim = 2\n", "terrain.ini:1 [Outskirts] Dim must be 0..1", readOutskirtsSection},
        {"[Shore]\nFoamDepth = -5\n", "", readShoreSection},
        {"[Shore]\nFoam = 1\n", "terrain.ini:2 [Shore] Foam: unknown key", readShoreSection},
        {"[Scenery]\nTrees = Oak Fir\n", "terrain.ini:2 [Scenery] Trees: no [Model Fir]", readScenerySection},
        {"[Scenery]\nScaleRange = 1\n", "terrain.ini:2 [Scenery] ScaleRange: expected two numbers",
         readScenerySection},
    };
    for (const Case& c : cases) {
        SceneryRun run;
        EXPECT_EQ(run.read("terrain.ini", c.text, c.read), c.error) << c.text;
    }
}

TEST(SceneryDefs, EachSectionStartsFromTheDefaults) {
    SceneryRun run;
    ASSERT_EQ(run.read("terrain.ini",
                       "[Landform]\nWetTint = 200 180 160\nWarp = 12\nMarsh = -0.5\nMarshAt = 0.3\n"
                       "[Shore]\nFoamDepth = 1\nFoamOpacity = 1\nWetDarken = 1\n[Shore]\nWetBand = 2\n"
                       "[Scenery]\nTrees = Oak Birch\nRocks = Boulder\nTreeCount = 5\n[Scenery]\nTreeCount = 40\n"
                       "[Cliffs]\nStrata = 0.1\n[Cliffs]\nCavity = 0.9\n[Outskirts]\nDim = 0\n",
                       [](SectionLoad& load, const IniSection& s) {
                           // The text mixes section types but read takes one function, so this
                           // picks the reader by type. The last branch takes whatever is left,
                           // which in this text is only [Outskirts]; a new section type in the
                           // text needs its own branch.
                           if (equalsNoCase(s.type, "Landform")) readLandformSection(load, s);
                           else if (equalsNoCase(s.type, "Shore")) readShoreSection(load, s);
                           else if (equalsNoCase(s.type, "Scenery")) readScenerySection(load, s);
                           else if (equalsNoCase(s.type, "Cliffs")) readCliffsSection(load, s);
                           else readOutskirtsSection(load, s);
                       }),
              "");
    const Rules& r = run.rules;
    // The tint keeps its 0..255 scale here, unlike palette and power line colours, which are
    // stored as 0..1.
    EXPECT_EQ(r.landform.WetTint, glm::vec3(200.0f, 180.0f, 160.0f));
    // Landform values out of range are corrected without an error: Warp 12 comes back as 8 and
    // Marsh -0.5 as 0.
    EXPECT_EQ(r.landform.Warp, 8.0f);
    EXPECT_EQ(r.landform.Marsh, 0.0f);
    EXPECT_FLOAT_EQ(r.landform.MarshAt, 0.3f);
    EXPECT_FLOAT_EQ(r.landform.DryAmount, 0.6f);
    // The first [Shore] set these three to 1. The second writes only WetBand, so they must be back
    // at their defaults; a reader that merged sections would leave 1 here.
    EXPECT_FLOAT_EQ(r.shore.FoamDepth, 0.18f);
    EXPECT_FLOAT_EQ(r.shore.FoamOpacity, 0.55f);
    EXPECT_FLOAT_EQ(r.shore.WetDarken, 0.4f);
    EXPECT_EQ(r.shore.WetBand, 2.0f);
    EXPECT_EQ(r.scenery.TreeCount, 40);
    // The reset covers the model lists too: Oak, Birch and Boulder came from the first [Scenery],
    // and the second names no models.
    EXPECT_TRUE(r.scenery.trees.empty());
    EXPECT_TRUE(r.scenery.rocks.empty());
    EXPECT_EQ(r.scenery.ScaleRange, std::make_pair(0.8f, 1.2f));
    EXPECT_FLOAT_EQ(r.cliffs.Strata, 0.8f);
    EXPECT_FLOAT_EQ(r.cliffs.Cavity, 0.9f);
    // A written 0 must be kept and not taken for a missing key. Reach and TreeSpacing are not in
    // the text, so they show the defaults.
    EXPECT_EQ(r.outskirts.Dim, 0.0f);
    EXPECT_FLOAT_EQ(r.outskirts.Reach, 1.5f);
    EXPECT_EQ(r.outskirts.TreeSpacing, 10.0f);
}

TEST(SceneryDefs, SceneryModelLists) {
    SceneryRun run;
    // The list is split at commas here and at spaces in the test above; both forms must give two
    // trees. The lower-case boulder must find Boulder.
    ASSERT_EQ(run.read("terrain.ini", "[Scenery]\nTrees = Oak, Birch\nRocks = boulder\nRockCount = 30\n"
                                      "ScaleRange = 0.5 2\n",
                       readScenerySection),
              "");
    const ScenerySettings& s = run.rules.scenery;
    ASSERT_EQ(s.trees.size(), 2u);
    EXPECT_EQ(s.trees[0], run.rules.findModel("Oak"));
    ASSERT_EQ(s.rocks.size(), 1u);
    EXPECT_EQ(s.RockCount, 30);
    EXPECT_EQ(s.ScaleRange, std::make_pair(0.5f, 2.0f));
}

}  // namespace
}  // namespace bkn
