// The line forms of When, Do and Start lines, drawn and clicked in real UI
// frames without a window, over a copy of a shipped mission.

#include "editor/app/trigger_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/ini.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "sim/match_world.h"
#include "test_support.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// Section 1 of the shipped mission is [Trigger Lost]: When 0, Do 1 and 2.
constexpr int32_t kFormsLost = 1;

// These work out an item's id from outside the window, the way ImGui does when the item is drawn:
// each scope's hash seeds the next. The text form stands for a label or a text PushID, the number
// form for PushID(int), which hashes the bytes of the number, so its type must be as wide as an
// int. A change of scope in the drawn code has to be followed here, or clicks find nothing.
ImGuiID formsUnder(const ImGuiID seed, const char* label) { return ImHashStr(label, 0, seed); }
ImGuiID formsUnder(const ImGuiID seed, const int32_t n) { return ImHashData(&n, sizeof(n), seed); }

// The log's lines with the blanks at either end taken off.
std::vector<std::string> formsLogLines(const std::string& text) {
    // Rows in a frame's text are indented by their place in the layout. Trimming lets them be
    // compared whole or by how they begin.
    std::vector<std::string> lines;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(trimSpaces(line));
    return lines;
}

// Compares whole lines. A search for part of the text would find "East" inside "NorthEast", which
// the filter test must be able to tell apart.
bool formsHasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// A window of the test's own in real frames; what it draws is up to the test.
class FormsFrameTest : public UiFrameTest {
protected:
    // googletest runs this once for each fixture class's suite, not before each test. The rules
    // are shared by the tests of a suite, so a test must not change them.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    }

    // Derived fixtures supply only drawContents. The window is begun and ended here under the name
    // that panelWindow looks up, so the two names must stay the same.
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(900.0f, 600.0f));
        ImGui::Begin("Forms");
        drawContents();
        ImGui::End();
    }
    virtual void drawContents() = 0;
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Forms"); }

    // Draws a frame first, so that a line the test has just changed is laid out anew before the
    // item is looked for. The result is false when the item can't be clicked, so callers assert
    // it.
    bool clickId(const ImGuiID id) {
        frame();
        return clickIn(panelWindow()->Rect(), id);
    }
    // The last entry of the stack is the popup opened latest. ImGui fills in its window only when
    // the popup is first begun, so right after the opening click this can still be null, as it is
    // with no popup open.
    ImGuiWindow* openPopup() { return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window; }
    // Clicks the row of the popup opened last.
    bool clickInPopup(const std::function<ImGuiID(ImGuiID popup)>& row) {
        // The click that opened the popup may have come in the last frame drawn. One more frame
        // gives the popup its window.
        frame();
        ImGuiWindow* popup = openPopup();
        if (popup == nullptr) return false;
        // Items in a popup are hashed from the popup's own window id, not from the panel's, so the
        // id is passed on for the caller to build the row's id from.
        const bool clicked = clickIn(popup->Rect(), row(popup->ID));
        frame();
        return clicked;
    }
    bool clickInPopup(const char* label) {
        return clickInPopup([label](const ImGuiID popup) { return formsUnder(popup, label); });
    }
    // The same in a popup that scrolls: half a page at a time until the row shows.
    bool clickInScrolledPopup(const char* label) {
        frame();
        ImGuiWindow* popup = openPopup();
        if (popup == nullptr) return false;
        // Steps of half a page let a row that is cut off at the edge of one view lie further
        // inside the next.
        for (float scroll = 0.0f;; scroll += 0.5f * popup->InnerRect.GetHeight()) {
            // The new scroll position takes effect when the popup is next begun, hence the frame
            // before the search.
            ImGui::SetScrollY(popup, scroll);
            frame();
            // Only the inner rectangle is searched, which leaves out the popup's title and
            // scrollbar.
            if (clickIn(popup->InnerRect, formsUnder(popup->ID, label))) {
                frame();
                return true;
            }
            // Tested after the click, so the last page is searched too before giving up. ImGui
            // keeps the scroll within its maximum if the final step goes past it.
            if (scroll >= popup->ScrollMax.y) return false;
        }
    }
    // Moves the mouse over the item until the UI says it is hovered.
    bool hoverOn(const ImGuiID id) {
        frame();
        const ImRect rect = panelWindow()->Rect();
        // Walks a grid of points 8 pixels apart across and 3 down, so an item smaller than that
        // can be missed. It stops with the mouse still on the item, which lets the caller check
        // what hovering did in that very frame.
        for (float y = rect.Min.y + 1.0f; y < rect.Max.y; y += 3.0f)
            for (float x = rect.Min.x + 1.0f; x < rect.Max.x; x += 8.0f) {
                frame(ImVec2(x, y), false);
                if (GImGui->HoveredId == id) return true;
            }
        return false;
    }
    // Types into the focused field one character a frame.
    void typeText(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            // Each byte goes in as one character, so this suits plain ASCII text only.
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(*c));
            frame();
        }
    }
};

// The forms of one key of the shipped Last Stand mission.
class TriggerForms : public FormsFrameTest {
protected:
    // Each test gets its own copy of the mission in a temporary folder, so it can change lines
    // freely. The frame at the end creates the window, whose id the helpers below need.
    void SetUp() override {
        FormsFrameTest::SetUp();
        const std::string path = dir.write("missions/laststand.ini", shippedMission());
        std::string       error;
        ASSERT_TRUE(readMissionFile(app->mission, path, "LastStand", error)) << error;
        frame();
    }

    static std::string shippedMission() { return test::fileBytes(test::shippedDataDir() + "/missions/laststand.ini"); }

    // Reads the three members anew in every frame, so a test moves to another key by changing them
    // and drawing again.
    void drawContents() override { drawTriggerLineForms(*app, section, key, isCondition); }

    // Which key the frames draw.
    void showKey(const int32_t sectionIndex, const char* lineKey, const bool condition) {
        section = sectionIndex;
        key = lineKey;
        isCondition = condition;
        frame();
    }
    // The index counts all lines of the section whatever their key: in [Trigger Lost] the first Do
    // line is 1, not 0. Nothing is checked for range. The reference points into a vector, so it
    // must not be kept across an added or deleted line.
    MissionLine& line(const int32_t sectionIndex, const int32_t index) {
        return app->mission.sections[static_cast<size_t>(sectionIndex)].lines[static_cast<size_t>(index)];
    }
    // A line's scope is its index in the section, the same number that line() takes, and not its
    // place among the lines drawn.
    ImGuiID lineScope(const int32_t index) { return formsUnder(panelWindow()->ID, index); }
    ImGuiID lineItem(const int32_t index, const char* label) { return formsUnder(lineScope(index), label); }
    // An input of drawArgumentInput: under the line, then under its label.
    ImGuiID argumentItem(const int32_t index, const char* label, const char* item) {
        return formsUnder(formsUnder(lineScope(index), label), item);
    }
    // The log of the row-th line the frame drew, from its "^" on.
    std::string loggedLine(const size_t row) const {
        std::vector<std::string> rows;
        for (const std::string& text : formsLogLines(frameText))
            if (text.rfind("[ ^ ]", 0) == 0) rows.push_back(text);
        return row < rows.size() ? rows[row] : std::string();
    }
    // Whether that line was drawn as a form rather than as text.
    bool drawnAsForm(const size_t row) const {
        // A form has the ".." button that turns it into text, while a line shown as text has
        // "Form" instead. A row that was not drawn has neither and counts as no form.
        const std::string text = loggedLine(row);
        return text.find("[ .. ]") != std::string::npos && text.find("[ Form ]") == std::string::npos;
    }

    test::TempDir dir;
    int32_t       section = kFormsLost;
    const char*   key = "When";
    bool          isCondition = true;
};

// Traces one optional word both ways: "+ How many" appends the default 1 to "Inside 0 Gate", and
// the "-" beside the new input takes the word off again. The offer goes away while the word is
// there.
TEST_F(TriggerForms, OptionalWordIsOfferedFilledAndEmptied) {
    line(kFormsLost, 0).value = "Inside 0 Gate";
    showKey(kFormsLost, "When", true);
    EXPECT_TRUE(shows("+ How many")) << frameText;

    ASSERT_TRUE(clickId(lineItem(0, "+ How many")));
    EXPECT_EQ(line(kFormsLost, 0).value, "Inside 0 Gate 1");
    frame();
    EXPECT_FALSE(shows("+ How many")) << frameText;

    ASSERT_TRUE(clickId(argumentItem(0, "How many", "-")));
    EXPECT_EQ(line(kFormsLost, 0).value, "Inside 0 Gate");
    EXPECT_TRUE(noImGuiError());
}

// Only "Not" survives a change of verb. The old arguments go, even the player, and the new verb's
// defaults are written: "Not Inside 0 Base" becomes "Not Defeated 0", with Base gone as Defeated
// takes no area.
TEST_F(TriggerForms, NewVerbKeepsTheNegationAndTakesItsDefaults) {
    line(kFormsLost, 0).value = "Not Inside 0 Base";
    showKey(kFormsLost, "When", true);
    ASSERT_TRUE(clickId(lineItem(0, "##verb")));
    // The verb list is longer than its popup can be relied on to show, so the row is looked for by
    // scrolling.
    ASSERT_TRUE(clickInScrolledPopup("Defeated"));
    EXPECT_EQ(line(kFormsLost, 0).value, "Not Defeated 0");

    // On a Do line the default player is the first computer seat.
    showKey(kFormsLost, "Do", false);
    ASSERT_TRUE(clickId(lineItem(1, "##verb")));
    ASSERT_TRUE(clickInScrolledPopup("Camera"));
    EXPECT_EQ(line(kFormsLost, 1).value, "Camera Gate");
    EXPECT_TRUE(noImGuiError());
}

TEST_F(TriggerForms, MoreOptionsOffersTheOnesNotOnTheLine) {
    struct Case {
        std::vector<std::string> missionTags;
        std::vector<std::string> placedTags;
        const char*              written;
    };
    // The mission's tags, then the placed things' not yet among them in any case, in byte order.
    const Case cases[] = {
        {{"Zulu", "alpha"}, {"ALPHA", "Bravo"}, "Spawn 1 Tank Base count 3 tag Bravo"},
        {{}, {}, "Spawn 1 Tank Base count 3 tag Group"},
    };
    // The placed tags are read from the world, so there has to be one. The mission's own tags come
    // from missionCheck.
    app->game.world = std::make_unique<MatchWorld>(rules());
    for (const Case& c : cases) {
        // A new tag option takes the first tag of the joined list. ALPHA is dropped because alpha
        // is already there in another case, and capitals sort before small letters, giving Bravo,
        // Zulu, alpha. So "tag Bravo" is written. With ALPHA kept, it would have come first. With
        // no tags at all the word is "Group".
        app->missionCheck.tags = c.missionTags;
        app->game.world->tagNames = c.placedTags;
        line(kFormsLost, 1).value = "Spawn 1 Tank Base count 3";
        showKey(kFormsLost, "Do", false);
        ASSERT_TRUE(clickId(lineItem(1, "+")));
        // The popup opened by the click has no window until it has been drawn once.
        frame();
        ImGuiWindow* popup = openPopup();
        ASSERT_NE(popup, nullptr);
        for (const char* offered : {"Tag", "Facing deg", "Aboard tag"})
            EXPECT_TRUE(shows(offered)) << offered << "\n" << frameText;
        // count is already on the line, so it is not offered a second time.
        EXPECT_FALSE(shows("Count")) << frameText;
        ASSERT_TRUE(clickInPopup("Tag"));
        EXPECT_EQ(line(kFormsLost, 1).value, c.written);
    }
    // With every option on the line there is no "+".
    line(kFormsLost, 1).value = "Build 1 FieldHQ Gate tag Base";
    frame();
    // Checked first because a line drawn as text would have no "+" either, and the next check
    // would then prove nothing.
    EXPECT_TRUE(drawnAsForm(0)) << frameText;
    EXPECT_EQ(loggedLine(0).find("[ + ]"), std::string::npos) << frameText;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(TriggerForms, OptionIsRemovedByItsMinus) {
    line(kFormsLost, 1).value = "Spawn 1 Tank Base count 3 tag Alpha facing 90";
    showKey(kFormsLost, "Do", false);
    // The "-" lies in a scope numbered 101 under the line, which is the tag here, the second
    // option after count. Its word and value both go, while count before it and facing after it
    // stay in their order.
    ASSERT_TRUE(clickId(formsUnder(formsUnder(lineScope(1), 101), "-")));
    EXPECT_EQ(line(kFormsLost, 1).value, "Spawn 1 Tank Base count 3 facing 90");
}

TEST_F(TriggerForms, UnknownLineIsEditedAsSafeText) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // A semicolon would start a comment in the file, so it is stored as a comma. "#" becomes a
    // space, which together with the space before it leaves two in "Message Go  now". The blanks
    // at both ends are cut off.
    const Case cases[] = {
        {"Hold;fast", "Hold,fast"},
        {" Message Go #now ", "Message Go  now"},
    };
    for (const Case& c : cases) {
        line(kFormsLost, 1).value = "Frobnicate 3";
        // A line is kept as text for as long as its wording is in this list, so the entry of the
        // case before is cleared.
        app->rawTriggerLines.clear();
        showKey(kFormsLost, "Do", false);
        EXPECT_TRUE(shows("(text)")) << frameText;
        typeInto(lineItem(1, "##raw"), c.typed);
        EXPECT_EQ(line(kFormsLost, 1).value, c.stored);
        // The line read as a form while it was typed, yet stays text until "Form".
        EXPECT_EQ(app->rawTriggerLines, std::vector<std::string>{c.stored});
        EXPECT_TRUE(shows("Form")) << frameText;
    }
    // The text typed in the last case starts with a verb that has a form. The button takes the
    // line off the list of texts, and the next frame can draw it as a form with its value
    // unchanged.
    ASSERT_TRUE(clickId(lineItem(1, "Form")));
    EXPECT_TRUE(app->rawTriggerLines.empty());
    frame();
    EXPECT_TRUE(drawnAsForm(0)) << frameText;
    EXPECT_EQ(line(kFormsLost, 1).value, "Message Go  now");
    EXPECT_TRUE(noImGuiError());
}

TEST_F(TriggerForms, KnownLineGoesToTextAndBack) {
    showKey(kFormsLost, "Do", false);
    EXPECT_TRUE(drawnAsForm(0)) << frameText;
    ASSERT_TRUE(clickId(lineItem(1, "..")));
    // The list holds the line's wording and not its index, so an edit made while it is text has to
    // update the entry too.
    EXPECT_EQ(app->rawTriggerLines, std::vector<std::string>{"Fail HQ"});
    frame();
    EXPECT_FALSE(drawnAsForm(0)) << frameText;
    // "(text)" marks a line whose verb has no form. This one was turned into text by choice, so
    // the mark is missing.
    EXPECT_FALSE(shows("(text)")) << frameText;

    ASSERT_TRUE(clickId(lineItem(1, "Form")));
    EXPECT_TRUE(app->rawTriggerLines.empty());
    frame();
    EXPECT_TRUE(drawnAsForm(0)) << frameText;
    EXPECT_EQ(line(kFormsLost, 1).value, "Fail HQ");
}

TEST_F(TriggerForms, UpSwapsWithTheLineBeforeOfTheSameKey) {
    MissionSection& lost = app->mission.sections[kFormsLost];
    // The swap exchanges the values and leaves the rest of each line in place, so this comment is
    // still at index 0 after another condition has moved there.
    lost.lines[0].rest = "  ; first";
    ASSERT_EQ(lost.insertLine("When", "Time 60"), 1);  // after the When line, before the Do lines

    struct Case {
        const char* key;
        bool        condition;
        int32_t     pressed;
        const char* values[4];
    };
    const Case cases[] = {
        // The first line of its key has nothing above it to swap with.
        {"When", true, 0, {"Not Built 0 FieldHQ", "Time 60", "Fail HQ", "Lose"}},
        {"Do", false, 2, {"Not Built 0 FieldHQ", "Time 60", "Fail HQ", "Lose"}},
        {"When", true, 1, {"Time 60", "Not Built 0 FieldHQ", "Fail HQ", "Lose"}},
        {"Do", false, 3, {"Time 60", "Not Built 0 FieldHQ", "Lose", "Fail HQ"}},
    };
    for (const Case& c : cases) {
        showKey(kFormsLost, c.key, c.condition);
        // The button is there to be clicked even on the first line of a key; the press then has no
        // effect.
        ASSERT_TRUE(clickId(lineItem(c.pressed, "^"))) << c.pressed;
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(lost.lines[static_cast<size_t>(i)].value, c.values[i]) << c.pressed;
    }
    // The comment stays on the line it was written on.
    EXPECT_EQ(lost.lines[0].rest, "  ; first");
    EXPECT_EQ(lost.lines[0].key, "When");
}

TEST(TriggerFormsLines, PreviousLineWithKey) {
    MissionSection section;
    // The keys are mixed and one is in small letters, so that a search has to step over other keys
    // and match without regard to case.
    for (const char* key : {"When", "Do", "when", "Do", "Do"}) {
        MissionLine line;
        line.key = key;
        section.lines.push_back(line);
    }
    struct Case {
        int32_t     index;
        const char* key;
        int32_t     found;
    };
    // The search starts above the given index and never returns the index itself: from 4, "Do"
    // gives 3 and "WHEN" gives 2. An index past the end starts from the last line, so 9 gives 4. A
    // negative index or a key that isn't there gives -1.
    const Case cases[] = {
        {0, "When", -1}, {2, "When", 0}, {4, "WHEN", 2}, {4, "Do", 3}, {3, "Do", 1},
        {1, "Do", -1}, {9, "Do", 4}, {-3, "Do", -1}, {4, "Start", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previousLineWithKey(section, c.index, c.key), c.found) << c.index << " " << c.key;
}

TEST_F(TriggerForms, DeleteTakesTheLineWithItsComments) {
    MissionSection& lost = app->mission.sections[kFormsLost];
    lost.lines[1].commentsAbove = {"; fails the objective"};
    showKey(kFormsLost, "Do", false);
    ASSERT_TRUE(clickId(lineItem(1, "x")));
    // The section goes from three lines to two and "Lose" moves up from index 2 to 1, so indices
    // below a deleted line are no longer valid.
    ASSERT_EQ(lost.lines.size(), 2u);
    EXPECT_EQ(lost.lines[1].value, "Lose");
    EXPECT_TRUE(lost.lines[1].commentsAbove.empty());
    // The written text is searched as well, to show that the comment was not handed to some other
    // line or section.
    EXPECT_EQ(app->mission.write().find("fails the objective"), std::string::npos);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(TriggerForms, AddedLineLandsAfterTheLastOfItsKey) {
    struct Case {
        int32_t     section;
        const char* key;
        bool        condition;
        const char* button;
        const char* verb;
        int32_t     index;
        const char* value;
    };
    // Each case works in a section of its own, so no insertion shifts the index of another. The
    // indices rest on the shipped mission: the new Start line lands at 17 because the last one
    // there is 16. The values are the verbs' defaults, with player 0 for a condition and 1 for an
    // action.
    const Case cases[] = {
        {kFormsLost, "When", true, "+ Condition", "Inside", 1, "Inside 0 Gate"},
        {0, "Start", false, "+ Action", "Spawn", 17, "Spawn 1 RifleInfantry Gate"},
        {2, "Do", false, "+ Action", "Message", 3, "Message Control: ..."},
    };
    for (const Case& c : cases) {
        showKey(c.section, c.key, c.condition);
        // The add button belongs to the key and not to a line, so its scope is the window and then
        // the key's name.
        ASSERT_TRUE(clickId(formsUnder(formsUnder(panelWindow()->ID, c.key), c.button))) << c.button;
        ASSERT_TRUE(clickInPopup(c.verb)) << c.verb;
        const MissionLine& added = line(c.section, c.index);
        EXPECT_EQ(added.key, c.key);
        EXPECT_EQ(added.value, c.value);
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(TriggerForms, PlayerComboOffersEverySeatAndAtLeastTwo) {
    struct Case {
        int32_t playerLines;
        int32_t lastRow;
    };
    // The last row is the greater of the Player lines and two, less one as seats count from 0. No
    // line, one or two all give 1, and three give 2.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}};
    MissionSection& head = app->mission.sections[0];
    // A copy, from which the section is restored at the start of each case, so that Player lines
    // do not pile up.
    const MissionSection shipped = head;
    for (const Case& c : cases) {
        head = shipped;
        head.setValue("Player", "");
        head.setValue("Player", "");
        for (int32_t p = 0; p < c.playerLines; ++p) head.insertLine("Player", "AtlanticCompact Human");
        line(kFormsLost, 0).value = "Defeated 1";
        showKey(kFormsLost, "When", true);
        const ImGuiID combo = argumentItem(0, "Player", "##p");
        // Row 0 has the label "0 you" and the others just their number, so the id of each is made
        // from the label it is drawn with.
        const auto    row   = [](const int32_t n) {
            return [n](const ImGuiID popup) { return formsUnder(popup, n == 0 ? "0 you" : std::to_string(n).c_str()); };
        };
        // The last row is there; none after it.
        ASSERT_TRUE(clickId(combo));
        frame();
        EXPECT_TRUE(shows("0 you")) << frameText;
        // Looking for a row that doesn't exist clicks nothing and leaves the popup open. It is
        // closed and opened again before the real choice.
        EXPECT_FALSE(clickInPopup(row(c.lastRow + 1))) << c.playerLines;
        closePopups();
        ASSERT_TRUE(clickId(combo));
        ASSERT_TRUE(clickInPopup(row(c.lastRow))) << c.playerLines;
        EXPECT_EQ(line(kFormsLost, 0).value, "Defeated " + std::to_string(c.lastRow));
        ASSERT_TRUE(clickId(combo));
        ASSERT_TRUE(clickInPopup(row(0)));
        EXPECT_EQ(line(kFormsLost, 0).value, "Defeated 0");
    }
    // A player word that is no number reads as 0.
    line(kFormsLost, 0).value = "Defeated two";
    frame();
    EXPECT_TRUE(shows("{ 0 you }")) << frameText;
}

TEST_F(TriggerForms, WordTypedIntoAFormIsMadeSafe) {
    line(kFormsLost, 1).value = "Hold Alpha";
    showKey(kFormsLost, "Do", false);
    // The click gives the field the keyboard, and Ctrl+A then selects the old word so that the
    // typing replaces it.
    ASSERT_TRUE(clickId(argumentItem(1, "Tag", "##tag")));
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    frame();
    io.AddKeyEvent(ImGuiKey_A, false);
    // Ctrl has to be up before the typing starts, because ImGui's text fields ignore characters
    // while it is held.
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    typeText("a;b");
    // No Enter was pressed: the line takes each character as it is typed, with the semicolon
    // already turned into a comma.
    EXPECT_EQ(line(kFormsLost, 1).value, "Hold a,b");
}

TEST_F(TriggerForms, TagArrowListsTheGroupTags) {
    line(kFormsLost, 1).value = "Hold Alpha";
    showKey(kFormsLost, "Do", false);
    // The arrow that lists known tags is an item of its own beside the text field, and their ids
    // differ only in the last letter.
    const ImGuiID arrow = argumentItem(1, "Tag", "##tags");
    ASSERT_TRUE(clickId(arrow));
    frame();
    EXPECT_TRUE(shows("No tags yet: type one (units placed or spawned with it)")) << frameText;
    closePopups();

    // The list is read again when it is drawn, so tags set after the first opening show up in the
    // second.
    app->missionCheck.tags = {"Raiders", "GateGuard"};
    ASSERT_TRUE(clickId(arrow));
    ASSERT_TRUE(clickInPopup("Raiders"));
    EXPECT_EQ(line(kFormsLost, 1).value, "Hold Raiders");
}

TEST_F(TriggerForms, SecondsAreStoredWhole) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Seconds are rounded to the nearest whole number and held between 0 and 36000: 90.6 is stored
    // as 91, 99999 as 36000 and -5 as 0.
    const Case cases[] = {{"90.6", "Time 91"}, {"99999", "Time 36000"}, {"-5", "Time 0"}};
    line(kFormsLost, 0).value = "Time 60";
    showKey(kFormsLost, "When", true);
    frame();
    EXPECT_TRUE(shows("{ 60 s }")) << frameText;
    ImGuiIO& io = ImGui::GetIO();
    for (const Case& c : cases) {
        // Ctrl and a click make the drag a text field.
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        ASSERT_TRUE(clickId(argumentItem(0, "At", "##s"))) << c.typed;
        // Released before the number is typed, since held Ctrl would keep its characters out of
        // the field.
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        replaceTextAndEnter(c.typed);
        EXPECT_EQ(line(kFormsLost, 0).value, c.stored) << c.typed;
    }
}

TEST_F(TriggerForms, AreaUnderTheMouseIsNamed) {
    line(kFormsLost, 1).value = "Camera North";
    showKey(kFormsLost, "Do", false);
    // Emptied first, so the name found afterwards can only have come from a frame drawn while the
    // mouse was being moved.
    app->hoveredAreaName.clear();
    ASSERT_TRUE(hoverOn(argumentItem(1, "Area", "##a")));
    EXPECT_EQ(app->hoveredAreaName, "North");
}

TEST_F(TriggerForms, UnitRowsReadNameAndId) {
    line(kFormsLost, 1).value = "Spawn 1 Tank Base";
    showKey(kFormsLost, "Do", false);
    ASSERT_TRUE(clickId(argumentItem(1, "Unit", "##u")));
    frame();
    EXPECT_TRUE(shows("Rifle Squad  (RifleInfantry)")) << frameText;
    // A row's id includes its number, so the loop counts as the list does: units that are not
    // loaded have no row and are skipped. T72B's row is the number of loaded units before it.
    int32_t row = 0;
    for (const UnitDef& unit : rules().units) {
        if (!rules().units.loaded(unit)) continue;
        if (unit.id == "T72B") break;
        ++row;
    }
    ASSERT_TRUE(clickInPopup([row](const ImGuiID popup) { return UiFrameTest::rowEntry(popup, row, "T-72B  (T72B)"); }));
    EXPECT_EQ(line(kFormsLost, 1).value, "Spawn 1 T72B Base");
}

TEST_F(TriggerForms, FaultyLineShowsTheCheckMessage) {
    // The result of a failed check is set by hand, so the test covers only where the message is
    // drawn. It belongs to one line, given by section and index, and so does not show with the Do
    // lines of the same section.
    app->missionChecksOut = false;
    app->missionCheckMessage = "[Trigger Lost] When: no such structure";
    app->missionFaultSection = kFormsLost;
    app->missionFaultLine = 0;
    showKey(kFormsLost, "When", true);
    EXPECT_TRUE(shows("no such structure")) << frameText;
    showKey(kFormsLost, "Do", false);
    EXPECT_FALSE(shows("no such structure")) << frameText;
    // The message and the line stay set. The flag alone has to be enough to hide them.
    app->missionChecksOut = true;
    showKey(kFormsLost, "When", true);
    EXPECT_FALSE(shows("no such structure")) << frameText;
}

// ---- the searchable combo, the verb menu and the flow rule

class FormsCombo : public FormsFrameTest {
protected:
    // Draws either the verb menu, straight in the window without a popup, or the combo over the
    // test's own items.
    void drawContents() override {
        if (menu) {
            drawVerbMenu(true);
            return;
        }
        // The combo reports a choice only in the frame it is made, and helpers draw further frames
        // after the click. Adding it with |= keeps the result until the test looks.
        chosen |= filterCombo("##a", value, items, 150.0f, noneLabel);
    }

    std::vector<FilterComboItem> items;
    std::string                  value;
    const char*                  noneLabel = nullptr;
    bool                         chosen = false;
    bool                         menu = false;
};

TEST_F(FormsCombo, FilterFieldFromTheThirteenthItem) {
    const char* names[] = {"North", "NorthEast", "East", "SouthEast", "South", "SouthWest", "West",
                           "Gate",  "Bridge",    "Ford", "Hill",      "Mill",  "Depot"};
    // Twelve items give no filter field and thirteen do. The list is left with all thirteen for
    // the steps that follow.
    for (const int32_t count : {12, 13}) {
        items.clear();
        for (int32_t i = 0; i < count; ++i) items.push_back({names[i], names[i]});
        ASSERT_TRUE(clickItem("##a"));
        frame();
        EXPECT_EQ(shows("{ Filter }"), count == 13) << frameText;
        closePopups();
    }
    // The field has the keys as the popup opens.
    ASSERT_TRUE(clickItem("##a"));
    frame();
    // "nor" finds North and NorthEast whatever the case of the letters. SouthEast and the others
    // don't contain it and have to disappear.
    typeText("nor");
    std::vector<std::string> lines = formsLogLines(frameText);
    EXPECT_TRUE(formsHasLine(lines, "North")) << frameText;
    EXPECT_TRUE(formsHasLine(lines, "NorthEast")) << frameText;
    for (const char* gone : {"East", "SouthEast", "Gate", "Depot"}) EXPECT_FALSE(formsHasLine(lines, gone)) << gone;
    ASSERT_TRUE(clickInPopup([](const ImGuiID popup) { return UiFrameTest::rowEntry(popup, 1, "NorthEast"); }));
    EXPECT_EQ(value, "NorthEast");
    EXPECT_TRUE(chosen);

    // Opened again, the filter is empty.
    ASSERT_TRUE(clickItem("##a"));
    frame();
    lines = formsLogLines(frameText);
    for (const char* row : {"East", "Gate", "Depot"}) EXPECT_TRUE(formsHasLine(lines, row)) << row;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(FormsCombo, NoneRowEmptiesTheValue) {
    items = {{"Easy", "Easy"}, {"Hard", "Hard"}};
    // Written in small letters, unlike the item "Hard", to show that the preview gives the value
    // as it stands on the line.
    value = "hard";
    noneLabel = "(as set)";
    frame();
    EXPECT_TRUE(shows("{ hard }")) << frameText;
    ASSERT_TRUE(clickItem("##a"));
    ASSERT_TRUE(clickInPopup("(as set)"));
    EXPECT_TRUE(value.empty());
    EXPECT_TRUE(chosen);
    // An empty value is shown by the label of the none row, so the preview reads the same as the
    // row that was clicked.
    EXPECT_TRUE(shows("{ (as set) }")) << frameText;
}

TEST_F(FormsCombo, ConditionMenuGroups) {
    menu = true;
    frame();
    std::vector<std::string> groups;
    // ImGui writes a separator with a title into the text after three dashes. Cutting these off
    // and trimming leaves the group's name.
    for (const std::string& line : formsLogLines(frameText))
        if (line.rfind("---", 0) == 0) groups.push_back(trimSpaces(line.substr(3)));
    // The menu keeps the order of the verbs and writes a title wherever the group changes, so
    // Places, Players and Time come back further down. A verb added or moved can change this list.
    const std::vector<std::string> expected = {"Time",       "Places",  "Units",  "Players", "Places",
                                               "Objectives", "Players", "Trains", "Time",    "Players"};
    EXPECT_EQ(groups, expected) << frameText;
}

class FormsFlow : public FormsFrameTest {
protected:
    // The window is 900 wide. After the 400 of a, the 300 of b still fits with the gap between
    // them. Another 300 for c would need more than 1000, so it goes to a new line at x 60. The
    // cursor is read between flowNextItem and the button, which is where the button will start.
    void drawContents() override {
        ImGui::Button("a", ImVec2(400.0f, 0.0f));
        flowNextItem(60.0f, 300.0f);
        fitsX = ImGui::GetCursorPosX();
        ImGui::Button("b", ImVec2(300.0f, 0.0f));
        flowNextItem(60.0f, 300.0f);
        wrapsX = ImGui::GetCursorPosX();
        ImGui::Button("c", ImVec2(300.0f, 0.0f));
    }
    float fitsX = 0.0f;
    float wrapsX = 0.0f;
};

TEST_F(FormsFlow, NextItemStaysOnTheLineOnlyWhenItFits) {
    frame();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Still on the first line, the position is the window's padding, the width of a and one gap.
    // On the new line it is exactly the 60 passed in.
    EXPECT_FLOAT_EQ(fitsX, style.WindowPadding.x + 400.0f + style.ItemSpacing.x);
    EXPECT_FLOAT_EQ(wrapsX, 60.0f);
}

}  // namespace
}  // namespace bkn
