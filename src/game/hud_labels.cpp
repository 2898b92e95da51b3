// Labels over the 3-D view: the supply cache tooltip, the hover label, and
// the towns' and trains' labels.
//
// Index
//   [SECTION] Shared
//   [SECTION] Supply cache tooltip
//   [SECTION] Hover label
//   [SECTION] Towns and trains

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "game/hud.h"
#include "render/font.h"
#include "render/team_colours.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Shared
//-----------------------------------------------------------------------------

namespace {

// Shared by the supply cache tooltip and the hover label, so a change here alters both boxes.
constexpr glm::vec4 kLabelTooltipFill{0.1f, 0.11f, 0.1f, 0.94f};
// The full-width track under the supply and health bars; the coloured part is drawn over it
// afterwards.
constexpr glm::vec4 kLabelBarBack{0.0f, 0.0f, 0.0f, 0.8f};

// Clamped so that a NaN lands on the low bound: max(lo, NaN) is lo.
float labelClamp(float value, float lo, float hi) { return std::min(std::max(lo, value), hi); }

// A seat's colour brightened toward white: 0.35 + 0.65 x each component.
glm::vec4 labelLightened(int32_t seat) { return glm::vec4(0.35f) + 0.65f * teamColour(seat); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Supply cache tooltip
//-----------------------------------------------------------------------------

namespace {

constexpr float     kCacheReach = 4.2f;   // metres along x and along z: a square round the ground point
constexpr float     kCacheLift = 4.0f;    // the anchor above the pile
constexpr float     kCacheTextSize = 1.5f;
constexpr glm::vec4 kCacheBorder{0.3f, 0.3f, 0.28f, 1.0f};
constexpr glm::vec4 kCacheText{0.9f, 0.9f, 0.85f, 1.0f};
constexpr glm::vec4 kCacheBarFill{0.9f, 0.75f, 0.3f, 1.0f};

}  // namespace

// Works from the ground point under the pointer: finds a pile near it, checks that the player has
// explored the place, then projects an anchor above the pile and hangs the box and its bar on that
// screen point.
void Game::drawSupplyCacheTooltip() {
    if (world == nullptr || placing != nullptr || dragBoxActive || mouseOverHud({input.mouseX, input.mouseY})) return;
    float groundX = 0.0f, groundZ = 0.0f;
    if (!groundUnderCursor(groundX, groundZ)) return;

    const Registry& registry = world->registry;
    Entity          cache = kNullEntity;
    // The first pile in the square decides, seen or not.
    registry.view<SupplyPile, Transform>().findIf([&](Entity e, const SupplyPile&, const Transform& t) {
        // Written as a negated "within reach" so that a NaN coordinate fails the test and the pile
        // is passed over. With the ground point at 10, 10 a pile at 14, 14 is in reach, being 4
        // off on each axis, while one at 14.5, 10 is not.
        if (!(std::fabs(t.x - groundX) <= kCacheReach && std::fabs(t.z - groundZ) <= kCacheReach)) return false;
        cache = e;
        return true;
    });
    if (cache == kNullEntity) return;
    const Transform&  t = registry.get<Transform>(cache);
    const SupplyPile& pile = registry.get<SupplyPile>(cache);
    // Tested after the pile is chosen, so an unexplored one ends the method instead of letting
    // another pile in the square take its place. Explored is enough; the place need not be in
    // sight now.
    if (!revealAll && !world->fog.isExploredAt(localSeat, {t.x, t.z})) return;
    glm::vec2 s(0.0f);
    // The screen point is used only after a successful projection.
    if (!camera.worldToScreen({t.x, t.y + kCacheLift, t.z}, s)) return;

    // This text stands when the amount is zero or below.
    char text[64] = "Empty";
    if (pile.amount > 0) std::snprintf(text, sizeof text, "Supplies %d / %d", pile.amount, pile.initialAmount);
    const char* title = "SUPPLY CACHE";
    // The wider of the two lines sets the box, plus 8 pixels of padding on each side.
    const float w = std::max(textWidth(title, kCacheTextSize), textWidth(text, kCacheTextSize)) + 16.0f;
    const float x0 = s.x - w / 2.0f;
    // The box stands on the anchor: its bottom edge is at s.y and it is centred on s.x. Everything
    // inside is placed by its distance up from that edge.
    renderer.drawBox({x0, s.y - 46.0f}, {s.x + w / 2.0f, s.y}, glm::value_ptr(kLabelTooltipFill),
                     glm::value_ptr(kCacheBorder));
    renderer.drawText({x0 + 8.0f, s.y - 40.0f}, title, kCacheTextSize, glm::value_ptr(hudAmber()));
    renderer.drawText({x0 + 8.0f, s.y - 24.0f}, text, kCacheTextSize, glm::value_ptr(kCacheText));

    // Without a capacity there is nothing to be a share of.
    const float f = pile.initialAmount > 0
                        ? clampUnit(static_cast<float>(pile.amount) / static_cast<float>(pile.initialAmount))
                        : 0.0f;
    renderer.fillRect({x0 + 8.0f, s.y - 7.0f}, {s.x + w / 2.0f - 8.0f, s.y - 4.0f}, glm::value_ptr(kLabelBarBack));
    // The share applies to the inner width only. A box 136 wide has 120 inside the padding, so a
    // pile at 750 of 1500 fills 60 pixels.
    renderer.fillRect({x0 + 8.0f, s.y - 7.0f}, {x0 + 8.0f + (w - 16.0f) * f, s.y - 4.0f},
                      glm::value_ptr(kCacheBarFill));
}

//-----------------------------------------------------------------------------
// [SECTION] Hover label
//-----------------------------------------------------------------------------

namespace {

constexpr float     kHoverLift = 1.2f;  // above the body's top
constexpr float     kHoverNameSize = 1.6f;
constexpr float     kHoverSideSize = 1.3f;
constexpr glm::vec4 kHoverHealthy{0.3f, 0.85f, 0.3f, 1.0f};
constexpr glm::vec4 kHoverHurt{0.9f, 0.3f, 0.2f, 1.0f};

}  // namespace

// Labels what is under the pointer or, failing that, the remembered hoverEntity. The remembered
// one is checked for sight first, because that step may clear it and the fallback below relies on
// the result.
void Game::drawHoverLabel() {
    if (world == nullptr) return;
    const Registry& registry = world->registry;
    // The inspected thing is forgotten once it is gone or out of sight.
    if (hoverEntity != kNullEntity && !isSeenByLocalPlayer(hoverEntity)) hoverEntity = kNullEntity;

    // While placing, dragging a box or pointing at the HUD nothing is looked up under the pointer,
    // but a remembered entity can still get its label.
    Entity e = kNullEntity;
    if (placing == nullptr && !dragBoxActive && !mouseOverHud({input.mouseX, input.mouseY}))
        e = unitUnderCursor(input.mouseX, input.mouseY, true);
    if (e == kNullEntity) e = hoverEntity;
    // The entity must be known to exist before any of its components are read.
    if (e == kNullEntity || !registry.valid(e)) return;
    const Unit*     unit = registry.tryGet<Unit>(e);
    const Building* building = registry.tryGet<Building>(e);
    if (unit == nullptr && building == nullptr) return;
    const Transform* t = registry.tryGet<Transform>(e);
    if (t == nullptr) return;

    // Points at the definition's own string instead of copying it. With no definition the name
    // line is drawn empty and the rest of the label still appears.
    const std::string* name = nullptr;
    if (unit != nullptr && unit->def != nullptr) name = &unit->def->Name;
    else if (building != nullptr && building->def != nullptr) name = &building->def->Name;
    const char*   first = name != nullptr ? name->c_str() : "";
    const Owner*  owner = registry.tryGet<Owner>(e);
    // An entity without an owner gets seat -1. The range test below keeps that from indexing the
    // seats, and the second line then ends after the side word.
    const int32_t seat = owner != nullptr ? owner->seat : -1;
    std::string   second = world->sameSide(seat, localSeat) ? "Ally  " : "Enemy  ";
    if (seat >= 0 && seat < kSeatCount) {
        const FactionDef* faction = world->seats[static_cast<size_t>(seat)].faction;
        if (faction != nullptr) second += faction->Name;
    }

    const Body* body = registry.tryGet<Body>(e);
    const float height = body != nullptr ? body->height : 0.0f;
    glm::vec2   s(0.0f);
    // The second test looks at the label's anchor, not the pointer: a remembered entity may
    // project onto a HUD panel, and its label is then dropped.
    if (!camera.worldToScreen({t->x, t->y + height + kHoverLift, t->z}, s) || mouseOverHud(s)) return;

    // Both lines are measured at their own text sizes, as the name is drawn larger than the line
    // below it.
    const float     b = std::max(textWidth(second.c_str(), kHoverSideSize), textWidth(first, kHoverNameSize)) + 16.0f;
    const float     x0 = s.x - b / 2.0f;
    const glm::vec4 colour = teamColour(seat);
    renderer.drawBox({x0, s.y - 56.0f}, {s.x + b / 2.0f, s.y - 10.0f}, glm::value_ptr(kLabelTooltipFill),
                     glm::value_ptr(colour));
    renderer.drawText({x0 + 8.0f, s.y - 50.0f}, first, kHoverNameSize, glm::value_ptr(hud_palette::kTextWhite));
    renderer.drawText({x0 + 8.0f, s.y - 33.0f}, second.c_str(), kHoverSideSize, glm::value_ptr(labelLightened(seat)));

    const Health* health = registry.tryGet<Health>(e);
    // Without health the label is already complete with its two lines; only the bar is left out.
    if (health == nullptr) return;
    // No positive maximum: nothing to be a share of, an empty bar.
    const float f = health->maxHp > 0.0f ? clampUnit(health->hp / health->maxHp) : 0.0f;
    renderer.fillRect({x0 + 8.0f, s.y - 17.0f}, {s.x + b / 2.0f - 8.0f, s.y - 14.0f}, glm::value_ptr(kLabelBarBack));
    // Green strictly above half, red from exactly half down: 100 of 200 is already red. The length
    // follows the same clamped share.
    renderer.fillRect({x0 + 8.0f, s.y - 17.0f}, {x0 + 8.0f + (b - 16.0f) * f, s.y - 14.0f},
                      glm::value_ptr(f > 0.5f ? kHoverHealthy : kHoverHurt));
}

//-----------------------------------------------------------------------------
// [SECTION] Towns and trains
//-----------------------------------------------------------------------------

namespace {

constexpr float     kTownLift = 14.0f;
constexpr float     kTownTextSize = 2.1f;
constexpr glm::vec4 kTownContested{1.0f, 0.75f, 0.2f, 1.0f};
constexpr glm::vec4 kTownTakenByFriend{0.6f, 1.0f, 0.5f, 1.0f};
constexpr glm::vec4 kTownUnowned{0.85f, 0.85f, 0.8f, 0.9f};
constexpr glm::vec4 kTownBack{0.0f, 0.0f, 0.0f, 0.45f};

constexpr float   kTrainLift = 9.0f;
constexpr float   kTrainTitleSize = 2.1f;
constexpr float   kTrainHelpSize = 1.6f;
constexpr float   kTrainHurry = 30.0f;  // seconds left below which the title turns red
// The two values of a train's state that get a label; a train in any other state is skipped.
constexpr uint8_t kTrainDue = 0;
constexpr uint8_t kTrainLoading = 1;
// Keeps a wild wait within an int; a day is more than any mission stands a train.
constexpr float kTrainLongestWait = 86400.0f;

}  // namespace

// Two passes share the onScreen test and the labels' centring. Towns show their state to anyone
// who has explored them, while trains are shown only to the seat that owns them.
void Game::drawTownAndTrainLabels() {
    if (world == nullptr) return;
    const float width = static_cast<float>(input.pixelWidth);
    // Projects the anchor into s and accepts it only inside the left, right and top edges and
    // clear of the HUD. Callers must use s only when this returns true.
    const auto  onScreen = [&](glm::vec3 anchor, glm::vec2& s) {
        if (!camera.worldToScreen(anchor, s)) return false;
        if (s.x < 0.0f || s.y < 0.0f || s.x > width) return false;
        return !mouseOverHud(s);
    };

    // One text reused for every label: no allocation per town once it is long enough.
    std::string text;
    char        tail[96];
    for (const Town& town : world->towns) {
        // A town's centre is a ground position: its y is the world's z, which is why c.y is passed
        // as the third coordinate of the anchor.
        const glm::vec2 c = town.centre;
        if (!revealAll && !world->fog.isExploredAt(localSeat, c)) continue;
        glm::vec2 s(0.0f);
        if (!onScreen({c.x, world->terrain.heightAt(c.x, c.y) + kTownLift, c.y}, s)) continue;
        glm::vec4 colour = kTownUnowned;
        // The order decides what is told: a contest hides the capture progress, and a capture
        // hides the income.
        if (town.contested) {
            std::snprintf(tail, sizeof tail, "  CONTESTED");
            colour = kTownContested;
        } else if (town.capturer >= 0) {
            // Both numbers are rounded to whole seconds: a progress of 12.4 with a capture time of
            // 30 reads "taking 12 / 30 s".
            std::snprintf(tail, sizeof tail, "  taking %.0f / %.0f s", static_cast<double>(town.progress),
                          static_cast<double>(world->rules.game.CaptureTime));
            colour = world->sameSide(town.capturer, localSeat) ? kTownTakenByFriend : hud_palette::kRed;
        } else {
            std::snprintf(tail, sizeof tail, "  $%d/min", town.income);
            // A negative owner means nobody holds the town, and the neutral colour set above
            // stays.
            if (town.owner >= 0) colour = labelLightened(town.owner);
        }
        // Only the tail goes through the fixed buffer; the name is put into the string directly,
        // so its length is not bound by the 96 characters.
        text.assign(town.name).append(tail);
        const float w = textWidth(text.c_str(), kTownTextSize);
        renderer.fillRect({s.x - w / 2.0f - 6.0f, s.y - 3.0f}, {s.x + w / 2.0f + 6.0f, s.y + 17.7f},
                          glm::value_ptr(kTownBack));
        renderer.drawText({s.x - w / 2.0f, s.y}, text.c_str(), kTownTextSize, glm::value_ptr(colour));
    }

    const char* help = "select units, right-click the train to load them";
    for (const Train& train : world->trains) {
        // The test for a negative owner matters when localSeat is negative too: an unowned train
        // would otherwise match it.
        if (train.owner != localSeat || train.owner < 0) continue;
        if (train.state != kTrainDue && train.state != kTrainLoading) continue;
        // A station index past the world's stations names no station: no label.
        if (train.targetStation < 0 || static_cast<size_t>(train.targetStation) >= world->stations.size()) continue;
        const bool loading = train.state == kTrainLoading;
        glm::vec3  anchor(0.0f);
        // While loading, the label stands beside the train's own position; while due, it stands
        // over the target station's site at ground height. The lift is added afterwards for both.
        if (loading) {
            anchor = world->pointBesideTrain(train, train.position);
        } else {
            const glm::vec2 site = world->stations[static_cast<size_t>(train.targetStation)].site;
            anchor = {site.x, world->terrain.heightAt(site.x, site.y), site.y};
        }
        anchor.y += kTrainLift;
        glm::vec2 s(0.0f);
        if (!onScreen(anchor, s)) continue;

        char title[160] = "TRAIN DUE";
        if (loading) {
            int32_t vehicles = 0, soldiers = 0;
            for (const TrainPassenger& p : train.aboard) {
                // A passenger without a definition can't be sorted into either group, so it is
                // left out of both counts.
                if (p.def == nullptr) continue;
                // The conditional yields the chosen counter itself, so the increment lands on
                // soldiers or vehicles; the parentheses are needed for that.
                ++(p.def->Infantry ? soldiers : vehicles);
            }
            // Rounded up, so the countdown reaches 0:00 only when no time is left: 89.2 seconds
            // become 90 and read 1:30. The clamp must come before the cast, because converting a
            // NaN or a float too large for the integer is undefined; a NaN reads as 0.
            const int32_t left = static_cast<int32_t>(std::ceil(labelClamp(train.wait, 0.0f, kTrainLongestWait)));
            std::snprintf(title, sizeof title,
                          "TRAIN LOADING   %d/%d flatcars, %d soldiers   leaves in %d:%02d", vehicles, train.flats,
                          soldiers, left / 60, left % 60);
        }
        const float titleWidth = textWidth(title, kTrainTitleSize);
        // The help line is drawn only while loading, so it counts for nothing in the plate's width
        // when the train is merely due.
        const float helpWidth = loading ? textWidth(help, kTrainHelpSize) : 0.0f;
        const float u = std::max(helpWidth, titleWidth) / 2.0f;
        // The height of the text block: two lines while loading, 29.9 pixels, and one line of 14.7
        // otherwise.
        const float t = loading ? 14.7f + 15.2f : 14.7f;
        renderer.fillRect({s.x - u - 8.0f, s.y - 4.0f}, {s.x + u + 8.0f, s.y + t + 4.0f},
                          glm::value_ptr(hudPanelDark(0.75f)));
        // A stripe two pixels wide down the plate's left edge, inside the padding so that it does
        // not touch the text.
        renderer.fillRect({s.x - u - 8.0f, s.y - 4.0f}, {s.x - u - 6.0f, s.y + t + 4.0f}, glm::value_ptr(hudAmber()));
        // Compares the raw wait, not the rounded one: at 29.5 seconds the title still reads 0:30
        // but is already red, while at exactly 30 it is amber. A train that is only due never
        // turns red, whatever its wait.
        const bool hurry = loading && train.wait < kTrainHurry;
        renderer.drawText({s.x - titleWidth / 2.0f, s.y}, title, kTrainTitleSize,
                          glm::value_ptr(hurry ? hud_palette::kRed : hudAmber()));
        if (loading)
            renderer.drawText({s.x - helpWidth / 2.0f, s.y + 18.7f}, help, kTrainHelpSize,
                              glm::value_ptr(hud_palette::kTextWhite));
    }
}

}  // namespace bkn
