/*
 * Reads small pieces of ini text that describe towns, from zones, plots and facades to districts,
 * styles and the town kit, and compares the error or the values left in Rules. readDefSections
 * returns an empty string on success and the error message otherwise. Tables of cases give each
 * text new Rules, whereas the fixture's read fills the same Rules on each call within a test. Many
 * references resolve only against sections higher up in the text, so the order of sections in a
 * test is part of what it checks. A message carries the line of the faulty key, or the line of the
 * section's header when the finished section is checked as a whole.
 */
#include "data/def_sections_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::readDefSections;

// A data folder with two facade textures, so that [Facade] sections resolve.
class TownDefs : public ::testing::Test {
protected:
    // A [Facade] is refused when its texture file doesn't exist, but the content isn't looked at
    // here, so one byte is enough.
    void SetUp() override {
        dir.write("wall.png", "x");
        dir.write("roof.png", "x");
    }
    // The folder passed along is the one that relative texture names are looked up in.
    std::string read(const std::string& text) { return readDefSections(rules, text, dir.str()); }

    test::TempDir dir;
    Rules         rules;
};

struct TownCase {
    const char* text;
    const char* error;  // "" when the sections read
};

void expectCases(const std::vector<TownCase>& cases, const std::string& folder) {
    for (const TownCase& c : cases) {
        // New Rules for each case, or a zone or facade from an earlier text could satisfy a
        // reference that should fail.
        Rules r;
        EXPECT_EQ(readDefSections(r, c.text, folder), c.error) << c.text;
    }
}

TEST_F(TownDefs, ZoningChecksAndReferences) {
    expectCases(
        {
            {"[Zoning]\nCentreZone = Residential\n[Zone Residential]\nCode = 1\n",
             "test.ini:1 [Zoning] CentreZone must name a [Zone] (put [Zoning] after them)"},
            {"[Zone Residential]\nCode = 1\n[Zoning]\nCentreZone = residential\n", ""},
            {"[Zoning]\nFrontage = Street Lane\n", "test.ini:2 [Zoning] Frontage: no road kind Lane"},
            {"[Zoning]\nDensityRadius = 19.9\n",
             "test.ini:1 [Zoning] DensityRadius and RoadRadius at least 20 m; CentreAbove at least TownAbove"},
            {"[Zoning]\nRoadRadius = 19\n",
             "test.ini:1 [Zoning] DensityRadius and RoadRadius at least 20 m; CentreAbove at least TownAbove"},
            {"[Zoning]\nTownAbove = 0.5\nCentreAbove = 0.4\n",
             "test.ini:1 [Zoning] DensityRadius and RoadRadius at least 20 m; CentreAbove at least TownAbove"},
            {"[Zoning]\nTownAbove = 0.4\nCentreAbove = 0.4\nDensityRadius = 20\n", ""},
            {"[Zoning]\nArmor = Town\n", "test.ini:2 [Zoning] Armor: no [Armor Town]"},
            {"[Zoning]\nFlatRoof = Roof\n[Facade Roof]\nTexture = roof.png\n",
             "test.ini:2 [Zoning] FlatRoof: no [Facade Roof] above it"},
            {"[Zoning]\nMaxRise = 2.5\nColour = 3\n", "test.ini:3 [Zoning] Colour: unknown key"},
        },
        dir.str());
}

TEST_F(TownDefs, ZoningReadsFrontageArmorFlatRoofAndKeepsEarlierValues) {
    // The two facades named Flat show which one a repeated id picks, and the second [Zoning] shows
    // which values outlive a later section.
    ASSERT_EQ(read("[Armor TownBuilding]\n"
                   "[Facade Flat]\nTexture = wall.png\n[Facade Flat]\nTexture = roof.png\n"
                   "[Zone Shops]\nCode = 2\n"
                   "[Zoning]\nFrontage = Street, dual\nCentreZone = Shops\nArmor = townbuilding\n"
                   "FlatRoof = FLAT\nRoadRadius = 90\n"
                   "[Zoning]\nFrontage = Country\nMaxRise = 4\n"),
              "");
    const TownSettings& t = rules.town;
    // The expected mask is 32 + 128 + 1 = 161, from two road kinds in the first section and one in
    // the second.
    EXPECT_EQ(t.frontage, (1u << 5) | (1u << 7) | 1u);  // bits only ever added
    // This is the zone's Code, not its place in the list, which would be 0.
    EXPECT_EQ(t.centreZone, 2);
    EXPECT_EQ(t.armor, rules.findArmor("TownBuilding"));
    // Plots differ here: a plot's Facade line takes the first facade of a repeated id, as
    // PlotReadsItsValues shows.
    EXPECT_EQ(t.flatRoof, 1);  // the last facade of that id
    EXPECT_EQ(t.RoadRadius, 90.0f);  // the second section leaves it
    EXPECT_EQ(t.MaxRise, 4.0f);
    // Neither section sets DensityRadius, so the default stays.
    EXPECT_EQ(t.DensityRadius, 200.0f);
}

TEST_F(TownDefs, DistrictsChecks) {
    // One message covers all the range checks of the section, and it names the header line
    // whichever value is at fault.
    const char* message =
        "test.ini:1 [Districts] Size min max (at least 50 m), SizeShare above 0, Radius min max (above 0), "
        "ContestedBand not negative, FarRatio, MaxIncome and IncomeStep above 0, incomes not negative";
    // Size 50 50 passes because the minimum may equal both the 50 m floor and the maximum, while
    // 300 200 is the wrong way round. Incomes may be 0, but MaxIncome and IncomeStep may not.
    // MinWorth has no lower limit, so -5 reads.
    expectCases(
        {
            {"[Districts]\nMinIncome = -1\n", message},
            {"[Districts]\nIncomeStep = 0\n", message},
            {"[Districts]\nSize = 40 100\n", message},
            {"[Districts]\nSize = 300 200\n", message},
            {"[Districts]\nRadius = 0 0.5\n", message},
            {"[Districts]\nMaxIncome = 0\n", message},
            {"[Districts]\nContestedBand = -0.1\n", message},
            {"[Districts]\nMinWorth = -5\n", ""},
            {"[Districts]\nSize = 50 50\nHomeIncome = 0\nContestedIncome = 0\nMinIncome = 0\n", ""},
        },
        dir.str());
}

TEST_F(TownDefs, DistrictsAddUpWithinALoadAndResetForTheNext) {
    // The second section sets only MinWorth and keeps the Size and IncomeStep of the first.
    ASSERT_EQ(read("[Districts]\nSize = 100 200\nIncomeStep = 2.5\n[Districts]\nMinWorth = 10\n"), "");
    EXPECT_EQ(rules.town.Size.min, 100.0f);
    // IncomeStep is a whole number, and 2.5 is rounded up to 3.
    EXPECT_EQ(rules.town.IncomeStep, 3);
    EXPECT_EQ(rules.town.MinWorth, 10.0f);
    // A second read into the same Rules starts the districts from their defaults again, so Size
    // and IncomeStep go back to 140 and 5. Within one read they would have stayed at 100 and 3.
    ASSERT_EQ(read("[Districts]\nMinWorth = 12\n"), "");
    EXPECT_EQ(rules.town.Size.min, 140.0f);
    EXPECT_EQ(rules.town.IncomeStep, 5);
}

TEST_F(TownDefs, ZoneCodes) {
    // A zone without a Code fails just like Code = 0, so the key is in effect required. 255 is the
    // last code allowed, and 256 is refused instead of wrapping round.
    expectCases(
        {
            {"[Zone A]\nCode = 256\n", "test.ini:1 [Zone A] Code must be 1..255"},
            {"[Zone A]\nCode = 0\n", "test.ini:1 [Zone A] Code must be 1..255"},
            {"[Zone A]\n", "test.ini:1 [Zone A] Code must be 1..255"},
            {"[Zone A]\nCode = 255\n", ""},
        },
        dir.str());
}

TEST_F(TownDefs, PlotChecks) {
    // The line count matters, because the line numbers in the messages below depend on it.
    const std::string zone = "[Zone Home]\nCode = 1\n";  // two lines
    const std::vector<TownCase> cases = {
        {"[Plot House]\nZone = Home\nColors = #ffffff\n", "test.ini:1 [Plot House] Zone must name a [Zone] above it"},
        {"[Plot House]\nZone = Home\n", "test.ini:3 [Plot House] Colors is required"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nWidth = 1.5 3\n",
         "test.ini:3 [Plot House] Width, Depth (at least 2 m), Height, Roof and Gap are min max"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nHeight = 7 6\n",
         "test.ini:3 [Plot House] Width, Depth (at least 2 m), Height, Roof and Gap are min max"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nDensity = Village\n",
         "test.ini:3 [Plot House] Density must be Suburb, Town or Centre"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nRows = 9\n", "test.ini:3 [Plot House] Rows must be 1..8"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nWorth = -1\n",
         "test.ini:3 [Plot House] Worth must be 0 or more, Health above 0"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nHealth = 0\n",
         "test.ini:3 [Plot House] Worth must be 0 or more, Health above 0"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nPitch = 0.4\n", "test.ini:3 [Plot House] Pitch must be 0.5..2"},
        {"[Plot House]\nZone = Home\nColors = #ffffff, white\n",
         "test.ini:5 [Plot House] Colors: expected #rrggbb colours"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nLot = Park\n",
         "test.ini:6 [Plot House] Lot: Lot must be None, Garden, Terrace, Courtyard, CarPark or Yard"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nRoofs = Gable Flat\n",
         "test.ini:6 [Plot House] Roofs: Roofs are Gable, Hip or Shallow"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nBays = 0.1 0.2 0.3\n",
         "test.ini:6 [Plot House] Bays: expected a share, and maybe the share of those two storeys tall"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nFacade = A B C\n",
         "test.ini:6 [Plot House] Facade: expected an upper-floor [Facade] and maybe a ground-floor one"},
        // A negative gap would keep the town layout stepping in place for ever.
        {"[Plot House]\nZone = Home\nColors = #ffffff\nGap = -1 0\n",
         "test.ini:3 [Plot House] Gap and RowGap must be 0 or more"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nRowGap = -2\n",
         "test.ini:3 [Plot House] Gap and RowGap must be 0 or more"},
        {"[Plot House]\nZone = Home\nColors = #ffffff\nGap = 0 0\nRowGap = 0\n", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Rules r;
        // The zone comes first except in the first case, where it comes after the plot.
        const std::string text = i == 0 ? std::string(cases[i].text) + zone : zone + cases[i].text;
        EXPECT_EQ(readDefSections(r, text, dir.str()), cases[i].error) << cases[i].text;
    }
}

TEST_F(TownDefs, PlotReadsItsValues) {
    // Zone and facade ids are repeated on purpose, and the letter case varies, to show which
    // definition each reference ends up with.
    ASSERT_EQ(read("[Zone Home]\nCode = 1\n[Zone home]\nCode = 4\n"
                   "[Facade Brick]\nTexture = wall.png\n[Facade Brick]\nTexture = roof.png\n"
                   "[Facade Shop]\nTexture = wall.png\n"
                   "[Plot House]\nZone = HOME\nDensity = centre\nColors = #ff8000 #000000\nRoofColors = #ffffff\n"
                   "Facade = Brick\nFacade = brick Shop\nRoofFacade = Shop Brick\nLot = carpark\n"
                   "Roofs = hip Gable\nBays = 0.4\nInfill = 2\nRows = 2\nParapet = 0.5 1\nCars = 3\n"),
              "");
    const PlotDef& p = rules.town.plots.at(0);
    // Home is defined twice, with codes 1 and 4, and the plot gets the later code.
    EXPECT_EQ(p.zone, 4);  // the last zone of that id
    EXPECT_EQ(p.density, DensityCentre);
    ASSERT_EQ(p.colours.size(), 2u);
    // The green part of #ff8000 is hex 80, or 128 of 255, about 0.502.
    EXPECT_NEAR(p.colours[0].y, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p.roofColours.size(), 1u);
    // Each Facade line adds one entry, an upper floor with an optional ground floor.
    ASSERT_EQ(p.facades.size(), 2u);
    EXPECT_EQ(p.facades[0].upper, 0);  // the first facade of that id
    // The first Facade line names no ground floor, which reads as -1.
    EXPECT_EQ(p.facades[0].ground, -1);
    // Facades are counted with repeats: the two Bricks are 0 and 1, so Shop is 2.
    EXPECT_EQ(p.facades[1].ground, 2);
    // RoofFacade is a plain list kept in the order written, not a pair of upper and ground floor.
    EXPECT_EQ(p.roofFacades, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(p.lot, LotCarPark);
    EXPECT_EQ(p.roofs, (std::vector<uint8_t>{RoofHip, RoofGable}));
    // Bays was given one share, so the second stays 0.
    EXPECT_EQ(p.Bays, glm::vec2(0.4f, 0.0f));
    // Infill is a yes or no value, and the number 2 counts as yes.
    EXPECT_TRUE(p.Infill);
    EXPECT_EQ(p.Rows, 2);
    EXPECT_EQ(p.Parapet, glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(p.Cars, 3.0f);
    // Width and Pitch aren't in the text, so these are the defaults.
    EXPECT_EQ(p.Width.min, 8.0f);
    EXPECT_EQ(p.Pitch, 1.0f);
}

TEST_F(TownDefs, PlotFacadeLineSeesOnlyFacadesAboveIt) {
    EXPECT_EQ(read("[Zone Home]\nCode = 1\n[Plot House]\nZone = Home\nColors = #ffffff\nFacade = Late\n"
                   "[Facade Late]\nTexture = wall.png\n"),
              "test.ini:6 [Plot House] Facade: no [Facade Late] above it");
    // The refused line still leaves its entry, with -1 for the facade that wasn't found. Code that
    // looks at plots after a failed read has to expect that.
    ASSERT_EQ(rules.town.plots.at(0).facades.size(), 1u);
    EXPECT_EQ(rules.town.plots[0].facades[0].upper, -1);
}

TEST_F(TownDefs, FacadeTextureAndCompanions) {
    // The companion is found by its name, the texture's name with _nor added, and it may have
    // another extension: brick.png goes with brick_nor.jpg.
    dir.write("walls/brick.png", "x");
    dir.write("walls/brick_nor.jpg", "x");
    ASSERT_EQ(read("[Facade Brick]\nTexture = walls/brick.png\nDoors = 1 3\nBalconies = 0.5\nFascia = 0.2 0.4\n"), "");
    const FacadeDef& f = rules.town.facades.at(0);
    EXPECT_EQ(f.texture, (dir.path() / "walls/brick.png").string());
    EXPECT_EQ(f.normalMap, (dir.path() / "walls/brick_nor.jpg").string());
    // There is no companion file for the surface, so its path stays empty and that is no error.
    EXPECT_EQ(f.surfaceMap, "");
    // Without a Colors line a facade gets a single white, so the list isn't empty.
    ASSERT_EQ(f.colours.size(), 1u);
    EXPECT_EQ(f.colours[0], glm::vec3(1.0f));
    EXPECT_EQ(f.Doors, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(f.Balconies, (std::vector<float>{0.5f}));
    EXPECT_EQ(f.Fascia, glm::vec2(0.2f, 0.4f));
    // -1 means that no Plain facade was named.
    EXPECT_EQ(f.plain, -1);
}

TEST_F(TownDefs, FacadeChecks) {
    const std::string missing = (dir.path() / "gone.png").string();
    // The message built from missing is a temporary string, which lives until this whole statement
    // ends, so its pointer holds during the call. Kept in a table of its own first, the pointer
    // would dangle. The third case shows that a facade doesn't count as being above itself.
    expectCases(
        {
            {"[Facade A]\nColors = #ffffff\n", "test.ini:1 [Facade A] Texture is required"},
            {"[Facade A]\nTexture = gone.png\n", ("test.ini:2 [Facade A] Texture: file not found: " + missing).c_str()},
            {"[Facade A]\nTexture = wall.png\nPlain = A\n", "test.ini:3 [Facade A] Plain: no [Facade A] above it"},
            {"[Facade A]\nTexture = wall.png\nColors = red\n", "test.ini:3 [Facade A] Colors: expected #rrggbb colours"},
            {"[Facade P]\nTexture = wall.png\n[Facade A]\nTexture = wall.png\nPlain = p\n", ""},
        },
        dir.str());
    Rules r;
    ASSERT_EQ(readDefSections(r, "[Facade P]\nTexture = wall.png\n[Facade A]\nTexture = wall.png\nPlain = P\n",
                              dir.str()),
              "");
    // Plain is stored as an index into the facades, here 0 for P.
    EXPECT_EQ(r.town.facades.at(1).plain, 0);
}

TEST_F(TownDefs, TownStyleSignCells) {
    // In a [TownStyle] either number of a cell may be -1, but the other is still checked: -1 0
    // reads, while -1 3 fails on its row. Columns end at 5 and rows at 2.
    expectCases(
        {
            {"[TownStyle]\n", "test.ini:1 [TownStyle] a [TownStyle] needs an id"},
            {"[TownStyle S]\nSchoolSign = 6 0\n", "test.ini:1 [TownStyle S] SchoolSign: a cell is column 0..5, row 0..2"},
            {"[TownStyle S]\nPoliceSign = -1 3\n", "test.ini:1 [TownStyle S] PoliceSign: a cell is column 0..5, row 0..2"},
            {"[TownStyle S]\nFireSign = -1 0\nSchoolSign = 0 -1\n", ""},
            {"[TownStyle S]\nChurch = Nope\n", "test.ini:2 [TownStyle S] Church: no [Facade Nope] above it"},
        },
        dir.str());
    ASSERT_EQ(read("[Facade Stone]\nTexture = wall.png\n"
                   "[TownStyle S]\nSchoolSign = 2.9 1.5\nFireSign = -1 0\nWall = stone\nCopperSpires = 0.7\n"),
              "");
    const TownStyleDef& s = rules.town.townStyles.at(0);
    // Cell numbers are cut to whole ones and not rounded, so 2.9 1.5 gives column 2, row 1.
    EXPECT_EQ(s.SchoolSign.column, 2);
    EXPECT_EQ(s.SchoolSign.row, 1);
    EXPECT_EQ(s.FireSign.column, -1);  // left unset
    // The text gave row 0, but with column -1 the whole cell counts as unset and both numbers
    // become -1.
    EXPECT_EQ(s.FireSign.row, -1);
    EXPECT_EQ(s.Wall, 0);
    // A facade slot that the style doesn't name stays -1, which differs from 0, the first facade.
    EXPECT_EQ(s.Church, -1);
    EXPECT_EQ(s.CopperSpires, 0.7f);
}

TEST_F(TownDefs, PlotStylesNeedTheirPlotAndStyleAbove) {
    const std::string base = "[Zone Home]\nCode = 1\n[Plot House]\nZone = Home\nColors = #ffffff\n";  // lines 1-5
    const std::vector<TownCase> cases = {
        {"[PlotStyle House]\nStyle = North\n[TownStyle North]\n",
         "test.ini:6 [PlotStyle House] [PlotStyle House] needs a [Plot] of that id and Style = a [TownStyle], both above it"},
        {"[TownStyle North]\n[PlotStyle Barn]\nStyle = North\n",
         "test.ini:7 [PlotStyle Barn] [PlotStyle Barn] needs a [Plot] of that id and Style = a [TownStyle], both above it"},
        {"[TownStyle North]\n[PlotStyle House]\nStyle = north\nPitch = 0\n", ""},
        {"[TownStyle North]\n[PlotStyle House]\nStyle = North\nPitch = 0.4\n",
         "test.ini:7 [PlotStyle House] Pitch must be 0.5..2"},
        {"[TownStyle North]\n[PlotStyle House]\nStyle = North\nRoofs = Dome\n",
         "test.ini:9 [PlotStyle House] Roofs: Roofs are Gable, Hip or Shallow"},
    };
    for (const TownCase& c : cases) {
        Rules r;
        EXPECT_EQ(readDefSections(r, base + c.text, dir.str()), c.error) << c.text;
    }
    // A plot style placed before its plot.
    Rules r;
    EXPECT_EQ(readDefSections(r, "[TownStyle North]\n[PlotStyle House]\nStyle = North\n" + base, dir.str()),
              "test.ini:2 [PlotStyle House] [PlotStyle House] needs a [Plot] of that id and Style = a [TownStyle], both above it");
}

TEST_F(TownDefs, PlotStyleValuesAndExactStyleLookup) {
    // Shed comes before House so that the plot index checked below is 1 and can't be mistaken for
    // a default of 0.
    ASSERT_EQ(read("[Zone Home]\nCode = 1\n[Facade Brick]\nTexture = wall.png\n"
                   "[Plot Shed]\nZone = Home\nColors = #ffffff\n[Plot House]\nZone = Home\nColors = #ffffff\n"
                   "[TownStyle Northern]\n"
                   "[PlotStyle house]\nStyle = northern\nFacade = Brick Brick\nRoofs = Shallow\nBays = 0.3 0.5\n"
                   "Chimneys = 2\nPitch = 1.5\n"),
              "");
    // findTownStyle compares ids with case, whereas the Style key of a [PlotStyle] doesn't:
    // northern found Northern while reading, yet a lookup with the same spelling gives null.
    EXPECT_EQ(rules.findTownStyle("northern"), nullptr);
    const TownStyleDef* style = rules.findTownStyle("Northern");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(style->plotStyles.size(), 1u);
    const PlotStyleDef& ps = style->plotStyles[0];
    EXPECT_EQ(ps.plot, 1);
    // The two names on one Facade line make one entry, the upper and the ground floor, and both
    // may be the same facade.
    ASSERT_EQ(ps.facades.size(), 1u);
    EXPECT_EQ(ps.facades[0].upper, 0);
    EXPECT_EQ(ps.facades[0].ground, 0);
    EXPECT_EQ(ps.roofs, (std::vector<uint8_t>{RoofShallow}));
    EXPECT_EQ(ps.Bays, glm::vec2(0.3f, 0.5f));
    EXPECT_EQ(ps.Chimneys, 2.0f);
    EXPECT_EQ(ps.Dormers, -1.0f);  // not set
    EXPECT_EQ(ps.Pitch, 1.5f);
}

TEST_F(TownDefs, TownKitChecks) {
    // Unlike a [TownStyle], the kit takes no -1, so each sign given must be a real cell; 5 2 is
    // the last one. Oak is defined below the kit and still only Nope is reported, so models
    // needn't come first, while a facade such as Trim must.
    expectCases(
        {
            {"[TownKit]\nFireSign = 2 -1\n", "test.ini:1 [TownKit] FireSign: a cell is column 0..5, row 0..2"},
            {"[TownKit]\nSchoolSign = 6 0\n", "test.ini:1 [TownKit] SchoolSign: a cell is column 0..5, row 0..2"},
            {"[TownKit]\nSchoolSign = 5 2\n", ""},
            {"[TownKit]\nChurchEvery = 99\n", "test.ini:1 [TownKit] the civic spacings (...Every) are at least 100 m"},
            {"[TownKit]\nPetrolEvery = 100\n", ""},
            {"[TownKit]\nTrim = Nope\n", "test.ini:2 [TownKit] Trim: no [Facade Nope] above it"},
            {"[TownKit]\nTrees = Oak Nope\n[Model Oak]\n", "test.ini:2 [TownKit] Trees: no [Model Nope]"},
        },
        dir.str());
}

TEST_F(TownDefs, TownKitModelsAndSlots) {
    // The second [TownKit] repeats two keys to show that lists grow and single values are
    // replaced.
    ASSERT_EQ(read("[Model LampA]\n[Model LampB]\n[Model Oak]\n[Model Car]\n"
                   "[Facade Trim]\nTexture = wall.png\n[Facade Signs]\nTexture = roof.png\n"
                   "[TownKit]\nTrim = trim\nSigns = Signs\nTrees = Oak\nCars = Car Car\nLamp = LampA LampB\n"
                   "SchoolSign = 4.7 1.2\nTreeScale = 0.8\n"
                   "[TownKit]\nTrees = Oak\nTreeScale = 0.9\n"),
              "");
    const TownSettings& t = rules.town;
    EXPECT_EQ(t.Trim, 0);
    EXPECT_EQ(t.Signs, 1);
    EXPECT_EQ(t.Hedge, -1);
    // One Oak from each kit; a repeated model is kept twice.
    EXPECT_EQ(t.Trees.size(), 2u);  // the second kit adds to the list
    EXPECT_EQ(t.Cars.size(), 2u);
    // Lamp holds one model, so of two names on the line the last one stays.
    EXPECT_EQ(t.Lamp, rules.findModel("LampB"));
    EXPECT_EQ(t.Bench, nullptr);
    // Cut to whole numbers as in a style: 4.7 1.2 gives column 4, row 1.
    EXPECT_EQ(t.SchoolSign.column, 4);
    EXPECT_EQ(t.SchoolSign.row, 1);
    // The text has no FireSign, so this is the kit's default cell.
    EXPECT_EQ(t.FireSign.column, 5);
    EXPECT_EQ(t.TreeScale, 0.9f);
    EXPECT_EQ(t.ChurchEvery, 450.0f);

    // An unknown lamp is reported and leaves the lamp chosen before.
    Rules r;
    EXPECT_EQ(readDefSections(r, "[Model LampA]\n[TownKit]\nLamp = LampA\n[TownKit]\nLamp = Nope\n", dir.str()),
              "test.ini:5 [TownKit] Lamp: no [Model Nope]");
    // A failed lookup must not clear the slot, so the lamp of the first kit is still there.
    EXPECT_EQ(r.town.Lamp, r.findModel("LampA"));
}

}  // namespace
}  // namespace bkn
