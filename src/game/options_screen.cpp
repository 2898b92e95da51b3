// The options screen and the pause menu.
//
// Index of this file:
// [SECTION] Steps over the settings
// [SECTION] Sharing tooltip
// [SECTION] Options screen
// [SECTION] Pause menu

#include "game/options_screen.h"
#include "records/uploader.h"

#include "defs/map_def.h"
#include "frontend/graphics_presets.h"
#include "frontend/user_settings.h"
#include "frontend/widget_kit.h"
#include "game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Steps over the settings
//-----------------------------------------------------------------------------

namespace {

// Turns a click on a settings row into the next value of that setting, and draws the two screens
// reached from a running game, options and pause. The stepping functions at the top take the
// current value and a signed step and return a valid value; volume and render scale stop at their
// ends, while presets, shadows and anti-aliasing wrap round. The row drawers pass each stepper's
// result to them and write straight into the game's settings, which reach saveSettings only
// through the option screen's buttons. Control moves between screens by the number in screen, with
// frontEnd holding where options and saved games return to.
constexpr std::array<int32_t, 5> kOptionsRenderScales = {50, 67, 75, 85, 100};

// Round the count in either direction, whatever the step's size.
int32_t wrapOptionStep(int64_t index, int32_t count) { return static_cast<int32_t>((index % count + count) % count); }

}  // namespace

// Works in whole tenths, so an odd value falls onto the grid with its first step: 0.34 with step 1
// gives 4.4, rounds to 4 and returns 0.4. The clamp stops it at 0 and 1.
float steppedVolume(float volume, int32_t step) {
    const float tenths = std::round(volume * 10.0f + static_cast<float>(step));
    const float stepped = std::clamp(tenths / 10.0f, 0.0f, 1.0f);
    // A NaN passes through std::clamp unchanged, because both of its comparisons are false, so it
    // has to be caught after the clamp.
    return std::isnan(stepped) ? 0.0f : stepped;
}

// Finds the smallest listed scale that is not below the given one, then moves from there without
// wrapping. A value between two entries counts as the upper one: 70 counts as 75, so step 1 gives
// 85 and step -1 gives 67.
int32_t steppedRenderScale(int32_t renderScale, int32_t step) {
    const int32_t last = static_cast<int32_t>(kOptionsRenderScales.size()) - 1;
    int32_t       at = last;
    // The search runs downward and keeps overwriting, so the lowest match wins; this needs the
    // list in ascending order. Above 100 nothing matches and the last entry stands.
    for (int32_t i = last; i >= 0; --i)
        if (kOptionsRenderScales[size_t(i)] >= renderScale) at = i;
    // The sum is made in 64 bits, so that a huge step is clamped rather than overflowing first.
    const int64_t moved = std::clamp<int64_t>(int64_t(at) + step, 0, last);
    return kOptionsRenderScales[size_t(moved)];
}

// An index outside the table, such as the negative one for custom settings, has no neighbour to
// step to: up enters at kPresetHigh, anything else at kPresetLowest. A valid index wraps at both
// ends.
int32_t steppedPreset(int32_t presetIndex, int32_t step) {
    const int32_t count = static_cast<int32_t>(graphicsPresets.size());
    if (presetIndex < 0 || presetIndex >= count) return step > 0 ? kPresetHigh : kPresetLowest;
    return wrapOptionStep(int64_t(presetIndex) + step, count);
}

int32_t steppedShadows(int32_t level, int32_t step) {
    // A stored level outside 0 to 3 is pulled in before the step. From 0, step -1 gives -1 % 4 =
    // -1, then -1 + 4 = 3, so Off goes round to High.
    return wrapOptionStep(int64_t(std::clamp(level, 0, 3)) + step, 4);
}

// A sample count other than 0 or 2 is treated as 4x, and temporalAA matters only there: 2 samples
// with the flag set is still plain 2x.
AntialiasingState antialiasingStateOf(int32_t samples, bool temporalAA) {
    if (samples == 0) return kAntialiasingOff;
    if (samples == 2) return kAntialiasing2x;
    return temporalAA ? kAntialiasing4xTaa : kAntialiasing4x;
}

const char* antialiasingLabel(AntialiasingState state) {
    switch (state) {
    case kAntialiasingOff: return "Off";
    case kAntialiasing2x: return "2x";
    case kAntialiasing4x: return "4x";
    default: return "4x + TAA";
    }
}

// Joins two settings into one cycle: sample count and temporal flag become a state, the state is
// stepped with wrapping, and both are written back.
void stepAntialiasing(UserSettings& settings, int32_t step) {
    // Indexed by AntialiasingState, so its order must follow the enumerators. 4 stands twice
    // because the last two states differ only in temporalAA.
    constexpr std::array<int32_t, kAntialiasingStates> kSamples = {0, 2, 4, 4};
    const AntialiasingState now = antialiasingStateOf(settings.antialiasing, settings.temporalAA);
    const int32_t           next = wrapOptionStep(int64_t(now) + step, kAntialiasingStates);
    settings.antialiasing = kSamples[size_t(next)];
    // Written on every step, so leaving the TAA state also clears the flag.
    settings.temporalAA = next == kAntialiasing4xTaa;
}

const char* shadowsLabel(int32_t level) {
    constexpr std::array<const char*, 4> kLabels = {"Off", "Low", "Medium", "High"};
    // The clamp keeps a bad level from reading outside the table; it is the same range
    // steppedShadows uses.
    return kLabels[size_t(std::clamp(level, 0, 3))];
}

//-----------------------------------------------------------------------------
// [SECTION] Sharing tooltip
//-----------------------------------------------------------------------------

std::string shareTooltipText(const std::string& host, const std::string& installationId) {
    // The uploader sends nothing until an address is set, so without one the text says where they wait.
    std::string text = host.empty()
                           ? "When a match ends, its summary and replay wait in this copy's outbox for the "
                             "match-data service; no service is set (BKN_MATCH_URL), so nothing leaves this machine."
                           : "When a match ends, its summary and replay go to the match-data service at " + host + ".";
    // This part follows either opening, so it must read correctly whether or not a host is set.
    text += " They hold what each side built and lost, money and armies over time, the AI's settings and who won."
            " They are used only to tune the AI and the balance. No name or account goes with them, just a random"
            " number for this copy of the game.";
    if (!installationId.empty())
        text += " This copy's number is " + installationId + ": quote it to have its matches deleted.";
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Options screen
//-----------------------------------------------------------------------------

namespace {

constexpr float kOptionsFootSize = 1.3f;
constexpr float kOptionsFootSpacing = 2.4f;

const char* optionsOnOff(bool on) { return on ? "On" : "Off"; }

std::string optionsPercentText(float fraction) {
    char text[16];
    // Rounds to the nearest whole percent; a plain cast would cut downward and could show one less
    // when the float falls just short.
    std::snprintf(text, sizeof text, "%d%%", static_cast<int32_t>(std::lround(fraction * 100.0f)));
    return text;
}

// The panels' rows: row i of the panel at x, each `pitch` lower than the last.
struct OptionsPanelRows {
    // x is the panel's left edge and top is where row 0 starts, both in pixels.
    float x = 0.0f, width = 0.0f, top = 0.0f, pitch = 0.0f;

    glm::vec2 min(int32_t i) const { return {x + 8.0f, top + pitch * static_cast<float>(i)}; }
    // Rows are inset 8 px at each side and end 8 px before the next one. With top 200 and pitch
    // 54, row 2 runs from 308 to 354.
    glm::vec2 max(int32_t i) const { return {x + width - 8.0f, top + pitch * static_cast<float>(i) + pitch - 8.0f}; }
};

// Each drawStepper call both draws its row and returns this frame's step, 0 when untouched. The
// value texts are made before the call, so a change shows from the next frame.
void drawOptionsSettingsRows(Game& game, const OptionsPanelRows& rows) {
    UserSettings& s = game.settings;
    const std::string volume = optionsPercentText(s.volume), music = optionsPercentText(s.music);
    if (const int32_t step = game.drawStepper(rows.min(0), rows.max(0), "Sound volume", volume, s.volume)) {
        s.volume = steppedVolume(s.volume, step);
        game.applyVolumeAndWindow(false);
    }
    if (const int32_t step = game.drawStepper(rows.min(1), rows.max(1), "Music volume", music, s.music))
        s.music = steppedVolume(s.music, step);
    // With only two values either direction means flip, so the step is tested against 0 and its
    // sign is ignored.
    if (game.drawStepper(rows.min(2), rows.max(2), "Fullscreen", optionsOnOff(s.fullscreen), -1.0f) != 0) {
        s.fullscreen = !s.fullscreen;
        game.applyVolumeAndWindow(false);
    }
    if (game.drawStepper(rows.min(3), rows.max(3), "Multiplayer chat", optionsOnOff(s.chat), -1.0f) != 0)
        s.chat = !s.chat;

    // The info button goes first: a click on it explains and must not flip the row under it.
    const char* address = std::getenv("BKN_MATCH_URL");  // the address the uploader sends to
    // Measures the row's label in capitals to place the button after it. If the label of row 4
    // changes, this string must change with it.
    const float infoX = rows.x + 36.0f + spacedTextWidth("SHARE MATCH DATA", 1.6f, 2.6f);
    // An unset variable is passed on as an empty string, which gives the tooltip's text for no
    // service.
    game.drawInfoButton({infoX, rows.min(4).y + (rows.pitch - 8.0f) / 2.0f - 11.0f},
                        shareTooltipText(matchDataHost(address != nullptr ? address : ""), s.installationId));
    if (game.drawStepper(rows.min(4), rows.max(4), "Share match data", optionsOnOff(s.shareMatches), -1.0f) != 0)
        s.shareMatches = !s.shareMatches;

    // Rows 0 to 4 are steppers; the space of row 5 holds two small lines. The key hints keep their
    // place even when no number is shown above them.
    const float y = rows.min(5).y;
    if (!s.installationId.empty())
        drawSpacedText(game.renderer, {rows.x + 24.0f, y + 4.0f}, "THIS COPY'S NUMBER  " + s.installationId,
                       kOptionsFootSize, kOptionsFootSpacing, menu_palette::kMutedText);
    drawSpacedText(game.renderer, {rows.x + 24.0f, y + 40.0f},
                   "F8 MUTE  .  F11 FULLSCREEN  .  ESC PAUSE  .  ENTER CHAT", kOptionsFootSize, kOptionsFootSpacing,
                   menu_palette::kDisabledText);
}

// The preset row comes first and applyPreset changes the settings in place, so the rows below
// already show the new values in the same frame.
void drawOptionsGraphicsRows(Game& game, const OptionsPanelRows& rows) {
    UserSettings& s = game.settings;
    // A negative index means the settings match no preset. It is shown as Custom and handed to
    // steppedPreset as it is.
    const int32_t preset = currentPresetIndex(s);
    const char*   presetName = preset >= 0 ? graphicsPresets[size_t(preset)].name : "Custom";
    if (const int32_t step = game.drawStepper(rows.min(0), rows.max(0), "Preset", presetName, -1.0f))
        applyPreset(s, steppedPreset(preset, step));
    if (game.drawStepper(rows.min(1), rows.max(1), "Detail", s.highDetail ? "High" : "Low", -1.0f) != 0)
        s.highDetail = !s.highDetail;
    const std::string scale = std::to_string(s.renderScale) + "%";
    if (const int32_t step = game.drawStepper(rows.min(2), rows.max(2), "Render scale", scale, -1.0f))
        s.renderScale = steppedRenderScale(s.renderScale, step);
    const char* aa = antialiasingLabel(antialiasingStateOf(s.antialiasing, s.temporalAA));
    if (const int32_t step = game.drawStepper(rows.min(3), rows.max(3), "Anti-aliasing", aa, -1.0f))
        stepAntialiasing(s, step);
    if (const int32_t step = game.drawStepper(rows.min(4), rows.max(4), "Shadows", shadowsLabel(s.shadows), -1.0f))
        s.shadows = steppedShadows(s.shadows, step);
    if (game.drawStepper(rows.min(5), rows.max(5), "Grass", optionsOnOff(s.grassOn), -1.0f) != 0)
        s.grassOn = !s.grassOn;

    const float       y = rows.min(6).y;
    const std::string card = toUpperUtf8(game.gpuRenderer.empty() ? "Graphics card unknown" : game.gpuRenderer);
    // The fitting call is given no letter spacing although the line is drawn with it, so the width
    // is divided by 1.2 to leave room: a 640 px panel allows about 483 px.
    const std::string shown = fitTextWithEllipsis(card, kOptionsFootSize, (rows.width - 60.0f) / 1.2f);
    drawSpacedText(game.renderer, {rows.x + 24.0f, y + 4.0f}, shown, kOptionsFootSize, kOptionsFootSpacing,
                   menu_palette::kMutedText);
    char fps[48];
    std::snprintf(fps, sizeof fps, "%.0f FPS NOW", static_cast<double>(game.hud.framesPerSecond));
    drawSpacedText(game.renderer, {rows.x + 24.0f, y + 40.0f}, fps, kOptionsFootSize, kOptionsFootSpacing,
                   menu_palette::kDisabledText);
}

}  // namespace

// Lays out two equal panels from the window size, lets the row drawers edit the settings, then
// handles the buttons under them.
void Game::drawOptionsScreen() {
    const float W = static_cast<float>(input.pixelWidth);
    const float H = static_cast<float>(input.pixelHeight);
    const bool  fromPause = frontEnd.optionsReturnScreen == 4;
    drawMenuBackdrop(false);
    drawScreenHeader(fromPause ? "Paused" : "Operations", 0.0f);

    const float M = std::max(0.06f * W, 60.0f);
    // Two columns and a 24 px gap fill the width between the margins, up to 640 px each. At 1280
    // wide the margin is 76.8 and a column 551.2.
    const float C = std::min((W - 2.0f * M - 24.0f) / 2.0f, 640.0f);
    const float L = M - 16.0f;
    const float Q = L + C + 24.0f;
    const bool  low = H < 800.0f;
    // Windows under 800 px high use a fixed title position and tighter rows. Otherwise the title
    // moves down with the height: 80 at 800, 100 at 850, 183.6 at 1080.
    const float titleTop = low ? 78.0f : std::min(std::max(H - 750.0f, 80.0f), 0.17f * H);
    const float P = low ? 44.0f : 54.0f;
    const float T =
        drawScreenTitle(M, titleTop, "SETTINGS  //  06", "OPTIONS", low ? 4.5f : 6.5f, 2.0f * C + L + 24.0f);

    // Room for six rows plus 108 px for the panel's heading and the small lines: 432 px at pitch
    // 54, 372 at 44. Another row needs a larger count here.
    const float E = T + 46.0f + 6.0f * P + 62.0f;
    const float leftTop = drawLabelledRow({L, T}, {L + C, E}, "SETTINGS", "");
    const float rightTop = drawLabelledRow({Q, T}, {Q + C, E}, "GRAPHICS", "");
    drawOptionsSettingsRows(*this, {.x = L, .width = C, .top = leftTop, .pitch = P});
    drawOptionsGraphicsRows(*this, {.x = Q, .width = C, .top = rightTop, .pitch = P});

    // Leaving does not return at once; the rest of this frame is still drawn.
    if (drawButton({L, E + 24.0f}, {L + 200.0f, E + 74.0f}, "Back", true, false)) {
        saveSettings();
        screen = frontEnd.optionsReturnScreen;
    }
    const bool fromMenu = frontEnd.optionsReturnScreen == 1;
    // Offered only when options were opened from screen 1, so a paused match can't start it. The
    // settings are saved before the run, and the tooltip text gathered by this screen is dropped.
    if (fromMenu && drawButton({Q, E + 24.0f}, {Q + 300.0f, E + 74.0f}, "Run benchmark", true, false)) {
        saveSettings();
        runBenchmark(true);
        hud.tooltipText.clear();
        return;
    }
    if (E + 74.0f < H - 70.0f) drawSitrep(M, H - 54.0f);  // only with room below the buttons
    // Comes last so that the tooltip lies over the panels and buttons.
    drawTooltip();
}

//-----------------------------------------------------------------------------
// [SECTION] Pause menu
//-----------------------------------------------------------------------------

namespace {

constexpr uint64_t kMissionClockTicksPerSecond = 30;  // the simulation's rate: kTickSeconds is its step

// Clicks are matched by action rather than by position, because the list's length and order of
// entries depend on the game.
enum class PauseAction { Resume, Leave, Restart, Save, Load, Report, Options, MainMenu, Quit };

struct PauseEntry {
    // Not owned: the entries point at string literals, which outlive the list.
    const char* label;
    PauseAction action;
    bool        gapBefore;  // 16 px more above it
};

// The entries shown, in order.
std::vector<PauseEntry> pauseEntries(const Game& game) {
    const bool multiplayer = game.session != nullptr;
    std::vector<PauseEntry> entries = {{"RESUME", PauseAction::Resume, false}};
    // Leave and Restart share the second place, so a multiplayer game never offers a restart.
    if (multiplayer) entries.push_back({"LEAVE GAME", PauseAction::Leave, false});
    else entries.push_back({game.options.showcase ? "RESET SHOWCASE" : "RESTART", PauseAction::Restart, false});
    if (game.canSave()) entries.push_back({"SAVE GAME", PauseAction::Save, false});
    if (!multiplayer && !game.options.editorHost) entries.push_back({"LOAD GAME", PauseAction::Load, false});
    entries.push_back({"REPORT A BUG", PauseAction::Report, true});
    entries.push_back({"OPTIONS", PauseAction::Options, false});
    entries.push_back({"MAIN MENU", PauseAction::MainMenu, true});
    entries.push_back({"QUIT GAME", PauseAction::Quit, false});
    return entries;
}

}  // namespace

// Draws the entries and carries out a clicked one inside the same loop. Actions that end or
// restart the match return at once; the others finish drawing the frame.
void Game::drawPauseScreen() {
    namespace palette = menu_palette;
    const float W = static_cast<float>(input.pixelWidth);
    const float H = static_cast<float>(input.pixelHeight);
    const bool  editorHost = options.editorHost;
    const bool  multiplayer = session != nullptr;
    drawMenuBackdrop(false);
    // The shade starts at hudBarTop and is left out in the editor or when menuBackdrop is set.
    if (!editorHost && !menuBackdrop) {
        const float shade[4] = {0.0f, 0.0f, 0.0f, 0.6f};
        renderer.fillRect({0.0f, hudBarTop()}, {W, H}, shade);
    }
    // The first case that holds wins: the editor's name goes before a map's, and a map's before
    // the showcase label.
    const std::string breadcrumb = editorHost            ? "Map editor"
                                   : matchMap != nullptr ? matchMap->name
                                   : options.showcase    ? "Showcase"
                                                         : "Exercise";
    drawScreenHeader(breadcrumb, 0.0f);

    const float X = std::max(0.07f * W, 90.0f);
    const float Y = 0.17f * H;
    drawSpacedText(renderer, {X, Y}, multiplayer ? "OPERATION IN PROGRESS  .  MULTIPLAYER" : "OPERATION SUSPENDED",
                   1.7f, 5.0f, palette::kAccent);
    renderer.drawText({X - 4.0f, Y + 34.0f}, "PAUSED", 10.0f, &palette::kAccent.r);
    renderer.fillRect({X, Y + 132.0f}, {X + 70.0f, Y + 135.0f}, &palette::kAccent.r);

    float   y = Y + 190.0f;
    int32_t number = 0;
    // The list is built once, before the first entry is drawn, so an action that changes the game
    // can't alter it during the loop.
    for (const PauseEntry& entry : pauseEntries(*this)) {
        if (entry.gapBefore) y += 16.0f;
        char numberText[16];
        // Numbers count the entries shown, so a missing Save or Load leaves no hole.
        std::snprintf(numberText, sizeof numberText, "%02d", ++number);
        const bool clicked = drawMenuEntry(X + 34.0f, y, numberText, entry.label, nullptr);
        y += 50.0f;
        if (!clicked) continue;
        // A break leaves only the switch, so the remaining entries are still drawn.
        switch (entry.action) {
        case PauseAction::Resume: screen = 0; break;
        case PauseAction::Leave: endSession(); return;
        case PauseAction::Restart:
            screen = 0;
            startMatch();
            return;
        case PauseAction::Save:
            saveGame(false);
            screen = 0;
            break;
        case PauseAction::Load:
            // The list is refreshed before screen 9 opens, and the return screen is set to 4, this
            // one.
            listSavedGames();
            frontEnd.savesReturnScreen = 4;
            screen = 9;
            break;
        case PauseAction::Report: openBugReport(); break;
        case PauseAction::Options:
            frontEnd.optionsReturnScreen = 4;
            screen = 3;
            break;
        case PauseAction::MainMenu:
            if (!multiplayer) {
                goToMainMenu();
                break;
            }
            endSession();
            return;
        case PauseAction::Quit: frontEnd.quitRequest = true; break;
        }
    }

    if (editorHost) return;
    // Whole seconds, with the remainder dropped: 5430 ticks give 181 s, shown as 03:01. Minutes
    // don't roll into hours, so 4500 s reads 75:00. Without a world the clock shows 00:00.
    const uint64_t seconds = world != nullptr ? world->tickCount / kMissionClockTicksPerSecond : 0;
    char           time[48];
    std::snprintf(time, sizeof time, "MISSION TIME  %02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    drawSpacedText(renderer, {X, H - 54.0f}, time, 1.5f, 2.5f, palette::kMutedText);
}

}  // namespace bkn
