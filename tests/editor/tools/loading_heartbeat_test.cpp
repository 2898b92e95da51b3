// Loading steps keep the watchdog's heartbeat going whether or not they draw.

#include "data/rules.h"
#include "editor_fixture.h"
#include "game/game.h"
#include "game/heartbeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

// Each case gives the drawing step another reason to draw nothing. The beat must not depend on
// getting as far as the drawing.
TEST(LoadingHeartbeat, AStepThatDrawsNothingStillBeats) {
    struct Case {
        const char* name;
        bool        screenshot;
        bool        editorActive;
    };
    const Case cases[] = {
        {"screenshot run", true, false},
        {"editor that shows no progress", false, true},
        {"no window", false, false},
    };
    for (const Case& c : cases) {
        Game game;
        if (c.screenshot) game.options.screenshotPath = "shot.png";
        game.editor.active       = c.editorActive;
        game.editor.showsProgress = false;
        // The count belongs to the process and not to one game, so each case compares it with its
        // own starting value.
        const uint64_t before    = heartbeatCount();
        game.drawLoadingProgress(0.5f, "A step");
        EXPECT_EQ(heartbeatCount(), before + 1) << c.name;
        EXPECT_GT(lastFrameHeartbeat(), 0) << c.name;
        EXPECT_EQ(game.loadingCaption, "A step") << c.name;
    }
}

// The observer is a plain function without captures, so the test hands it the game and the list
// through these two globals.
Game*                     gWatched = nullptr;
std::vector<std::string>* gBeatCaptions = nullptr;

// Records the caption as it stands at the moment of the beat. The order of names is therefore
// right only if a step sets its caption before it beats.
void noteBeat() {
    if (gWatched != nullptr && gBeatCaptions != nullptr) gBeatCaptions->push_back(gWatched->loadingCaption);
}

// Every stage of opening the largest shipped map in a screenshot run (which
// draws no loading screen) beats, in the order the loading screen names them.
TEST(LoadingHeartbeat, OpeningTheLargestShippedMapBeatsAtEveryStage) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    const MapDef* largest = nullptr;
    for (const MapDef* map : rules().mapOrder) {
        // A depth of 0 means a square map: 64 wide and 0 deep counts as 64 * 64 = 4096 cells.
        const int64_t cells = int64_t(map->widthCells) * (map->depthCells > 0 ? map->depthCells : map->widthCells);
        const int64_t most  = largest ? int64_t(largest->widthCells) *
                                           (largest->depthCells > 0 ? largest->depthCells : largest->widthCells)
                                      : 0;
        // Strictly greater, so the first of several equally large maps in mapOrder wins.
        if (cells > most) largest = map;
    }
    ASSERT_NE(largest, nullptr);

    Game game;
    game.options.screenshotPath = "shot.png";
    std::vector<std::string> captions;
    gWatched      = &game;
    gBeatCaptions = &captions;
    setHeartbeatObserver(noteBeat);
    game.openEditor(largest, 0);
    // The observer goes first and the pointers after it, before the locals they point to end with
    // the test.
    setHeartbeatObserver(nullptr);
    gWatched      = nullptr;
    gBeatCaptions = nullptr;

    // Repeated captions are separate beats, so a stage that beats once more or once less fails the
    // comparison too.
    const std::vector<std::string> expected = {
        "Reading the map",
        "Ground", "Where units can go", "Supply caches", "Towns", "Town districts",
        "Laying out the map",
        "Ground and towns",
        "Ground", "Where units can go", "Supply caches", "Towns", "Town districts",
        "Fields, woods and roads",
        "Where units can go", "Fields, woods and roads",
        "The lie of the land", "The lie of the land", "The lie of the land", "The lie of the land",
        "The lie of the land", "Ground textures", "Woods and undergrowth", "Fields", "Streets and buildings",
        "Scenery",
    };
    EXPECT_EQ(captions, expected) << largest->id;
}

}  // namespace
}  // namespace bkn
