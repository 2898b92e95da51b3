// The banner over a decided match, the names of its outcome, and the last
// stand's best.
//
// Index of this file:
// [SECTION] Outcome names
// [SECTION] Banner texts
// [SECTION] Banner
// [SECTION] Last stand's best

#include "game/game.h"
#include "game/skirmish_screen.h"

#include "data/ai_settings.h"
#include "data/faction_def.h"
#include "defs/mission_def.h"
#include "frontend/widget_kit.h"
#include "sim/ai/computer_player.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bkn {

// File-local helpers under a name of their own: sources are compiled in batches.
namespace match_end_screen_local {
namespace {

constexpr glm::vec4 kVictoryGreen{0.55f, 0.95f, 0.45f, 1.0f};
constexpr glm::vec4 kDefeatRed{1.0f, 0.32f, 0.26f, 1.0f};

// Whole seconds of the held clock: a wild clock reads 0 or the largest int, never
// an overflowing conversion.
int32_t wholeSecondsHeld(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    if (seconds >= 2147483648.0f) return INT32_MAX;  // 2^31: every float below it fits
    return static_cast<int32_t>(seconds);
}

// The running mission when it holds a last stand, else null.
const MissionDef* lastStandMission(const MatchWorld* world) {
    if (!world) return nullptr;
    const MissionDef* mission = world->missionRuntime.mission;
    return mission && mission->waves.player >= 0 ? mission : nullptr;
}

const char* factionName(const FactionDef* faction, const char* fallback) {
    return faction ? faction->Name.c_str() : fallback;
}

// Text drawn letter-spaced with its middle at centreX.
void drawCentredSpaced(Renderer& renderer, float centreX, float y, const std::string& text, float size,
                       float spacing, const glm::vec4& colour) {
    drawSpacedText(renderer, {centreX - spacedTextWidth(text, size, spacing) / 2.0f, y}, text, size, spacing,
                   colour);
}

}  // namespace
}  // namespace match_end_screen_local

//-----------------------------------------------------------------------------
// [SECTION] Outcome names
//-----------------------------------------------------------------------------

bool Game::localSideWon() const {
    if (spectating || winnerGroup < 0 || !world || !seatInRange(localSeat)) return false;
    return static_cast<int32_t>(world->alliances()[static_cast<size_t>(localSeat)]) == winnerGroup;
}

std::string Game::groupLabel(int32_t group) const {
    using namespace match_end_screen_local;
    if (!world) return "Nobody";
    const std::array<uint8_t, 8> groups = world->alliances();
    const int32_t                players = world->seatsInPlay();
    std::vector<int32_t>         members;
    for (int32_t seat = 0; seat < players; ++seat)
        if (static_cast<int32_t>(groups[static_cast<size_t>(seat)]) == group) members.push_back(seat);

    if (members.empty()) return "Nobody";
    const SeatState& first = world->seats[static_cast<size_t>(members.front())];
    if (members.size() >= 2) return "Team " + std::to_string(first.team + 1);
    const std::string name = factionName(first.faction, "Side");
    if (players == 2) return name;
    return "Player " + std::to_string(members.front() + 1) + " (" + name + ")";
}

//-----------------------------------------------------------------------------
// [SECTION] Banner texts
//-----------------------------------------------------------------------------

namespace match_end_screen_local {
namespace {

struct Outcome {
    std::string kicker;
    std::string headline;
    glm::vec4   colour;
};

Outcome outcomeOf(const Game& game) {
    if (game.spectating && game.winnerGroup >= 0)
        return {"BATTLE OVER", toUpperUtf8(game.groupLabel(game.winnerGroup) + " wins"), menu_palette::kAccent};
    if (game.localSideWon()) return {"OPERATION CONCLUDED", "VICTORY", kVictoryGreen};
    if (game.matchOver && game.winnerGroup < 0)
        return {"YOUR FORCES ARE OUT  .  THE OTHERS FIGHT ON", "DEFEAT", kDefeatRed};
    if (lastStandMission(game.world.get())) return {"THE LAST STAND IS OVER", "DEFEAT", kDefeatRed};
    return {"FORCES OVERRUN", "DEFEAT", kDefeatRed};
}

// The mission time, or how far the last stand got against its best.
std::string infoLine(const Game& game) {
    const MatchWorld* world = game.world.get();
    char              line[160];
    if (const MissionDef* mission = lastStandMission(world)) {
        const MissionRuntime& runtime = world->missionRuntime;
        const int32_t         held = wholeSecondsHeld(runtime.clock);
        std::string           best;
        const auto            entry = game.settings.bestWaves.find(mission->id);
        if (entry != game.settings.bestWaves.end()) {
            const BestWave& record = entry->second;
            best = record.wave == runtime.wave && record.seconds == held ? std::string("NEW BEST")
                                                                          : "BEST WAVE " + std::to_string(record.wave);
        }
        std::snprintf(line, sizeof line, "REACHED WAVE %d  .  HELD %d:%02d  .  %s", runtime.wave, held / 60,
                      held % 60, best.c_str());
        return line;
    }
    const uint64_t seconds = world ? world->tickCount / 30 : 0;
    std::snprintf(line, sizeof line, "MISSION TIME  %02" PRIu64 ":%02" PRIu64, seconds / 60, seconds % 60);
    return line;
}

// The computer players by seat: their side, persona and difficulty; empty without one.
std::string rosterLine(const MatchWorld* world) {
    if (!world) return {};
    const int32_t players = world->seatsInPlay();
    std::string   line;
    for (int32_t seat = 0; seat < players; ++seat) {
        const auto ai = std::find_if(world->computerPlayers.begin(), world->computerPlayers.end(),
                                     [seat](const ComputerPlayer& p) { return p.seat == seat; });
        if (ai == world->computerPlayers.end() || ai->persona == nullptr) continue;
        std::string entry;
        // Two sides need no seat numbers to be told apart.
        if (players >= 3) entry = "P" + std::to_string(seat + 1) + " ";
        entry += factionName(world->seats[static_cast<size_t>(seat)].faction, "AI");
        entry += ": " + ai->persona->Name;
        if (ai->difficulty) entry += " (" + ai->difficulty->Name + ")";
        if (!line.empty()) line += "   .   ";
        line += entry;
    }
    return toUpperUtf8(line);
}

// The dark band with its faded edges, accent rules and scan lines, centred on y.
void drawBand(Renderer& renderer, float width, float y) {
    constexpr int32_t kStrips = 60;
    constexpr float   kTop = -120.0f, kBottom = 150.0f;
    const float       strip = (kBottom - kTop) / kStrips;
    for (int32_t i = 0; i < kStrips; ++i) {
        const float w = static_cast<float>(i) / kStrips;
        // Half a strip in from each edge, so the outermost strips are not quite clear.
        const float q = std::clamp(2.0f * std::min(1.0f - w - 1.0f / 120.0f, w + 1.0f / 120.0f) / 0.35f, 0.0f, 1.0f);
        const float colour[4] = {0.02f, 0.025f, 0.02f, 0.85f * q * q * (3.0f - 2.0f * q)};
        const float top = y + kTop + strip * static_cast<float>(i);
        renderer.fillRect({0.0f, top}, {width, top + strip}, colour);
    }
    const glm::vec4 rule = accentAt(0.35f);
    renderer.fillRect({0.0f, y - 86.0f}, {width, y - 85.0f}, &rule.r);
    renderer.fillRect({0.0f, y + 115.0f}, {width, y + 116.0f}, &rule.r);
    const float scan[4] = {0.0f, 0.0f, 0.0f, 0.1f};
    for (float row = y - 84.0f; row < y + 114.0f; row += 3.0f) renderer.fillRect({0.0f, row}, {width, row + 1.0f}, scan);
}

}  // namespace
}  // namespace match_end_screen_local

//-----------------------------------------------------------------------------
// [SECTION] Banner
//-----------------------------------------------------------------------------

void Game::drawMatchEndScreen() {
    using namespace match_end_screen_local;
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float X = W / 2.0f, Y = 0.4f * H;
    drawBand(renderer, W, Y);

    const Outcome outcome = outcomeOf(*this);
    drawCentredSpaced(renderer, X, Y - 82.0f, outcome.kicker, 1.6f, 5.0f, menu_palette::kAccent);
    // A long winner's name would not fit the large size.
    const bool  large = outcome.headline.size() < 13;
    const float headlineSize = large ? 8.0f : 5.5f;
    drawCentredSpaced(renderer, X, Y - 50.0f, outcome.headline, headlineSize, large ? 12.8f : 8.8f, outcome.colour);
    drawCentredSpaced(renderer, X, Y + 24.0f, infoLine(*this), 1.4f, 2.6f, menu_palette::kMutedText);

    const std::string roster = rosterLine(world.get());
    if (!roster.empty()) {
        constexpr float kSpacing = 2.0f;
        float           size = 1.25f;
        for (int32_t step = 1; step <= 9 && spacedTextWidth(roster, size, kSpacing) > W - 60.0f; ++step)
            size = 1.25f - 0.05f * static_cast<float>(step);
        drawCentredSpaced(renderer, X, Y + 44.0f, roster, size, kSpacing, menu_palette::kAccent);
    }

    enum class Action { LeaveGame, WatchAnother, RestartMission, PlayAgain, MainMenu, KeepWatching };
    struct Choice {
        const char* label;
        Action      action;
    };
    const MissionDef*   mission = world ? world->missionRuntime.mission : nullptr;
    std::vector<Choice> choices;
    if (session) {
        choices.push_back({"Leave game", Action::LeaveGame});
    } else {
        if (spectating)
            choices.push_back({"Watch another", Action::WatchAnother});
        else if (mission)
            choices.push_back({"Restart mission", Action::RestartMission});
        else
            choices.push_back({"Play again", Action::PlayAgain});
        choices.push_back({"Main menu", Action::MainMenu});
    }
    if (matchOver) choices.push_back({"Keep watching", Action::KeepWatching});

    constexpr float kWidth = 230.0f, kGap = 20.0f;
    const float     count = static_cast<float>(choices.size());
    float           x = X - (count * kWidth + (count - 1.0f) * kGap) / 2.0f;
    for (size_t i = 0; i < choices.size(); x += kWidth + kGap, ++i) {
        if (!drawButton({x, Y + 62.0f}, {x + kWidth, Y + 108.0f}, choices[i].label, true, i == 0)) continue;
        switch (choices[i].action) {
        case Action::LeaveGame: endSession(); break;
        case Action::WatchAnother: startAiBattle(); break;
        case Action::RestartMission: startMission(*mission); break;
        case Action::PlayAgain: startSkirmish(*this); break;
        case Action::MainMenu: goToMainMenu(); break;
        case Action::KeepWatching:
            matchOver = false;
            watchingOn = true;
            // In multiplayer the banner only goes away; alone, the rest is watched with the map shown.
            if (!session) spectating = revealAll = true;
            break;
        }
        return;  // the match may be a new one: nothing more of the old banner
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Last stand's best
//-----------------------------------------------------------------------------

void Game::recordLastStandBest() {
    using namespace match_end_screen_local;
    const MissionDef* mission = lastStandMission(world.get());
    // Only the player's own last stand counts.
    if (!mission || replayPlayback || spectating || !options.screenshotPath.empty()) return;
    BestWave&     best = settings.bestWaves[mission->id];
    const int32_t wave = world->missionRuntime.wave;
    const int32_t held = wholeSecondsHeld(world->missionRuntime.clock);
    if (wave < best.wave || (wave == best.wave && held <= best.seconds)) return;
    best = {wave, held};
    saveSettings();
}

}  // namespace bkn
