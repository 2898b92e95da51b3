/*
 * Checks the in-app mission guide: how Markdown lines become plain text, how the guide window
 * draws, folds, searches and reloads its document, and whether the shipped document agrees with
 * the verb catalogue. The window tests point the shared rules() data folder at a temporary tree,
 * draw frames and compare the text each frame produced, so text expectations refer to the latest
 * frame() call. Tests of the shipped guide read the real document, either line by line or through
 * the same window. Changing a verb, its help or a guide section can therefore fail tests here
 * without any change to the window code.
 */
#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/rules.h"
#include "editor/app/panel_helpers.h"
#include "editor/mission/script_catalogue.h"
#include "editor/mission/trigger_line.h"
#include "editor/tools/editor_fixture.h"
#include "test_support.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// The window stores this text as the guide's only line when it can't read the document, so tests
// compare it both with the drawn text and with app->guideLines.
constexpr const char* kGuideTestNotFound = "(docs/MISSION_EDITOR_GUIDE.md not found beside the data folder)";

// What the list shows under a row: its help and its group.
std::string guideTestHelpLine(const ScriptVerbDef& verb) { return verb.help + "  (" + verb.group + ")"; }

// Pure text conversion, with no window: bold marks, backticks and link targets go, while marks
// without a partner stay as written.
TEST(GuideMarkdown, PlainTextOfALine) {
    struct Case {
        const char* line;
        const char* plain;
    };
    // In "***three***" each "**" pair goes and one star is left on either side. An unfinished link
    // such as "[open](no close" has to come through whole, not lose its tail.
    const Case cases[] = {
        {"Use **Not** and `Repeat`", "Use Not and Repeat"},
        {"***three***", "*three*"},
        {"a*b and `code`", "a*b and code"},
        {"See [the Triggers tab](#triggers).", "See the Triggers tab."},
        {"[one](#a) and [two](#b)", "one and two"},
        {"**[Bold link](#x)**", "Bold link"},
        {"`[x]` stays", "[x] stays"},
        // The first '[' is the one taken, even a plain bracket before a link.
        {"a [b c [d](e) f", "a b c [d f"},
        {"[]()", ""},
        {"ends in [", "ends in ["},
        {"ab[c", "ab[c"},
        {"[open](no close", "[open](no close"},
        {"[no link] here (really)", "[no link] here (really)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(markdownToPlainText(c.line), c.plain) << c.line;
}

// The guide window over a data folder of the test's own: the document is
// looked for in <temp>/docs beside <temp>/data.
class GuideWindow : public UiFrameTest {
protected:
    // The base SetUp comes first because app is used afterwards. The docs folder is left empty, so
    // a test that writes no guide starts with a missing document.
    void SetUp() override {
        UiFrameTest::SetUp();
        // Kept before the path is replaced, so that TearDown can put it back. rules() outlives the
        // fixture, and a later test would otherwise look into this one's temporary folder.
        savedDataFolder_ = rules().dataFolder;
        std::filesystem::create_directories(dir.path() / "data");
        std::filesystem::create_directories(dir.path() / "docs");
        rules().dataFolder = (dir.path() / "data").string();
        app->missionGuideOpen = true;
    }
    void TearDown() override {
        rules().dataFolder = savedDataFolder_;
        UiFrameTest::TearDown();
    }
    void draw() override { app->drawMissionGuide(); }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Mission guide"); }

    std::filesystem::path guidePath() const { return dir.path() / "docs" / "MISSION_EDITOR_GUIDE.md"; }
    // Binary mode hands the "\r\n" endings of a test text to the file unchanged. The stream closes
    // on return, so the whole text is on disk before the next frame.
    void writeGuide(const std::string& text) const {
        std::ofstream out(guidePath(), std::ios::binary);
        out << text;
    }

    // The scrolling region under the search field.
    ImGuiWindow* guideChild() {
        ImGuiWindow* window = panelWindow();
        char name[256];
        // Dear ImGui names a child window after its parent, its own label and its id in hex, the
        // id being the label hashed with the parent's id. The name is rebuilt here to find the
        // child, which works only once the panel has been drawn.
        std::snprintf(name, sizeof name, "%s/guide_%08X", window->Name, ImHashStr("guide", 0, window->ID));
        return ImGui::FindWindowByName(name);
    }
    bool clickInGuide(ImGuiID item) {
        // A fresh frame first, so that the child exists and its rectangle fits what is drawn now.
        // The click is then searched for inside that rectangle only.
        frame();
        ImGuiWindow* child = guideChild();
        return child != nullptr && clickIn(child->Rect(), item);
    }
    bool openEveryConditionAndAction() {
        // The next line needs the child's id as the hash seed, so the child must have been drawn
        // before it is looked up.
        frame();
        return clickInGuide(ImHashStr("Every condition and action", 0, guideChild()->ID));
    }

    // The frame's text line by line, without the blanks round each line.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream       in(frameText);
        for (std::string line; std::getline(in, line);) {
            const size_t first = line.find_first_not_of(' ');
            // Blank lines are dropped, so an index from lines() counts lines with text, and
            // neighbouring indexes mean nothing but blanks lies between.
            if (first == std::string::npos) continue;
            out.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
        }
        return out;
    }
    // Compares the whole trimmed line, so looking for "Win" is not satisfied by a longer line that
    // contains it.
    bool hasLine(const std::string& text) const {
        for (const std::string& line : lines())
            if (line == text) return true;
        return false;
    }
    // Where the exact line is from index `from` on; -1 when it is not there.
    int lineIndex(const std::string& text, int from = 0) const {
        const std::vector<std::string> all = lines();
        for (size_t i = size_t(from); i < all.size(); ++i)
            if (all[i] == text) return int(i);
        return -1;
    }

    test::TempDir dir;

private:
    std::string savedDataFolder_;
};

// Run without a document on purpose: the list comes from the catalogue and has to be there even
// when the guide file is missing.
TEST_F(GuideWindow, EveryConditionAndActionWithItsUsageLine) {
    frame();
    EXPECT_TRUE(hasLine(kGuideTestNotFound)) << frameText;
    // The list is closed until its header is opened.
    EXPECT_FALSE(shows("Spawn Player"));
    ASSERT_TRUE(openEveryConditionAndAction());
    frame();

    EXPECT_TRUE(hasLine("Spawn Player Unit Area [count Count] [tag Tag] [facing Facing deg] [aboard Aboard tag]"))
        << frameText;
    EXPECT_TRUE(hasLine("Inside Player Area [How many] [tag Only tag]"));
    EXPECT_TRUE(hasLine("Message Text"));
    EXPECT_TRUE(hasLine("Train Player Station area [from From area] [flats Flats] [stand Stands s] "
                        "[carrying Carrying] [tag Tag]"));
    EXPECT_TRUE(hasLine("Using Player Formation or order [how many]"));
    EXPECT_TRUE(hasLine("Win"));

    // Conditions, then actions, each row in catalogue order with its help below its usage line.
    const int conditions = lineIndex("--- Conditions (When = ..., Not in front turns one round)");
    const int actions = lineIndex("--- Actions (Do = ... and At the start)");
    ASSERT_GE(conditions, 0) << frameText;
    ASSERT_GT(actions, conditions);
    // The usage line sits directly above its help line, hence the difference of one.
    EXPECT_EQ(lineIndex("Money Player At least $"), lineIndex("The player has this much  (Players)") - 1);
    int at = conditions;
    // Each search starts just after the previous verb's help line. A verb drawn out of catalogue
    // order is not found from there, gives -1 and fails the row check.
    for (const ScriptVerbDef& verb : scriptVerbCatalogue()) {
        const int row = lineIndex(guideTestHelpLine(verb), at + 1);
        ASSERT_GT(row, at) << verb.keyword;
        // A row below the Actions heading must belong to an action and a row above it to a
        // condition; the comparison checks both directions at once.
        EXPECT_EQ(row > actions, !verb.isCondition) << verb.keyword;
        at = row;
    }
}

TEST_F(GuideWindow, SectionsFoldAndTheTitleStays) {
    writeGuide("# The title\nBefore any section.\n## One\nalpha text\n## Two\nbeta text\n"
               "Use **Not** and `Repeat`\n");
    frame();
    frame();
    EXPECT_TRUE(hasLine("The title")) << frameText;
    EXPECT_TRUE(hasLine("Before any section."));
    // The "###" on both sides is how Dear ImGui's text log marks a framed header. It is not left
    // over from the Markdown, which has "## One".
    EXPECT_TRUE(hasLine("### One ###"));
    EXPECT_TRUE(hasLine("### Two ###"));
    EXPECT_TRUE(hasLine("alpha text"));  // the first section starts open
    EXPECT_FALSE(shows("beta text"));    // the others closed

    // Section headers are numbered from 0 in their ids, so "Two" is entry 1. The text before the
    // first section takes no number.
    ASSERT_TRUE(clickInGuide(rowEntry(guideChild()->ID, 1, "Two")));
    frame();
    // Two source lines without a blank line between them are drawn as one paragraph, with the bold
    // marks and backticks removed.
    EXPECT_TRUE(hasLine("beta text Use Not and Repeat")) << frameText;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(GuideWindow, LinesJoinIntoBulletsAndParagraphs) {
    // Windows line endings throughout: a '\r' left on a line would end up inside the joined text,
    // and the "\r\n" line has to count as blank to end its paragraph. The indented line continues
    // its bullet, while the unindented one after it starts a paragraph.
    writeGuide("# Title\r\n"
               "## Lines\r\n"
               "- a bullet written\r\n"
               "  over two lines\r\n"
               "A paragraph\r\n"
               "over two lines\r\n"
               "\r\n"
               "### Sub\r\n"
               "Second paragraph\r\n"
               "- next bullet\r\n"
               "- last bullet\r\n"
               "# not a title\r\n");
    frame();
    frame();
    EXPECT_TRUE(hasLine("a bullet written over two lines")) << frameText;
    EXPECT_TRUE(hasLine("A paragraph over two lines"));
    EXPECT_TRUE(hasLine("Second paragraph"));  // a bullet ends it
    EXPECT_TRUE(hasLine("next bullet"));
    EXPECT_TRUE(hasLine("last bullet"));
    // The leading "---" is the log's mark for a separator with text, which is how a "###"
    // subheading is drawn.
    EXPECT_TRUE(hasLine("--- Sub"));
    EXPECT_TRUE(hasLine("not a title"));
    EXPECT_FALSE(shows("\r"));
}

// The search works on whole bullets and paragraphs, not on source lines, and ignores case. "that
// goes on." has no match of its own but is shown, because the line it joins mentions "Bridge".
TEST_F(GuideWindow, SearchingShowsOnlyWhatMentionsIt) {
    writeGuide("# Mission editor guide\n"
               "## Areas\n"
               "- An area over the bridge\n"
               "- An area over the river\n"
               "### Bridges\n"
               "A paragraph about a Bridge\n"
               "that goes on.\n"
               "\n"
               "Another paragraph about roads.\n"
               "## Triggers\n"
               "- `When = BridgeDown SteelBridge` waits\n"
               "  for the span to fall\n");
    app->guideSearch = "bridge";
    frame();
    frame();
    EXPECT_TRUE(hasLine("Mission editor guide")) << frameText;
    EXPECT_TRUE(hasLine("An area over the bridge"));
    EXPECT_TRUE(hasLine("A paragraph about a Bridge that goes on."));
    EXPECT_TRUE(hasLine("When = BridgeDown SteelBridge waits for the span to fall"));
    EXPECT_FALSE(shows("river"));
    EXPECT_FALSE(shows("roads"));
    EXPECT_FALSE(shows("Areas"));  // no section header
    EXPECT_FALSE(shows("Triggers"));
    EXPECT_FALSE(shows("Bridges"));  // nor subheading
    EXPECT_FALSE(shows("Every condition and action"));
    EXPECT_FALSE(shows("Conditions ("));
    EXPECT_FALSE(shows("Actions ("));

    // Of the list, only the rows whose usage line or help mentions it.
    for (const ScriptVerbDef& verb : scriptVerbCatalogue()) {
        // A fixed list of the verbs that mention a bridge. A new verb with "bridge" in its usage
        // line or help has to be added here, since every other row is expected to be hidden.
        const bool wanted =
            verb.keyword == "BridgeDown" || verb.keyword == "BlowBridge" || verb.keyword == "RebuildBridge";
        EXPECT_EQ(hasLine(guideTestHelpLine(verb)), wanted) << verb.keyword;
    }
    EXPECT_TRUE(hasLine("BlowBridge Area"));

    // Found by the usage line alone.
    app->guideSearch = "[aboard";
    frame();
    EXPECT_TRUE(hasLine("Spawn Player Unit Area [count Count] [tag Tag] [facing Facing deg] [aboard Aboard tag]"));
    EXPECT_FALSE(shows("Inside Player"));
}

TEST_F(GuideWindow, MissingDocumentThenReload) {
    frame();
    frame();
    EXPECT_TRUE(hasLine(kGuideTestNotFound));
    // The not-found text takes the place of the document's lines, so the list is not empty and the
    // next frame does not look for the file again.
    ASSERT_EQ(app->guideLines.size(), 1u);

    writeGuide("# Guide in place\n## Setup\n- Name and Map\n");
    frame();
    EXPECT_TRUE(hasLine(kGuideTestNotFound));  // read once until Reload
    ASSERT_TRUE(clickItem("Reload"));
    frame();
    EXPECT_FALSE(shows(kGuideTestNotFound)) << frameText;
    EXPECT_TRUE(hasLine("Guide in place"));
    // Visible without a click because Setup is the first section and starts open.
    EXPECT_TRUE(hasLine("Name and Map"));
}

// A path that exists but yields no text is treated like a missing document, and the window must
// come back from each of these cases without hanging.
TEST_F(GuideWindow, AnEmptyOrUnreadableDocumentIsNotFound) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& path);
    };
    const Case cases[] = {
        {"empty file", [](const std::filesystem::path& path) { std::ofstream(path, std::ios::binary).flush(); }},
        {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
        // A FIFO with no writer would block a plain open for ever.
        {"fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        // The case before may have left a folder or a FIFO at this path; remove_all clears either
        // one before the next is made.
        std::filesystem::remove_all(guidePath());
        c.make(guidePath());
        // An empty list makes the next frame read the document again, which stands in for pressing
        // Reload.
        app->guideLines.clear();
        frame();
        EXPECT_EQ(app->guideLines, std::vector<std::string>{kGuideTestNotFound}) << c.name;
        EXPECT_TRUE(hasLine(kGuideTestNotFound)) << c.name;
    }
}

// ---- the shipped guide

std::vector<std::string> guideTestShippedLines() {
    std::ifstream in(std::filesystem::path(test::sourceDir()) / "docs" / "MISSION_EDITOR_GUIDE.md",
                     std::ios::binary);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. If
    // the file is missing the result is empty.
    EXPECT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ShippedGuide, ATitleAndOneSectionPerTab) {
    const std::vector<std::string> lines = guideTestShippedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("# ")) << lines[0];
    std::vector<std::string> sections;
    for (const std::string& line : lines) {
        // A "### " subheading does not match, as its third character is '#' and not a blank. For
        // "## Setup" the three characters cut off leave "Setup".
        if (line.starts_with("## ")) sections.push_back(line.substr(3));
        // Blank-only lines would read as paragraph text.
        EXPECT_TRUE(line.empty() || line.find_first_not_of(' ') != std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
    // Compared as a whole, so the order counts too: adding, renaming or moving a section of the
    // guide means changing this list.
    EXPECT_EQ(sections,
              (std::vector<std::string>{"Setup", "Areas", "Objectives", "At the start", "Triggers", "Groups"}));
}

// Every example line of the guide is a line the forms know, written as the
// forms write it, naming units, structures, weapons and difficulties the game
// has; together they show every verb of the catalogue.
TEST(ShippedGuide, ExampleLinesAreLinesOfTheCatalogue) {
    test::ShippedEditorData data;
    std::vector<const ScriptVerbDef*> shown;
    int                               examples = 0;
    for (const std::string& line : guideTestShippedLines()) {
        // Walks the backtick pairs of a line. In "`a` b `c`" the first pair is at 0 and 2, and the
        // search then goes on from 3 and finds the next opening tick at 6.
        for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
            const size_t close = line.find('`', open + 1);
            ASSERT_NE(close, std::string::npos) << line;
            const std::string code = line.substr(open + 1, close - open - 1);
            // Moves on to the closing tick, since the loop searches from open + 1; without this
            // the closing tick would be taken for the next opening one.
            open = close;
            const size_t equals = code.find(" = ");
            if (equals == std::string::npos) continue;
            const std::string key = code.substr(0, equals);
            if (key != "When" && key != "Do" && key != "Start") continue;
            // Skips the three characters of " = ". For "When = Time 60" the separator is at 4, so
            // the key is "When" and the value starts at 7 with "Time 60".
            const std::string value = code.substr(equals + 3);
            TriggerLineForm   form;
            // Only When lines are read as conditions; Do and Start both take actions.
            ASSERT_TRUE(parseTriggerLine(form, value, key == "When")) << code;
            // The form must write back exactly what it read, so an example with other spacing or
            // word order than the form's own fails even though it parses.
            EXPECT_EQ(form.text(), value) << code;
            ++examples;
            shown.push_back(form.verb);
            const auto known = [&](ScriptArgKind kind, const std::string& word) {
                // An argument left empty names nothing, so there is nothing to look up.
                if (word.empty()) return;
                switch (kind) {
                    case ScriptArgKind::Unit: EXPECT_NE(rules().findUnit(word), nullptr) << code; break;
                    case ScriptArgKind::Structure: EXPECT_NE(rules().findBuilding(word), nullptr) << code; break;
                    case ScriptArgKind::Weapon: EXPECT_NE(rules().findWeapon(word), nullptr) << code; break;
                    case ScriptArgKind::Difficulty:
                        EXPECT_NE(rules().findDifficulty(word), nullptr) << code;
                        break;
                    default: break;
                }
            };
            // Arguments and parameters run in parallel: args[i] is checked by the kind of
            // params[i].
            for (size_t i = 0; i < form.args.size(); ++i) known(form.verb->params[i].kind, form.args[i]);
            for (const OptionValue& option : form.optionValues) known(option.option->kind, option.words[0]);
        }
    }
    // Guards against the loop passing because it skipped nearly everything, for example after a
    // change in how the guide marks its examples.
    EXPECT_GT(examples, 60);
    // Compares addresses, not keywords, which relies on the parser pointing form.verb at the
    // catalogue's own entry.
    for (const ScriptVerbDef& verb : scriptVerbCatalogue())
        EXPECT_NE(std::find(shown.begin(), shown.end(), &verb), shown.end()) << verb.keyword;
}

// The guide as shipped, found from the shipped data folder.
class ShippedGuideWindow : public GuideWindow {
protected:
    void SetUp() override {
        // The base SetUp saves the original data folder before this one is set, and the inherited
        // TearDown restores that original.
        GuideWindow::SetUp();
        rules().dataFolder = test::shippedDataDir();
    }
};

TEST_F(ShippedGuideWindow, FoundBesideTheDataFolder) {
    frame();
    frame();
    EXPECT_FALSE(shows(kGuideTestNotFound));
    EXPECT_TRUE(hasLine("Mission editor guide")) << frameText;
    const auto header = [](const char* label) { return std::string("### ") + label + " ###"; };
    for (const char* tab : {"Setup", "Areas", "Objectives", "At the start", "Triggers", "Groups"})
        EXPECT_TRUE(hasLine(header(tab))) << tab;

    // Searching hides every header and keeps the three bridge rows of the list.
    app->guideSearch = "bridge";
    frame();
    EXPECT_TRUE(hasLine("Mission editor guide"));
    for (const char* tab : {"Setup", "Areas", "Objectives", "At the start", "Triggers", "Groups"})
        EXPECT_FALSE(hasLine(header(tab))) << tab;
    EXPECT_TRUE(hasLine("BridgeDown Area"));
    EXPECT_TRUE(hasLine("BlowBridge Area"));
    EXPECT_TRUE(hasLine("RebuildBridge Area"));
    EXPECT_FALSE(shows("Spawn Player"));
    // Checks the search from the other side: whatever is still drawn must be the window's own
    // title or Reload row, the guide's title, or a line that mentions a bridge.
    for (const std::string& line : lines()) {
        const bool chrome = line == "Mission guide" || line.find("Reload") != std::string::npos;
        EXPECT_TRUE(chrome || line == "Mission editor guide" || containsNoCase(line, "bridge")) << line;
    }
}

}  // namespace
}  // namespace bkn
