// Mission tags of placed things in real UI frames: the Tag field's cleaning and
// snapshots, the proposed tag, the group tag and "Tag them", each undone byte
// for byte.

#include "editor/panels/mission_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/panels/panel_frame.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

// A tank whose definition's name makes the tag T72B, a structure, a civilian house and a prop.
class MissionTagsPanel : public PanelFrameTest {
protected:
    void writeData(const test::EditorData& d) override {
        d.dir.write("data/models.ini", "[Model HQ]\n[Model T72]\n[Model Depot]\n[Model House]\n[Model Tree]\n");
        // The hyphen matters: a tag is one word, so the name T-72B proposes T72B, and the tests
        // can tell a cleaned proposal from a plain copy of the name.
        d.dir.write("data/units.ini", "[Unit T72]\nName = T-72B\n");
        d.dir.write("data/buildings.ini",
                    "[Building HQ]\n"
                    "[Building Depot]\nSize = 8 4\n"
                    "[Building House]\nSize = 6 4\nCivilian = yes\n");
    }

    // The Inspector's calls for the thing shown, or the group section under a multi-selection.
    void drawPanel() override {
        ImGui::Begin("Inspector");
        ImGui::PushItemWidth(-90.0f);
        // Picks win over the shown thing, so a test that fills them gets the group section even
        // while shown is set. With no picks and a null shown, the window stays empty.
        if (!editor().picks.empty()) {
            app->missionQuickForPicked();
        } else if (shown != kNullEntity) {
            // This is a reference into the registry component, so an edit in the field lands on
            // the entity itself and the quick section drawn after it reads the new value in the
            // same frame.
            int32_t& tag = tagOf(shown);
            drawTagField(*app, shown, tag);
            app->missionQuickFor(shown, tag, nameOf(shown));
        }
        ImGui::PopItemWidth();
        ImGui::End();
    }

    // Things spawned from a map line keep their tag in FromMap, houses placed directly keep it in
    // Civilian. FromMap is tried first, and an entity must have one of the two. The result is a
    // reference so that tests can assign an index straight to it.
    int32_t& tagOf(Entity e) {
        if (FromMap* placed = world().registry.tryGet<FromMap>(e)) return placed->tag;
        return world().registry.get<Civilian>(e).tag;
    }
    std::string nameOf(Entity e) {
        if (const Unit* unit = world().registry.tryGet<Unit>(e)) return unit->def->Name;
        return world().registry.get<Building>(e).def->Name;
    }
    // A negative index reads as the empty string. An index past the list's end throws from at()
    // and so fails the test, where plain indexing would read outside the list.
    std::string tagNameOf(Entity e) {
        const int32_t tag = tagOf(e);
        return tag < 0 ? "" : world().tagNames.at(static_cast<size_t>(tag));
    }

    Entity tank(float x = 60.0f) {
        return world().spawnMapObjects({.player = 0, .id = "T72", .x = x, .z = 60.0f});
    }
    Entity depot() {
        // The same call places units and structures; isUnit tells them apart, so it has to be
        // cleared before the line is spawned.
        MapUnit line{.player = 0, .id = "Depot", .x = 100.0f, .z = 100.0f};
        line.isUnit = false;
        return world().spawnMapObjects(line);
    }
    Entity house() { return world().placeCivilianBuilding(*rules().findBuilding("House"), {150.0f, 150.0f}, 0.0f); }
    // A prop is no entity: its pick carries the index of the entry just appended to decorProps and
    // a null entity. The index holds as long as nothing before it is removed.
    Pick propPick() {
        world().decorProps.push_back({.id = "Tree", .x = 30.0f, .z = 30.0f});
        return {PickKind::Prop, world().decorProps.size() - 1, kNullEntity};
    }

    // Tests compare this before and after an action, so a difference of one means exactly one
    // snapshot was taken.
    size_t undos() { return editor().undoList.size(); }

    Entity        shown = kNullEntity;
    test::TempDir scratch;
};

TEST_F(MissionTagsPanel, TagFieldCleansTheTextAndFindsOrAddsTheName) {
    struct Case {
        const char*              typed;
        std::string              stored;  // empty: no tag
        std::vector<std::string> tags;    // the list afterwards, from {"Tank"}
    };
    // In the first case the space and the semicolon go, "mytag" is not listed yet and is appended
    // as index 1. In the second, cleaning leaves "Tank", which is found at index 0, so the list
    // does not grow.
    const Case cases[] = {
        {"my tag;", "mytag", {"Tank", "mytag"}},
        {" #Ta,nk; ", "Tank", {"Tank"}},
        {"tank", "tank", {"Tank", "tank"}},  // names compare case by case
        {"", "", {"Tank"}},                  // no tag, the name stays listed
        {"; #,", "", {"Tank"}},
    };
    shown = tank();
    for (const Case& c : cases) {
        world().tagNames = {"Tank"};
        tagOf(shown) = 0;
        // The same tank is shown in all the cases, so without this reset the field would keep the
        // text of the case before and not read index 0 again.
        app->tagFieldEntity = kNullEntity;
        frame();
        EXPECT_EQ(app->tagFieldText, "Tank");
        const size_t before = undos();
        typeInto(itemId("Tag"), c.typed);
        EXPECT_EQ(undos(), before + 1) << c.typed;
        EXPECT_EQ(app->tagFieldText, c.stored) << c.typed;
        EXPECT_EQ(tagNameOf(shown), c.stored) << c.typed;
        if (c.stored.empty()) {
            // tagNameOf gives an empty string for every negative index, so the exact value for "no
            // tag" is checked separately.
            EXPECT_EQ(tagOf(shown), -1) << c.typed;
        }
        EXPECT_EQ(world().tagNames, c.tags) << c.typed;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MissionTagsPanel, EnterWithoutAChangeTakesOneSnapshotAndKeepsTheTag) {
    shown = tank();
    world().tagNames = {"Alpha", "Bravo"};
    // Index 1 is used so that a fall back to the first name would be noticed as well as a lost
    // tag.
    tagOf(shown) = 1;
    frame();
    const size_t before = undos();
    ASSERT_TRUE(clickItem("Tag"));
    // Press and release go into separate frames, so that ImGui sees the key go down once while the
    // field has the focus and the edit ends before the checks.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    frame();
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    frame();
    frame();
    EXPECT_EQ(undos(), before + 1);
    EXPECT_EQ(tagOf(shown), 1);
    EXPECT_EQ(world().tagNames, (std::vector<std::string>{"Alpha", "Bravo"}));
}

// The field follows the thing shown; an index past the list's end reads as no tag
// there and in the mission section alike.
TEST_F(MissionTagsPanel, FieldReloadsPerThingAndAnUnlistedIndexIsNoTag) {
    const Entity first = tank(60.0f);
    const Entity second = house();
    world().tagNames = {"Alpha"};
    tagOf(first) = 0;
    // The list holds one name, so index 5 points past its end. The field must then be empty and
    // the section must propose a tag, just as for -1.
    tagOf(second) = 5;
    shown = first;
    frame();
    EXPECT_EQ(app->tagFieldText, "Alpha");
    EXPECT_FALSE(shows("It gets the tag"));
    shown = second;
    frame();
    EXPECT_EQ(app->tagFieldEntity, second);
    EXPECT_EQ(app->tagFieldText, "");
    // House has no Name in the test data, so the proposal comes from its section name.
    EXPECT_TRUE(shows("It gets the tag House when you use it"));
    EXPECT_TRUE(shows("Open or make a mission (Mission panel) to use it there"));
}

TEST_F(MissionTagsPanel, ProposedTagSkipsTakenNames) {
    struct Case {
        std::vector<std::string> tags;
        std::string              proposed;
    };
    // The bare word is tried first and then numbers from 2 up, taking the first free one: with
    // T72B and T72B3 listed, the gap at T72B2 is filled.
    const Case cases[] = {
        {{}, "T72B"},
        {{"T72B"}, "T72B2"},
        {{"T72B", "T72B2"}, "T72B3"},
        {{"T72B", "T72B3"}, "T72B2"},
        {{"t72b", "T-72B"}, "T72B"},  // exact comparison of the one-word form
    };
    shown = tank();
    for (const Case& c : cases) {
        world().tagNames = c.tags;
        frame();
        EXPECT_TRUE(shows("It gets the tag " + c.proposed + " when you use it")) << c.proposed << "\n" << frameText;
        // The text on screen and the function's own result are both checked, so the panel cannot
        // drift from what giveProposedTag is handed.
        EXPECT_EQ(proposedTag(world(), "T-72B"), c.proposed);
    }
}

TEST_F(MissionTagsPanel, UsingAQuickActionTagsOnlyAnUntaggedThing) {
    shown = tank();
    world().tagNames = {"T72B", "T72B2"};
    frame();
    const std::string proposed = proposedTag(world(), nameOf(shown));
    ASSERT_EQ(proposed, "T72B3");

    // Untagged: one snapshot, the proposal appended and taken, the field reloaded.
    size_t before = undos();
    EXPECT_TRUE(giveProposedTag(*app, tagOf(shown), proposed));
    EXPECT_EQ(undos(), before + 1);
    // Two names were listed before, so the appended T72B3 has index 2.
    EXPECT_EQ(tagOf(shown), 2);
    EXPECT_EQ(world().tagNames.back(), "T72B3");
    // Clearing the remembered entity makes the next frame load the field again; otherwise it would
    // go on showing the empty text of the untagged tank.
    EXPECT_EQ(app->tagFieldEntity, kNullEntity);
    frame();
    EXPECT_EQ(app->tagFieldText, "T72B3");
    EXPECT_FALSE(shows("It gets the tag"));

    // Tagged: nothing more.
    before = undos();
    // The call also returns true when a tag is already there. "Other" must then leave no trace in
    // the list, the tag or the undo list.
    EXPECT_TRUE(giveProposedTag(*app, tagOf(shown), "Other"));
    EXPECT_EQ(undos(), before);
    EXPECT_EQ(tagOf(shown), 2);
    EXPECT_EQ(world().tagNames.size(), 3u);
}

TEST_F(MissionTagsPanel, GroupTagDropsBreakersAsTypedAndTagThemWaitsForIt) {
    const Entity a = tank(60.0f);
    const Entity b = tank(80.0f);
    editor().picks = {{PickKind::Unit, 0, a}, {PickKind::Unit, 0, b}};
    frame();
    EXPECT_FALSE(shows("Open or make a mission"));

    // Greyed out while empty: a click changes nothing.
    const size_t before = undos();
    // The click does reach the greyed-out button, so the disabled flag checked next shows that the
    // button refused it, not that the mouse missed.
    ASSERT_TRUE(clickItem("Tag them"));
    EXPECT_TRUE(GImGui->HoveredIdIsDisabled);
    EXPECT_EQ(undos(), before);
    EXPECT_TRUE(world().tagNames.empty());

    // Halfway through the typing the field already shows the cleaned text.
    const ImGuiID field = itemId("##group");
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), field));
    // One character goes in per frame, so the cleaning runs between keystrokes: after "Red" the
    // space and the semicolon are dropped as they arrive.
    for (const char c : std::string("Red ;")) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        frame();
    }
    frame();
    EXPECT_EQ(app->groupTag, "Red");
    // ImGui edits a buffer of its own while a field is active. Looking there as well as at
    // groupTag shows that the dropped characters are gone from the live text too.
    const ImGuiInputTextState* typing = ImGui::GetInputTextState(field);
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(std::string(typing->TextA.Data, static_cast<size_t>(typing->TextLen)), "Red");

    typeInto(field, "Blue #1,;");
    EXPECT_EQ(app->groupTag, "Blue1");
    EXPECT_TRUE(shows("Open or make a mission (Mission panel) to use it there"));
    ASSERT_TRUE(clickItem("Tag them"));
    EXPECT_FALSE(GImGui->HoveredIdIsDisabled);
    // The count still starts from before the typing, so one more entry also means that typing a
    // group tag takes no snapshot by itself.
    EXPECT_EQ(undos(), before + 1);
    EXPECT_EQ(tagNameOf(a), "Blue1");
    EXPECT_EQ(tagNameOf(b), "Blue1");
    EXPECT_EQ(app->game.toastText, "Tagged 2 as Blue1");
    EXPECT_EQ(app->groupTag, "Blue1");  // kept for the next group
}

TEST_F(MissionTagsPanel, TagThemCountsOnlyThingsThatCarryATag) {
    struct Case {
        const char* what;
        bool        withEntities;
        std::string toast;
        bool        tagged;
    };
    const Case cases[] = {
        {"unit, structure, house, prop and a gone unit", true, "Tagged 3 as Raiders", true},
        {"props only", false, "Tagged 0 as Raiders", false},
    };
    for (const Case& c : cases) {
        world().tagNames = {"Old"};
        editor().picks = {propPick()};
        std::vector<Entity> taggable;
        if (c.withEntities) {
            taggable = {tank(), depot(), house()};
            const Entity gone = tank(90.0f);
            // The handle stays in the picks after its entity is destroyed, so tagging has to skip
            // it and not look up its components.
            world().registry.destroy(gone);
            for (const Entity e : taggable) {
                const PickKind kind = world().registry.tryGet<Unit>(e) ? PickKind::Unit : PickKind::Structure;
                editor().picks.push_back({kind, 0, e});
            }
            editor().picks.push_back({PickKind::Unit, 0, gone});
        }
        app->groupTag = "Raiders";
        // With props only there is no entity to remember, so a non-null handle stands in; the
        // later check for null would otherwise prove nothing.
        app->tagFieldEntity = taggable.empty() ? Entity{7} : taggable[0];
        const size_t before = undos();
        EXPECT_EQ(tagPickedThings(*app), c.tagged) << c.what;
        // The snapshot is taken and the name listed even when no picked thing can carry a tag; the
        // return value and the toast's count tell the two cases apart.
        EXPECT_EQ(undos(), before + 1) << c.what;
        EXPECT_EQ(world().tagNames, (std::vector<std::string>{"Old", "Raiders"})) << c.what;
        EXPECT_EQ(app->game.toastText, c.toast) << c.what;
        EXPECT_EQ(app->tagFieldEntity, kNullEntity) << c.what;
        for (const Entity e : taggable) EXPECT_EQ(tagOf(e), 1) << c.what;
    }

    // No group tag: nothing happens.
    app->groupTag.clear();
    const size_t before = undos();
    EXPECT_FALSE(tagPickedThings(*app));
    EXPECT_EQ(undos(), before);
}

TEST_F(MissionTagsPanel, EveryTagChangeUndoesByteForByte) {
    shown = tank();
    frame();
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch.path(), [&] {
        typeInto(itemId("Tag"), "Lead tank");
        EXPECT_EQ(tagNameOf(shown), "Leadtank");
        shown = kNullEntity;  // undo places the units again
    }));

    const Entity structure = depot();
    const Entity civilian = house();
    // The depot keeps its tag in FromMap and the house in Civilian, so one undo has to bring back
    // both places.
    editor().picks = {{PickKind::Structure, 0, structure}, {PickKind::Structure, 0, civilian}};
    app->groupTag = "Town";
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch.path(), [&] { tagPickedThings(*app); }));

    editor().picks.clear();
    const Entity second = tank(120.0f);
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch.path(), [&] {
        // The tag reference and the proposal are worked out inside the callback, so they belong to
        // the world as it is when the change is made.
        giveProposedTag(*app, tagOf(second), proposedTag(world(), nameOf(second)));
    }));
}

}  // namespace
}  // namespace bkn
