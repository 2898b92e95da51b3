// The match status strip across the top of the screen (stress count, speed,
// pointer-mode hints and the status line) and the mission panel under it
// (timer, wave line, objectives and the message feed).
//
// Index
//   [SECTION] Status strip
//   [SECTION] Mission panel

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "defs/mission_def.h"
#include "render/font.h"
#include "sim/components.h"

namespace bkn {

namespace {

constexpr float kMessageLife = 14.0f;  // seconds a mission message stays
constexpr size_t kMessagesKept = 5;

constexpr glm::vec4 kSpeedColour{0.90f, 0.88f, 0.80f, 0.90f};
constexpr glm::vec4 kLaunchColour{1.0f, 0.5f, 0.3f, 1.0f};
constexpr glm::vec4 kTimerBlinkOn{1.0f, 0.3f, 0.22f, 1.0f};
constexpr glm::vec4 kTimerBlinkOff{1.0f, 0.45f, 0.35f, 1.0f};
constexpr glm::vec4 kWaveAttacking{1.0f, 0.55f, 0.42f, 1.0f};

void drawCentred(Renderer& renderer, float centreX, float y, const char* text, float size, const glm::vec4& colour) {
    renderer.drawText({centreX - textWidth(text, size) * 0.5f, y}, text, size, glm::value_ptr(colour));
}

// Whole seconds of a clock reading, held within an int: a wild timer from a
// mission file must not overflow the conversion.
int32_t wholeSeconds(float seconds, bool roundUp) {
    constexpr float kLongest = 1e8f;  // over three years
    if (!(seconds > 0.0f)) return 0;
    const float whole = roundUp ? std::ceil(seconds) : std::floor(seconds);
    return static_cast<int32_t>(std::min(whole, kLongest));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Status strip
//-----------------------------------------------------------------------------

void Game::drawMatchStatus() {
    const float cx = static_cast<float>(input.pixelWidth) * 0.5f;

    if (options.stressCount > 0) {
        int32_t sides[2] = {0, 0};
        if (world != nullptr)
            world->registry.view<Unit, Owner>().each([&](Entity, const Unit&, const Owner& owner) {
                if (owner.seat == 0 || owner.seat == 1) ++sides[owner.seat];
            });
        hud.smoothedFrameTime += (dt - hud.smoothedFrameTime) * 0.05f;
        const float framesPerSecond = 1.0f / std::max(hud.smoothedFrameTime, 0.0001f);
        char line[96];
        std::snprintf(line, sizeof line, "%d  vs  %d      %.0f fps", sides[0], sides[1], framesPerSecond);
        drawCentred(renderer, cx, 14.0f, line, 3.0f, hud_palette::kTextWhite);
    }

    if (spectating || gameSpeed > 1) {
        const float speed = static_cast<float>(gameSpeed);
        // The suffix only where the machine visibly can't keep up with a fast speed.
        char suffix[64] = "";
        if (gameSpeed > 8 && speedAchieved < 0.9f * speed)
            std::snprintf(suffix, sizeof suffix, "  (running x%.0f)", speedAchieved);
        const char* prefix = replayPlayback ? "Replay   " : spectating ? "Watching AI vs AI   " : "";
        char line[128];
        std::snprintf(line, sizeof line, "%sSpeed x%d%s  (+/-)", prefix, gameSpeed, suffix);
        drawCentred(renderer, cx, 78.0f, line, 1.8f, kSpeedColour);
    }

    drawSessionWarnings(cx);
    drawChat();

    // The pointer-mode hints share one line: two modes at once overlap.
    constexpr float kHintY = 20.0f;
    constexpr float kHintSize = 2.0f;
    if (aimedSuperweapon != kNullEntity)
        drawCentred(renderer, cx, kHintY, "LMB on the map or minimap: launch  -  RMB/ESC cancel", kHintSize,
                    kLaunchColour);
    if (sellMode && !spectating && !replayPlayback && !menuBackdrop)
        drawCentred(renderer, cx, kHintY,
                    "LMB a structure of yours: sell it  -  SHIFT keep selling  -  RMB/ESC cancel", kHintSize,
                    hudAmber());
    if (placing != nullptr) {
        // Depots and shore buildings are not turned by hand.
        const char* hint = placing->SupplyDepot || placing->Shore
                               ? "LMB place  -  SHIFT keep placing  -  RMB/ESC cancel"
                               : "LMB place (hold and move left/right to turn)  -  SHIFT keep placing  -  RMB/ESC cancel";
        drawCentred(renderer, cx, kHintY, hint, kHintSize, hudAmber());
    }

    if (toastSeconds > 0.0f) {
        // Fades out over its last half second.
        const glm::vec4 colour(toastColour, std::min(1.0f, 2.0f * toastSeconds));
        drawCentred(renderer, cx, 50.0f, toastText.c_str(), 2.5f, colour);
    }

    drawMissionPanel();
}

//-----------------------------------------------------------------------------
// [SECTION] Mission panel
//-----------------------------------------------------------------------------

void Game::drawMissionPanel() {
    if (world == nullptr || menuBackdrop || options.cinematic || screen != 0) return;
    const MissionRuntime& runtime = world->missionRuntime;
    const MissionDef*     mission = runtime.mission;
    if (mission == nullptr) return;
    const float cx = static_cast<float>(input.pixelWidth) * 0.5f;

    // Messages age only while the panel shows, so a menu over the match keeps them.
    for (HudMessage& message : messageFeed) message.age += dt;
    std::erase_if(messageFeed, [](const HudMessage& message) { return message.age > kMessageLife; });
    if (messageFeed.size() > kMessagesKept)
        messageFeed.erase(messageFeed.begin(), messageFeed.end() - static_cast<ptrdiff_t>(kMessagesKept));

    const bool timerShown = runtime.timerEnd >= 0.0f;
    if (timerShown) {
        const int32_t left = wholeSeconds(runtime.timerEnd - runtime.clock, true);
        const char*   label = runtime.timerText.empty() ? "TIME" : runtime.timerText.c_str();
        char          text[160];
        std::snprintf(text, sizeof text, "%s  %d:%02d", label, left / 60, left % 60);
        constexpr float kSize = 2.8f;
        const float     half = textWidth(text, kSize) * 0.5f;
        // The last minute blinks once a second on the game clock.
        const bool      blinkOn = elapsed - std::floor(elapsed) < 0.5;
        const glm::vec4 colour = left > 60 ? hudAmber() : blinkOn ? kTimerBlinkOn : kTimerBlinkOff;
        renderer.fillRect({cx - half - 14.0f, 6.0f}, {cx + half + 14.0f, 42.0f}, glm::value_ptr(hudPanelDark(0.8f)));
        renderer.fillRect({cx - half - 14.0f, 41.0f}, {cx + half + 14.0f, 42.0f}, glm::value_ptr(colour));
        renderer.drawText({cx - half, 12.0f}, text, kSize, glm::value_ptr(colour));
    }

    if (mission->waves.player >= 0) {
        char        part[64];
        std::string line;
        if (runtime.wave > 0) {
            std::snprintf(part, sizeof part, "WAVE %d", runtime.wave);
            line = part;
        } else {
            line = "GET READY";
        }
        const int32_t held = wholeSeconds(runtime.clock, false);
        std::snprintf(part, sizeof part, "   HELD %d:%02d", held / 60, held % 60);
        line += part;
        const bool underWay = runtime.wave > 0 && !runtime.waveBeaten;
        if (underWay) {
            std::snprintf(part, sizeof part, "   %d ATTACKING", runtime.waveUnitsLeft);
            line += part;
        }
        const auto best = settings.bestWaves.find(mission->id);
        if (best != settings.bestWaves.end() && best->second.wave >= 1) {
            std::snprintf(part, sizeof part, "   BEST WAVE %d", best->second.wave);
            line += part;
        }
        constexpr float kSize = 1.8f;
        const float     half = textWidth(line.c_str(), kSize) * 0.5f;
        const float     y0 = timerShown ? 48.0f : 6.0f;
        renderer.fillRect({cx - half - 12.0f, y0}, {cx + half + 12.0f, y0 + 28.0f}, glm::value_ptr(hudPanelDark(0.8f)));
        const glm::vec4& colour = underWay ? kWaveAttacking : hud_palette::kTextWhite;
        renderer.drawText({cx - half, y0 + 6.0f}, line.c_str(), kSize, glm::value_ptr(colour));
    }

    // Objectives not shown yet keep their place in the file but take no row.
    constexpr float kRowSize = 1.7f;
    const size_t    known = std::min(mission->objectives.size(), runtime.objectiveStates.size());
    std::vector<size_t> shown;
    float               panelWidth = textWidth("OBJECTIVES", 1.5f);
    for (size_t i = 0; i < known; ++i) {
        if (runtime.objectiveStates[i] == ObjectiveState::Hidden) continue;
        shown.push_back(i);
        const MissionObjective& objective = mission->objectives[i];
        // Room for the "  (optional)" suffix too.
        const float optional = objective.primary ? 0.0f : 90.0f;
        panelWidth = std::max(panelWidth, textWidth(objective.text.c_str(), kRowSize) + 30.0f + optional);
    }
    const float rows = static_cast<float>(shown.size());
    if (!shown.empty()) {
        renderer.fillRect({10.0f, 12.0f}, {panelWidth + 30.0f, 48.0f + 22.0f * rows},
                          glm::value_ptr(hudPanelDark(0.78f)));
        renderer.fillRect({10.0f, 12.0f}, {12.0f, 48.0f + 22.0f * rows}, glm::value_ptr(hudAmber()));
        renderer.drawText({18.0f, 18.0f}, "OBJECTIVES", 1.5f, glm::value_ptr(hudAmber()));
    }
    float y = 44.0f;
    for (const size_t i : shown) {
        const MissionObjective& objective = mission->objectives[i];
        const ObjectiveState    state = runtime.objectiveStates[i];
        const glm::vec4         colour = state == ObjectiveState::Done     ? hud_palette::kGreen
                                         : state == ObjectiveState::Failed ? hud_palette::kRed
                                                                           : hud_palette::kTextWhite;
        renderer.fillRect({18.0f, y + 3.0f}, {30.0f, y + 15.0f}, glm::value_ptr(glm::vec4(glm::vec3(colour), 0.9f)));
        // An open objective reads as an empty box, a failed one as a dashed one.
        if (state == ObjectiveState::Shown)
            renderer.fillRect({20.0f, y + 5.0f}, {28.0f, y + 13.0f}, glm::value_ptr(hudPanelDark(1.0f)));
        else if (state == ObjectiveState::Failed)
            renderer.fillRect({20.0f, y + 8.0f}, {28.0f, y + 10.0f}, glm::value_ptr(hudPanelDark(1.0f)));
        const std::string text = objective.primary ? objective.text : objective.text + "  (optional)";
        const glm::vec4   textColour = state == ObjectiveState::Shown ? colour : glm::vec4(glm::vec3(colour), 0.75f);
        renderer.drawText({40.0f, y}, text.c_str(), kRowSize, glm::value_ptr(textColour));
        if (state == ObjectiveState::Failed)
            renderer.fillRect({40.0f, y + 9.0f}, {40.0f + textWidth(text.c_str(), kRowSize), y + 10.5f},
                              glm::value_ptr(colour));
        y += 22.0f;
    }

    // The feed starts 16 px under the objectives panel, or at the top without one.
    y = shown.empty() ? 18.0f : 60.0f + 22.0f * rows;
    for (const HudMessage& message : messageFeed) {
        // In over a quarter second, out over the last two.
        const float fade = std::min(1.0f, 4.0f * message.age) * std::min(1.0f, (kMessageLife - message.age) / 2.0f);
        const float width = textWidth(message.text.c_str(), kRowSize);
        renderer.fillRect({10.0f, y - 4.0f}, {width + 30.0f, y + 20.0f}, glm::value_ptr(hudPanelDark(0.6f * fade)));
        const glm::vec4 colour(glm::vec3(message.colour), message.colour.a * fade);
        renderer.drawText({18.0f, y}, message.text.c_str(), kRowSize, glm::value_ptr(colour));
        y += 24.0f;
    }
}

}  // namespace bkn
