/*
 * Checks the wording of road kinds and the Inspector's road section: which rows and buttons a road
 * gets, and what each edit does to the road and its bridge spans. The window tests lay a straight
 * road on shaped ground, pick it and work the widgets by ImGui id in real frames. Results are read
 * from the road, the undo list, the camera or the frame's logged text. The section is always drawn
 * for road 0, so a test needing another road clears the list first. Most edits run through
 * undoes(), which also checks that undo restores the saved map.
 */
#include "editor/panels/road_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/panels/panel_frame.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

//-----------------------------------------------------------------------------
// Road words
//-----------------------------------------------------------------------------

TEST(RoadKindLabel, NamesTheRowOfKindAndLanesElseTheKeyword) {
    struct Case {
        RoadKind    kind;
        int32_t     lanes;
        const char* label;
    };
    // Some rows fit a kind with any lane count, as Country shows with 0 and 3. Others need the
    // exact count: OneWay has a row for 2 lanes but none for 0 or 4, so there the bare keyword
    // comes back. A label is therefore always returned, even for lanes no row offers.
    const Case cases[] = {
        {RoadKind::Country, 0, "Country road"},
        {RoadKind::Country, 3, "Country road"},
        {RoadKind::Track, 2, "Dirt track"},
        {RoadKind::Street, 1, "Town street"},
        {RoadKind::OneWay, 0, "OneWay"},
        {RoadKind::OneWay, 2, "One-way, 2 lanes"},
        {RoadKind::OneWay, 4, "OneWay"},
        {RoadKind::Dual, 0, "Dual"},
        {RoadKind::Dual, 3, "Dual carriageway, 3 lanes"},
        {RoadKind::Roundabout, 1, "Roundabout (centre, then edge)"},
        {RoadKind::Roundabout, 2, "Roundabout"},
        {RoadKind::Rail, 0, "Single track"},
        {RoadKind::RailElectric, 2, "Electrified double track"},
    };
    for (const Case& c : cases) {
        RoadPath road;
        road.kind = c.kind;
        road.lanes = c.lanes;
        EXPECT_EQ(roadKindLabel(road), c.label) << int(c.kind) << " lanes " << c.lanes;
    }
}

//-----------------------------------------------------------------------------
// The section in a window of its own
//-----------------------------------------------------------------------------

class InspectorRoad : public PanelFrameTest {
protected:
    // The roads of the test map go, so that the road a test adds gets index 0, the one drawPanel()
    // shows. Flat ground at 5 m gives the deck heights a known level to stand on.
    void SetUp() override {
        PanelFrameTest::SetUp();
        world().roads.clear();
        shapeRoadGround([](float, float) { return 5.0f; });
    }
    // Two kinds of street light, so that a test can choose the second one. The combo shows the
    // Name, while the road stores the section's own name: "Lanterns" on screen, "Lantern" in the
    // road.
    void writeData(const test::EditorData& d) override {
        d.dir.write("data/models.ini", "[Model HQ]\n[Model Lamp]\n");
        d.dir.write("data/prefabs.ini",
                    "[StreetLight Town]\nName = Town street lamps\nModel = Lamp\n"
                    "[StreetLight Lantern]\nName = Lanterns\nModel = Lamp\nSpacing = 20\n");
    }
    void drawPanel() override {
        ImGui::Begin("Inspector");
        ImGui::PushItemWidth(-90.0f);
        app->inspectRoad(0);
        ImGui::PopItemWidth();
        ImGui::End();
    }

    // Every vertex at the height the function gives; water levels rebuilt.
    void shapeRoadGround(const std::function<float(float, float)>& height) {
        // Heights belong to vertices, one more each way than there are cells, hence the <= in both
        // loops. The heights derived from them must follow: the surface is copied, old bridge
        // decks are cleared from the mask, and the water levels are worked out again last, from
        // the finished ground.
        Terrain& t = world().terrain;
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col)
                t.heights[size_t(t.vertexIndex(col, row))] = height(float(col) * t.cellSize, float(row) * t.cellSize);
        t.surfaceHeights = t.heights;
        t.deckMask.assign(t.heights.size(), 0);
        t.rebuildWaterLevels(world().rivers, world().lakes);
    }
    // A straight road along z = 128 from x = 20, picked.
    RoadPath& addRoad(RoadKind kind, float length, std::vector<SpanProfile> spans = {}, int32_t lanes = 0) {
        // The road starts at x = 20, so a distance d along it lies at x = 20 + d. The spans are
        // taken as given, without the road builder touching them. The returned reference points
        // into the roads vector and must not be kept across an edit or undo that may replace its
        // contents; road() looks it up afresh.
        RoadPath road;
        road.kind = kind;
        road.lanes = lanes;
        road.points = {{20.0f, 128.0f}, {20.0f + length, 128.0f}};
        road.spans = std::move(spans);
        world().roads.push_back(road);
        pick(PickKind::Road, 0);
        return world().roads[0];
    }
    RoadPath& road() { return world().roads[0]; }

    // Items of span i stand under its number.
    ImGuiID spanItem(int32_t span, const char* label) {
        // PushID(int) hashes the bytes of the number with the window's id as seed, so equal labels
        // such as "Remove" get a different id in each span.
        return ImHashStr(label, 0, ImHashData(&span, sizeof(span), panelWindow()->ID));
    }
    // The text part of a drag's k-th number.
    ImGuiID spanDragPart(int32_t span, const char* label, int32_t part) {
        // A drag with several numbers pushes its label, then the index of the number, and draws
        // each field with an empty label. Hashing in the same order gives the id of one number:
        // part 0 is the first, part 1 the second.
        const ImGuiID drag = spanItem(span, label);
        return ImHashStr("", 0, ImHashData(&part, sizeof(part), drag));
    }
    bool clickSpanItem(int32_t span, const char* label) {
        frame();
        return clickIn(panelWindow()->Rect(), spanItem(span, label));
    }
    // Ctrl+click turns a drag into a text field.
    void typeIntoDrag(int32_t span, const char* label, int32_t part, const char* text) {
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
        typeInto(spanDragPart(span, label, part), text);
    }
    // What the section shows after a marker, up to the end of the frame.
    std::string textAfter(const std::string& marker) {
        // Takes the first place the marker stands. A missing marker gives an empty string, in
        // which every search fails, so a check that some word is absent would pass; such a check
        // needs a companion that proves the marker was there.
        const size_t at = frameText.find(marker);
        return at == std::string::npos ? std::string() : frameText.substr(at + marker.size());
    }

    ::testing::AssertionResult undoes(const std::function<void()>& operate) {
        return test::undoRestoresBytes(app->game, data.dir.path() / "scratch", operate);
    }
};

// A span as drawn by hand: extended keeps its default, so from and to are themselves the drawn
// ends.
SpanProfile drawnSpan(float from, float to, float deckFrom, float deckTo) {
    SpanProfile span;
    span.from = from;
    span.to = to;
    span.deckFrom = deckFrom;
    span.deckTo = deckTo;
    return span;
}

// Once the road builder has widened a span, from and to hold the widened ends and the authored
// fields the drawn ones. Otherwise only from and to count.
float drawnFrom(const SpanProfile& span) { return span.extended ? span.authoredFrom : span.from; }
float drawnTo(const SpanProfile& span) { return span.extended ? span.authoredTo : span.to; }

// ---- What is shown

TEST_F(InspectorRoad, KindComboOffersRailwaysToRailwaysAndNeverARoundabout) {
    struct Case {
        RoadKind                 kind;
        int32_t                  lanes;
        std::vector<const char*> offered;
        std::vector<const char*> missing;
    };
    const Case cases[] = {
        {RoadKind::RailDouble, 0, {"Single track", "Double track", "Electrified double track"},
         {"Country road", "Town street", "Roundabout"}},
        {RoadKind::Country, 0, {"Country road", "Dirt track", "One-way, 3 lanes", "Dual carriageway, 3 lanes"},
         {"Roundabout (centre, then edge)", "Single track"}},
        {RoadKind::Roundabout, 1, {"Country road", "Dual carriageway"}, {"Single track"}},
    };
    for (const Case& c : cases) {
        world().roads.clear();
        addRoad(c.kind, 100.0f, {}, c.lanes);
        ASSERT_TRUE(openCombo("Kind")) << int(c.kind);
        // The log puts a combo's preview before its label, so the text after "Kind" leaves out the
        // road's own kind. Without the cut, the preview could stand in for an entry that the list
        // does not offer.
        const std::string popup = textAfter("Kind");
        for (const char* label : c.offered) EXPECT_NE(popup.find(label), std::string::npos) << label << "\n" << popup;
        for (const char* label : c.missing) EXPECT_EQ(popup.find(label), std::string::npos) << label << "\n" << popup;
        // The popup has to be closed, or the next case's click on the combo would meet the one
        // still open.
        closePopups();
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorRoad, RoundaboutPreviewNamesTheRowOnlyWithOneLane) {
    addRoad(RoadKind::Roundabout, 60.0f, {}, 1);
    frame();
    EXPECT_TRUE(shows("Roundabout (centre, then edge)")) << frameText;
    // A roundabout of two lanes has no row, so the preview falls back to the keyword. The keyword
    // is also the start of the row's label, so the check that the long label is absent is the one
    // that tells the two apart.
    road().lanes = 2;
    frame();
    EXPECT_FALSE(shows("Roundabout (centre, then edge)")) << frameText;
    EXPECT_TRUE(shows("Roundabout")) << frameText;
}

TEST_F(InspectorRoad, RailwaysShowOnlyTheBridgeConstruction) {
    struct Case {
        RoadKind kind;
        bool     roadOnly;  // street lights and "Can be brought down" shown
        bool     reverse;   // "Reverse its direction" shown
    };
    const Case cases[] = {
        {RoadKind::Country, true, false},
        {RoadKind::OneWay, true, true},
        {RoadKind::Rail, false, false},
        {RoadKind::RailElectric, false, false},
    };
    for (const Case& c : cases) {
        world().roads.clear();
        // OneWay gets 2 lanes because it has no row for 0 lanes; the other kinds take the default
        // 0.
        addRoad(c.kind, 100.0f, {}, c.kind == RoadKind::OneWay ? 2 : 0);
        frame();
        EXPECT_TRUE(shows("100 m, 2 points")) << frameText;
        EXPECT_EQ(shows("Street lights"), c.roadOnly) << int(c.kind);
        EXPECT_EQ(shows("Can be brought down"), c.roadOnly) << int(c.kind);
        EXPECT_EQ(shows("Reverse its direction"), c.reverse) << int(c.kind);
        EXPECT_TRUE(shows("Built as")) << frameText;
        EXPECT_NE(textAfter("Built as").find("None"), std::string::npos) << "no spans:\n" << frameText;
    }
}

TEST_F(InspectorRoad, SpansShowTheLaidEndsAndTheBoatMark) {
    SpanProfile raised = drawnSpan(20.0f, 60.0f, 6.0f, 6.0f);
    raised.boatRaise = 2.0f;
    // Bridges are numbered in the order of the list and not by their place along the road: the
    // span at 100 m comes first and is Bridge 1, the raised one at 20 m is Bridge 2. The mark
    // belongs to the span with a boatRaise, here 2 m.
    addRoad(RoadKind::Country, 200.0f, {drawnSpan(100.0f, 120.0f, 5.0f, 5.0f), raised});
    frame();
    const std::string bridges = textAfter("Built as");
    EXPECT_EQ(bridges.find("None"), std::string::npos) << bridges;
    EXPECT_TRUE(shows("Bridge 1")) << frameText;
    EXPECT_FALSE(shows("Bridge 1  (raised for boats)")) << frameText;
    EXPECT_TRUE(shows("Bridge 2  (raised for boats)")) << frameText;
}

// ---- Edits, each undone byte for byte

TEST_F(InspectorRoad, KindChoicesSetTheLanesOfTheRow) {
    struct Case {
        const char* row;
        RoadKind    kind;
        int32_t     lanes;
    };
    // The choices follow one another on the same road. Town street comes after a carriageway of 3
    // lanes, so its 0 shows that a row without a lane count resets the old one and does not leave
    // the 3 behind.
    const Case cases[] = {
        {"One-way, 2 lanes", RoadKind::OneWay, 2},
        {"Dual carriageway, 3 lanes", RoadKind::Dual, 3},
        {"Town street", RoadKind::Street, 0},
    };
    addRoad(RoadKind::Country, 100.0f);
    for (const Case& c : cases) {
        EXPECT_TRUE(undoes([&] { ASSERT_TRUE(chooseInCombo("Kind", c.row)) << c.row; })) << c.row;
        EXPECT_EQ(road().kind, c.kind) << c.row;
        EXPECT_EQ(road().lanes, c.lanes) << c.row;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorRoad, RoadSettingsEditsAreUndone) {
    struct Case {
        const char*                     name;
        std::function<void()>           operate;
        std::function<bool(const RoadPath&)> done;
    };
    // The box "Can be brought down" is the opposite of the stored field: it starts ticked, and the
    // click that unticks it sets fixed to true.
    const Case cases[] = {
        {"street lights",
         [&] { ASSERT_TRUE(chooseInCombo("Street lights", [](ImGuiID p) { return rowEntry(p, 1, "Lanterns"); })); },
         [](const RoadPath& r) { return r.lights == "Lantern"; }},
        {"built as",
         [&] { ASSERT_TRUE(chooseInCombo("Built as", [](ImGuiID p) { return rowEntry(p, 3, "Timber trestle"); })); },
         [](const RoadPath& r) { return r.material == BridgeMaterial::Timber; }},
        {"can be brought down", [&] { ASSERT_TRUE(clickItem("Can be brought down")); },
         [](const RoadPath& r) { return r.fixed; }},
    };
    addRoad(RoadKind::Country, 100.0f, {drawnSpan(40.0f, 60.0f, 5.0f, 5.0f)});
    for (const Case& c : cases) {
        EXPECT_TRUE(undoes(c.operate)) << c.name;
        EXPECT_TRUE(c.done(road())) << c.name;
    }
    // Choosing what the road already has takes no snapshot.
    const size_t undos = editor().undoList.size();
    ASSERT_TRUE(chooseInCombo("Built as", [](ImGuiID p) { return rowEntry(p, 3, "Timber trestle"); }));
    EXPECT_EQ(editor().undoList.size(), undos);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorRoad, ReverseTurnsTheSpansRoundOnTheDrawnEnds) {
    // The second span was widened by the road builder: it reverses as drawn.
    SpanProfile widened = drawnSpan(45.0f, 65.0f, 0.5f, 0.7f);
    widened.extended = true;
    widened.authoredFrom = 50.0f;
    widened.authoredTo = 60.0f;
    widened.authoredDeckFrom = 1.0f;
    widened.authoredDeckTo = 3.0f;
    addRoad(RoadKind::OneWay, 100.0f, {drawnSpan(10.0f, 30.0f, 2.0f, 5.0f), widened}, 2);
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Reverse its direction")); }));
    EXPECT_FLOAT_EQ(road().points.front().x, 120.0f);
    ASSERT_EQ(road().spans.size(), 2u);
    struct Expected {
        float from, to, deckFrom, deckTo;
    };
    // On a road of 100 m a distance d becomes 100 - d, and start and end change places. The drawn
    // 50 to 60 turns into 40 to 50 with its deck 1, 3 read as 3, 1, and 10 to 30 turns into 70 to
    // 90. The list turns round too, so the spans stay in order along the road.
    const Expected expected[] = {{40.0f, 50.0f, 3.0f, 1.0f}, {70.0f, 90.0f, 5.0f, 2.0f}};
    for (size_t i = 0; i < 2; ++i) {
        const SpanProfile& s = road().spans[i];
        EXPECT_NEAR(s.from, expected[i].from, 1e-3f) << i;
        EXPECT_NEAR(s.to, expected[i].to, 1e-3f) << i;
        EXPECT_FLOAT_EQ(s.deckFrom, expected[i].deckFrom) << i;
        EXPECT_FLOAT_EQ(s.deckTo, expected[i].deckTo) << i;
        // The widening belonged to the old direction, so the reversed span is a drawn one again,
        // with nothing authored kept aside.
        EXPECT_FALSE(s.extended) << i;
    }
}

TEST_F(InspectorRoad, TypedAlongValuesAreClampedAndKeepTheSpanFourMetresLong) {
    addRoad(RoadKind::Country, 200.0f, {drawnSpan(40.0f, 60.0f, 5.0f, 5.0f)});
    struct Case {
        int32_t     part;
        const char* typed;
        float       from, to;
    };
    // Each case starts from the span the one before left. Typing 48 as the end of 50 to 60 would
    // put it before the start, so the start moves to 48 - 4 = 44. -5 stops at the start of the
    // road, and 500 at its length of 200 m.
    const Case cases[] = {
        {0, "50", 50.0f, 60.0f},
        {1, "48", 44.0f, 48.0f},  // the start gives way
        {0, "-5", 0.0f, 48.0f},
        {1, "500", 0.0f, 200.0f},
    };
    for (const Case& c : cases) {
        typeIntoDrag(0, "Along (m)", c.part, c.typed);
        ASSERT_EQ(road().spans.size(), 1u) << c.typed;
        EXPECT_NEAR(road().spans[0].from, c.from, 1e-3f) << c.typed;
        EXPECT_NEAR(road().spans[0].to, c.to, 1e-3f) << c.typed;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorRoad, NumbersThatAreNotFiniteKeepTheSpanAndGiveTheSnapshotBack) {
    addRoad(RoadKind::Country, 200.0f, {drawnSpan(40.0f, 60.0f, 5.0f, 6.0f)});
    frame();
    const SpanProfile before = road().spans[0];
    const size_t undos = editor().undoList.size();
    // Covers both numbers of both drags. A field that takes its snapshot when editing begins has
    // to give it back when the number is refused, or Ctrl+Z would later undo nothing; hence the
    // count is compared as well as the span.
    for (const char* drag : {"Along (m)", "Deck (m)"})
        for (const int32_t part : {0, 1})
            for (const char* typed : {"nan", "inf", "-inf"}) {
                typeIntoDrag(0, drag, part, typed);
                EXPECT_EQ(road().spans[0], before) << drag << " " << part << " " << typed;
                EXPECT_EQ(editor().undoList.size(), undos) << drag << " " << part << " " << typed;
            }
}

TEST_F(InspectorRoad, SpanEditsAreUndone) {
    addRoad(RoadKind::Country, 200.0f, {drawnSpan(40.0f, 60.0f, 5.0f, 5.0f), drawnSpan(120.0f, 140.0f, 5.0f, 5.0f)});
    frame();
    // Part 1 of "Along (m)" is the end of the span, part 0 of "Deck (m)" the height at its start.
    // After the removal the second span moves up to index 0, which its start at 120 m shows.
    EXPECT_TRUE(undoes([&] { typeIntoDrag(0, "Along (m)", 1, "70"); }));
    EXPECT_NEAR(road().spans[0].to, 70.0f, 1e-3f);
    EXPECT_TRUE(undoes([&] { typeIntoDrag(1, "Deck (m)", 0, "7.5"); }));
    EXPECT_FLOAT_EQ(road().spans[1].deckFrom, 7.5f);
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickSpanItem(0, "Remove")); }));
    ASSERT_EQ(road().spans.size(), 1u);
    EXPECT_NEAR(road().spans[0].from, 120.0f, 1e-3f);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorRoad, ViewLooksAtTheMiddleOfTheSpan) {
    addRoad(RoadKind::Country, 200.0f, {drawnSpan(40.0f, 60.0f, 5.0f, 5.0f)});
    ASSERT_TRUE(clickSpanItem(0, "View"));
    // The middle of 40 to 60 is 50 m along, and the road starts at x = 20, so the camera looks at
    // x = 70. focus is a point on the map: its y holds the world's z, here 128.
    EXPECT_NEAR(app->game.camera.focus.x, 70.0f, 1e-3f);
    EXPECT_NEAR(app->game.camera.focus.y, 128.0f, 1e-3f);
}

TEST_F(InspectorRoad, AddedBridgeCoversTheMiddleThirtyMetresAtMost) {
    struct Case {
        float                    length;
        std::vector<SpanProfile> spans;
        std::vector<float>       ends;  // from, to of every span after
    };
    // A new bridge is 30 m long about the middle of the road: 100 - 15 = 85 to 115 on 200 m. On 20
    // m it is cut to the whole road. It is put in before the span at 150 m, so the list stays in
    // order and spans[0] is the new one in both cases.
    const Case cases[] = {
        {20.0f, {}, {0.0f, 20.0f}},
        {200.0f, {drawnSpan(150.0f, 170.0f, 5.0f, 5.0f)}, {85.0f, 115.0f, 150.0f, 170.0f}},
    };
    for (const Case& c : cases) {
        world().roads.clear();
        addRoad(RoadKind::Country, c.length, c.spans);
        EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Add a bridge mid-way")); })) << c.length;
        ASSERT_EQ(road().spans.size() * 2, c.ends.size()) << c.length;
        for (size_t i = 0; i < road().spans.size(); ++i) {
            EXPECT_NEAR(road().spans[i].from, c.ends[2 * i], 1e-3f) << c.length << " span " << i;
            EXPECT_NEAR(road().spans[i].to, c.ends[2 * i + 1], 1e-3f) << c.length << " span " << i;
        }
        EXPECT_FLOAT_EQ(road().spans[0].deckFrom, 5.0f) << "on the bare ground";
    }
}

TEST_F(InspectorRoad, FindBridgesAgainGivesBackWhatTheRoadBuilderFinds) {
    // A channel 3 m under the sea across the road, 90 m to 126 m along it.
    shapeRoadGround([](float x, float) { return x > 110.0f && x < 146.0f ? -4.0f : 5.0f; });
    addRoad(RoadKind::Country, 216.0f);
    // Lays the road once to prove that this ground does get a bridge, so that an empty result
    // later cannot come from the channel being too shallow.
    app->game.relayRoad(0, road());
    ASSERT_FALSE(road().spans.empty()) << "the channel is bridged";
    road().spans.clear();  // as a map without its bridges reads
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Find bridges again")); }));
    const std::vector<SpanProfile> found = road().spans;
    ASSERT_EQ(found.size(), 1u);
    // The bridge may reach past the banks but must not stop short of them: the channel from x =
    // 110 to 146 is 90 to 126 m along a road starting at x = 20. The drawn ends are compared,
    // since the builder may have widened the span.
    EXPECT_LE(drawnFrom(found[0]), 90.0f);
    EXPECT_GE(drawnTo(found[0]), 126.0f);
    // The road builder laying the same road from the same ground.
    app->game.undoOrRedo(false);
    ASSERT_TRUE(road().spans.empty());
    app->game.relayRoad(0, road());
    EXPECT_EQ(road().spans, found);
}

}  // namespace
}  // namespace bkn
