// The skirmish set-up: the map picker, the seat table, the conditions and the
// briefing, and the seats' colours.
//
// Index of this file:
// [SECTION] Seats and conditions
// [SECTION] Seat colours
// [SECTION] Screen
// [SECTION] Seat table
// [SECTION] Conditions panel
// [SECTION] Map picker
// [SECTION] Briefing

#include "game/skirmish_screen.h"

#include "data/ai_settings.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "game/map_preview.h"
#include "render/font.h"

#include <algorithm>
#include <cstdio>

namespace bkn {

namespace {

// The two text colours that badgeTextColour picks between, both fully opaque.
constexpr glm::vec4 kNearBlack = {0.07f, 0.06f, 0.04f, 1.0f};
constexpr glm::vec4 kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

// Human, AI and Remote seats all count as open; only kSlotClosed takes a seat out of the match.
bool seatOpen(const SettingsSlot& slot) { return slot.seatKind != kSlotClosed; }

// Held to the eight slots, so that a map of more starts never reads past them.
int32_t slotCount(int32_t count) { return std::clamp(count, 0, static_cast<int32_t>(kSettingsSlots)); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Seats and conditions
//-----------------------------------------------------------------------------

void startSkirmish(Game& game) {
    // These flags and options stay in the Game from one match to the next, so whatever a replay, a
    // backdrop battle or a test run left set is cleared before startMatch runs.
    game.replayPlayback = game.menuBackdrop = game.spectating = false;
    game.options.showcase = game.options.menuBattle = false;
    game.options.stressCount = 0;
    game.options.mission.clear();
    game.screen = 0;
    game.saveSettings();
    game.startMatch();
}

// The clamp lets the callers use the result as a loop bound over the slots: a map of 10 starts
// gives 8, and a negative player count gives 0.
int32_t skirmishSeatCount(const MapDef* map) { return map != nullptr ? slotCount(map->players) : 2; }

// Only the open seats among the first count are judged. Teams 1, 1, 0 pass because the teamless
// seat sets mixed, teams 2, 2, 3 pass at the third seat, and teams 2, 2 do not.
std::string skirmishSetupProblem(const SeatSlots& slots, int32_t count) {
    int32_t open = 0, firstTeam = -1;
    bool    mixed = false;
    for (int32_t i = 0; i < slotCount(count); ++i) {
        const SettingsSlot& slot = slots[static_cast<size_t>(i)];
        if (!seatOpen(slot)) continue;
        ++open;
        // A seat without a team fights everyone; two different teams fight each other.
        if (slot.seatTeam == 0 || (firstTeam >= 0 && slot.seatTeam != firstTeam)) mixed = true;
        // The first open seat's team is what the later seats are compared with; -1 means none has
        // been seen. A 0 kept here changes nothing, as a teamless seat has already set mixed.
        if (firstTeam < 0) firstTeam = slot.seatTeam;
    }
    // The number of seats is tested before the teams, because a lone seat without a team also sets
    // mixed and would otherwise pass.
    if (open < 2) return "Needs at least two players";
    if (!mixed) return "Everyone is on the same team";
    return {};
}

// The sizes come out by team number, not by row. Open seats on teams 2, 1, 2 and 0 count one for
// team 1, two for team 2 and one teamless, which gives "1 v 2 v 1".
std::string orderOfBattle(const SeatSlots& slots, int32_t count) {
    // Indexed by the team number itself, so entry 0 stays unused; seats without a team are listed
    // in teamless, since each of them is a side of its own.
    std::array<int32_t, 5> byTeam = {};
    std::vector<int32_t>   teamless;
    for (int32_t i = 0; i < slotCount(count); ++i) {
        const SettingsSlot& slot = slots[static_cast<size_t>(i)];
        if (!seatOpen(slot)) continue;
        if (slot.seatTeam >= 1 && slot.seatTeam <= 4)
            ++byTeam[static_cast<size_t>(slot.seatTeam)];
        else if (slot.seatTeam == 0)
            teamless.push_back(1);
    }
    std::string text;
    // The separator goes in front of each size but the first, so skipped teams leave no stray " v
    // ".
    const auto add = [&text](int32_t seats) {
        if (!text.empty()) text += " v ";
        text += std::to_string(seats);
    };
    for (size_t team = 1; team <= 4; ++team)
        if (byTeam[team] > 0) add(byTeam[team]);
    for (const int32_t seats : teamless) add(seats);
    return text;
}

// An amount that is not a choice behaves like the first one: a step of 1 from 4000 gives 3000,
// just as from 2000.
int32_t startMoneyChoice(int32_t money) {
    for (size_t i = 0; i < kStartMoneyChoices.size(); ++i)
        if (kStartMoneyChoices[i] == money) return static_cast<int32_t>(i);
    return 0;
}

int32_t stepStartMoney(int32_t money, int32_t step) {
    constexpr int32_t kCount = static_cast<int32_t>(kStartMoneyChoices.size());
    // The remainder of a negative number is negative in C++, so kCount is added before the second
    // remainder. From 2000 a step of -1 gives (4 + -1) % 4 = 3, which is 10000.
    const int32_t     at = (kCount + (startMoneyChoice(money) + step) % kCount) % kCount;
    return kStartMoneyChoices[static_cast<size_t>(at)];
}

int32_t stepSeatKind(int32_t kind, int32_t step, bool lobby) {
    static constexpr int32_t kMenuCycle[] = {kSlotHuman, kSlotAI, kSlotClosed};
    static constexpr int32_t kLobbyCycle[] = {kSlotHuman, kSlotRemote, kSlotAI, kSlotClosed};
    const int32_t* cycle = lobby ? kLobbyCycle : kMenuCycle;
    const int32_t  count = lobby ? 4 : 3;
    // Outside the lobby a Remote seat is a computer's.
    const int32_t current = !lobby && kind == kSlotRemote ? kSlotAI : kind;
    // A kind missing from the cycle keeps position 0 and so steps as if the seat were Human.
    int32_t       at = 0;
    for (int32_t i = 0; i < count; ++i)
        if (cycle[i] == current) at = i;
    // Wraps both ways. In the menu a Remote seat counts as AI at position 1, so a step of 1 gives
    // (3 + 2) % 3 = 2, Closed, and a step of -1 gives Human.
    return cycle[(count + (at + step) % count) % count];
}

// A seat outside the slots is ignored. The Human seats are turned over in all eight slots, not
// just those of the current map, so a later change to a map with more starts can't bring a second
// one back into play. seatColourIndex depends on this, as it gives 0 to any Human seat.
void setSeatKind(SeatSlots& slots, int32_t seat, int32_t kind) {
    if (seat < 0 || seat >= static_cast<int32_t>(kSettingsSlots)) return;
    slots[static_cast<size_t>(seat)].seatKind = kind;
    if (kind != kSlotHuman) return;
    // One player sits at this machine.
    for (size_t i = 0; i < kSettingsSlots; ++i)
        if (static_cast<int32_t>(i) != seat && slots[i].seatKind == kSlotHuman) slots[i].seatKind = kSlotAI;
}

// Five values, with 0 for no team. From 0 a step of -1 gives (5 + -1) % 5 = 4, and from 4 a step
// of 1 gives 0.
int32_t stepSeatTeam(int32_t team, int32_t step) { return (5 + (team + step) % 5) % 5; }

// One character for each seat from the first: "1122" puts seats 0 and 1 on team 1 and seats 2 and
// 3 on team 2. An empty string changes nothing, and characters past the eighth are not read.
void applyTeamLayout(SeatSlots& slots, const std::string& teams) {
    for (size_t i = 0; i < std::min(teams.size(), kSettingsSlots); ++i)
        // The map reader allows the digits 0..4 only; anything else leaves the seat's team alone.
        if (teams[i] >= '0' && teams[i] <= '4') slots[i].seatTeam = teams[i] - '0';
}

// Null comes back only when no difficulty is listed or the entry itself is null; drawSeatTable
// then leaves the level cell out.
const DifficultyDef* defaultDifficulty(const std::vector<DifficultyDef*>& list) {
    const DifficultyDef* chosen = list.empty() ? nullptr : list.front();
    for (const DifficultyDef* difficulty : list)
        if (difficulty->Default) chosen = difficulty;
    return chosen;
}

std::string mapRowInfo(const MapDef& map) {
    return std::string(map.fromUserFolder ? "Yours  .  " : "") + mapSizeText(map) + "  .  " +
           std::to_string(map.players) + " players";
}

//-----------------------------------------------------------------------------
// [SECTION] Seat colours
//-----------------------------------------------------------------------------

int32_t seatColourIndex(const SeatSlots& slots, int32_t seat, int32_t count) {
    // Take AI, Human, Closed, AI with a count of 4. Seat 0 gets 1, seat 1 gets 0, seat 2 gets -1,
    // and seat 3 gets 1 plus the one AI above it, so 2. Closed seats are not counted, which keeps
    // the badge numbers without gaps.
    const int32_t seats = slotCount(count);
    if (seat < 0 || seat >= seats || !seatOpen(slots[static_cast<size_t>(seat)])) return -1;
    if (slots[static_cast<size_t>(seat)].seatKind == kSlotHuman) return 0;
    int32_t index = 0;
    // The search covers all the seats and not just those above, so 0 stays reserved for a Human
    // seat that sits lower in the table.
    for (int32_t i = 0; i < seats; ++i)
        if (slots[static_cast<size_t>(i)].seatKind == kSlotHuman) index = 1;
    for (int32_t i = 0; i < seat; ++i) {
        const int32_t kind = slots[static_cast<size_t>(i)].seatKind;
        if (kind == kSlotAI || kind == kSlotRemote) ++index;
    }
    return index;
}

glm::vec3 seatPaletteColour(int32_t index) {
    static constexpr glm::vec3 kSeatPalette[8] = {
        {0.33f, 0.46f, 0.68f}, {0.70f, 0.24f, 0.20f}, {0.30f, 0.58f, 0.26f}, {0.86f, 0.74f, 0.22f},
        {0.90f, 0.48f, 0.16f}, {0.52f, 0.32f, 0.70f}, {0.22f, 0.70f, 0.74f}, {0.86f, 0.86f, 0.84f},
    };
    // Adding 8 brings a negative remainder back into the table: -1 reads entry 7, and 9 reads
    // entry 1.
    return kSeatPalette[(8 + index % 8) % 8];
}

// The factor of 0.8 keeps the result off black: channels from 0 to 1 come out between 1.0 and 0.2,
// and 0.5 becomes 0.6.
glm::vec3 complementColour(glm::vec3 colour) { return glm::vec3(1.0f) - 0.8f * colour; }

glm::vec4 badgeTextColour(glm::vec3 fill) {
    // A weighted brightness in which green counts most, as it does to the eye. The palette's
    // yellow comes to about 0.72 and takes near-black text; its blue comes to about 0.45 and takes
    // white.
    return 0.30f * fill.r + 0.59f * fill.g + 0.11f * fill.b > 0.55f ? kNearBlack : kWhite;
}

glm::vec3 Game::seatColour(int32_t seat, int32_t count) const {
    const int32_t index = seatColourIndex(settings.slots, seat, count);
    // Dark grey for a closed seat or one outside the count. Past this point the seat is known to
    // be open and within the slots.
    if (index < 0) return glm::vec3(0.2f);

    // Two sides alone wear their factions' colours; a mirror match turns the second one round.
    const Rules&      data = currentRules();
    // The first two open seats and their factions are kept, while open goes on counting, so that a
    // third open seat sends every seat back to the palette.
    const FactionDef* factions[2] = {nullptr, nullptr};
    int32_t           seats[2] = {-1, -1};
    int32_t           open = 0;
    for (int32_t i = 0; i < slotCount(count); ++i) {
        if (!seatOpen(settings.slots[static_cast<size_t>(i)])) continue;
        if (open < 2) {
            factions[open] = data.findFaction(settings.slots[static_cast<size_t>(i)].faction);
            seats[open] = i;
        }
        ++open;
    }
    if (open != 2 || factions[0] == nullptr || factions[1] == nullptr) return seatPaletteColour(index);
    // The seat is one of the two recorded, since it is open and there are just two open seats.
    const int32_t own = seats[0] == seat ? 0 : 1;
    // With one Human seat or none, the two open seats have the indices 0 and 1, so in a mirror
    // match exactly one of them changes colour and the Human seat keeps the faction's own.
    if (index == 1 && factions[own] == factions[1 - own]) return complementColour(factions[own]->Color);
    return factions[own]->Color;
}

// The result has one entry for each start of the map, even past the eight slots, so a start's
// number indexes it directly. Closed seats and starts without a slot keep alpha 0: a map of 10
// starts gives ten entries, the last two transparent.
std::vector<glm::vec4> Game::seatColours(const MapDef* map) const {
    const int32_t          starts = map != nullptr ? std::max(map->players, 0) : 2;
    const int32_t          count = skirmishSeatCount(map);
    std::vector<glm::vec4> colours(static_cast<size_t>(starts), glm::vec4(0.0f));
    for (int32_t i = 0; i < starts; ++i)
        if (seatColourIndex(settings.slots, i, count) >= 0)
            colours[static_cast<size_t>(i)] = glm::vec4(seatColour(i, count), 1.0f);
    return colours;
}

//-----------------------------------------------------------------------------
// [SECTION] Screen
//-----------------------------------------------------------------------------

void Game::drawSkirmishScreen() {
    // Drawing and input share this one pass: each widget draws itself and reports its click, and
    // the settings change on the spot. The order of the calls therefore decides which parts see a
    // click at once and which see it at the next draw.
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    drawMenuBackdrop(true);
    drawScreenHeader("Skirmish", 0.0f);
    const float m = menuMargin();
    const float R = W - m;
    const float B = H - 92.0f;
    const float T = drawScreenTitle(m, 78.0f, "OPERATIONS  //  01", "SKIRMISH", 5.6f, 0.0f);

    const Rules&  data = currentRules();
    const MapDef* map = cycleChoice(data.mapOrder, settings.skirmishMap, 0);
    // Stores the id of the map that cycleChoice settled on, so the settings name the map that is
    // shown even if the saved id was a different one.
    if (map != nullptr) settings.skirmishMap = map->id;
    // The map and its seat count are read before the picker is drawn. After a click on another
    // map, the seat table and the briefing follow at the next draw.
    const int32_t n = skirmishSeatCount(map);

    // Three tenths of the width within limits: 480 px on a screen 1600 px wide, and 520 px on one
    // of 2560 px.
    const float pickerRight = m + std::clamp(0.3f * W, 330.0f, 520.0f);
    drawMapPicker({m, T}, {pickerRight, B - 22.0f}, false);
    const float L = pickerRight + 24.0f;

    // 44 px for each seat and 80 px around them, but no lower than 142 px above the buttons. The
    // conditions panel ends at F + 116, so even then 26 px stay free above the buttons.
    const float F = std::min(B - 142.0f, T + 80.0f + 44.0f * static_cast<float>(n));
    drawLabelledRow({L, T}, {R, F}, "FORCES", "Click to change, right click to go back");
    drawSeatTable({L, T + 46.0f}, {R, F - 8.0f}, n, false);
    drawConditionsPanel({L, F + 16.0f}, {R, F + 116.0f});
    drawMapBriefing({L, F + 132.0f}, {R, B - 22.0f}, map, n);

    // Judged after the seat table has handled its clicks, so a seat closed in this pass already
    // disables the start button drawn below.
    const std::string problem = skirmishSetupProblem(settings.slots, n);
    const glm::vec2   startMin(R - 300.0f, B), startMax(R, B + 50.0f);
    if (!problem.empty()) {
        constexpr float kSize = 1.8f;
        const float     red[4] = {1.0f, 0.45f, 0.35f, 1.0f};
        // Right-aligned to end 24 px before the button. B + 25 is the button's middle, and going
        // up 3.5 text sizes centres the line on it.
        renderer.drawText({startMin.x - 24.0f - textWidth(problem.c_str(), kSize), B + 25.0f - 3.5f * kSize},
                          problem.c_str(), kSize, red);
    }
    if (drawButton(startMin, startMax, "Start skirmish", problem.empty(), true)) {
        // The screen has been set to 0 and a match started, so the function returns before the
        // Back button can act on the same click.
        startSkirmish(*this);
        return;
    }
    if (drawButton({m, B}, {m + 200.0f, B + 50.0f}, "Back", true, false)) {
        // Leaving without a match keeps the set-up too; startSkirmish does its own saving.
        saveSettings();
        screen = 1;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Seat table
//-----------------------------------------------------------------------------

void Game::drawSeatTable(glm::vec2 minCorner, glm::vec2 maxCorner, int32_t count, bool lobby) {
    namespace palette = menu_palette;
    // The columns share the width right of the badge: 30 % for the player, 36 % for the side, 12 %
    // for the team and 22 % for the level. The cells stop 8 px short of the next column.
    const float x0 = minCorner.x + 16.0f, x1 = maxCorner.x - 16.0f;
    const float p = x0 + 50.0f;
    const float e = x1 - p;
    const float sideX = p + 0.30f * e, teamX = p + 0.66f * e, levelX = p + 0.78f * e;

    constexpr float kHeadSize = 1.3f, kHeadSpacing = 2.5f;
    const std::pair<float, const char*> heads[] = {
        {x0, "POS"}, {p, "PLAYER"}, {sideX, "SIDE"}, {teamX, "TEAM"}, {levelX, "AI LEVEL"}};
    for (const auto& [x, head] : heads)
        drawSpacedText(renderer, {x + 4.0f, minCorner.y}, head, kHeadSize, kHeadSpacing, palette::kDisabledText);
    // The headings stand even without seats; only the rows are left out.
    if (count <= 0) return;
    const int32_t seats = slotCount(count);

    const Rules&  data = currentRules();
    const float   y0 = minCorner.y + 26.0f;
    // Each row takes an equal share of the height less a gap of 6 px, within 24 to 38 px. The
    // skirmish screen's box leaves 44 px for each seat when it isn't cut short, which gives the
    // full 38.
    const float   h = std::clamp((maxCorner.y - y0) / static_cast<float>(std::max(count, 1)) - 6.0f, 24.0f, 38.0f);
    for (int32_t i = 0; i < seats; ++i) {
        SettingsSlot& slot = settings.slots[static_cast<size_t>(i)];
        const float   y = y0 + static_cast<float>(i) * (h + 6.0f);
        if (i % 2 == 0) {
            const float stripe[4] = {1.0f, 1.0f, 1.0f, 0.025f};
            // The stripe reaches 3 px beyond the row above and below, half of the gap on either
            // side.
            renderer.fillRect({x0 - 6.0f, y - 3.0f}, {x1 + 6.0f, y + h + 3.0f}, stripe);
        }

        // The badge: the seat's colour and number, or a grey dash for a closed seat.
        const float     s = std::min(26.0f, h - 6.0f);
        const glm::vec2 badgeMin(x0, y + (h - s) / 2.0f), badgeMax(x0 + s, y + (h + s) / 2.0f);
        const float     badgeCentreX = x0 + s / 2.0f, badgeCentreY = y + h / 2.0f;
        constexpr float kBadgeSize = 1.6f;
        // Asked again for each row, because a click handled in a row above may just have changed
        // the kinds that the index counts.
        const int32_t   index = seatColourIndex(settings.slots, i, seats);
        if (index >= 0) {
            const glm::vec3   colour = seatColour(i, seats);
            const float       fill[4] = {colour.r, colour.g, colour.b, 1.0f};
            const float       border[4] = {1.0f, 1.0f, 1.0f, 0.8f};
            const glm::vec4   numberColour = badgeTextColour(colour);
            const std::string number = std::to_string(index + 1);
            renderer.drawBox(badgeMin, badgeMax, fill, border);
            renderer.drawText({badgeCentreX - textWidth(number.c_str(), kBadgeSize) / 2.0f,
                               badgeCentreY - 3.5f * kBadgeSize},
                              number.c_str(), kBadgeSize, &numberColour.r);
        } else {
            const float fill[4] = {0.12f, 0.12f, 0.12f, 1.0f};
            const float border[4] = {0.30f, 0.30f, 0.30f, 1.0f};
            renderer.drawBox(badgeMin, badgeMax, fill, border);
            renderer.drawText({badgeCentreX - textWidth("-", kBadgeSize) / 2.0f, badgeCentreY - 3.5f * kBadgeSize},
                              "-", kBadgeSize, &palette::kDisabledText.r);
        }

        // Outside the lobby a Remote seat reads "AI", in line with stepSeatKind and with the test
        // for the level cell below.
        std::string player = slot.seatKind == kSlotHuman ? "You" : slot.seatKind == kSlotClosed ? "Closed" : "AI";
        if (lobby && slot.seatKind == kSlotRemote) {
            // The players who joined fill the Remote seats in row order; the host is the first name.
            size_t joined = 1;
            // Counts the Remote seats above this one. With Human, Remote, AI, Remote the last seat
            // gets joined = 2 and shows names[2], or "Open" while there are fewer names.
            for (int32_t above = 0; above < i; ++above)
                if (settings.slots[static_cast<size_t>(above)].seatKind == kSlotRemote) ++joined;
            player = session != nullptr && joined < session->names.size() ? session->names[joined] : "Open";
        }
        // slot refers into settings.slots, so the change is seen at once by the checks below: a
        // seat that this click closes loses its other cells in the same pass.
        if (const int32_t step = drawChoiceCell({p, y}, {sideX - 8.0f, y + h}, player, true); step != 0)
            setSeatKind(settings.slots, i, stepSeatKind(slot.seatKind, step, lobby));
        // A closed seat keeps its side, team and level in the settings, and they show again when
        // it is reopened.
        if (!seatOpen(slot)) continue;

        // A step of 0 looks up the entry to show. The click then steps from side->id, the entry on
        // screen, and not from the stored id, which may differ from it.
        if (const FactionDef* side = cycleChoice(data.factionOrder, slot.faction, 0)) {
            if (const int32_t step = drawChoiceCell({sideX, y}, {teamX - 8.0f, y + h}, side->Name, true); step != 0)
                slot.faction = cycleChoice(data.factionOrder, side->id, step)->id;
        }
        const std::string team = slot.seatTeam == 0 ? "-" : std::to_string(slot.seatTeam);
        if (const int32_t step = drawChoiceCell({teamX, y}, {levelX - 8.0f, y + h}, team, true); step != 0)
            slot.seatTeam = stepSeatTeam(slot.seatTeam, step);

        // In the lobby a Remote seat is a person's and has no level; elsewhere it is played as an
        // AI seat and needs one.
        const bool computer = slot.seatKind == kSlotAI || (!lobby && slot.seatKind == kSlotRemote);
        if (!computer) continue;
        // An empty aiLevel shows the default but stays empty in the settings until the cell is
        // clicked, when the step starts from the default's id.
        const DifficultyDef* level = slot.aiLevel.empty() ? defaultDifficulty(data.difficultyOrder)
                                                          : cycleChoice(data.difficultyOrder, slot.aiLevel, 0);
        if (level == nullptr) continue;
        if (const int32_t step = drawChoiceCell({levelX, y}, {x1, y + h}, level->Name, true); step != 0)
            slot.aiLevel = cycleChoice(data.difficultyOrder, level->id, step)->id;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Conditions panel
//-----------------------------------------------------------------------------

void Game::drawConditionsPanel(glm::vec2 minCorner, glm::vec2 maxCorner) {
    const float c = drawLabelledRow(minCorner, maxCorner, "CONDITIONS", "");
    const float w = (maxCorner.x - minCorner.x) / 3.0f;
    // The corners of one of three equal parts, inset by 8 px at each side. With w = 300 the middle
    // part runs from 308 to 592 px right of the panel's left edge.
    const auto  third = [&](int32_t i, glm::vec2& a, glm::vec2& b) {
        a = {minCorner.x + static_cast<float>(i) * w + 8.0f, c};
        b = {minCorner.x + static_cast<float>(i + 1) * w - 8.0f, c + 44.0f};
    };
    glm::vec2 a, b;

    third(0, a, b);
    char money[24];
    // Going through startMoneyChoice makes the text agree with the position that a click steps
    // from, whatever amount is stored.
    std::snprintf(money, sizeof money, "$%d",
                  kStartMoneyChoices[static_cast<size_t>(startMoneyChoice(settings.startMoney))]);
    if (const int32_t step = drawStepper(a, b, w < 330.0f ? "Money" : "Starting money", money, -1.0f); step != 0)
        settings.startMoney = stepStartMoney(settings.startMoney, step);

    third(1, a, b);
    // With just two values, a step in either direction toggles; the same holds for the
    // superweapons.
    if (drawStepper(a, b, w < 300.0f ? "Fog" : "Fog of war", settings.fogOfWar ? "On" : "Off", -1.0f) != 0)
        settings.fogOfWar = !settings.fogOfWar;

    third(2, a, b);
    if (drawStepper(a, b, w < 300.0f ? "Supers" : "Superweapons", settings.superweapons ? "On" : "Off", -1.0f) != 0)
        settings.superweapons = !settings.superweapons;
}

//-----------------------------------------------------------------------------
// [SECTION] Map picker
//-----------------------------------------------------------------------------

void Game::drawMapPicker(glm::vec2 minCorner, glm::vec2 maxCorner, bool lobby) {
    namespace palette = menu_palette;
    const Rules&         data = currentRules();
    // The lobby leaves out the maps from the user's folder. The choice is looked up in this
    // filtered list, so the highlighted row is one of those listed.
    std::vector<MapDef*> maps;
    for (MapDef* map : data.mapOrder)
        if (!lobby || !map->fromUserFolder) maps.push_back(map);
    const MapDef* chosen = cycleChoice(maps, settings.skirmishMap, 0);

    const std::string value = std::to_string(maps.size()) + (maps.size() == 1 ? " map" : " maps");
    const float       c = drawLabelledRow(minCorner, maxCorner, "THEATRE", value);

    const float left = minCorner.x + 12.0f, right = maxCorner.x - 12.0f;
    float       y = c;
    for (const MapDef* map : maps) {
        const glm::vec2 rowMin(left, y), rowMax(right, y + 40.0f);
        const bool      hovered = mouseIn(rowMin, rowMax);
        const bool      isChosen = map == chosen;
        drawRowHighlight(rowMin, rowMax, hovered, isChosen);

        constexpr float   kInfoSize = 1.5f, kNameSize = 2.0f;
        const std::string info = mapRowInfo(*map);
        // The facts are placed first, because the name has to fit in what they leave: it starts 14
        // px in and ends at least 26 px before them.
        const float       infoX = right - 12.0f - textWidth(info.c_str(), kInfoSize);
        renderer.drawText({infoX, y + 14.75f}, info.c_str(), kInfoSize, &palette::kMutedText.r);
        const std::string name = fitTextWithEllipsis(map->name, kNameSize, infoX - left - 40.0f);
        const glm::vec4&  nameColour = isChosen || hovered ? palette::kBrightAccent : palette::kText;
        renderer.drawText({left + 14.0f, y + 13.0f}, name.c_str(), kNameSize, &nameColour.r);

        // A click on the row already chosen does nothing, so it can't overwrite teams the player
        // has set since with the map's own layout.
        if (hovered && !isChosen && takeClick(kLeftButton)) {
            settings.skirmishMap = map->id;
            applyTeamLayout(settings.slots, map->teams);
        }
        y += 44.0f;
    }
    // Looked up again, since a click in the rows may have changed the map; the preview then shows
    // the new one in the same pass.
    chosen = cycleChoice(maps, settings.skirmishMap, 0);
    if (chosen == nullptr) return;

    // The preview below the rows when a square of 60 px or more still fits in the box.
    const float top = y - 4.0f + 10.0f;
    // A square limited by the room below the rows, less 50 px for the caption, and by the width of
    // the rows less 8 px.
    const float k = std::min(maxCorner.y - 50.0f - top, right - left - 8.0f);
    if (k < 60.0f) return;
    const float x = (minCorner.x + maxCorner.x) / 2.0f - k / 2.0f;
    drawMapPreviewPanel(chosen, {x, top}, {x + k, top + k}, seatColours(chosen), true);
    // The name may fill seven tenths of the preview's width; the size text is right-aligned into
    // the rest.
    const std::string name = fitTextWithEllipsis(toUpperUtf8(chosen->name), 1.6f, 0.7f * k);
    drawSpacedText(renderer, {x, top + k + 14.0f}, name, 1.6f, 3.0f, palette::kAccent);
    // A depth of 0 or less means that none is given, and the map counts as square.
    const bool        square = chosen->depthCells <= 0 || chosen->depthCells == chosen->widthCells;
    const std::string size = mapSizeText(*chosen) + (square ? " square" : "");
    renderer.drawText({x + k - textWidth(size.c_str(), 1.5f), top + k + 13.0f}, size.c_str(), 1.5f,
                      &palette::kMutedText.r);
}

//-----------------------------------------------------------------------------
// [SECTION] Briefing
//-----------------------------------------------------------------------------

void Game::drawMapBriefing(glm::vec2 minCorner, glm::vec2 maxCorner, const MapDef* map, int32_t count) {
    namespace palette = menu_palette;
    // Too low a box is left out altogether. When the seat table is cut short at B - 142, this box
    // would run from B - 10 up to B - 22, and the negative height ends here as well.
    if (maxCorner.y - minCorner.y < 90.0f || map == nullptr) return;
    float c = drawLabelledRow(minCorner, maxCorner, "BRIEFING", "");
    const float x = minCorner.x + 16.0f;

    const std::string battle = orderOfBattle(settings.slots, count);
    // With no open seats the text is empty; the line is skipped and the description moves up into
    // its place.
    if (!battle.empty()) {
        drawSpacedText(renderer, {x, c}, "ORDER OF BATTLE  " + battle, 1.5f, 2.6f, palette::kText);
        c += 26.0f;
    }

    constexpr float                kSize = 1.7f;
    constexpr float                kPitch = 20.9f;
    const std::vector<std::string> lines = wrapText(map->description, kSize, maxCorner.x - minCorner.x - 32.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = c + kPitch * static_cast<float>(i);
        // A line is 11.9 px high, seven units at size 1.7. The first one that would enter the
        // bottom 12 px ends the text, and the remaining lines are not drawn.
        if (y + 11.9f > maxCorner.y - 12.0f) break;
        renderer.drawText({x, y}, lines[i].c_str(), kSize, &palette::kMutedText.r);
    }
}

}  // namespace bkn
