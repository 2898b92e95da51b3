#include "data/def_sections_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::readDefSections;

using Case = test::DefCase;
using test::expectCases;

TEST(FieldDefs, ThirteenthFieldFails) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "[Field F" + std::to_string(i) + "]\n";
    Rules r;
    ASSERT_EQ(readDefSections(r, text), "");
    EXPECT_EQ(r.fieldKinds.size(), 12u);
    Rules s;
    EXPECT_EQ(readDefSections(s, text + "[Field Extra]\n"), "test.ini:13 [Field Extra] at most 12 [Field] types");
    EXPECT_EQ(s.fieldKinds.size(), 12u);  // the shader has twelve slots, even after a failed load
}

TEST(FieldDefs, ColoursAndValues) {
    Rules r;
    ASSERT_EQ(readDefSections(r, "[Model Bale]\n[Field Wheat]\nColor = 200 180 40\nDetail = dirt\nTramlines = 24 0.2\n"
                                 "Bands = 12 0.1\nProps = Bale bale\nPropDensity = 6\nFenced = 1\nRowRelief = 0.6\n"),
              "");
    const FieldTypeDef& f = r.fieldKinds.at(0);
    const glm::vec3 colour = glm::vec3(200.0f, 180.0f, 40.0f) / 255.0f;
    EXPECT_EQ(f.id, "Wheat");
    EXPECT_EQ(f.Color, colour);
    EXPECT_EQ(f.RowColor, colour * 0.8f);
    EXPECT_EQ(f.BladeColor, colour);
    EXPECT_EQ(f.detail, DetailDirt);
    EXPECT_EQ(f.Tramlines, glm::vec2(24.0f, 0.2f));
    EXPECT_EQ(f.Bands, glm::vec2(12.0f, 0.1f));
    EXPECT_EQ(f.props.size(), 2u);
    EXPECT_EQ(f.PropDensity, 6.0f);
    EXPECT_TRUE(f.Fenced);
    EXPECT_EQ(f.RowRelief, 0.6f);
    EXPECT_EQ(f.RowSpacing, 0.75f);
}

TEST(FieldDefs, Checks) {
    expectCases({
        {"[Field F]\nDetail = Sand\n", "test.ini:1 [Field F] Detail must be Grass or Dirt"},
        {"[Field F]\nDetail = grass\n", ""},
        {"[Field F]\nBands = 0.5 0.2\n", "test.ini:1 [Field F] Bands must be 0 or at least 1 m across"},
        {"[Field F]\nBands = -1 0.2\n", "test.ini:1 [Field F] Bands must be 0 or at least 1 m across"},
        {"[Field F]\nBands = 0 0.2\n", ""},
        {"[Field F]\nBands = 1.5 0.2\n", ""},
        {"[Field F]\nRowRelief = 1.1\n", "test.ini:1 [Field F] RowRelief must be 0..1"},
        {"[Field F]\nRowSpacing = 0.05\n", "test.ini:1 [Field F] RowSpacing must be at least 0.1 m"},
        {"[Field F]\nColor = 200 180\n", "test.ini:2 [Field F] Color: expected r g b (0..255)"},
        {"[Field F]\nProps = Bale\n", "test.ini:2 [Field F] Props: no [Model Bale]"},
    });
}

TEST(FarmlandDefs, Checks) {
    expectCases({
        // The defaults hold the ZoneSize rule, so a section that changes nothing else passes.
        {"[Farmland]\nAuto = no\n", ""},
        {"[Farmland]\nZoneSize = 239\n", "test.ini:1 [Farmland] ZoneSize must be at least twice the longest field"},
        {"[Farmland]\nFieldLength = 4 6\n", "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
        // A length of 0 would hang the field layout.
        {"[Farmland]\nFieldLength = 0 0\n", "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
        {"[Farmland]\nFieldLength = 60 50\n", "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
        {"[Farmland]\nFieldWidth = 6 10\n", "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
        {"[Farmland]\nFieldLength = 8 8\n", ""},
        {"[Farmland]\nTrackWidth = 3.7\n", "test.ini:1 [Farmland] TrackWidth must be 0..3.6 m (it is stored per texel)"},
        {"[Farmland]\nHedgeSpacing = 0.4\n", "test.ini:1 [Farmland] HedgeSpacing must be at least 0.5 m"},
        {"[Farmland]\nAuto = maybe\n", "test.ini:2 [Farmland] Auto: expected yes/no"},
        {"[Farmland]\nHedge = Bush\n", "test.ini:2 [Farmland] Hedge: no [Model Bush]"},
    });
}

TEST(FarmlandDefs, ModelListsAddUpAndValuesCarryOver) {
    Rules r;
    ASSERT_EQ(readDefSections(r, "[Model Bush]\n[Model Oak]\n[Model Fence]\n"
                                 "[Farmland]\nCoverage = 0.6\nHedge = Bush\nHedgeTrees = Oak\nFence = Fence\n"
                                 "[Farmland]\nHedge = Bush\nAuto = no\n"),
              "");
    const FarmlandSettings& f = r.farmland;
    EXPECT_EQ(f.Coverage, 0.6f);
    EXPECT_FALSE(f.Auto);
    EXPECT_EQ(f.hedges.size(), 2u);
    EXPECT_EQ(f.hedgeTrees.size(), 1u);
    EXPECT_EQ(f.fences.size(), 1u);
    EXPECT_TRUE(f.walls.empty());
    EXPECT_EQ(f.ZoneSize, 240.0f);
}

TEST(LivestockDefs, ExactIdsAndReplacement) {
    Rules r;
    ASSERT_EQ(readDefSections(r, "[Model Graze]\n[Model Stand]\n[Sound Moo]\n"
                                 "[Livestock Cow]\nGraze = Graze\nStand = Stand\nWalk = 1\nCall = moo\n"
                                 "[Livestock cow]\nGraze = Graze\n"
                                 "[Livestock Cow]\nGraze = graze\nRun = 4\n"),
              "");
    ASSERT_EQ(r.livestock.size(), 2u);
    const LivestockDef& cow = r.livestock[0];
    EXPECT_EQ(cow.id, "Cow");
    EXPECT_EQ(cow.Walk, 0.5f);  // the repeat replaced the first section entirely
    EXPECT_EQ(cow.Run, 4.0f);
    EXPECT_EQ(cow.stand, r.findModel("Graze"));  // stands with its graze model
    EXPECT_EQ(cow.call, nullptr);
    EXPECT_EQ(r.livestock[1].id, "cow");

    Rules s;
    ASSERT_EQ(readDefSections(s, "[Model G]\n[Model L]\n[Sound Moo]\n[Livestock Cow]\nGraze = G\nLie = L\nCall = Moo\n"), "");
    EXPECT_EQ(s.livestock[0].lie, s.findModel("L"));
    EXPECT_EQ(s.livestock[0].call, s.findSound("Moo"));
}

TEST(LivestockDefs, Checks) {
    expectCases({
        {"[Livestock Cow]\n", "test.ini:1 [Livestock Cow] Graze is needed (a [Model] id)"},
        {"[Livestock Cow]\nGraze = G\n", "test.ini:2 [Livestock Cow] Graze: no [Model G]"},
        {"[Model G]\n[Livestock Cow]\nGraze = G\nCall = Moo\n", "test.ini:4 [Livestock Cow] Call: no [Sound Moo]"},
        {"[Model G]\n[Livestock Cow]\nGraze = G\nRadius = 0\n", "test.ini:2 [Livestock Cow] Walk, Run and Radius must be above 0"},
        {"[Model G]\n[Livestock Cow]\nGraze = G\nWalk = -1\n", "test.ini:2 [Livestock Cow] Walk, Run and Radius must be above 0"},
    });
}

TEST(WildlifeDefs, Checks) {
    const std::string models = "[Model S]\n[Model F]\n[Model W]\n";  // lines 1-3
    const std::vector<Case> cases = {
        {"[Wildlife Rook]\nMoves = Bird\nHabitat = Fields\nStand = S\n", "test.ini:4 [Wildlife Rook] a Bird needs Stand and Fly"},
        {"[Wildlife Rook]\nMoves = bird\nHabitat = Fields\nStand = S\nFly = F\n", ""},
        {"[Wildlife Seal]\nMoves = Bask\nHabitat = Coast\n", "test.ini:4 [Wildlife Seal] Stand is needed (a [Model] id)"},
        {"[Wildlife Deer]\nHabitat = Meadow\n", "test.ini:4 [Wildlife Deer] Stand is needed (a [Model] id)"},
        {"[Wildlife Duck]\nMoves = Swim\nHabitat = Water\n", "test.ini:4 [Wildlife Duck] a swimmer needs Swim"},
        {"[Wildlife Duck]\nMoves = Swim\nHabitat = Water\nSwim = W\n", ""},
        {"[Wildlife Deer]\nMoves = Crawl\nHabitat = Meadow\nStand = S\n",
         "test.ini:4 [Wildlife Deer] Moves is Ground, Bird, Swim or Bask"},
        {"[Wildlife Deer]\nStand = S\n", "test.ini:4 [Wildlife Deer] Habitat is needed"},
        {"[Wildlife Deer]\nHabitat = Meadow Forest\nStand = S\n",
         "test.ini:5 [Wildlife Deer] Habitat: habitat Forest: Fields, Meadow, WoodsEdge, Water, Shore or Coast"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = S\nGroupSize = 3 2\n",
         "test.ini:4 [Wildlife Deer] GroupSize is min max, at least 1"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = S\nGroupSize = 0.5 2\n",
         "test.ini:4 [Wildlife Deer] GroupSize is min max, at least 1"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = S\nFlySpeed = 0\n",
         "test.ini:4 [Wildlife Deer] Walk, Run and FlySpeed must be above 0"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = S\nAloft = 1.2\n", "test.ini:4 [Wildlife Deer] Aloft and Glide are 0..1"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = S\nGlide = -0.1\n", "test.ini:4 [Wildlife Deer] Aloft and Glide are 0..1"},
        {"[Wildlife Deer]\nHabitat = Meadow\nStand = Stag\n", "test.ini:6 [Wildlife Deer] Stand: no [Model Stag]"},
    };
    for (const Case& c : cases) {
        Rules r;
        EXPECT_EQ(readDefSections(r, models + c.text), c.error) << c.text;
    }
}

TEST(WildlifeDefs, ValuesAndExactIds) {
    Rules r;
    ASSERT_EQ(readDefSections(r, "[Model S]\n[Model F]\n"
                                 "[Wildlife Rook]\nMoves = Bird\nHabitat = Meadow, water\nStand = S\nFly = F\n"
                                 "GroupSize = 2.7 4.2\nAltitude = 10 30\nMaxGroups = 3\n"
                                 "[Wildlife rook]\nHabitat = Fields\nStand = S\n"
                                 "[WildlifeRules]\nWoodsLayers = Forest Undergrowth\n[WildlifeRules]\nActiveRange = 300\n"),
              "");
    ASSERT_EQ(r.wildlife.size(), 2u);
    const WildlifeDef& rook = r.wildlife[0];
    EXPECT_EQ(rook.moves, MovesBird);
    EXPECT_EQ(rook.habitat, uint32_t(HabitatMeadow | HabitatWater));
    EXPECT_EQ(rook.GroupSize.min, 2);
    EXPECT_EQ(rook.GroupSize.max, 4);
    EXPECT_EQ(rook.Altitude.min, 10.0f);
    EXPECT_EQ(rook.MaxGroups, 3);
    EXPECT_EQ(rook.fly, r.findModel("F"));
    EXPECT_EQ(r.wildlife[1].id, "rook");
    EXPECT_EQ(r.wildlife[1].moves, MovesGround);
    EXPECT_EQ(r.wildlifeRules.WoodsLayers, (std::vector<std::string>{"Forest", "Undergrowth"}));
    EXPECT_EQ(r.wildlifeRules.ActiveRange, 300.0f);

    // The settings go back to their defaults for the next load; the tables keep their records.
    ASSERT_EQ(readDefSections(r, "[Field Wheat]\n"), "");
    EXPECT_TRUE(r.wildlifeRules.WoodsLayers.empty());
    EXPECT_EQ(r.wildlife.size(), 2u);
}

}  // namespace
}  // namespace bkn
