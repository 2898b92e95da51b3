// The main menu with its match-data notice and SITREP ticker, and the ways
// from the menus into a match.
//
// Index of this file:
// [SECTION] Main menu and notice
// [SECTION] SITREP ticker
// [SECTION] Leaving the menus

#include "game/game.h"

#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "records/uploader.h"
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Main menu and notice
//-----------------------------------------------------------------------------

namespace {

// Draws the start menu and acts on it in the same pass: each button or entry call puts its widget
// on screen and reports whether it was pressed. Until the match-data notice has been answered it
// takes the menu's place, and its answer goes straight into the saved settings. The ways out of
// the menu share one pattern. They set the mode flags and the screen number on the Game and then
// call startMatch, which takes no argument, so the flags must be in place before it. Going back to
// the menu does the same, with the backdrop flag on.
constexpr float kLineSize = 1.5f, kLineSpacing = 2.5f;  // the header and foot lines

// The menus' left margin here: 7 % of the width, at least 90 px.
float mainMenuMargin(float width) { return std::max(0.07f * width, 90.0f); }

// The first mission whose waves attack a player and that the game lists: the last stand.
const MissionDef* lastStandMission(const Rules& data) {
    // A waves.player of 0 names a player too, so only a negative value passes a mission over.
    for (const MissionDef* mission : data.missionOrder)
        if (mission->waves.player >= 0 && !mission->hidden) return mission;
    // On null drawMainMenu leaves the LAST STAND entry out and the entries below it move up.
    return nullptr;
}

// The notice's four paragraphs; the last is drawn muted.
std::vector<std::string> shareNoticeParagraphs() {
    // getenv gives null for an unset variable; an empty text stands in for it, which leads to the
    // wording for a copy that names no service.
    const char*       address = std::getenv("BKN_MATCH_URL");  // the address the uploader sends to
    const std::string host = matchDataHost(address != nullptr ? address : "");
    const std::string where = host.empty()
                                  ? "the match-data service named by BKN_MATCH_URL (this copy names none, so they "
                                    "wait on this computer)"
                                  : "the match-data service at " + host;
    // The order matters to drawShareNotice, which picks the muted colour by position, so a
    // paragraph added at the end becomes the muted one.
    return {
        "Quillmoor is in alpha, and the games people play are the best way to make it better.",
        "When a match ends, the game sends a summary of it and its replay to " + where +
            ". The summary holds what each side built and lost, money and armies over time, the AI's settings "
            "and who won.",
        "We use it only to tune the AI and the balance of the units. No name, account or other personal detail "
        "goes with it, just a random number for this copy of the game.",
        "You can turn it off now, or at any time in Options > Share match data.",
    };
}

}  // namespace

void Game::drawMainMenu() {
    namespace palette = menu_palette;
    // A screenshot path marks a scripted run, which would otherwise stop at the notice whenever
    // the settings have not recorded an answer.
    const bool scripted = !options.screenshotPath.empty();
    // A scripted run shows the notice only when asked to.
    if (!settings.shareNoticeSeen && (!scripted || options.startScreen == "notice")) {
        drawShareNotice();
        return;
    }
    drawMenuBackdrop(false);
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float m = mainMenuMargin(W);

    drawSpacedText(renderer, {m, 40.0f}, "ROROZEV IZUDE  //  OPERATIONS", kLineSize, kLineSpacing,
                   palette::kMutedText);
    const std::string version = toUpperUtf8(kVersionLabel);
    drawSpacedText(renderer, {W - m - spacedTextWidth(version, kLineSize, kLineSpacing), 40.0f}, version,
                   kLineSize, kLineSpacing, palette::kWarning);
    if (drawButton({W - m - 230.0f, 68.0f}, {W - m, 108.0f}, "Report a bug", true, false)) {
        openBugReport();
        return;
    }

    // Title block; a low window draws it tighter.
    const bool  low = H < 800.0f;
    const float T = H * (low ? 0.11f : 0.17f);
    drawSpacedText(renderer, {m, T}, "FRONTIER COMMAND  //  FIELD EDITION", 1.7f, 5.0f, palette::kAccent);
    renderer.drawText({m - 4.0f, T + 34.0f}, "QUILLMOOR", 10.0f, &palette::kAccent.r);
    renderer.drawText({m, T + 122.0f}, "Hold the crossings. Take the towns. Build the next battle.", 2.2f,
                      &palette::kText.r);
    renderer.fillRect({m, T + 168.0f}, {m + 70.0f, T + 171.0f}, &palette::kAccent.r);

    float         y = T + (low ? 202.0f : 226.0f);
    const float   g = low ? 6.0f : 16.0f;
    // The row pitch. With saves there are ten entries, so nine steps and two group gaps g lie
    // between the first and the last, which lands at H - 90 unless the clamp acts. At H = 1080, y
    // is 409.6 and the share 60.9, cut to 50; at H = 720, y is 281.2 and the pitch 37.4.
    const float   p = std::clamp((H - 90.0f - y - 2.0f * g) / 9.0f, 32.0f, 50.0f);
    const float   x = m + 34.0f;
    const glm::vec2 besideOffset(m + 445.0f, -4.55f);  // the side texts: x, and y from the entry's centre
    constexpr float kBesideSize = 1.3f, kBesideSpacing = 2.0f;

    // Listing once is enough for many frames. Whatever may change the saves clears the flag, as
    // goToMainMenu and CONTINUE do; without that the menu would keep showing the old list.
    if (!frontEnd.savesListed) {
        listSavedGames();
        frontEnd.savesListed = true;
    }
    const bool hasSaves = !savedGames.empty();

    if (hasSaves) {
        const SavedGameEntry& first = savedGames.front();
        char played[32];
        // Minutes are not split into hours: 3725 s reads 62:05. The two leading spaces part the
        // time from the title.
        std::snprintf(played, sizeof played, "  %02lld:%02lld", static_cast<long long>(first.seconds / 60),
                      static_cast<long long>(first.seconds % 60));
        drawSpacedText(renderer, {besideOffset.x, y + besideOffset.y}, toUpperUtf8(first.title) + played,
                       kBesideSize, kBesideSpacing, palette::kMutedText);
        if (drawMenuEntry(x, y, "00", "CONTINUE", nullptr)) {
            const std::string path = first.path;  // loading may refill the list
            loadSave(path);
            frontEnd.savesListed = false;
            return;
        }
        y += p;
    }
    drawMenuEntry(x, y, "01", "CAMPAIGN", "COMING SOON");
    y += p;
    // Only the screen number changes here, so the rest of this menu is still drawn in the current
    // pass.
    if (drawMenuEntry(x, y, "02", "SKIRMISH", nullptr)) screen = 2;
    y += p;
    if (const MissionDef* lastStand = lastStandMission(currentRules())) {
        // A mission without a record, or with a best wave of 0, gets no side text.
        const auto best = settings.bestWaves.find(lastStand->id);
        if (best != settings.bestWaves.end() && best->second.wave > 0)
            drawSpacedText(renderer, {besideOffset.x, y + besideOffset.y},
                           "BEST  WAVE " + std::to_string(best->second.wave), kBesideSize, kBesideSpacing,
                           palette::kMutedText);
        if (drawMenuEntry(x, y, "03", "LAST STAND", nullptr)) {
            startMission(*lastStand);
            return;
        }
        y += p;
    }
    if (drawMenuEntry(x, y, "04", "MULTIPLAYER", nullptr)) {
        multiplayer.browseRefresh[0] = 0;  // the browser asks for the lists afresh
        screen = 5;
    }
    y += p;
    // The entry numbers are fixed labels: without saves 00 and 05 are missing, and the other
    // entries close up but keep theirs.
    if (hasSaves) {
        if (drawMenuEntry(x, y, "05", "LOAD GAME", nullptr)) {
            // 1 is the number goToMainMenu gives this menu, so the load screen knows where to go
            // back to.
            frontEnd.savesReturnScreen = 1;
            screen = 9;
        }
        y += p;
    }
    y += g;
    if (drawMenuEntry(x, y, "06", "WATCH AI BATTLE", nullptr)) startAiBattle();
    y += p;
    if (drawMenuEntry(x, y, "07", "SHOWCASE", nullptr)) {
        // The flags of the backdrop match must be off and showcase on before startMatch runs,
        // since it is told nothing else about the mode.
        menuBackdrop = false;
        spectating = false;
        options.showcase = true;
        screen = 0;
        startMatch();
        return;
    }
    y += p + g;
    if (drawMenuEntry(x, y, "08", "OPTIONS", nullptr)) {
        frontEnd.optionsReturnScreen = 1;
        screen = 3;
    }
    y += p;
    if (drawMenuEntry(x, y, "09", "QUIT", nullptr)) frontEnd.quitRequest = true;

    drawSitrep(m, H - 54.0f);

    // Without a running map there is nothing to name, so both the LIVE text and its dot are left
    // out.
    if (matchMap != nullptr) {
        const std::string live = toUpperUtf8("LIVE  .  " + matchMap->name + "  .  AI VS AI");
        // Measuring the text first makes it end at the right margin whatever the map's name; the
        // dot then hangs 10 px to its left.
        const float       left = W - m - spacedTextWidth(live, kLineSize, kLineSpacing);
        drawSpacedText(renderer, {left, H - 54.0f}, live, kLineSize, kLineSpacing, palette::kMutedText);
        // The dot blinks: on 0.8 s of every 1.2 s.
        if (std::fmod(std::max(elapsed, 0.0), 1.2) < 0.8) {
            const float liveRed[4] = {0.95f, 0.22f, 0.18f, 1.0f};
            renderer.fillRect({left - 20.0f, H - 51.0f}, {left - 10.0f, H - 41.0f}, liveRed);
        }
    }
}

// Stands in for the main menu until one of the two buttons is pressed. The text is wrapped before
// anything is placed, because the box, the title and the buttons all depend on its height S.
void Game::drawShareNotice() {
    namespace palette = menu_palette;
    drawMenuBackdrop(false);
    drawScreenHeader("Operations", 0.0f);
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float m = mainMenuMargin(W);
    // The box is at most 860 px wide, and the text is wrapped 48 px narrower, which leaves 24 px
    // free on each side.
    const float w = std::min(W - 2.0f * m, 860.0f);

    constexpr float kSize = 2.0f, kLinePitch = 23.0f, kParagraphGap = 14.0f;
    std::vector<std::vector<std::string>> paragraphs;
    float                                 S = 0.0f;
    for (const std::string& paragraph : shareNoticeParagraphs()) {
        paragraphs.push_back(wrapText(paragraph, kSize, w - 48.0f));
        // A paragraph of three lines adds 3 * 23 + 14 = 83 px.
        S += kLinePitch * static_cast<float>(paragraphs.back().size()) + kParagraphGap;
    }

    // 330 px are set aside for all but the text. With S = 300 a height of 1080 gives 183.6 (17 %),
    // 720 gives 90 to make room for the buttons, and 600 stops at 70.
    const float y0 = std::max(70.0f, std::min(H - S - 330.0f, 0.17f * H));
    const float left = m - 16.0f, right = m - 16.0f + w;
    const float u = drawScreenTitle(m, y0, "BEFORE YOU PLAY", "MATCH DATA", 6.0f, right);
    const float boxBottom = u + 46.0f + S + 10.0f;
    const float v = drawLabelledRow({left, u}, {right, boxBottom}, "SHARED TO HELP TUNE THE GAME", "");

    float lineY = v + 6.0f;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const glm::vec4& colour = i + 1 < paragraphs.size() ? palette::kText : palette::kMutedText;
        for (const std::string& line : paragraphs[i]) {
            renderer.drawText({left + 24.0f, lineY}, line.c_str(), kSize, &colour.r);
            lineY += kLinePitch;
        }
        lineY += kParagraphGap;
    }

    const float top = boxBottom + 24.0f;
    // Both calls are made before the test: joined in one condition, a press on the first would
    // leave the second undrawn.
    const bool  keep = drawButton({left, top}, {m + 284.0f, top + 50.0f}, "Keep sharing", true, true);
    const bool  off = drawButton({m + 304.0f, top}, {m + 564.0f, top + 50.0f}, "Turn it off", true, false);
    if (!keep && !off) return;
    settings.shareMatches = keep;
    // Either answer counts as seen, so the notice does not return; both values are set before the
    // one save.
    settings.shareNoticeSeen = true;
    saveSettings();
}

//-----------------------------------------------------------------------------
// [SECTION] SITREP ticker
//-----------------------------------------------------------------------------

void Game::drawSitrep(float x, float y) {
    const std::vector<std::string>& lines = currentRules().menu.Sitrep;
    // Must come before the index below, whose remainder by lines.size() would divide by zero.
    if (lines.empty()) return;
    // A line every 7 s, faded in and out over 0.6 s at each end.
    constexpr double kShown = 7.0;
    const double     clock = std::max(elapsed, 0.0);
    const float      t = static_cast<float>(std::fmod(clock, kShown));
    // With three lines at 16 s, t is 2 and the index 2, fully opaque; at 14.3 s the same line is
    // 0.3 s old and its alpha is 0.5.
    const size_t     index = static_cast<size_t>(std::floor(clock / kShown)) % lines.size();
    const float      alpha = std::clamp(std::min(t, static_cast<float>(kShown) - t) / 0.6f, 0.0f, 1.0f);

    constexpr float kLabelSize = 1.5f, kLabelSpacing = 2.5f;
    drawSpacedText(renderer, {x, y}, "SITREP", kLabelSize, kLabelSpacing, accentAt(alpha));
    const float lineColour[4] = {0.80f, 0.79f, 0.72f, alpha};
    renderer.drawText({x + spacedTextWidth("SITREP", kLabelSize, kLabelSpacing) + 16.0f, y - 2.0f},
                      lines[index].c_str(), 1.7f, lineColour);
}

//-----------------------------------------------------------------------------
// [SECTION] Leaving the menus
//-----------------------------------------------------------------------------

void Game::goToMainMenu() {
    // Must come first: the lines below change the flags that describe the running match, and
    // startMatch then begins another.
    saveGame(true);  // the running match, when it can be saved
    frontEnd.savesListed = false;
    options.stressCount = 0;
    options.mission.clear();
    replayPlayback = false;
    options.editorHost = false;
    options.showcase = false;
    options.menuBattle = false;
    menuBackdrop = true;
    spectating = false;
    // The speed chosen in the match just left must not carry over to the one behind the menu.
    gameSpeed = 1;
    screen = 1;
    startMatch();
}

// Clears the mission and the showcase flag, since either would otherwise linger from an earlier
// choice, and stores the settings before the match begins.
void Game::startAiBattle() {
    replayPlayback = false;
    options.mission.clear();
    options.showcase = false;
    options.stressCount = 0;
    screen = 0;
    menuBackdrop = false;
    spectating = true;  // every seat of the settings' list gets a computer player
    saveSettings();
    startMatch();
}

void Game::startMission(const MissionDef& mission) {
    replayPlayback = false;
    menuBackdrop = false;
    spectating = false;
    options.showcase = false;
    options.stressCount = 0;
    options.menuBattle = false;
    // The id is how the choice reaches startMatch; goToMainMenu and startAiBattle empty it again
    // so that it does not stick.
    options.mission = mission.id;
    screen = 0;
    startMatch();
}

}  // namespace bkn
