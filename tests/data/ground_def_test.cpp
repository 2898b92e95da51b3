/*
 * Runs the readers for ground layers, paving layers and ground variants directly on short texts,
 * and checks the stored values or the returned message, where "" means success. Records stay in
 * the run between calls to read, and some tests depend on this to see a second section replace a
 * first or to reach the limit on variants. Tests that need a clean start make a new GroundRun.
 * Only the last test goes through a whole load, because emptying the variant list belongs to the
 * loader and not to the section reader.
 */
#include "reader_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ReaderRun;

// A data folder with two texture files.
struct GroundRun : ReaderRun {
    // The folder is a member, so the texture files exist as long as the run that refers to them.
    test::TempDir dir;
    GroundRun() {
        dir.write("textures/ground/grass.png", "png");
        dir.write("textures/ground/grass_nor.png", "png");
        // Texture paths in the sections are relative to this folder, and the layers store them
        // with it in front.
        dataFolder = dir.str();
    }
};

TEST(GroundDef, GroundLayerKeys) {
    GroundRun run;
    ASSERT_EQ(run.read("terrain.ini",
                       "[Ground grass]\nTexture = textures/ground/grass.png\nNormal = textures/ground/grass_nor.png\n"
                       "NormalStrength = 0.5\nRoughness = 0.3 0.9\nTile = 4\nTint = 200 180 160\nSaturation = 0.8\n"
                       "PatchAmount = 0.3\nPatchTint = 1.1 1 0.8\n",
                       readGroundSection),
              "");
    // A reference into the run's rules, so after the second read below it shows the new values.
    // Tint stays as written, 200 and not 200/255.
    const GroundLayer& g = run.rules.groundLayers[kGroundGrass];
    EXPECT_EQ(g.Texture, run.dir.str() + "/textures/ground/grass.png");
    EXPECT_EQ(g.Normal, run.dir.str() + "/textures/ground/grass_nor.png");
    EXPECT_TRUE(g.Surface.empty());
    EXPECT_EQ(g.NormalStrength, 0.5f);
    EXPECT_EQ(g.Roughness, std::make_pair(0.3f, 0.9f));
    EXPECT_EQ(g.Tile, 4.0f);
    EXPECT_EQ(g.Tint, glm::vec3(200.0f, 180.0f, 160.0f));
    EXPECT_EQ(g.Saturation, 0.8f);
    EXPECT_EQ(g.PatchAmount, 0.3f);
    EXPECT_EQ(g.PatchTint, glm::vec3(1.1f, 1.0f, 0.8f));

    // A second section of the kind replaces the first entirely; other kinds keep the defaults.
    ASSERT_EQ(run.read("terrain.ini", "[Ground GRASS]\nTile = 9\n[Ground Rock]\n", readGroundSection), "");
    EXPECT_TRUE(g.Texture.empty());
    EXPECT_EQ(g.Tile, 9.0f);
    EXPECT_EQ(g.NormalStrength, 1.0f);
    EXPECT_EQ(g.PatchAmount, 0.0f);
    // An empty section leaves Rock at its own defaults, a Tile of 7 and no texture.
    EXPECT_TRUE(run.rules.groundLayers[kGroundRock].Texture.empty());
    EXPECT_EQ(run.rules.groundLayers[kGroundRock].Tile, 7.0f);
}

TEST(GroundDef, GroundAndPavingMessages) {
    // The temporary folder is only known at run time, so error texts hold {dir} in its place until
    // the loop fills it in.
    struct Case {
        std::string text, error;
        SectionReadFn read;
    };
    const Case cases[] = {
        {"[Ground Sand]\n", "terrain.ini:1 [Ground Sand] ground must be Grass, Dirt, Rock, Mud or Ledge",
         readGroundSection},
        {"[Ground]\n", "terrain.ini:1 [Ground] ground must be Grass, Dirt, Rock, Mud or Ledge", readGroundSection},
        {"[Ground Mud]\nTexture = textures/ground/mud.png\n",
         "terrain.ini:2 [Ground Mud] Texture: file not found: {dir}/textures/ground/mud.png", readGroundSection},
        {"[Ground Mud]\nSurface = textures/ground/mud_s.png\n",
         "terrain.ini:2 [Ground Mud] Surface: file not found: {dir}/textures/ground/mud_s.png", readGroundSection},
        {"[Ground Dirt]\nRoughness = 0.5\n", "terrain.ini:2 [Ground Dirt] Roughness: expected two numbers (low high)",
         readGroundSection},
        {"[Ground Dirt]\nTint = 1 1\n", "terrain.ini:2 [Ground Dirt] Tint: expected three numbers", readGroundSection},
        {"[Ground Dirt]\nPatchTint = 1\n", "terrain.ini:2 [Ground Dirt] PatchTint: expected three numbers",
         readGroundSection},
        {"[Ground Dirt]\nTile = big\n", "terrain.ini:2 [Ground Dirt] Tile: 'big' is not a number", readGroundSection},
        {"[Ground Ledge]\nScale = 2\n", "terrain.ini:2 [Ground Ledge] Scale: unknown key", readGroundSection},
        {"[Paving Gravel]\n", "terrain.ini:1 [Paving Gravel] paving must be Concrete, Tarmac or Ford",
         readPavingSection},
        {"[Paving tarmac]\nPatchTint = 1 1 1\n", "terrain.ini:2 [Paving tarmac] PatchTint: unknown key",
         readPavingSection},
        {"[Paving Ford]\nPatchAmount = 0.2\n", "terrain.ini:2 [Paving Ford] PatchAmount: unknown key",
         readPavingSection},
    };
    for (const Case& c : cases) {
        // A new run for each case, so no error or record carries over from the one before.
        GroundRun run;
        std::string expected = c.error;
        // The 5 is the length of "{dir}". Texts without it are compared as they stand.
        if (size_t at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, run.dir.str());
        EXPECT_EQ(run.read("terrain.ini", c.text, c.read), expected) << c.text;
    }
}

TEST(GroundDef, PavingLayers) {
    GroundRun run;
    ASSERT_EQ(run.read("terrain.ini", "[Paving Ford]\nTexture = textures/ground/grass.png\nTile = 3\n",
                       readPavingSection),
              "");
    EXPECT_EQ(run.rules.pavingLayers[kPavingFord].Texture, run.dir.str() + "/textures/ground/grass.png");
    EXPECT_EQ(run.rules.pavingLayers[kPavingFord].Tile, 3.0f);
    // Reading one kind of paving leaves the others untouched.
    EXPECT_TRUE(run.rules.pavingLayers[kPavingConcrete].Texture.empty());
}

TEST(GroundDef, VariantsClampAndCountPerGround) {
    GroundRun run;
    // Each number in Meadow lies outside its range and moves to the nearest end: Patch 0.2 to 1,
    // Share 1.5 to 1, Woods -3 to -2, Wet 2 to 1 and Dry -2 to -1.
    ASSERT_EQ(run.read("terrain.ini",
                       "[GroundVariant Meadow]\nGround = grass\nPatch = 0.2\nShare = 1.5\nWoods = -3\nWet = 2\n"
                       "Dry = -2\nTexture = textures/ground/grass.png\n"
                       "[GroundVariant]\nGround = Grass\n[GroundVariant Floor]\nGround = Dirt\n"
                       "[GroundVariant Dry]\nGround = Grass\n",
                       readGroundVariantSection),
              "");
    const RecordList<GroundVariantDef>& v = run.rules.groundVariants;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].id, "Meadow");
    EXPECT_EQ(v[0].ground, kGroundGrass);
    EXPECT_EQ(v[0].Patch, 1.0f);
    EXPECT_EQ(v[0].Share, 1.0f);
    EXPECT_EQ(v[0].Woods, -2.0f);
    EXPECT_EQ(v[0].Wet, 1.0f);
    EXPECT_EQ(v[0].Dry, -1.0f);
    EXPECT_EQ(v[0].layer.Texture, run.dir.str() + "/textures/ground/grass.png");
    // A variant may go without an id. This one gives only its Ground, so it also shows the
    // defaults for Patch and Share.
    EXPECT_EQ(v[1].id, "");
    EXPECT_EQ(v[1].Patch, 80.0f);
    EXPECT_FLOAT_EQ(v[1].Share, 0.35f);
    EXPECT_EQ(v[2].ground, kGroundDirt);

    // Uses the same run, which already holds three Grass variants: Meadow, the unnamed one and
    // Dry. The Dirt variant does not count toward their limit, and GRASS counts as the same
    // ground.
    EXPECT_EQ(run.read("terrain.ini", "[GroundVariant Fourth]\nGround = GRASS\n", readGroundVariantSection),
              "terrain.ini:1 [GroundVariant Fourth] at most 3 variants per ground");
    // Starts with an empty list. A missing Ground and an unknown one give the same message, at the
    // section's line because the check concerns the section as a whole.
    GroundRun fresh;
    EXPECT_EQ(fresh.read("terrain.ini", "[GroundVariant V]\nShare = 0.2\n", readGroundVariantSection),
              "terrain.ini:1 [GroundVariant V] Ground must be Grass, Dirt, Rock, Mud or Ledge");
    EXPECT_EQ(fresh.read("terrain.ini", "[GroundVariant V]\nGround = Sand\n", readGroundVariantSection),
              "terrain.ini:1 [GroundVariant V] Ground must be Grass, Dirt, Rock, Mud or Ledge");
    EXPECT_EQ(fresh.read("terrain.ini", "[GroundVariant V]\nGround = Mud\nPatchAmount = 1\n",
                         readGroundVariantSection),
              "terrain.ini:3 [GroundVariant V] PatchAmount: unknown key");
}

// The loader empties the variant list once per load, so a reload does not pile them up.
TEST(GroundDef, ReloadStartsTheVariantListAgain) {
    std::vector<IniSection> sections;
    std::string error;
    // Three Rock variants are exactly the limit for one ground. If the list were not emptied, the
    // second load would fail at the fourth.
    std::istringstream in("[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n"
                          "[GroundVariant A]\nGround = Rock\n[GroundVariant B]\nGround = Rock\n"
                          "[GroundVariant C]\nGround = Rock\n");
    ASSERT_TRUE(parseIni(in, "terrain.ini", sections, error));
    Rules r;
    ASSERT_TRUE(Rules::loadSections(r, sections, "", error)) << error;
    ASSERT_TRUE(Rules::loadSections(r, sections, "", error)) << error;
    EXPECT_EQ(r.groundVariants.size(), 3u);
}

}  // namespace
}  // namespace bkn
