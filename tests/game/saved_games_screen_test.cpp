// The saved games screen: its rows with their play time, saving time and
// notes, the hint of an empty list, choosing, loading and deleting a save, and
// going back to the screen it was opened from.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/rules.h"
#include "document_load.h"
#include "drawn_world.h"
#include "frontend/pref_paths.h"
#include "frontend/widget_kit.h"
#include "hud_bar_queue.h"
#include "menu_frame.h"
#include "sim/match_record.h"

namespace bkn::saved_games_screen_test {
namespace {

namespace fs = std::filesystem;

// Compared as a whole string, so a change of wording on the screen has to be repeated here. It is
// expected in two situations: a list that was empty from the start, and one emptied by deleting
// its last save.
constexpr const char* kHint = "No saved games yet: Save game is on the pause menu (Esc).";
// The fill of the Load button while it is disabled. The colour is matched as drawn, alpha
// included.
const glm::vec4       kDisabledFill{0.3f, 0.26f, 0.16f, 0.7f};

// Makes a list entry in memory only. Its path lies under "/nowhere", where these tests write
// nothing, so a load of it fails and a delete finds no file; the "Broken" and "Vanished" rows rely
// on that.
SavedGameEntry row(const std::string& title, int64_t seconds = 60, bool autosave = false, bool other = false) {
    SavedGameEntry entry;
    entry.path = "/nowhere/" + title + ".save";
    entry.title = title;
    entry.when = "2026-12-01 10:00";
    entry.seconds = seconds;
    entry.autosave = autosave;
    entry.otherVersion = other;
    return entry;
}

// The saved games screen of a 1280 x 720 window and where its parts lie.
struct SavesScreen {
    // Declared before the reference below it, because members are initialised in order and `game`
    // is bound to what `menu` owns. The 9 is the saved games screen: tests that expect to stay
    // here compare `game.screen` with it.
    test::MenuGame menu{1280, 720, 9};
    Game&          game = *menu.game;
    // `c` is measured from a drawn frame and not computed, so it stays 0 until frame() has run
    // once. Whatever uses it, rowPoint() and rowsThatFit() among them, needs a frame() call first;
    // the button points need only `m` and `B`.
    float          m = 0.0f, B = 0.0f, c = 0.0f;  // margin, the buttons' top, the list's top

    SavesScreen() {
        m = game.menuMargin();
        B = 720.0f - 92.0f;
    }
    // Draws one frame and takes the list's top from it on the way: a label at y gives c = y - 13 +
    // 46 = y + 33. If the label is not drawn, `c` keeps its former value.
    test::DrawnFrame frame() {
        test::DrawnFrame drawn = menu.frame();
        // The box's label stands 13 px below its top; its content 46 px below.
        if (const std::optional<OverlayText> label = drawn.run("SAVED GAMES")) c = label->position.y - 13.0f + 46.0f;
        return drawn;
    }
    // Rows that fit above B - 90.
    size_t rowsThatFit() const { return static_cast<size_t>((B - 90.0f - c) / 58.0f) + 1; }
    glm::vec2 rowPoint(size_t i) const { return {m + 300.0f, c + 58.0f * static_cast<float>(i) + 10.0f}; }
    // The middle of the Load button, which is 300 px wide, 50 px high and ends at the right
    // margin. Delete is 200 px wide and ends 20 px left of Load, which puts its middle 420 px from
    // the margin.
    glm::vec2 loadPoint() const { return {1280.0f - m - 150.0f, B + 25.0f}; }
    glm::vec2 deletePoint() const { return {1280.0f - m - 420.0f, B + 25.0f}; }
    glm::vec2 backPoint() const { return {m + 100.0f, B + 25.0f}; }

    // Draws the expected rectangle by itself and looks for the resulting vertices in the frame's,
    // so position and colour must both agree. A result of 0 is a find too, at the very start,
    // hence the >= 0.
    bool filledLoad(const test::DrawnFrame& frame, const glm::vec4& fill) const {
        const auto wanted = test::hudShapes(
            [&](Renderer& r) { r.fillRect({1280.0f - m - 300.0f, B}, {1280.0f - m, B + 50.0f}, &fill.r); });
        return test::hudFind(frame.vertices, wanted) >= 0;
    }
    // The box's dark fill is the same in both states; only the alpha of its accent border tells an
    // enabled Delete (0.45) from a disabled one (0.2).
    bool deleteBorder(const test::DrawnFrame& frame, float alpha) const {
        const float     fill[4] = {0.0f, 0.0f, 0.0f, 0.42f};
        const glm::vec4 border = accentAt(alpha);
        const auto      wanted = test::hudShapes([&](Renderer& r) {
            r.drawBox({1280.0f - m - 520.0f, B}, {1280.0f - m - 320.0f, B + 50.0f}, fill, &border.r);
        });
        return test::hudFind(frame.vertices, wanted) >= 0;
    }
};

void writeFile(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns. A failed write is not reported here; it shows up
    // as a wrong number of rows after listSavedGames().
    std::ofstream(path, std::ios::binary) << text;
}

// A readable save of a small generated match with these title and time.
std::string saveFileText(const std::string& title, const std::string& when) {
    MatchRecord record;  // two seats on 128 generated cells by default
    // The present build and data are stamped in, so that the save is not taken for one of another
    // version.
    record.version = kBuildLabel;
    record.dataHash = rules().dataFingerprint;
    record.meta = {{"title", title}, {"when", when}, {"kind", "manual"}};
    // At 30 ticks to the second this is one second of play. It keeps the catch-up of a load short,
    // and the load test expects the world to stand at exactly this tick.
    record.endTick = 30;
    return record.toText();
}

//-----------------------------------------------------------------------------
// Rows
//-----------------------------------------------------------------------------

TEST(SavedGamesScreen, EmptyListHintAndWhenLoadAndDeleteAreEnabled) {
    struct Case {
        const char* name;
        int32_t     rows;
        int32_t     chosen;
        bool        hint, enabled;
    };
    // Load and Delete are enabled only when 0 <= chosen < rows. The two stale cases sit right on
    // that limit: choice 0 with no rows, and choice 2 with two rows. The hint depends on the
    // number of rows alone, not on the choice.
    const Case cases[] = {
        {"empty", 0, -1, true, false},          {"empty, a stale choice", 0, 0, true, false},
        {"rows, none chosen", 2, -1, false, false}, {"rows, a choice past the list", 2, 2, false, false},
        {"rows, the first chosen", 2, 0, false, true}, {"rows, the last chosen", 2, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavesScreen s;
        for (int32_t i = 0; i < c.rows; ++i) s.game.savedGames.push_back(row("Save " + std::to_string(i)));
        s.game.selectedSave = c.chosen;
        // Must come before the comparisons below, which use the list's top measured by this call.
        const test::DrawnFrame frame = s.frame();
        const std::optional<OverlayText> hint = frame.run(kHint);
        EXPECT_EQ(hint.has_value(), c.hint);
        if (hint) {
            EXPECT_EQ(hint->position, glm::vec2(s.m + 18.0f, s.c + 10.0f));
            EXPECT_EQ(hint->size, 1.8f);
            EXPECT_EQ(glm::vec4(hint->colour[0], hint->colour[1], hint->colour[2], hint->colour[3]),
                      menu_palette::kMutedText);
        }
        EXPECT_TRUE(frame.has("LOAD"));
        EXPECT_TRUE(frame.has("DELETE"));
        // Each button is looked for in both of its looks, once expected and once not, so a frame
        // that drew neither or both would fail.
        EXPECT_EQ(s.filledLoad(frame, menu_palette::kAccent), c.enabled);
        EXPECT_EQ(s.filledLoad(frame, kDisabledFill), !c.enabled);
        EXPECT_EQ(s.deleteBorder(frame, 0.45f), c.enabled);
        EXPECT_EQ(s.deleteBorder(frame, 0.2f), !c.enabled);

        // A disabled Load or Delete does nothing.
        if (!c.enabled) {
            s.menu.clickAt(s.loadPoint());
            s.menu.clickAt(s.deletePoint());
            EXPECT_EQ(s.game.screen, 9);
            EXPECT_EQ(s.game.savedGames.size(), static_cast<size_t>(c.rows));
            EXPECT_EQ(s.game.selectedSave, c.chosen);
            // The click must also stay untaken: a disabled button may not swallow it.
            EXPECT_FALSE(s.game.hud.clickTaken);
        }
    }
}

TEST(SavedGamesScreen, RowTitleAndItsLineOfTimeAutosaveAndOtherVersion) {
    struct Case {
        const char* name;
        int64_t     seconds;
        bool        autosave, other;
        const char* line;
    };
    // Minutes are not carried into hours: 3725 s is 62 * 60 + 5 and reads "62:05". Both parts are
    // padded to two digits, so 5 s reads "00:05". The autosave mark goes before the time and the
    // version warning after the date, in that order when both apply.
    const Case cases[] = {
        {"a manual save", 125, false, false, "02:05 played  .  saved 2026-12-01 10:00"},
        {"under a minute", 5, false, false, "00:05 played  .  saved 2026-12-01 10:00"},
        {"over an hour", 3725, false, false, "62:05 played  .  saved 2026-12-01 10:00"},
        {"the autosave", 600, true, false, "Autosave  .  10:00 played  .  saved 2026-12-01 10:00"},
        {"another version", 61, false, true,
         "01:01 played  .  saved 2026-12-01 10:00  .  from another version: may play out differently"},
        {"both", 0, true, true,
         "Autosave  .  00:00 played  .  saved 2026-12-01 10:00  .  from another version: may play out differently"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavesScreen s;
        s.game.savedGames = {row("Kessel crossing", c.seconds, c.autosave, c.other)};
        s.game.selectedSave = 0;
        const test::DrawnFrame frame = s.frame();
        // The screen draws titles in capitals, so the search is for capitals although the entry
        // holds mixed case.
        const std::optional<OverlayText> title = frame.run("KESSEL CROSSING");
        ASSERT_TRUE(title.has_value());
        EXPECT_EQ(title->position, glm::vec2(s.m + 22.0f, s.c));
        EXPECT_EQ(title->size, 2.2f);
        const std::optional<OverlayText> line = frame.run(c.line);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->position, glm::vec2(s.m + 22.0f, s.c + 26.0f));
        EXPECT_EQ(line->size, 1.5f);
        EXPECT_EQ(glm::vec4(line->colour[0], line->colour[1], line->colour[2], line->colour[3]),
                  menu_palette::kMutedText);
    }
}

TEST(SavedGamesScreen, ChosenOrHoveredRowsInTheAccentAndAClickChooses) {
    SavesScreen s;
    s.game.savedGames = {row("Alpha"), row("Bravo"), row("Charlie")};
    s.game.selectedSave = 0;
    // A missing title is reported by name and answered with a zero colour, so the test goes on to
    // its other checks instead of reading an empty optional.
    const auto titleColour = [](const test::DrawnFrame& frame, const std::string& title) {
        const std::optional<OverlayText> run = frame.run(title);
        EXPECT_TRUE(run.has_value()) << title;
        return run ? glm::vec4(run->colour[0], run->colour[1], run->colour[2], run->colour[3]) : glm::vec4(0.0f);
    };
    test::DrawnFrame frame = s.frame();
    EXPECT_EQ(titleColour(frame, "ALPHA"), menu_palette::kAccent);
    EXPECT_EQ(titleColour(frame, "BRAVO"), menu_palette::kText);

    s.menu.pointAt(s.rowPoint(2));
    // The hover shows only in a frame drawn after the pointer has moved. It lends row 2 the accent
    // while the choice remains at row 0.
    frame = s.frame();
    EXPECT_EQ(titleColour(frame, "CHARLIE"), menu_palette::kAccent);
    EXPECT_EQ(titleColour(frame, "BRAVO"), menu_palette::kText);
    EXPECT_EQ(s.game.selectedSave, 0);

    s.menu.clickAt(s.rowPoint(1));
    EXPECT_EQ(s.game.selectedSave, 1);
    frame = s.frame();
    EXPECT_EQ(titleColour(frame, "BRAVO"), menu_palette::kAccent);
    EXPECT_EQ(titleColour(frame, "ALPHA"), menu_palette::kText);
    // The chosen row's fill and its bar on the left.
    const glm::vec2 rowMin(s.m + 8.0f, s.c + 58.0f - 6.0f), rowMax(1280.0f - s.m - 8.0f, s.c + 58.0f + 44.0f);
    // The filled area reaches from 6 px above the row's top to 44 px below it. That is 50 of the
    // 58 px from row to row, which leaves 8 px free between neighbours.
    const glm::vec4 fill = accentAt(0.13f);
    EXPECT_GE(test::hudFind(frame.vertices,
                            test::hudShapes([&](Renderer& r) { r.fillRect(rowMin, rowMax, &fill.r); })),
              0);
}

TEST(SavedGamesScreen, OnlyTheNewestThatFitAreShownAndChosen) {
    SavesScreen s;
    for (int32_t i = 0; i < 12; ++i) s.game.savedGames.push_back(row("Save " + std::to_string(i)));
    s.game.selectedSave = 0;
    test::DrawnFrame frame = s.frame();
    const size_t     shown = s.rowsThatFit();
    // The test needs rows on both sides of the limit: fewer than 12 shown, so that some are left
    // out, and more than two, so that the last one shown is well apart from the chosen row 0.
    ASSERT_GT(shown, 2u);
    ASSERT_LT(shown, 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(frame.has("SAVE " + std::to_string(i)), i < shown) << i;
    // The last row shown lies at most at B - 90.
    EXPECT_LE(s.c + 58.0f * static_cast<float>(shown - 1), s.B - 90.0f);
    // One more row would start below the limit, so the screen has not stopped too early either.
    EXPECT_GT(s.c + 58.0f * static_cast<float>(shown), s.B - 90.0f);

    s.menu.clickAt(s.rowPoint(shown - 1));
    EXPECT_EQ(s.game.selectedSave, static_cast<int32_t>(shown - 1));
    // Where the next row would be there is nothing to choose.
    s.menu.clickAt(s.rowPoint(shown));
    // The entry with that index exists in `savedGames`, but a row that is not drawn cannot be
    // clicked, so the former choice stays.
    EXPECT_EQ(s.game.selectedSave, static_cast<int32_t>(shown - 1));
}

//-----------------------------------------------------------------------------
// Buttons
//-----------------------------------------------------------------------------

TEST(SavedGamesScreen, BackGoesToTheScreenItWasOpenedFrom) {
    struct Case {
        const char* name;
        int32_t     returnScreen;
    };
    const Case cases[] = {{"from the main menu", 1}, {"from the pause menu", 4}};
    for (const Case& c : cases) {
        SavesScreen s;
        s.game.frontEnd.savesReturnScreen = c.returnScreen;
        // Set to true first, so that the false expected afterwards has to come from going back.
        s.game.frontEnd.savesListed = true;
        s.frame();
        s.menu.clickAt(s.backPoint());
        EXPECT_EQ(s.game.screen, c.returnScreen) << c.name;
        EXPECT_FALSE(s.game.frontEnd.savesListed) << c.name;
    }
}

TEST(SavedGamesScreen, DeleteRemovesTheFileAndChoosesTheFirstRemaining) {
    // The shipped rules have to be loaded before saveFileText() is called, since it stamps their
    // fingerprint into each save.
    ASSERT_TRUE(test::loadShippedRules());
    SavesScreen       s;
    const fs::path    saves = savesFolder();
    // Written oldest first, the reverse of the order expected on screen, so the order of writing
    // cannot pass for the order by date.
    const char* const names[] = {"older", "middle", "newest"};
    const char* const whens[] = {"2026-11-01 10:00", "2026-11-02 10:00", "2026-11-03 10:00"};
    for (size_t i = 0; i < 3; ++i)
        writeFile((saves / (std::string(names[i]) + ".save")).string(), saveFileText(names[i], whens[i]));
    s.game.listSavedGames();
    ASSERT_EQ(s.game.savedGames.size(), 3u);
    // Drawn once so that the list's top is known before rowPoint() is used.
    s.frame();

    // The middle one chosen and deleted: the newest is chosen.
    s.menu.clickAt(s.rowPoint(1));
    // Newest first puts "middle" at index 1. Stopping here if the click missed keeps the next one
    // from deleting a different save.
    ASSERT_EQ(s.game.selectedSave, 1);
    s.menu.clickAt(s.deletePoint());
    EXPECT_FALSE(fs::exists(saves / "middle.save"));
    // The list comes from the folder again after the deletion. Index 0 is then "newest", the first
    // row, and not the neighbour that moved into the deleted one's place.
    ASSERT_EQ(s.game.savedGames.size(), 2u);
    EXPECT_EQ(s.game.savedGames[0].title, "newest");
    EXPECT_EQ(s.game.savedGames[1].title, "older");
    EXPECT_EQ(s.game.selectedSave, 0);
    EXPECT_EQ(s.game.screen, 9);

    // A row whose file is gone already: nothing is said, the list is read again.
    s.game.savedGames.insert(s.game.savedGames.begin(), row("Vanished"));
    // The invented row is now at index 0 and chosen. Deleting it removes no file, and the fresh
    // listing drops it because nothing in the folder stands behind it.
    s.game.selectedSave = 0;
    s.menu.clickAt(s.deletePoint());
    ASSERT_EQ(s.game.savedGames.size(), 2u);
    EXPECT_EQ(s.game.savedGames[0].title, "newest");
    EXPECT_TRUE(s.game.toastText.empty());

    // The first click deletes "newest" and moves the choice to "older" at index 0; the second
    // deletes that. With no rows left the choice is -1, and the folder itself remains.
    s.menu.clickAt(s.deletePoint());
    s.menu.clickAt(s.deletePoint());
    EXPECT_TRUE(s.game.savedGames.empty());
    EXPECT_EQ(s.game.selectedSave, -1);
    EXPECT_TRUE(fs::is_empty(saves));
    EXPECT_TRUE(s.frame().has(kHint));
}

TEST(SavedGamesScreen, LoadStartsTheChosenSaveAndDrawsNothingMore) {
    ASSERT_TRUE(test::loadShippedRules());
    SavesScreen    s;
    const fs::path saves = savesFolder();
    writeFile((saves / "small.save").string(), saveFileText("Small", "2026-11-03 10:00"));
    s.game.listSavedGames();
    ASSERT_EQ(s.game.savedGames.size(), 1u);
    s.game.frontEnd.savesListed = true;
    s.frame();

    // This is the frame in which the click is handled. BACK is missing from it because the load
    // ends the drawing of this screen at once, rather than one frame later.
    const test::DrawnFrame frame = s.menu.clickAt(s.loadPoint());
    EXPECT_FALSE(frame.has("BACK"));
    EXPECT_FALSE(s.game.frontEnd.savesListed);
    EXPECT_EQ(s.game.screen, 0);
    ASSERT_NE(s.game.world, nullptr);
    // Loading plays the match up to the save's end tick, the 30 given by saveFileText().
    EXPECT_EQ(s.game.world->tickCount, 30u);
}

TEST(SavedGamesScreen, ASaveThatCannotBeReadIsReportedOverTheMatch) {
    // Declared before the screen, so that it is destroyed after it: the world laid into the game
    // refers to these rules.
    Rules        data;
    SavesScreen  s;
    test::layDrawnWorld(s.game, data);
    s.game.savedGames = {row("Broken")};
    s.game.selectedSave = 0;
    s.game.frontEnd.savesListed = true;
    s.frame();
    const test::DrawnFrame frame = s.menu.clickAt(s.loadPoint());
    // A failed load leaves this screen just as a successful one does, within the same frame; the
    // toast is what tells the player.
    EXPECT_FALSE(frame.has("BACK"));
    EXPECT_FALSE(s.game.frontEnd.savesListed);
    EXPECT_EQ(s.game.toastText, "Could not read that save");
    s.game.world.reset();  // before the data it was made with
}

}  // namespace
}  // namespace bkn::saved_games_screen_test
