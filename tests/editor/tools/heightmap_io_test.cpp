/*
 * Checks that the editor's ground can be written as a 16-bit grey picture and read back. An export
 * leaves a PNG, a text line beside it and the black and white levels in the editor's state; an
 * import needs two such levels, stretches the picture over the map's vertices and turns grey into
 * height between them. The tests follow the status message, undo list and changed flag as well as
 * the heights, because a refused import must leave all but the message alone. The last tests block
 * the temporary files to make an export fail.
 */
#include "editor_fixture.h"
#include "map/height_picture.h"
#include "map/huge_png.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and PNG bytes as they are on disk. A file that can't be opened gives
// an empty string, so callers check the size or compare the text.
std::string heightmapFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG stores its integers with the highest byte first: 0, 0, 1, 1 is 257. The cast to uint8_t
// stops a byte above 127 from being sign-extended over the bytes already read. The caller must
// make sure that four bytes follow the offset.
uint32_t heightmapBigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// A new 512 m map (257 x 257 vertices) named "Harbour", its ground shaped by the test.
class HeightmapIo : public test::EditorMapTest {
protected:
    HeightmapIo() : EditorMapTest(512) {}

    fs::path exports() const { return fs::path(data.user) / "exports"; }

    // The id decides the names of the exported files, hence "harbour" in the tests below. The
    // ground slopes differently along x and z and waves along x, so heights put back at the wrong
    // vertex would show.
    void SetUp() override {
        st().doc.id = "Harbour";
        clearLines();
        shapeGround([](float x, float z) { return 0.05f * x - 0.02f * z + 3.0f * std::sin(x * 0.03f); });
    }
};

//-----------------------------------------------------------------------------
// Export
//-----------------------------------------------------------------------------

TEST_F(HeightmapIo, ExportWritesThePictureAndItsLineNamedAfterTheMap) {
    struct Case {
        const char* id;
        const char* name;
        const char* file;  // without "-height.png"
    };
    // The id wins over the name; the name is used only when the id is empty. Either way capitals
    // become small letters, and the space in "Low Moor" is dropped.
    const Case cases[] = {
        {"Harbour", "Anything", "harbour"},
        {"", "Low Moor", "lowmoor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        st().doc.id = c.id;
        st().doc.name = c.name;
        const fs::path picture = exports() / (std::string(c.file) + "-height.png");
        EXPECT_EQ(game->exportHeightmap(), picture.string());

        const std::string png = heightmapFileText(picture);
        // A PNG begins with 8 signature bytes, then 4 of length and 4 of chunk type, so width is
        // at byte 16, height at 20 and bit depth at 24. The size must exceed 24 before these are
        // read.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(heightmapBigEndian(png, 16), 257u) << "one pixel per 2 m vertex across";
        EXPECT_EQ(heightmapBigEndian(png, 20), 257u);
        EXPECT_EQ(uint8_t(png[24]), 16u) << "16-bit grey";

        // Read after the export, which sets both levels for the ground it has just written.
        const float black = st().heightmapBlack, white = st().heightmapWhite;
        std::ostringstream line;
        line << "Heightmap " << c.file << "-height.png: 257 x 257 pixels, one per 2 m; black " << black << " m, white "
             << white << " m (the sea is at -1.2 m)\n";
        EXPECT_EQ(heightmapFileText(exports() / (std::string(c.file) + "-height.txt")), line.str());
        char message[256];
        // The message rounds the levels to one decimal, while the text file gives them as a stream
        // prints them, so the two are built separately.
        std::snprintf(message, sizeof(message), "Heightmap written to %s (black %.1f m, white %.1f m)",
                      picture.string().c_str(), double(black), double(white));
        EXPECT_EQ(toast(), message);
    }
    EXPECT_EQ(test::entriesOf(exports()), (std::vector<std::string>{"harbour-height.png", "harbour-height.txt",
                                                                     "lowmoor-height.png", "lowmoor-height.txt"}))
        << "no temporary file is left";
}

TEST_F(HeightmapIo, FlatGroundExportsWhiteOneCentimetreAboveBlack) {
    shapeGround([](float, float) { return 3.0f; });
    ASSERT_FALSE(game->exportHeightmap().empty());
    // Equal levels would leave no span to divide the greys over, so white is raised by 0.01 m. The
    // expected value uses the same float sum so that it can be compared exactly.
    EXPECT_EQ(st().heightmapBlack, 3.0f);
    EXPECT_EQ(st().heightmapWhite, 3.0f + 0.01f);
    EXPECT_EQ(heightmapFileText(exports() / "harbour-height.txt"),
              "Heightmap harbour-height.png: 257 x 257 pixels, one per 2 m; black 3 m, white 3.01 m (the sea is at "
              "-1.2 m)\n");
}

TEST_F(HeightmapIo, ExportThenImportGivesEveryHeightBackWithinSixteenBitRounding) {
    const std::vector<float> before = terrain().heights;
    const std::string        picture = game->exportHeightmap();
    ASSERT_FALSE(picture.empty());
    // Flattened so that the import has to bring back each height itself; ground left in place
    // would pass without it.
    shapeGround([](float, float) { return 0.0f; });

    ASSERT_TRUE(game->importHeightmap(picture, st().heightmapBlack, st().heightmapWhite));
    EXPECT_EQ(toast(), "Heightmap imported (Ctrl+Z puts the ground back)");
    // One grey step in metres: a span of 40 m gives about 0.0006 m. Rounding to the nearest grey
    // loses at most half a step, which leaves room for float error.
    const float step = (st().heightmapWhite - st().heightmapBlack) / 65535.0f;
    float worst = 0.0f;
    for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::fabs(terrain().heights[i] - before[i]));
    EXPECT_LE(worst, step) << "worst " << worst;
    // The step grows with the exported span, so the check above would also pass with levels far
    // too wide apart. This fixed limit catches that.
    EXPECT_LT(worst, 0.05f);
    if (!terrain().surfaceHeights.empty()) {
        EXPECT_EQ(terrain().surfaceHeights, terrain().heights) << "without decks the surface follows the ground";
    }
}

//-----------------------------------------------------------------------------
// Import
//-----------------------------------------------------------------------------

TEST_F(HeightmapIo, SmallPicturesAreStretchedBilinearlyOverTheWholeMap) {
    struct Case {
        const char*           what;
        int32_t               mapMetres, mapDepthMetres;
        int                   width, height;
        std::vector<uint16_t> samples;  // rows from the north
    };
    // With black at -10 m and white at 60 m, 65535 is 60 m, 32768 about 25 m and 16384 about 7.5
    // m. In the last case 21845 is a third of 65535, so the north row rises evenly while the south
    // row is all black.
    const Case cases[] = {
        {"2 x 2 on a square map", 512, 512, 2, 2, {0, 65535, 32768, 16384}},
        {"2 x 2 on a map twice as wide", 512, 256, 2, 2, {0, 65535, 32768, 16384}},
        {"4 x 2 on a square map", 256, 256, 4, 2, {0, 21845, 43690, 65535, 0, 0, 0, 0}},
    };
    const float black = -10.0f, white = 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one game and the map keeps its size between them. A 512 x 512 case is
        // not resized, so it has to come before the smaller ones. The starts are moved to spots
        // that lie inside each of the sizes used.
        if (c.mapMetres != 512 || c.mapDepthMetres != 512) {
            world().starts[0] = {20.0f, 20.0f};
            world().starts[1] = {40.0f, 40.0f};
            ASSERT_TRUE(game->resizeMap(c.mapMetres, c.mapDepthMetres, 0, 0));
        }
        const std::string path = (data.dir.path() / "ramp.png").string();
        ASSERT_TRUE(writeGrey16Png(path, c.width, c.height, c.samples));
        ASSERT_TRUE(game->importHeightmap(path, black, white));

        // Picture pixel (px, py) lies at vertex (px / (width - 1) x columns, py / (height - 1) x rows).
        const Terrain& t = terrain();
        const auto grey = [&](float fx, float fy) {
            // The left and upper pixel stop at the last but one. At the far edge fx is width - 1,
            // so x0 becomes width - 2 and tx becomes 1, which reads the last pixel and nothing
            // beyond it. This needs at least 2 pixels each way.
            const int   x0 = std::min(int(fx), c.width - 2), y0 = std::min(int(fy), c.height - 2);
            const float tx = fx - float(x0), ty = fy - float(y0);
            const auto  at = [&](int x, int y) { return float(c.samples[size_t(y * c.width + x)]) / 65535.0f; };
            const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
            const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
            return black + (top * (1 - ty) + bottom * ty) * (white - black);
        };
        // Differences are counted, so a broken import reports one number instead of a message for
        // each vertex.
        size_t wrong = 0;
        for (int32_t row = 0; row <= t.depth; row += 7)
            for (int32_t col = 0; col <= t.width; col += 5) {
                // On the 256 m map column 64 of 128 falls at 1.5 of the 4 pixels, half way between
                // 21845 and 43690: the north row is 25 m there.
                const float fx = float(col) / float(t.width) * float(c.width - 1);
                const float fy = float(row) / float(t.depth) * float(c.height - 1);
                wrong += std::fabs(t.groundVertexHeight(col, row) - grey(fx, fy)) > 0.001f;
            }
        EXPECT_EQ(wrong, 0u);
        // The picture's corners land on the map's corners: stretched, not cropped.
        EXPECT_NEAR(t.groundVertexHeight(0, 0), grey(0, 0), 0.001f);
        // Steps of 5 and 7 never land on the last column or row of these maps, so the far corners
        // need checks of their own.
        EXPECT_NEAR(t.groundVertexHeight(t.width, 0), grey(float(c.width - 1), 0), 0.001f);
        EXPECT_NEAR(t.groundVertexHeight(t.width, t.depth), grey(float(c.width - 1), float(c.height - 1)), 0.001f);
    }
}

TEST_F(HeightmapIo, RefusedPictureChangesNothing) {
    const std::string missing = (data.dir.path() / "none.png").string();
    const std::string tiny = (data.dir.path() / "tiny.png").string();
    ASSERT_TRUE(writeGrey16Png(tiny, 1, 1, {30000}));
    const std::string huge = test::writeHugeHeaderPng((data.dir.path() / "huge.png").string(), 40000);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "can't read " + missing + " as a picture"},
        {tiny, "can't import " + tiny + ": the picture is 1 x 1 pixels: too small (2 x 2 at least)"},
        // Its header alone is refused: nothing is decoded.
        {huge, "can't import " + huge + ": the picture is 40000 x 40000 pixels, more than 16384 per side"},
    };
    const std::vector<float> heights = terrain().heights;
    const size_t             undos = st().undoList.size();
    // Cleared first, so that a set flag can only come from one of the refused imports.
    st().changed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(game->importHeightmap(c.path, -10.0f, 60.0f));
        EXPECT_EQ(toast(), c.message);
        EXPECT_EQ(terrain().heights, heights);
        EXPECT_EQ(st().undoList.size(), undos) << "no snapshot";
        EXPECT_FALSE(st().changed);
    }
    // Levels that are no numbers would carry into every height.
    const std::string good = (data.dir.path() / "good.png").string();
    // The picture itself is good, so only the levels can be the reason for the refusal.
    ASSERT_TRUE(writeGrey16Png(good, 2, 2, {0, 1, 2, 3}));
    EXPECT_FALSE(game->importHeightmap(good, NAN, 60.0f));
    EXPECT_FALSE(game->importHeightmap(good, 0.0f, INFINITY));
    EXPECT_EQ(terrain().heights, heights);
    EXPECT_EQ(st().undoList.size(), undos);
}

// Black and white within the heights a map file holds, and a picture the
// import can stretch: anything else is refused with its reason, and nothing changes.
TEST_F(HeightmapIo, ImportTakesOnlyLevelsAndPicturesAMapCanHold) {
    const fs::path    folder = data.dir.path();
    const std::string good = (folder / "good.png").string();
    ASSERT_TRUE(writeGrey16Png(good, 2, 2, {0, 65535, 32768, 16384}));
    const std::string tiny = (folder / "tiny.png").string();
    ASSERT_TRUE(writeGrey16Png(tiny, 1, 1, {30000}));
    const std::string thin = (folder / "thin.png").string();
    // Enough rows but a single column: both sides need 2 pixels, since stretching works between
    // neighbours.
    ASSERT_TRUE(writeGrey16Png(thin, 1, 5, {1, 2, 3, 4, 5}));
    // Headers that claim huge pictures: nothing of them is decoded or allocated.
    const std::string over = test::writeHugeHeaderPng((folder / "over.png").string(), 16385);
    const std::string huge = test::writeHugeHeaderPng((folder / "huge.png").string(), 40000);
    // Takes the two levels as the message prints them, such as "nan and 60" or "-3e+38 and 3e+38".
    const auto levels = [](const char* given) {
        return std::string("Black and white need heights within -10000..10000 m, not ") + given;
    };
    struct Case {
        std::string path;
        float       black, white;
        std::string toast;  // the status line; the import took the picture when it says so
    };
    const std::string imported = "Heightmap imported (Ctrl+Z puts the ground back)";
    // The limits themselves are taken, and values just past them, -10000.5 and 10001, are not.
    // With -3e38 and 3e38 each level is finite, but their difference of 6e38 is more than a float
    // can hold.
    const Case cases[] = {
        {good, -10.0f, 60.0f, imported},
        {good, -10000.0f, 10000.0f, imported},  // the widest a map file holds
        {good, 60.0f, -10.0f, imported},        // white below black: upside down
        {good, NAN, 60.0f, levels("nan and 60")},
        {good, 0.0f, INFINITY, levels("0 and inf")},
        {good, -INFINITY, 0.0f, levels("-inf and 0")},
        {good, -3.0e38f, 3.0e38f, levels("-3e+38 and 3e+38")},  // their span overflows
        {good, -1.0e9f, 1.0e9f, levels("-1e+09 and 1e+09")},
        {good, -10000.5f, 0.0f, levels("-10000.5 and 0")},
        {good, 0.0f, 10001.0f, levels("0 and 10001")},
        {tiny, -10.0f, 60.0f, "can't import " + tiny + ": the picture is 1 x 1 pixels: too small (2 x 2 at least)"},
        {thin, -10.0f, 60.0f, "can't import " + thin + ": the picture is 1 x 5 pixels: too small (2 x 2 at least)"},
        {over, -10.0f, 60.0f, "can't import " + over + ": the picture is 16385 x 16385 pixels, more than 16384 per side"},
        {huge, -10.0f, 60.0f, "can't import " + huge + ": the picture is 40000 x 40000 pixels, more than 16384 per side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.black) + " " + std::to_string(c.white));
        // Taken anew for each case, because the accepted imports change the ground and add to the
        // undo list.
        const std::vector<float> heights = terrain().heights;
        const size_t             undos = st().undoList.size();
        st().changed = false;
        // The expected message also decides the expected result, so a case can't ask for a refusal
        // and the success text at once.
        const bool taken = c.toast == imported;
        EXPECT_EQ(game->importHeightmap(c.path, c.black, c.white), taken);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(st().undoList.size(), undos + (taken ? 1 : 0));
        EXPECT_EQ(st().changed, taken);
        if (!taken) {
            EXPECT_EQ(terrain().heights, heights);
            continue;
        }
        // White may be below black, as in the upside-down case, so the bounds are sorted first.
        const float lowest = std::min(c.black, c.white), highest = std::max(c.black, c.white);
        size_t outside = 0;
        // Written as a negated range because a NaN fails both comparisons; testing for h < lowest
        // or h > highest would let it through.
        for (const float h : terrain().heights) outside += !(h >= lowest && h <= highest);
        EXPECT_EQ(outside, 0u) << "every height finite and between black and white";
    }
}

TEST_F(HeightmapIo, ImportKeepsDecksAndUndoesByteForByte) {
    const std::string path = (data.dir.path() / "hill.png").string();
    ASSERT_TRUE(writeGrey16Png(path, 2, 2, {0, 65535, 65535, 0}));
    Terrain& t = terrain();
    // The deck's 42 m is well above the picture's highest 20 m, so a surface overwritten by the
    // import could not match it by chance.
    const size_t deck = size_t(t.vertexIndex(100, 100));
    t.deckMask[deck] = 1;
    t.surfaceHeights[deck] = 42.0f;
    ASSERT_TRUE(game->importHeightmap(path, 0.0f, 20.0f));
    EXPECT_EQ(terrain().surfaceHeights[deck], 42.0f) << "the deck keeps its level";
    const size_t open = size_t(terrain().vertexIndex(10, 200));
    EXPECT_EQ(terrain().surfaceHeights[open], terrain().heights[open]);

    // Other levels than in the first import, so that the edit really moves the ground. The same
    // picture with 0 and 20 again would leave nothing to undo.
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "undo",
                                        [&] { game->importHeightmap(path, -5.0f, 30.0f); }));
}

//-----------------------------------------------------------------------------
// A failing export
//-----------------------------------------------------------------------------

TEST_F(HeightmapIo, FailedPictureLeavesTheEarlierPairAndNoTemporaryFile) {
    ASSERT_FALSE(game->exportHeightmap().empty());
    const auto earlier = test::folderBytes(exports());
    const float black = st().heightmapBlack, white = st().heightmapWhite;
    // The new ground has other heights than the exported one, so files or levels replaced by the
    // failed export would differ from the earlier ones.
    shapeGround([](float x, float) { return x * 0.1f; });

    // A folder where the picture's temporary file would go.
    fs::create_directories(exports() / "harbour-height.png.tmp");
    EXPECT_EQ(game->exportHeightmap(), "");
    EXPECT_EQ(toast(), "The heightmap couldn't be written");
    EXPECT_EQ(test::folderBytes(exports()), earlier) << "the earlier pair byte for byte";
    // The blocking folder is listed here, while the byte comparison above still matches the state
    // before it was made.
    EXPECT_EQ(test::entriesOf(exports()),
              (std::vector<std::string>{"harbour-height.png", "harbour-height.png.tmp", "harbour-height.txt"}));
    EXPECT_TRUE(fs::is_directory(exports() / "harbour-height.png.tmp")) << "a folder that is not ours stays";
    // The levels must go on describing the picture still on disk, or importing it with them would
    // give wrong heights.
    EXPECT_EQ(st().heightmapBlack, black);
    EXPECT_EQ(st().heightmapWhite, white);

    // An exports folder that can't be made fails the same way.
    fs::remove_all(exports());
    // The folder has to be removed first, as a file can't be opened in its place. The unnamed
    // stream closes at the end of the statement, so the file is there before the export runs.
    std::ofstream(exports()) << "a file in the way";
    EXPECT_EQ(game->exportHeightmap(), "");
    EXPECT_EQ(toast(), "The heightmap couldn't be written");
}

TEST_F(HeightmapIo, FailedTextIsReportedAndTheStaleOneRemoved) {
    ASSERT_FALSE(game->exportHeightmap().empty());
    const std::string earlierPicture = heightmapFileText(exports() / "harbour-height.png");
    shapeGround([](float x, float) { return x * 0.1f; });

    // Only the text file's temporary name is blocked, so the picture is written before the export
    // meets the failure.
    fs::create_directories(exports() / "harbour-height.txt.tmp");
    const std::string picture = game->exportHeightmap();
    EXPECT_EQ(picture, (exports() / "harbour-height.png").string()) << "the picture itself was written";
    EXPECT_NE(heightmapFileText(picture), earlierPicture);
    // The old line gives the levels of the earlier ground; importing the new picture with them
    // would scale each height wrongly.
    EXPECT_FALSE(fs::exists(exports() / "harbour-height.txt")) << "no older line naming other heights";
    char message[256];
    std::snprintf(message, sizeof(message), "Heightmap written to %s, but not its .txt (black %.1f m, white %.1f m)",
                  picture.c_str(), double(st().heightmapBlack), double(st().heightmapWhite));
    EXPECT_EQ(toast(), message);
    // The new picture and the blocking folder are all that remain; the picture's own temporary
    // file is gone.
    EXPECT_EQ(test::entriesOf(exports()),
              (std::vector<std::string>{"harbour-height.png", "harbour-height.txt.tmp"}));
}

}  // namespace
}  // namespace bkn
