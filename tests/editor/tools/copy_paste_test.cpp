#include "editor_fixture.h"
#include "pick_world.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr float kCopyQuarter = 1.5707964f;

// A new 256 m map (128 cells a side) at flat ground, without roads, rivers or lakes.
class CopyPaste : public test::EditorMapTest {
protected:

    void SetUp() override {
        MapDef doc = game->captureEditorDoc();
        doc.roadPaths.clear();
        doc.rivers.clear();
        doc.lakes.clear();
        doc.fields.clear();
        doc.farms.clear();
        doc.decor.clear();
        doc.units.clear();
        doc.caches.clear();
        doc.border = false;
        load(doc, [](int32_t, int32_t) { return 3.0f; });
    }
    // Rebuilds the world from doc with the ground the function gives per vertex (column, row) and empty paint.
    void load(MapDef doc, const std::function<float(int32_t, int32_t)>& height) {
        const int32_t columns = doc.gridColumns(), rows = doc.gridRows();
        doc.heights.assign(size_t(columns) * size_t(rows), 0.0f);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) doc.heights[size_t(r * columns + c)] = height(c, r);
        for (std::vector<uint32_t>* layer : {&doc.paint1, &doc.paint2, &doc.paint3})
            layer->assign(doc.heights.size(), 0u);
        game->loadEditorDoc(doc);
    }
    // A clipboard of w x d cells at the height the function gives per vertex (none: no heights),
    // painted full in the first layer.
    void clipboard(int32_t w, int32_t d, const std::function<float(int32_t, int32_t)>& height = nullptr) {
        MapDef copy;
        copy.id = copy.name = "Copy";
        copy.widthCells = w;
        copy.depthCells = d;
        copy.border = false;
        const size_t vertices = size_t(w + 1) * size_t(d + 1);
        if (height)
            for (int32_t r = 0; r <= d; ++r)
                for (int32_t c = 0; c <= w; ++c) copy.heights.push_back(height(c, r));
        copy.paint1.assign(vertices, 0xFFFFFFFFu);
        st().copy = copy;
        st().hasCopy = true;
    }
    float docHeight(const MapDef& doc, int32_t c, int32_t r) { return doc.heights[size_t(r * doc.gridColumns() + c)]; }
    const std::string& toast() { return game->toastText; }
};

// The vertex box of the non-zero paint of the first layer: low x, low z, high x, high z.
std::array<int32_t, 4> copyPaintedBox(const MapDef& doc) {
    std::array<int32_t, 4> box = {1 << 30, 1 << 30, -1, -1};
    for (int32_t r = 0; r < doc.gridRows(); ++r)
        for (int32_t c = 0; c < doc.gridColumns(); ++c) {
            if (doc.paint1[size_t(r * doc.gridColumns() + c)] == 0u) continue;
            box = {std::min(box[0], c), std::min(box[1], r), std::max(box[2], c), std::max(box[3], r)};
        }
    return box;
}

// The cache a test puts on its copy, told apart by its amount.
bool isCopyMarkedCache(const MapCache& cache) { return cache.amount == 4321; }

//-----------------------------------------------------------------------------
// Copy
//-----------------------------------------------------------------------------

TEST_F(CopyPaste, BoxBecomesEvenSpansOfFourCellsOrMore) {
    struct Case {
        glm::vec2 from, to;
        bool      copied;
        int32_t   width, depth;  // cells of the clipboard
    };
    const Case cases[] = {
        {{10, 10}, {24, 20}, true, 8, 6},     // 7 x 5 cells grow by one each
        {{24, 20}, {10, 10}, true, 8, 6},     // either corner first
        {{242, 10}, {256, 20}, true, 6, 6},   // at the east edge the odd span shrinks
        {{-50, -40}, {9, 9}, true, 6, 6},     // clamped to the map first: 0..5 grows to 6
        {{10, 10}, {16, 40}, false, 0, 0},    // three cells across
        {{10, 10}, {40, 15.9f}, false, 0, 0}, // rows 5 to 8 along z: three cells
        {{NAN, 10}, {40, 40}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A clipboard of its own, which a failed copy keeps.
        clipboard(10, 12);
        st().pasteTurns = 7;
        EXPECT_EQ(game->copyBox(c.from, c.to), c.copied) << c.from.x << " " << c.to.x;
        const int32_t width = c.copied ? c.width : 10, depth = c.copied ? c.depth : 12;
        EXPECT_EQ(st().copy.widthCells, width) << c.from.x << " " << c.to.x;
        EXPECT_EQ(st().copy.depthCells, depth) << c.from.x << " " << c.to.x;
        EXPECT_EQ(st().pasteTurns, c.copied ? 0 : 7);
        EXPECT_TRUE(st().hasCopy);
    }
}

TEST_F(CopyPaste, CopyHoldsTheGroundBlockAndANewHeader) {
    st().doc.seed = 77;
    st().doc.sky = "Storm";
    load(game->captureEditorDoc(), [](int32_t c, int32_t r) { return float(c) + 0.001f * float(r); });
    ASSERT_TRUE(game->copyRegion({10, 20}, {18, 24}));
    const MapDef& copy = st().copy;
    EXPECT_EQ(copy.id, "Copy");
    EXPECT_EQ(copy.name, "Copy");
    EXPECT_EQ(copy.widthCells, 8);
    EXPECT_EQ(copy.depthCells, 4);
    EXPECT_FALSE(copy.border);
    EXPECT_EQ(copy.seed, MapDef{}.seed);
    EXPECT_EQ(copy.sky, "");
    EXPECT_TRUE(copy.starts.empty());
    const MapDef now = game->captureEditorDoc();
    ASSERT_EQ(copy.heights.size(), 9u * 5u);
    ASSERT_EQ(copy.paint1.size(), 9u * 5u);
    size_t wrong = 0;
    for (int32_t r = 0; r <= 4; ++r)
        for (int32_t c = 0; c <= 8; ++c) wrong += copy.heights[size_t(r * 9 + c)] != docHeight(now, 10 + c, 20 + r);
    EXPECT_EQ(wrong, 0u);
    // A box reaching off the grid copies nothing.
    EXPECT_FALSE(game->copyRegion({120, 120}, {130, 128}));
    EXPECT_EQ(st().copy.widthCells, 8);
}

TEST_F(CopyPaste, CopyTakesWhatIsInsideAndWholeShapesOnly) {
    MapDef doc = game->captureEditorDoc();
    RoadPath inside;
    inside.points = {{45, 45}, {70, 45}};
    RoadPath crossing;
    crossing.points = {{45, 50}, {90, 50}};  // its end is off the box
    doc.roadPaths = {inside, crossing};
    MapField field;
    field.crop = "Wheat";
    field.x = 60;
    field.z = 60;
    field.halfLength = 25;  // its corners reach off the box
    field.cut[0] = 50;
    field.cut[1] = 52;
    field.cut[2] = 70;
    field.cut[3] = 72;
    MapField outside = field;
    outside.x = 100;
    doc.fields = {field, outside};
    doc.units = {{.player = 1, .id = "Scout", .x = 50, .z = 50, .tag = "Alpha"},
                 {.player = 0, .id = "Scout", .x = 20, .z = 50}};
    doc.decor = {{.id = "HQ", .x = 40, .z = 40, .tag = "Gate"}, {.id = "HQ", .x = 81, .z = 40}};
    doc.lakes = {{55, 55, 1.5f}};
    doc.caches.push_back({80, 80, 4321});  // on the box's far corner: inside
    load(doc, [](int32_t, int32_t) { return 3.0f; });

    ASSERT_TRUE(game->copyRegion({20, 20}, {40, 40}));  // 40..80 m
    const MapDef& copy = st().copy;
    ASSERT_EQ(copy.roadPaths.size(), 1u);
    EXPECT_EQ(copy.roadPaths[0].points, (std::vector<MapPoint>{{5, 5}, {30, 5}}));
    ASSERT_EQ(copy.fields.size(), 1u);
    EXPECT_EQ(copy.fields[0].x, 20.0f);
    EXPECT_EQ(copy.fields[0].halfLength, 25.0f);
    EXPECT_EQ((std::vector<float>(copy.fields[0].cut, copy.fields[0].cut + 4)), (std::vector<float>{10, 12, 30, 32}));
    ASSERT_EQ(copy.units.size(), 1u);
    EXPECT_EQ(copy.units[0].tag, "");
    EXPECT_EQ(copy.units[0].player, 1);
    EXPECT_EQ(copy.units[0].x, 10.0f);
    ASSERT_EQ(copy.decor.size(), 1u);
    EXPECT_EQ(copy.decor[0].tag, "");
    ASSERT_EQ(copy.lakes.size(), 1u);
    EXPECT_EQ(copy.lakes[0].level, 1.5f);
    ASSERT_EQ(copy.caches.size(), 1u);
    EXPECT_EQ(copy.caches[0].amount, 4321);
    EXPECT_EQ(copy.caches[0].x, 40.0f);
}

//-----------------------------------------------------------------------------
// Paste
//-----------------------------------------------------------------------------

TEST_F(CopyPaste, FootprintTurnsAndStaysOnTheMap) {
    struct Case {
        glm::vec2              at;
        int32_t                turns;
        std::array<int32_t, 4> painted;  // the footprint less its unpainted rim
    };
    // A 64 x 40 m copy: 32 x 20 cells.
    const Case cases[] = {
        {{128, 128}, 0, {49, 55, 79, 73}},    // corner (48, 54)
        {{128, 128}, 1, {55, 49, 73, 79}},    // 40 x 64 m, corner (54, 48)
        {{128, 128}, 5, {55, 49, 73, 79}},    // five turns are one
        {{128, 128}, -3, {55, 49, 73, 79}},   // so are minus three
        {{250, 5}, 0, {97, 1, 127, 19}},      // pushed inside at the north-east corner
        {{-1000, 500}, 2, {1, 109, 31, 127}}, // and at the south-west
    };
    const MapDef before = game->captureEditorDoc();
    for (const Case& c : cases) {
        game->loadEditorDoc(before);
        clipboard(32, 20);
        ASSERT_TRUE(game->editorPasteRegion(c.at, c.turns));
        EXPECT_EQ(copyPaintedBox(game->captureEditorDoc()), c.painted) << c.at.x << " turns " << c.turns;
    }
}

TEST_F(CopyPaste, RefusedPasteChangesNothingAndTakesNoSnapshot) {
    const MapDef before = game->captureEditorDoc();
    // Nothing copied: no message either.
    game->toastText = "";
    EXPECT_FALSE(game->editorPasteRegion({128, 128}, 0));
    EXPECT_EQ(toast(), "");
    // 280 x 40 m on a 256 m map, either way round.
    for (const int32_t turns : {0, 1}) {
        clipboard(140, 20);
        EXPECT_FALSE(game->editorPasteRegion({128, 128}, turns));
        EXPECT_EQ(toast(), "The copy is bigger than this map");
    }
    EXPECT_TRUE(st().undoList.empty());
    EXPECT_EQ(game->captureEditorDoc().paint1, before.paint1);
}

TEST_F(CopyPaste, PastedGroundMeetsTheGroundAround) {
    // Ground at 3 m; the copy stands at 10 m at its edge.
    struct Case {
        const char*                           name;
        std::function<float(int32_t, int32_t)> copyHeight;
        std::function<float(int32_t)>          expected;  // by cells from the footprint's edge
    };
    const auto edgeCells = [](int32_t c, int32_t r) { return std::min({c, 20 - c, r, 20 - r}); };
    const Case cases[] = {
        {"flat", [](int32_t, int32_t) { return 10.0f; }, [](int32_t) { return 3.0f; }},
        // A hill rising a metre a cell from its edge keeps its shape from 6 m in and fades outside.
        {"hill", [&](int32_t c, int32_t r) { return 10.0f + float(edgeCells(c, r)); },
         [](int32_t e) {
             const float s = std::clamp(2.0f * float(e) / 6.0f, 0.0f, 1.0f);
             const float p = s * s * (3.0f - 2.0f * s);
             return 3.0f + p * float(e);
         }},
    };
    const MapDef before = game->captureEditorDoc();
    for (const Case& c : cases) {
        game->loadEditorDoc(before);
        clipboard(20, 20, c.copyHeight);
        ASSERT_TRUE(game->editorPasteRegion({128, 128}, 1));  // corner (54, 54)
        const MapDef doc = game->captureEditorDoc();
        for (int32_t r = 0; r <= 20; ++r)
            for (int32_t x = 0; x <= 20; ++x)
                ASSERT_NEAR(docHeight(doc, 54 + x, 54 + r), c.expected(edgeCells(x, r)), 1e-4)
                    << c.name << " " << x << " " << r;
        EXPECT_EQ(docHeight(doc, 53, 60), 3.0f) << c.name << ": outside the footprint";
    }
    // A copy without heights leaves the ground and still paints.
    game->loadEditorDoc(before);
    clipboard(20, 20);
    ASSERT_TRUE(game->editorPasteRegion({128, 128}, 0));
    const MapDef doc = game->captureEditorDoc();
    EXPECT_EQ(doc.heights, before.heights);
    EXPECT_NE(doc.paint1, before.paint1);
}

TEST_F(CopyPaste, PastedThingsTurnMoveAndRiseWithTheGround) {
    // 64 x 40 m at 10 m onto 3 m: everything sinks 7 m. One turn at (128, 128): corner (108, 96) m.
    clipboard(32, 20, [](int32_t, int32_t) { return 10.0f; });
    MapDef& copy = st().copy;
    copy.caches = {{2, 4, 4321}};
    copy.units = {{.player = 5, .id = "Scout", .x = 10, .z = 10},
                  {.player = -1, .id = "Scout", .x = 12, .z = 10},
                  {.player = 1, .id = "Scout", .x = 14, .z = 10}};
    MapField field;
    field.crop = "Wheat";
    field.x = 20;
    field.z = 20;
    field.cut[0] = 12;
    field.cut[1] = 14;
    field.cut[2] = 28;
    field.cut[3] = 26;
    copy.fields = {field};
    copy.lakes = {{30, 30, 9.5f}};
    copy.rivers = {{.width = 6, .points = {{4, 2.0f, 10}, {60, 0.0f, 10}}}};
    const size_t startCount = game->captureEditorDoc().starts.size();
    ASSERT_LE(startCount, 5u) << "seat 5 must lie beyond the starts";

    ASSERT_TRUE(game->editorPasteRegion({128, 128}, 1));
    EXPECT_EQ(toast(), "Pasted (Ctrl+Z takes it away)");
    EXPECT_TRUE(st().changed);
    EXPECT_TRUE(st().hasCopy) << "a paste keeps the copy";
    const MapDef doc = game->captureEditorDoc();
    const auto cache = std::find_if(doc.caches.begin(), doc.caches.end(), isCopyMarkedCache);
    ASSERT_NE(cache, doc.caches.end());
    EXPECT_EQ(cache->x, 108.0f + 36.0f);
    EXPECT_EQ(cache->z, 96.0f + 2.0f);
    ASSERT_EQ(doc.units.size(), 3u);
    std::vector<int32_t> seats;
    for (const MapUnit& u : doc.units) seats.push_back(u.player);
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<int32_t>{-1, 0, 1})) << "seat 5 becomes 0, the hostile stays";
    for (const MapUnit& u : doc.units) EXPECT_NEAR(std::remainder(u.heading + kCopyQuarter, 6.2831853f), 0.0, 1e-5);
    ASSERT_EQ(doc.fields.size(), 1u);
    EXPECT_EQ(doc.fields[0].x, 108.0f + 20.0f);
    EXPECT_EQ(doc.fields[0].z, 96.0f + 20.0f);
    EXPECT_FLOAT_EQ(doc.fields[0].angle, kCopyQuarter);
    EXPECT_EQ((std::vector<float>(doc.fields[0].cut, doc.fields[0].cut + 4)),
              (std::vector<float>{108 + 14, 96 + 12, 108 + 26, 96 + 28}));
    ASSERT_EQ(doc.lakes.size(), 1u);
    EXPECT_FLOAT_EQ(doc.lakes[0].level, 2.5f);
    ASSERT_EQ(doc.rivers.size(), 1u);
    for (const RiverPoint& p : doc.rivers[0].points) EXPECT_GE(p.level, -1.2f);
}

TEST_F(CopyPaste, GroundAndThingsTurnTogether) {
    // A 24 x 16 m copy whose every vertex has a height of its own, and a cache on vertex (3, 2).
    const auto copyHeight = [](int32_t c, int32_t r) { return 10.0f + float(c) + 0.125f * float(r); };
    struct Case {
        int32_t turns;
        // The copy's vertex under footprint vertex (x, z) of a Pw x Pd footprint.
        glm::ivec2 (*source)(int32_t x, int32_t z, int32_t pw, int32_t pd);
    };
    const Case cases[] = {
        {0, [](int32_t x, int32_t z, int32_t, int32_t) { return glm::ivec2(x, z); }},
        {1, [](int32_t x, int32_t z, int32_t pw, int32_t) { return glm::ivec2(z, pw - x); }},
        {2, [](int32_t x, int32_t z, int32_t pw, int32_t pd) { return glm::ivec2(pw - x, pd - z); }},
        {3, [](int32_t x, int32_t z, int32_t, int32_t pd) { return glm::ivec2(pd - z, x); }},
    };
    const MapDef before = game->captureEditorDoc();
    for (const Case& c : cases) {
        game->loadEditorDoc(before);
        clipboard(12, 8, copyHeight);
        st().copy.caches = {{6, 4, 4321}};
        ASSERT_TRUE(game->editorPasteRegion({128, 128}, c.turns));
        const MapDef  doc = game->captureEditorDoc();
        const int32_t pw = c.turns % 2 ? 8 : 12, pd = c.turns % 2 ? 12 : 8;
        const int32_t ox = (128 - pw) / 2, oz = (128 - pd) / 2;
        // From 6 m in, the ground is the copy's raised or lowered by one amount.
        const float rise = docHeight(doc, ox + 3, oz + 3) - [&] {
            const glm::ivec2 s = c.source(3, 3, pw, pd);
            return copyHeight(s.x, s.y);
        }();
        for (int32_t z = 3; z <= pd - 3; ++z)
            for (int32_t x = 3; x <= pw - 3; ++x) {
                const glm::ivec2 s = c.source(x, z, pw, pd);
                ASSERT_NEAR(docHeight(doc, ox + x, oz + z) - copyHeight(s.x, s.y), rise, 1e-4)
                    << "turns " << c.turns << " at " << x << " " << z;
            }
        // The cache stands on the footprint vertex whose source is (3, 2).
        const auto cache = std::find_if(doc.caches.begin(), doc.caches.end(), isCopyMarkedCache);
        ASSERT_NE(cache, doc.caches.end());
        const int32_t fx = int32_t(std::lround(cache->x / 2.0f)) - ox, fz = int32_t(std::lround(cache->z / 2.0f)) - oz;
        EXPECT_EQ(c.source(fx, fz, pw, pd), glm::ivec2(3, 2)) << "turns " << c.turns;
    }
}

TEST_F(CopyPaste, PasteUndoesByteForByte) {
    clipboard(20, 16, [](int32_t c, int32_t) { return 5.0f + 0.5f * float(c); });
    st().copy.caches = {{6, 6, 5000}};
    EXPECT_TRUE(test::undoRestoresBytes(*game, data.dir.path() / "paste", [&] {
        EXPECT_TRUE(game->editorPasteRegion({60, 70}, 3));
    }));
}

TEST_F(CopyPaste, CopiedRegionPastesBackOntoItself) {
    load(game->captureEditorDoc(), [](int32_t c, int32_t r) { return 3.0f + 0.1f * float(c) + 0.05f * float(r); });
    const MapDef before = game->captureEditorDoc();
    ASSERT_TRUE(game->copyBox({40, 40}, {80, 72}));  // 20 x 16 cells at (20, 20)
    ASSERT_TRUE(game->editorPasteRegion({60, 56}, 0));
    const MapDef after = game->captureEditorDoc();
    for (size_t i = 0; i < after.heights.size(); ++i)
        ASSERT_NEAR(after.heights[i], before.heights[i], 1e-4) << i;
}

//-----------------------------------------------------------------------------
// The tool's gesture
//-----------------------------------------------------------------------------

TEST_F(CopyPaste, DragCopiesAndAShortDragPastes) {
    test::InputDriver input(*game);
    st().tool = EditorTool::CopyPaste;
    input.key(SDL_SCANCODE_SPACE);
    EXPECT_EQ(st().pasteTurns, 1);

    // A short drag with nothing copied does nothing.
    input.press({100, 100});
    input.release({104, 104});
    EXPECT_FALSE(st().hasCopy);
    EXPECT_TRUE(st().undoList.empty());

    input.press({20, 20});
    EXPECT_TRUE(st().copyBoxDragging);
    EXPECT_EQ(st().copyBoxFrom, glm::vec2(20, 20));
    input.release({40, 34});
    EXPECT_FALSE(st().copyBoxDragging);
    ASSERT_TRUE(st().hasCopy);
    EXPECT_EQ(toast(), "Copied: click to paste it, Space turns it");
    EXPECT_EQ(st().copy.widthCells, 10);
    EXPECT_EQ(st().copy.depthCells, 8);
    EXPECT_EQ(st().pasteTurns, 0);

    // Exactly 8 m is still a click: it pastes at the release point.
    input.press({100, 100});
    input.release({108, 100});
    EXPECT_EQ(toast(), "Pasted (Ctrl+Z takes it away)");
    EXPECT_EQ(st().undoList.size(), 1u);
    EXPECT_EQ(st().copy.widthCells, 10) << "the copy stays";

    // Let go off the ground: neither.
    input.press({100, 100});
    input.ground.reset();
    game->input.mouseHeld[SDL_BUTTON_LEFT] = 0;
    game->input.mouseReleased[SDL_BUTTON_LEFT] = 1;
    input.frame();
    EXPECT_FALSE(st().copyBoxDragging);
    EXPECT_EQ(st().undoList.size(), 1u);
}

}  // namespace
}  // namespace bkn
