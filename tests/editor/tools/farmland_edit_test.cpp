/*
 * Exercises turning laid-out farmland into editable fields, and the tools that then draw, sow,
 * reshape, remove and refill them. The geometry tests call free functions and MapField methods
 * directly; the rest drive a game object through the fixture, which writes tool, pick, draw points
 * and mouse state itself. Results are read from three places: the world's field list, the editor's
 * undo list and the toast text. The baking rule runs through many tests: a crafted layout becomes
 * fixed fields once, as an undo step of its own, and fields already present keep a later bake from
 * doing anything.
 */
#include "editor/tools/farmland_edit.h"

#include "data/rules.h"
#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_mouse.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The minimal data with two crops.
struct FarmlandEditData : test::EditorData {
    FarmlandEditData() {
        // The order matters as much as the names: tests count on index 0 being Wheat and index 1
        // Barley when they set chosenCrop or a laid field's crop.
        rules().fieldKinds.add("Wheat").Weight = 1.0f;
        rules().fieldKinds.add("Barley").Weight = 1.0f;
    }
};

// A laid field and the texels it covers, for a crafted layout.
struct FarmlandEditLaid {
    FarmlandField field;
    // Both ends are inclusive, so columns 12 to 27 are sixteen texels.
    int32_t       firstCol, lastCol, firstRow, lastRow;
};

class FarmlandEdit : public ::testing::Test {
protected:
    // Members are built in declaration order, so the two crops are in the rules before the game
    // exists, and the data outlives the game on teardown.
    FarmlandEditData data;
    test::EditorGame game;

    MatchWorld&  world() { return *game->world; }
    EditorState& st() { return game->editor; }
    std::vector<MapField>& fields() { return world().fields; }

    void SetUp() override { game->camera.distance = 100.0f; }

    // A layout of 64 x 64 texels holding the given fields' texels.
    static FarmlandLayout craftedLayout(const std::vector<FarmlandEditLaid>& laid) {
        FarmlandLayout layout;
        layout.texels = 64;
        // Four id bytes per texel but one cover byte, both row by row; all zero means no field
        // anywhere.
        layout.ids.assign(64 * 64 * 4, 0);
        layout.cover.assign(64 * 64, 0);
        for (const FarmlandEditLaid& l : laid) {
            layout.fields.push_back(l.field);
            for (int32_t row = l.firstRow; row <= l.lastRow; ++row)
                for (int32_t col = l.firstCol; col <= l.lastCol; ++col) {
                    const size_t t = size_t(row) * 64 + size_t(col);
                    layout.cover[t] = 200;
                    // The crop is stored one higher than its index, so that 0 stays free for
                    // texels without a field. Crop 7 is written as 8.
                    layout.ids[t * 4] = uint8_t(l.field.crop + 1);
                    // Crop and variation together tell one field's texels from those of its
                    // neighbours.
                    layout.ids[t * 4 + 2] = l.field.variation;
                }
        }
        return layout;
    }
    static FarmlandField laidField(float x, float z, float halfLength, float halfWidth, uint8_t crop,
                                   uint8_t variation) {
        FarmlandField f;
        f.x = x;
        f.z = z;
        f.halfLength = halfLength;
        f.halfWidth = halfWidth;
        f.crop = crop;
        f.variation = variation;
        return f;
    }
    // Three laid fields, one of them a single row of texels.
    void craftFarmland() {
        // One texel is one metre here, and the centre of column 12 lies at 12.5. For the field at
        // x = 20 that gives 12.5 - 20 = -7.5 at one end and 27.5 - 20 = 7.5 at the other.
        game->farmland = craftedLayout({
            // Covers u -7.5..7.5, v -3.5..3.5 (texel centres) of a 20 x 10 m field.
            {laidField(20.0f, 20.0f, 10.0f, 5.0f, 0, 3), 12, 27, 16, 23},
            // Texels reach a metre past its sides: the fit stays within them.
            {laidField(40.0f, 40.0f, 5.0f, 3.0f, 1, 4), 34, 45, 37, 42},
            // One row only: no area across.
            {laidField(20.0f, 50.0f, 8.0f, 4.0f, 0, 5), 14, 25, 50, 50},
            // A crop index past the list: the last crop.
            {laidField(50.0f, 12.0f, 6.0f, 4.0f, 7, 6), 45, 54, 9, 14},
        });
        // A texel of another shade inside the first field's box counts for nothing.
        game->farmland.cover[20 * 64 + 29] = 255;
        // This has the crop of the first field but variation 9 instead of 3. Its centre is at u =
        // 9.5, within the laid half length of 10, so a bake that matched on crop alone would fit
        // the field too long.
        game->farmland.ids[(20 * 64 + 29) * 4] = 1;
        game->farmland.ids[(20 * 64 + 29) * 4 + 2] = 9;
    }
    // The reference points into the field vector, so the next addField, or an edit that replaces
    // the list, can leave it dangling. Use it at once or read fields() again.
    MapField& addField(float x, float z, float halfLength, float halfWidth, const std::string& crop = "Wheat") {
        MapField f;
        f.crop = crop;
        f.x = x;
        f.z = z;
        f.halfLength = halfLength;
        f.halfWidth = halfWidth;
        f.angle = 0.0f;
        fields().push_back(f);
        return fields().back();
    }
    // Sets the points as if they had been clicked, then ends the drawing, so a test covers the
    // checks made on finishing but not the clicks before them.
    void finish(EditorTool tool, const std::vector<glm::vec2>& points) {
        st().tool = tool;
        st().drawPoints = points;
        game->finishDrawing();
    }
    // One frame of the Select tool's field point editing with the left button as given.
    bool fieldFrame(glm::vec2 at, bool pressed, bool held, bool ctrl = false, bool alt = false) {
        game->input.mousePressed[SDL_BUTTON_LEFT] = pressed;
        game->input.mouseHeld[SDL_BUTTON_LEFT] = held;
        // Released follows from the other two, so a whole click is three calls: (true, true) for
        // the press, (false, true) while held and (false, false) for the release. Leaving out the
        // last call keeps the drag open for the next frame.
        game->input.mouseReleased[SDL_BUTTON_LEFT] = !held && !pressed;
        return game->editFieldPoints(at, true, ctrl, alt);
    }
    // The index is not checked, which lets a test set a pick past the end of the list.
    void pickField(size_t index) { st().pick = {PickKind::Field, index, kNullEntity}; }
    void paintEverywhere(int32_t channel, uint8_t value) {
        Terrain& t = world().terrain;
        // Both loops include the upper bound because paint sits on grid points, one more per
        // direction than there are cells.
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) t.setPaint(col, row, channel, value);
    }
};

//-----------------------------------------------------------------------------
// Field geometry
//-----------------------------------------------------------------------------

TEST(FarmlandGeometry, FieldFromThreePoints) {
    // The side a to b gives length and angle; c only gives the distance across. With a = (0, 0), b
    // = (10, 0) and c = (3, 4), the centre is the middle of the side moved half of 4 across, (5,
    // 2), and c's 3 along the side has no effect.
    struct Case {
        const char* name;
        glm::vec2   a, b, c;
        float       x, z, halfLength, halfWidth, angle;
    };
    const float halfPi = 1.5707964f;
    const Case cases[] = {
        {"along x", {0, 0}, {10, 0}, {3, 4}, 5.0f, 2.0f, 5.0f, 2.0f, 0.0f},
        {"c on the other side", {0, 0}, {10, 0}, {3, -4}, 5.0f, -2.0f, 5.0f, 2.0f, 0.0f},
        {"along z", {0, 0}, {0, 10}, {-4, 0}, -2.0f, 5.0f, 5.0f, 2.0f, halfPi},
        // a and b closer than 0.01 m: the field runs along +x.
        {"degenerate", {5, 5}, {5.005f, 5}, {5, 8}, 5.0025f, 6.5f, 0.0025f, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        const MapField f = fieldFromThreePoints(c.a, c.b, c.c);
        EXPECT_NEAR(f.x, c.x, 1e-4f) << c.name;
        EXPECT_NEAR(f.z, c.z, 1e-4f) << c.name;
        EXPECT_NEAR(f.halfLength, c.halfLength, 1e-4f) << c.name;
        EXPECT_NEAR(f.halfWidth, c.halfWidth, 1e-4f) << c.name;
        EXPECT_NEAR(f.angle, c.angle, 1e-5f) << c.name;
        // Crop and shape are left empty, so whoever draws the field has to fill in the crop.
        EXPECT_TRUE(f.crop.empty()) << c.name;
        EXPECT_TRUE(f.shape.empty()) << c.name;
    }
    // The short side is kept at its true length and not raised to a minimum, so a size check on
    // the result can still refuse it.
    EXPECT_LT(fieldFromThreePoints({5, 5}, {5.005f, 5}, {5, 8}).halfLength, 0.005f);
}

TEST(FarmlandGeometry, FieldCornersGiveTheRectangleWithSideMiddlesOrTheShape) {
    MapField f;
    f.x = 10.0f;
    f.z = 20.0f;
    f.halfLength = 4.0f;
    f.halfWidth = 2.0f;
    // Eight points, going round from the low x, low z corner: even indices are corners, odd ones
    // side middles. The point editing tests rely on this order when they name an index.
    const std::vector<MapPoint> expected = {{6, 18}, {10, 18}, {14, 18}, {14, 20},
                                            {14, 22}, {10, 22}, {6, 22}, {6, 20}};
    const std::vector<MapPoint> corners = fieldCorners(f);
    ASSERT_EQ(corners.size(), expected.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(corners[i].z, expected[i].z, 1e-4f) << i;
    }
    f.shape = {{0, 0}, {5, 0}, {0, 5}};
    // A shape of its own is returned unchanged, without added side middles, and the box no longer
    // counts.
    EXPECT_EQ(fieldCorners(f), f.shape);
}

TEST(FarmlandGeometry, FitToCornersKeepsTheAngleAndAtLeastOneMetre) {
    MapField thin;
    thin.angle = 0.0f;
    // The outline is 0.2 m across, which would give a half width of 0.1. That is raised to 1,
    // while the centre stays in the true middle at z = 0.1.
    thin.shape = {{0, 0}, {10, 0}, {10, 0.2f}, {0, 0.2f}};
    thin.fitToCorners();
    EXPECT_NEAR(thin.x, 5.0f, 1e-4f);
    EXPECT_NEAR(thin.z, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(thin.halfLength, 5.0f);
    EXPECT_FLOAT_EQ(thin.halfWidth, 1.0f);

    // Turned a quarter: length runs along z.
    MapField turned;
    turned.angle = 1.5707964f;
    // The outline spans 4 m in x and 20 m in z. At a quarter turn the z span becomes the length,
    // so the halves are 10 and 2.
    turned.shape = {{100, 50}, {104, 50}, {104, 70}, {100, 70}};
    turned.fitToCorners();
    EXPECT_NEAR(turned.x, 102.0f, 1e-3f);
    EXPECT_NEAR(turned.z, 60.0f, 1e-3f);
    EXPECT_NEAR(turned.halfLength, 10.0f, 1e-3f);
    EXPECT_NEAR(turned.halfWidth, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(turned.angle, 1.5707964f);

    MapField two;
    two.shape = {{0, 0}, {50, 50}};
    const MapField before = two;
    two.fitToCorners();
    EXPECT_EQ(two, before) << "fewer than three points change nothing";
}

TEST(FarmlandGeometry, SetBoxOnZeroHalvesStretchesFromOneCentimetre) {
    MapField f;
    f.x = 0.0f;
    f.z = 0.0f;
    f.halfLength = 0.0f;
    f.halfWidth = 0.0f;
    f.shape = {{0.01f, 0.0f}, {0.0f, 0.02f}, {-0.01f, 0.0f}};
    // The shape scales by new half over old half, with the old half taken as at least 0.01 to
    // avoid dividing by zero. Along x that is 2 / 0.01 = 200, so 0.01 becomes 2 and lands at 12;
    // along z it is 300, so 0.02 becomes 6 and lands at 16.
    f.setBox({10.0f, 10.0f}, 2.0f, 3.0f, 0.0f);
    ASSERT_EQ(f.shape.size(), 3u);
    EXPECT_NEAR(f.shape[0].x, 12.0f, 1e-3f);
    EXPECT_NEAR(f.shape[0].z, 10.0f, 1e-3f);
    EXPECT_NEAR(f.shape[1].x, 10.0f, 1e-3f);
    EXPECT_NEAR(f.shape[1].z, 16.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(f.shape[2].x));
    EXPECT_FLOAT_EQ(f.halfLength, 2.0f);
    EXPECT_FLOAT_EQ(f.halfWidth, 3.0f);
}

TEST(FarmlandGeometry, WeightedCropSkipsCropsWithoutWeight) {
    RecordList<FieldTypeDef> crops;
    crops.add("Zero").Weight = 0.0f;
    // A negative weight has to count as none. Summed as it stands, it would pull the total of 3
    // below zero and spoil the draw.
    crops.add("Negative").Weight = -5.0f;
    crops.add("Oats").Weight = 2.0f;
    crops.add("Rye").Weight = 1.0f;
    for (uint32_t h = 0; h < 2000; h += 7) {
        // The multiplication wraps in 32 bits and spreads the small loop values over the whole
        // hash range, so the draw is tried in many places.
        const size_t i = weightedCropIndex(crops, h * 2654435761u);
        EXPECT_GE(i, 2u) << h;
        EXPECT_LT(i, 4u) << h;
    }
    // Hash 0 draws 0: the first crop with weight.
    EXPECT_EQ(weightedCropIndex(crops, 0u), 2u);
    // No weight anywhere: the last crop.
    RecordList<FieldTypeDef> none;
    none.add("A").Weight = 0.0f;
    none.add("B").Weight = -1.0f;
    EXPECT_EQ(weightedCropIndex(none, 12345u), 1u);
}

//-----------------------------------------------------------------------------
// Baking
//-----------------------------------------------------------------------------

TEST_F(FarmlandEdit, BakeFitsLaidFieldsToTheirTexels) {
    craftFarmland();
    game->bakeFarmland(false);
    ASSERT_EQ(fields().size(), 3u) << "the one-row field is not baked";
    EXPECT_EQ(game->toastText, "Farmland baked: 3 fields, each one editable");
    EXPECT_EQ(game->toastColour, glm::vec3(0.55f, 0.95f, 0.45f));
    EXPECT_FLOAT_EQ(game->toastSeconds, 3.0f);

    struct Case {
        float       x, z, halfLength, halfWidth;
        const char* crop;
        uint8_t     variation;
    };
    // Each half size is the outermost texel centre plus half a texel: 7.5 + 0.5 = 8 and 3.5 + 0.5
    // = 4 for the first field. The second would come to 5.5 + 0.5 = 6 along its length and is held
    // to the laid 5.
    const Case cases[] = {
        {20.0f, 20.0f, 8.0f, 4.0f, "Wheat", 3},
        {40.0f, 40.0f, 5.0f, 3.0f, "Barley", 4},   // never beyond the laid size
        {50.0f, 12.0f, 5.0f, 3.0f, "Barley", 6},   // crop 7 of 2: the last
    };
    for (size_t i = 0; i < 3; ++i) {
        const MapField& f = fields()[i];
        EXPECT_NEAR(f.x, cases[i].x, 1e-4f) << i;
        EXPECT_NEAR(f.z, cases[i].z, 1e-4f) << i;
        EXPECT_NEAR(f.halfLength, cases[i].halfLength, 1e-4f) << i;
        EXPECT_NEAR(f.halfWidth, cases[i].halfWidth, 1e-4f) << i;
        EXPECT_EQ(f.crop, cases[i].crop) << i;
        EXPECT_EQ(f.variation, cases[i].variation) << i;
        EXPECT_TRUE(f.shape.empty()) << i;
    }
}

TEST_F(FarmlandEdit, ASecondBakeDoesNothingAndSaysNothing) {
    craftFarmland();
    game->bakeFarmland(false);
    const std::vector<MapField> baked = fields();
    const size_t undos = st().undoList.size();
    game->toastText.clear();
    // The layout is crafted anew so that there is something to bake; the fixed fields alone must
    // stop the second run. It stays silent although it is not called as quiet.
    craftFarmland();
    game->bakeFarmland(false);
    EXPECT_EQ(fields(), baked);
    EXPECT_EQ(st().undoList.size(), undos);
    EXPECT_EQ(game->toastText, "");
}

TEST_F(FarmlandEdit, NothingToBakeSaysSoOnlyWhenNotQuiet) {
    game->farmland = {};
    const size_t undos = st().undoList.size();
    game->toastText.clear();
    game->bakeFarmland(true);
    EXPECT_EQ(game->toastText, "");
    game->bakeFarmland(false);
    EXPECT_EQ(game->toastText, "There are no fields to bake (paint Fields or draw a farm first)");
    EXPECT_EQ(st().undoList.size(), undos);
    EXPECT_TRUE(fields().empty());
}

TEST_F(FarmlandEdit, BakeAndUnbakeUndo) {
    craftFarmland();
    // The helper undoes and redoes the edit, so checks after it see the edit applied. That is why
    // the unbake below finds baked fields to remove.
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { game->bakeFarmland(false); }));
    pickField(1);
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { game->unbakeFarmland(); }));
    EXPECT_TRUE(fields().empty());
    const size_t undos = st().undoList.size();
    game->unbakeFarmland();
    EXPECT_EQ(st().undoList.size(), undos) << "nothing to unbake takes no snapshot";
}

TEST_F(FarmlandEdit, UnbakeClearsAFieldPick) {
    addField(30, 30, 10, 5);
    pickField(0);
    // Called outside undoRestoresBytes on purpose: undo and redo let go of the pick themselves and
    // would hide whether unbaking does.
    game->unbakeFarmland();
    EXPECT_TRUE(fields().empty());
    EXPECT_EQ(st().pick, Pick{});
}

//-----------------------------------------------------------------------------
// Lookups and sowing
//-----------------------------------------------------------------------------

TEST_F(FarmlandEdit, FieldAtTakesTheSmallestThenTheEarliest) {
    addField(50, 50, 20, 10);                  // 0: big
    addField(55, 50, 5, 5);                    // 1: small, inside the big one
    // These two tie on size, 5 x 4 against 4 x 5, and overlap around x = 101, where the earlier
    // one must win. At x = 105.5 only the later one reaches, since the other ends at 105.
    addField(100, 100, 5, 4);                  // 2: area 20
    addField(102, 100, 4, 5);                  // 3: area 20, later
    MapField& shaped = addField(150, 150, 30, 30);  // 4: its triangle counts, not its box
    shaped.shape = {{140, 140}, {170, 140}, {140, 170}};
    struct Case {
        glm::vec2 at;
        int32_t   field;
    };
    const Case cases[] = {
        {{40, 50}, 0}, {{55, 50}, 1}, {{101, 100}, 2}, {{105.5f, 100}, 3},
        {{145, 145}, 4}, {{165, 165}, -1}, {{200, 20}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(game->fieldAt(c.at), c.field) << c.at.x << ", " << c.at.y;
    // The Select tool finds the field as a pick of its own.
    const std::vector<Pick> candidates = game->pickCandidates({55, 50});
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), Pick{PickKind::Field, 1, kNullEntity}),
              candidates.end());
}

TEST_F(FarmlandEdit, ChooseCropName) {
    st().randomCrop = false;
    // 5 modulo 2 is 1, so the choice wraps round to Barley.
    st().chosenCrop = 5;  // modulo two crops
    EXPECT_EQ(game->chooseCropName(0), "Barley");
    st().randomCrop = true;
    for (int32_t salt = 0; salt < 50; ++salt) {
        const std::string name = game->chooseCropName(salt * 7919);
        EXPECT_TRUE(name == "Wheat" || name == "Barley") << name;
    }
    // An empty list has to be caught before the modulo, which would otherwise divide by zero.
    rules().fieldKinds.clear();
    EXPECT_EQ(game->chooseCropName(3), "");
}

TEST_F(FarmlandEdit, SowingPicksTheSmallerFieldAndTakesOneStep) {
    addField(50, 50, 20, 10, "Wheat");
    addField(55, 50, 5, 5, "Wheat");
    st().tool = EditorTool::Crop;
    st().chosenCrop = 1;
    Pick sown;
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] {
        game->placeWithTool({55, 50}, false);
        // The pick is copied inside the edit because the undo and redo that follow let go of it.
        sown = st().pick;
    }));
    EXPECT_EQ(fields()[1].crop, "Barley");
    EXPECT_EQ(fields()[0].crop, "Wheat");
    EXPECT_EQ(sown, (Pick{PickKind::Field, 1, kNullEntity}));

    // The same crop again changes nothing; Shift sows again with a step of its own.
    const size_t undos = st().undoList.size();
    game->sowCropAt({55, 50}, false);
    EXPECT_EQ(st().undoList.size(), undos);
    rules().fieldKinds.clear();
    // With a single crop left, whichever way the crop is chosen gives Barley. The field keeps its
    // crop, yet the sowing with Shift still takes an undo step.
    rules().fieldKinds.add("Barley");
    game->sowCropAt({55, 50}, true);
    EXPECT_EQ(st().undoList.size(), undos + 1);
    EXPECT_EQ(fields()[1].crop, "Barley");

    // Off every field: nothing.
    game->sowCropAt({200, 200}, true);
    EXPECT_EQ(st().undoList.size(), undos + 1);
}

TEST_F(FarmlandEdit, SowingWithoutCropsEmptiesTheField) {
    addField(50, 50, 20, 10, "Wheat");
    rules().fieldKinds.clear();
    game->sowCropAt({50, 50}, false);
    // With no crop to choose the name comes back empty, and the sowing still writes it over Wheat.
    EXPECT_EQ(fields()[0].crop, "");
}

TEST_F(FarmlandEdit, SowingLaidOutFarmlandBakesItFirst) {
    craftFarmland();
    const size_t undos = st().undoList.size();
    st().chosenCrop = 1;
    game->sowCropAt({20, 20}, false);
    ASSERT_EQ(fields().size(), 3u);
    EXPECT_EQ(fields()[0].crop, "Barley");
    EXPECT_EQ(st().undoList.size(), undos + 2) << "the bake and the sowing";

    // Nothing laid and nothing fixed: nothing at all.
    game->unbakeFarmland();
    // Both sources must be empty here: with a layout left, the sowing would bake it and take a
    // step.
    game->farmland = {};
    const size_t now = st().undoList.size();
    game->sowCropAt({20, 20}, true);
    EXPECT_EQ(st().undoList.size(), now);
}

TEST_F(FarmlandEdit, RerollEveryCropIsOneStepAndKeepsTheSetting) {
    // The fields start with a crop that is not in the list, so any field the reroll missed would
    // show up in the check below.
    for (int i = 0; i < 12; ++i) addField(20.0f + 15.0f * float(i), 100.0f, 6.0f, 4.0f, "Nothing");
    st().randomCrop = false;
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { rerollEveryCrop(*game); }));
    // The crops are drawn at random even though the setting is off, and it must read as off again
    // afterwards.
    EXPECT_FALSE(st().randomCrop);
    for (const MapField& f : fields()) EXPECT_TRUE(f.crop == "Wheat" || f.crop == "Barley") << f.crop;
}

//-----------------------------------------------------------------------------
// Drawing and removing
//-----------------------------------------------------------------------------

TEST_F(FarmlandEdit, DrawnFieldTooSmallIsRefused) {
    // With a fixed field present no bake can run, so the undo count reflects the drawing alone.
    addField(200, 200, 5, 5);
    const size_t undos = st().undoList.size();
    // 3.5 m along the drawn side, 10 m across.
    finish(EditorTool::Field, {{10, 10}, {13.5f, 10}, {10, 20}});
    EXPECT_EQ(game->toastText, "Too small for a field");
    EXPECT_EQ(fields().size(), 1u);
    EXPECT_EQ(st().undoList.size(), undos);
    // A refused drawing still drops its points, so the next one starts afresh.
    EXPECT_TRUE(st().drawPoints.empty());
}

TEST_F(FarmlandEdit, DrawnFieldJoinsTheFixedFields) {
    addField(200, 200, 5, 5);
    st().chosenCrop = 1;
    Pick drawn;
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] {
        // The side from x = 10 to 40 puts the centre at x = 25, and the third point, 20 m across,
        // puts it at z = 10 + 10 = 20.
        finish(EditorTool::Field, {{10, 10}, {40, 10}, {20, 30}});
        drawn = st().pick;
    }));
    ASSERT_EQ(fields().size(), 2u);
    const MapField& f = fields()[1];
    EXPECT_EQ(f.crop, "Barley");
    EXPECT_EQ(f.variation, 97);
    EXPECT_NEAR(f.x, 25.0f, 1e-4f);
    EXPECT_NEAR(f.z, 20.0f, 1e-4f);
    EXPECT_EQ(drawn, (Pick{PickKind::Field, 1, kNullEntity}));
}

TEST_F(FarmlandEdit, FirstDrawnFieldBakesBeforeItsSnapshot) {
    craftFarmland();
    const size_t undos = st().undoList.size();
    finish(EditorTool::Field, {{100, 100}, {140, 100}, {120, 130}});
    ASSERT_EQ(fields().size(), 4u);
    // Baking and drawing are separate steps, in that order. If the drawing's snapshot came first,
    // one undo would take the baked fields away along with the new one.
    EXPECT_EQ(st().undoList.size(), undos + 2);
    game->undoOrRedo(false);
    EXPECT_EQ(fields().size(), 3u) << "Ctrl+Z leaves the farmland baked";
}

TEST_F(FarmlandEdit, ShiftClickTakesTheFieldAway) {
    addField(50, 50, 20, 10);
    addField(55, 50, 5, 5);
    pickField(0);
    st().tool = EditorTool::Field;
    // Both fields cover the point and the smaller one goes, as in fieldAt. The pick ends empty
    // although it named the field that stays, since a removal can shift the indices behind it.
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { game->removeWithTool({55, 50}); }));
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_FLOAT_EQ(fields()[0].halfLength, 20.0f);
    EXPECT_EQ(st().pick, Pick{});
    const size_t undos = st().undoList.size();
    game->removeWithTool({200, 200});
    EXPECT_EQ(st().undoList.size(), undos);
}

//-----------------------------------------------------------------------------
// Farms
//-----------------------------------------------------------------------------

TEST_F(FarmlandEdit, FarmWithTooFewCornersIsRefused) {
    finish(EditorTool::Farm, {{10, 10}, {100, 10}});
    EXPECT_EQ(game->toastText, "A farm needs at least three corners");
    EXPECT_TRUE(world().farms.empty());
}

TEST_F(FarmlandEdit, DrawnFarmIsFilledAndClearsItsWoods) {
    // Being first in the list, this field also shows that the farm's fields are appended after it,
    // which is why the loop below starts at 1.
    addField(240, 240, 5, 5);  // outside: stays
    paintEverywhere(2, 200);
    paintEverywhere(5, 150);
    st().farmBoundary = 1;
    Pick drawn;
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] {
        finish(EditorTool::Farm, {{20, 20}, {220, 20}, {220, 180}, {20, 180}});
        drawn = st().pick;
    }));
    ASSERT_EQ(world().farms.size(), 1u);
    EXPECT_EQ(world().farms[0].edge, EdgeKind::Fence);
    EXPECT_EQ(drawn, (Pick{PickKind::Farm, 0, kNullEntity}));
    ASSERT_GT(fields().size(), 1u);
    EXPECT_FLOAT_EQ(fields()[0].x, 240.0f);
    const Terrain& t = world().terrain;
    // Metres are turned into grid indices with the cell size. The same index serves as column and
    // row, so the two spots are (100, 100), inside the farm, and (240, 240), outside it.
    const int32_t inside = int32_t(100.0f / t.cellSize), outside = int32_t(240.0f / t.cellSize);
    EXPECT_EQ(t.paintAt(inside, inside, 2), 0);
    EXPECT_EQ(t.paintAt(inside, inside, 5), 0);
    EXPECT_EQ(t.paintAt(outside, outside, 2), 200);
    EXPECT_EQ(t.paintAt(outside, outside, 5), 150);
    for (size_t i = 1; i < fields().size(); ++i) {
        // Farm fields carry an outline of their own rather than just a box, and no tracks along
        // their sides.
        EXPECT_GE(fields()[i].shape.size(), 3u) << i;
        EXPECT_FALSE(fields()[i].trackOneSide || fields()[i].trackOtherSide) << i;
        EXPECT_TRUE(fields()[i].crop == "Wheat" || fields()[i].crop == "Barley") << i;
    }
}

TEST_F(FarmlandEdit, FillingAFarmAgainReplacesExactlyItsFields) {
    addField(240, 240, 5, 5, "Outside");
    world().farms.push_back({.edge = EdgeKind::Hedge, .outline = {{20, 20}, {220, 20}, {220, 180}, {20, 180}}});
    addField(100, 100, 5, 5, "Inside");
    const size_t first = game->fillFarmWithFields(0);
    ASSERT_GT(first, 0u);
    // The field at (100, 100) lies inside the outline and is replaced, so only the outside field
    // and the new ones remain.
    ASSERT_EQ(fields().size(), 1 + first);
    EXPECT_EQ(fields()[0].crop, "Outside");
    const std::vector<MapField> filled = fields();
    EXPECT_EQ(game->fillFarmWithFields(0), first);
    // Filling removes the farm's fields before laying new ones, and its seed must not depend on
    // the run. Otherwise a second fill would double the fields or shuffle them.
    EXPECT_EQ(fields(), filled) << "the same seed lays the same fields in place of the old ones";
    EXPECT_EQ(game->fillFarmWithFields(1), 0u) << "no such farm";
    EXPECT_EQ(fields(), filled);
}

TEST_F(FarmlandEdit, RemoveFieldsInFarmKeepsTheOthersInOrder) {
    // Only the centres matter here: (50, 50) and (60, 40) lie in the square from 30 to 80 and go,
    // while the other two keep their order.
    std::vector<MapField> list(4);
    list[0].x = 10, list[0].z = 10, list[0].crop = "a";
    list[1].x = 50, list[1].z = 50, list[1].crop = "b";
    list[2].x = 90, list[2].z = 10, list[2].crop = "c";
    list[3].x = 60, list[3].z = 40, list[3].crop = "d";
    const MapFarm farm{.outline = {{30, 30}, {80, 30}, {80, 80}, {30, 80}}};
    EXPECT_EQ(removeFieldsInFarm(list, farm), 2u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].crop, "a");
    EXPECT_EQ(list[1].crop, "c");
}

TEST_F(FarmlandEdit, AFarmFarOffTheMapOrNotANumberChangesNoGround) {
    paintEverywhere(2, 200);
    // Converting a float to an integer it cannot fit, or converting NaN, is undefined in C++, so
    // such outlines must be limited before they become grid indices. As a plain number, -3e9
    // already lies below the int32_t range, which ends near -2.1e9.
    const std::vector<MapPoint> outlines[] = {
        {{1e12f, 1e12f}, {2e12f, 1e12f}, {2e12f, 2e12f}},
        {{-1e12f, -1e12f}, {1e12f, -1e12f}, {1e12f, 1e12f}, {-1e12f, 1e12f}},
        {{-3e9f, 50}, {-2e9f, 50}, {-2e9f, 90}},
        {{NAN, 10}, {100, NAN}, {50, 50}},
        {{INFINITY, 10}, {100, -INFINITY}, {50, 50}},
    };
    for (const std::vector<MapPoint>& outline : outlines) {
        world().farms = {{.edge = EdgeKind::Hedge, .outline = outline}};
        fields().clear();
        EXPECT_EQ(game->fillFarmWithFields(0), 0u) << outline[0].x;
    }
    const Terrain& t = world().terrain;
    EXPECT_EQ(t.paintAt(t.width / 2, t.depth / 2, 2), 0) << "the map-wide farm clears its woods";
    // The seed is worked out from the outline too, so it must give the same result each time even
    // for coordinates no integer can hold.
    EXPECT_EQ(farmFieldSeed({.outline = {{1e30f, 1e30f}}}, 7u), farmFieldSeed({.outline = {{1e30f, 1e30f}}}, 7u));
}

TEST_F(FarmlandEdit, AFarmWithNoRoomSaysSo) {
    addField(240, 240, 5, 5);
    // The triangle is only 4 m by 3 m, so nothing fits. The farm itself is still added, without
    // fields.
    finish(EditorTool::Farm, {{10, 10}, {14, 10}, {12, 13}});
    EXPECT_EQ(game->toastText, "No room for fields there (water or roads)");
    EXPECT_EQ(world().farms.size(), 1u);
}

//-----------------------------------------------------------------------------
// Field point editing
//-----------------------------------------------------------------------------

TEST_F(FarmlandEdit, AStillPressOnAPointLeavesBothUndoListsAsTheyWere) {
    addField(100, 100, 20, 10);
    pickField(0);
    // A full history with a redo entry: the press's push drops the oldest and
    // empties redo; giving it back must restore both.
    test::fillHistoryWithRedo(*game);
    const std::vector<std::string> undoBefore = test::snapshotDescriptions(st().undoList);
    const uint64_t                 dropped = st().droppedUndoCount;
    const MapField                 before = fields()[0];

    // Corner 0 of the field is at (100 - 20, 100 - 10) = (80, 90). The snapshot is taken at the
    // press, before it is known whether the point will move.
    EXPECT_TRUE(fieldFrame({80, 90}, true, true));
    EXPECT_NE(test::snapshotDescriptions(st().undoList), undoBefore);
    EXPECT_TRUE(fieldFrame({80, 90}, false, true));  // held where it was pressed
    EXPECT_TRUE(fieldFrame({80, 90}, false, false));

    EXPECT_EQ(test::snapshotDescriptions(st().undoList), undoBefore);
    EXPECT_EQ(test::snapshotDescriptions(st().redoList), std::vector<std::string>{"redo"});
    // The count of dropped steps has to be wound back as well, along with the oldest step that the
    // push had forced out.
    EXPECT_EQ(st().droppedUndoCount, dropped);
    EXPECT_EQ(fields()[0], before);
    // -1 means that no point is being dragged.
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(FarmlandEdit, DraggingAPointReshapesTheField) {
    MapField& f = addField(100, 100, 20, 10);
    f.trackOneSide = true;
    pickField(0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] {
        // This corner is index 4 in the order of fieldCorners, because side middles take the odd
        // indices. The first move turns the box into a shape of eight points.
        fieldFrame({120, 110}, true, true);  // corner 2
        fieldFrame({130, 116}, false, true);
        fieldFrame({130, 116}, false, false);
    }));
    // Read again from the list, since the undo and redo may have left the earlier reference
    // dangling.
    const MapField& moved = fields()[0];
    ASSERT_EQ(moved.shape.size(), 8u);
    EXPECT_EQ(moved.shape[4], (MapPoint{130, 116}));
    EXPECT_FALSE(moved.trackOneSide);
    // The box is fitted anew to the moved outline: x from 80 to 130 gives half 25 around 105, and
    // z from 90 to 116 gives half 13 around 103.
    EXPECT_NEAR(moved.halfLength, 25.0f, 1e-3f);
    EXPECT_NEAR(moved.halfWidth, 13.0f, 1e-3f);
    EXPECT_NEAR(moved.x, 105.0f, 1e-3f);
    EXPECT_NEAR(moved.z, 103.0f, 1e-3f);
}

TEST_F(FarmlandEdit, AltRemovesAPointAndCtrlAddsOne) {
    addField(100, 100, 20, 10);
    pickField(0);
    // The point at (100, 90) is the middle of a side, index 1, so seven of the eight points
    // remain.
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { fieldFrame({100, 90}, true, true, false, true); }));
    EXPECT_EQ(fields()[0].shape.size(), 7u);
    fieldFrame({100, 90}, false, false);
    pickField(0);  // undo and redo let go of the pick
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path(), [&] { fieldFrame({110, 111}, true, true, true); }));
    ASSERT_EQ(fields()[0].shape.size(), 8u);
    // The click is 1 m off the side from (120, 110) to (100, 110), now indices 3 and 4. The new
    // point goes between them and sits where the click was, not on the side.
    EXPECT_EQ(fields()[0].shape[4], (MapPoint{110, 111}));
    fieldFrame({110, 111}, false, false);
    pickField(0);

    // Far from the outline, Ctrl and plain presses are left to the Select tool.
    const size_t undos = st().undoList.size();
    // The centre of the field is 10 m from the nearest side. Returning false hands the press on to
    // the Select tool, and no snapshot may be taken on the way.
    EXPECT_FALSE(fieldFrame({100, 100}, true, true, true));
    EXPECT_FALSE(fieldFrame({100, 100}, true, true));
    EXPECT_EQ(st().undoList.size(), undos);

    fields()[0].shape = {{80, 90}, {120, 90}, {100, 110}};
    // The refusal still returns true: the press hit a point and is used up, but neither the shape
    // nor the undo list changes.
    EXPECT_TRUE(fieldFrame({80, 90}, true, true, false, true));
    EXPECT_EQ(game->toastText, "A field needs at least three points");
    EXPECT_EQ(fields()[0].shape.size(), 3u);
    EXPECT_EQ(st().undoList.size(), undos);
}

TEST_F(FarmlandEdit, PointEditsNeedAPickedField) {
    addField(100, 100, 20, 10);
    st().pick = Pick{};
    EXPECT_FALSE(fieldFrame({80, 90}, true, true));
    // A pick can outlive the field it named, so the index must be checked against the list before
    // it is used.
    pickField(3);  // past the list
    EXPECT_FALSE(fieldFrame({80, 90}, true, true));
}

}  // namespace
}  // namespace bkn
