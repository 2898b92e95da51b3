// The label beside the pointer telling what a click would do: with the
// selection (bridges, healing, repair) and in sell mode.
//
// Index
//   [SECTION] Drawing a hint
//   [SECTION] Selection hint
//   [SECTION] Sell hint

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "base/numbers.h"
#include "render/font.h"
#include "sim/bridges.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Drawing a hint
//-----------------------------------------------------------------------------

namespace {

// The two colours that tell one kind of hint from another; drawHint takes the fill and the text
// size from the shared constants below.
struct HintStyle {
    glm::vec4 border;
    glm::vec4 text;
};

constexpr HintStyle kHintDemolition{{0.6f, 0.35f, 0.3f, 1.0f}, {1.0f, 0.75f, 0.6f, 1.0f}};
constexpr HintStyle kHintWork{{0.35f, 0.6f, 0.35f, 1.0f}, {0.6f, 1.0f, 0.6f, 1.0f}};
constexpr HintStyle kHintSell{{0.75f, 0.6f, 0.25f, 1.0f}, {0.55f, 0.95f, 0.45f, 1.0f}};
constexpr glm::vec4 kHintFill{0.1f, 0.11f, 0.1f, 0.94f};
constexpr float     kHintTextSize = 1.5f;
constexpr float     kBridgeMargin = 1.0f;  // metres beyond the deck's half width

// The box below and to the right of the pointer, clear of the cursor's arrow.
void drawHint(Renderer& renderer, glm::vec2 pointer, const char* text, const HintStyle& style) {
    // The box is sized from the measured text, with 7 pixels either side: a text 100 wide spans 33
    // to 133 from the pointer, inside a box from 26 to 140.
    const float tw = textWidth(text, kHintTextSize);
    renderer.drawBox({pointer.x + 26.0f, pointer.y + 20.0f}, {pointer.x + 40.0f + tw, pointer.y + 42.0f},
                     glm::value_ptr(kHintFill), glm::value_ptr(style.border));
    renderer.drawText({pointer.x + 33.0f, pointer.y + 25.0f}, text, kHintTextSize, glm::value_ptr(style.text));
}

// A share of 0..1 as a whole percentage, truncated; a NaN reads 0.
int32_t hintPercent(float share) { return static_cast<int32_t>(clampUnit(share) * 100.0f); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Selection hint
//-----------------------------------------------------------------------------

void Game::drawWorkHint() {
    // The hint gives way to every mode that gives the click another meaning. Past this the tests
    // run in order of priority: enemy, shooting a bridge down, bridge work, then healing or
    // repair; the first that applies draws its hint and returns, so at most one box appears.
    if (world == nullptr || sellMode || placing != nullptr || dragBoxActive || aimedSuperweapon != kNullEntity) return;
    const glm::vec2 pointer(input.mouseX, input.mouseY);
    if (mouseOverHud(pointer)) return;
    const Registry& registry = world->registry;
    bool            anySelected = false, builderSelected = false;
    // One builder anywhere in a mixed selection is enough for the builder hints; once one is found
    // the component lookup is skipped for the rest.
    registry.view<Selected>().each([&](Entity e) {
        anySelected = true;
        builderSelected = builderSelected || registry.allOf<Builder>(e);
    });
    if (!anySelected) return;
    // A click on a seen enemy attacks it: no work to announce.
    if (unitUnderCursor(pointer.x, pointer.y, true) != kNullEntity) return;

    // Without a builder the hint shows wherever the pointer is, bridge or not. With one selected,
    // control goes on to the lookup below, which needs a bridge near the pointer and offers wiring
    // instead.
    if (hud.bridgeDemolition && !builderSelected) {
        drawHint(renderer, pointer, "Click a bridge to shoot it down  (Esc: no)", kHintDemolition);
        return;
    }

    // The empty text doubles as a flag: if it is still empty after the bridge tests, no bridge
    // hint applies and the unit under the pointer is tried.
    char        text[64] = "";
    const auto* bridges = registry.ctx().find<BridgeState>();
    float       groundX = 0.0f, groundZ = 0.0f;
    if (bridges != nullptr && builderSelected && groundUnderCursor(groundX, groundZ)) {
        // The index is checked at both ends before it is used, so a negative result or one past
        // the list counts as no bridge here.
        const int32_t index = bridges->nearestBridge(groundX, groundZ, kBridgeMargin);
        if (index >= 0 && static_cast<size_t>(index) < bridges->bridges.size()) {
            const Bridge& bridge = bridges->bridgeAt(index);
            if (bridge.down) {
                // The share is added only once work has begun; a progress of 0.456 reads 45%. A
                // standing bridge gets a text only in demolition mode and otherwise leaves it
                // empty.
                if (bridge.workProgress > 0.0f)
                    std::snprintf(text, sizeof text, "+ Rebuild the bridge  %d%%", hintPercent(bridge.workProgress));
                else
                    std::snprintf(text, sizeof text, "+ Rebuild the bridge");
            } else if (hud.bridgeDemolition) {
                std::snprintf(text, sizeof text, "%s",
                              bridge.indestructible ? "This bridge can't be brought down" : "Wire the bridge to blow");
            }
        }
    }
    if (text[0] != '\0') {
        drawHint(renderer, pointer, text, kHintWork);
        return;
    }

    const Entity own = unitUnderCursor(pointer.x, pointer.y, false);
    const char*  word = serviceWordFor(own);
    // No service word means a click here offers neither healing nor repair, so nothing is drawn.
    if (word == nullptr) return;
    // Compares the characters, not the pointers: equal literals need not share an address. Any
    // word other than this one is treated as repair below.
    if (std::strcmp(word, "Heal") == 0) {
        drawHint(renderer, pointer, "+ Heal here", kHintWork);
        return;
    }
    const Health* health = registry.tryGet<Health>(own);
    // The test for a positive maximum also guards the division in the percentage below.
    const bool    damaged = health != nullptr && health->maxHp > 0.0f && health->hp < health->maxHp;
    // The percentage is the health left, not the work done: 150 of 400 reads 37%. It needs a
    // damaged repair candidate and a selected builder; every other case gets the plain text.
    if (damaged && world->isRepairCandidate(own, localSeat) && builderSelected)
        std::snprintf(text, sizeof text, "+ Repair  %d%%", hintPercent(health->hp / health->maxHp));
    else
        std::snprintf(text, sizeof text, "+ Repair here");
    drawHint(renderer, pointer, text, kHintWork);
}

//-----------------------------------------------------------------------------
// [SECTION] Sell hint
//-----------------------------------------------------------------------------

void Game::drawSellHint() {
    // Requires sell mode, which drawWorkHint refuses, so the two hints never appear together.
    // Viewers, replays and the menu's backdrop get no sell hint.
    if (world == nullptr || !sellMode || spectating || replayPlayback || menuBackdrop) return;
    const glm::vec2 pointer(input.mouseX, input.mouseY);
    if (mouseOverHud(pointer)) return;
    const Entity  own = unitUnderCursor(pointer.x, pointer.y, false);
    const int32_t value = world->sellValue(localSeat, own);
    // Only a negative value means there is nothing to sell under the pointer; a value of zero
    // still shows as +$0.
    if (value < 0) return;
    char text[64];
    // Something still under construction is cancelled rather than sold, so only the word changes;
    // the amount comes from sellValue in both cases.
    std::snprintf(text, sizeof text, "%s  +$%d", world->registry.allOf<Construction>(own) ? "Cancel" : "Sell", value);
    drawHint(renderer, pointer, text, kHintSell);
}

}  // namespace bkn
