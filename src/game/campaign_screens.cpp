// The campaigns and a campaign's missions, unlocked one by one as they are won,
// and the administrator's key that opens every mission.
//
// Index of this file:
// [SECTION] Progress and grades
// [SECTION] Administrator's unlock
// [SECTION] Campaigns screen
// [SECTION] Missions screen

#include "game/campaign_screens.h"

#include "data/faction_def.h"
#include "data/rules.h"
#include "frontend/user_settings.h"
#include "frontend/widget_kit.h"
#include "game/game.h"

#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bkn {

// Unity builds join files: this file's helpers keep a namespace of their own.
namespace campaign_screens {

// Shared by both screens, so their titles keep one size and one height when the player moves
// between the two.
constexpr float   kTitleSize = 5.6f;
constexpr float   kTitleTop = 78.0f;
constexpr float   kRowPitch = 58.0f;  // one mission row of the list, and one wheel notch

// Answers false when there is no key table or the code lies past its kKeyCount entries. Both tests
// must stay ahead of the index, which would otherwise read through null or out of bounds.
bool held(const InputState& input, SDL_Scancode code) {
    return input.keysHeld != nullptr && code < kKeyCount && input.keysHeld[code];
}

// The map a mission plays, or null when the rules do not know it.
const MapDef* missionMap(const Rules& data, const MissionDef* mission) {
    return mission == nullptr ? nullptr : data.findMap(mission->map);
}

}  // namespace campaign_screens

//-----------------------------------------------------------------------------
// [SECTION] Progress and grades
//-----------------------------------------------------------------------------

bool hasMedal(const UserSettings& settings, std::string_view missionId) {
    // The one test of "won" for unlocking, progress and the choice of a mission. It looks only for
    // the id's presence, so the stored number matters to gradeLabel alone.
    return settings.medals.find(std::string(missionId)) != settings.medals.end();
}

bool missionUnlocked(const CampaignDef& campaign, size_t index, const UserSettings& settings, bool openEveryMission) {
    // Index 0 has to be answered here: the code below reads index - 1, which for an unsigned 0
    // would wrap round to a huge value.
    if (openEveryMission || settings.unlockAll || index == 0) return true;
    if (index > campaign.missions.size()) return false;
    const MissionDef* before = campaign.missions[index - 1];
    // Only the direct predecessor counts, not the whole chain. With missions A, B, C and a medal
    // for B alone, C is open while B stays locked. A null predecessor cannot be won, so it must
    // not block the mission after it.
    return before == nullptr || hasMedal(settings, before->id);
}

GradeLabel gradeLabel(int32_t grade) {
    // Numbers outside the range fall to the nearest end: 9 reads as GOLD, -2 as 0. Grade 0 reaches
    // the default and gives an empty text, which the mission list tests for before drawing.
    switch (std::clamp(grade, 0, 4)) {
    case 1: return {"WON", {0.55f, 0.55f, 0.50f, 1.0f}};
    case 2: return {"BRONZE", {0.80f, 0.52f, 0.30f, 1.0f}};
    case 3: return {"SILVER", {0.78f, 0.80f, 0.84f, 1.0f}};
    case 4: return {"GOLD", {0.95f, 0.78f, 0.30f, 1.0f}};
    default: return {};
    }
}

// Walks the missions in list order. Null entries are left out of total too, so won can still reach
// it. Because next is the first gap rather than the one after the last win, medals for A and C out
// of A, B, C give won 2, total 3 and next B.
CampaignProgress campaignProgress(const CampaignDef& campaign, const UserSettings& settings) {
    CampaignProgress progress;
    for (const MissionDef* mission : campaign.missions) {
        if (mission == nullptr) continue;
        ++progress.total;
        if (hasMedal(settings, mission->id)) ++progress.won;
        else if (progress.next == nullptr) progress.next = mission;
    }
    return progress;
}

//-----------------------------------------------------------------------------
// [SECTION] Administrator's unlock
//-----------------------------------------------------------------------------

void Game::adminUnlock(float x, float y) {
    using campaign_screens::held;
    const bool ctrl = held(input, SDL_SCANCODE_LCTRL) || held(input, SDL_SCANCODE_RCTRL);
    const bool shift = held(input, SDL_SCANCODE_LSHIFT) || held(input, SDL_SCANCODE_RSHIFT);
    if (ctrl && shift && input.keysPressed[SDL_SCANCODE_U] != 0) {
        // Flips the stored switch that missionUnlocked reads from the settings and saves it at
        // once, so the choice does not depend on a later save.
        settings.unlockAll = !settings.unlockAll;
        saveSettings();
        // Quietly: a key for testers, not a player's action.
        setStatusLine(settings.unlockAll ? "Admin: every mission unlocked" : "Missions locked again",
                      {0.95f, 0.80f, 0.40f}, 2.5f);
    }
    // Either switch opens every mission, so the notice shows for both. The keys flip only the one
    // in the settings; missions opened by the member unlockAll stay open whatever they do.
    if (settings.unlockAll || unlockAll)
        drawSpacedText(renderer, {x, y}, "ADMIN  .  ALL MISSIONS OPEN  .  CTRL+SHIFT+U", 1.3f, 2.5f,
                       menu_palette::kWarning);
}

//-----------------------------------------------------------------------------
// [SECTION] Campaigns screen
//-----------------------------------------------------------------------------

void Game::drawCampaignsScreen() {
    namespace palette = menu_palette;
    using namespace campaign_screens;
    const Rules& data = currentRules();
    const float  W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float  m = menuMargin();

    drawMenuBackdrop(true);
    drawScreenHeader("Campaign", 0.0f);
    // T, returned by the title, is the top edge of the cards. B is the top of the Back button and
    // K, 22 above it, the bottom edge of the cards; everything inside a card is placed from T
    // downwards or from K upwards.
    const float T = drawScreenTitle(m, kTitleTop, "OPERATIONS  //  01", "CAMPAIGN", kTitleSize, 0.0f);
    const float B = H - 92.0f;
    const float K = B - 22.0f;

    // Collected before anything is laid out, since the width of a card depends on how many are
    // shown.
    std::vector<const CampaignDef*> cards;
    for (const CampaignDef* campaign : data.campaignOrder)
        if (campaign != nullptr && !campaign->hidden) cards.push_back(campaign);
    const float n = static_cast<float>(cards.size());
    // The cards share what the two margins and the n - 1 gaps of 24 leave. With W 1920, m 60 and
    // three cards that is (1920 - 120 - 48) / 3 = 584. The max keeps the divisor above zero when
    // there is no card.
    const float c = (W - 2.0f * m - 24.0f * (n - 1.0f)) / std::max(n, 1.0f);
    const float inner = c - 36.0f;
    // The preview takes 36% of the card's height within limits: a card 500 high gives 180, one of
    // 800 would give 288 and is held to 260.
    const float v = std::clamp(0.36f * (K - T), 90.0f, 260.0f);

    for (size_t i = 0; i < cards.size(); ++i) {
        const CampaignDef& campaign = *cards[i];
        const float        left = m + static_cast<float>(i) * (c + 24.0f);
        const glm::vec2    cardMin(left, T), cardMax(left + c, K);
        const bool         hovered = mouseIn(cardMin, cardMax);

        const std::string faction = campaign.faction != nullptr ? campaign.faction->Name : std::string();
        // A campaign without a side of its own goes by its faction's name, which is empty when it
        // has no faction.
        const std::string side = campaign.side.empty() ? faction : campaign.side;
        drawLabelledRow(cardMin, cardMax, toUpperUtf8(side) + " CAMPAIGN", toUpperUtf8(faction));
        if (hovered) {
            const glm::vec4 wash = accentAt(0.05f);
            renderer.fillRect(cardMin, cardMax, &wash.r);
        }

        // The next mission's map; the first mission's once every one is won.
        const CampaignProgress progress = campaignProgress(campaign, settings);
        const MissionDef*      shown = progress.next;
        // A campaign without missions leaves shown null, and missionMap turns that into a null map
        // for the preview.
        if (shown == nullptr)
            for (const MissionDef* mission : campaign.missions)
                if (shown == nullptr && mission != nullptr) shown = mission;
        const float     x = left + 18.0f;
        const glm::vec2 previewMin(x, T + 4.0f), previewMax(x + inner, T + 4.0f + v);
        drawMapPreviewPanel(missionMap(data, shown), previewMin, previewMax, {}, false);
        if (!hovered) {
            const float shade[4] = {0.0f, 0.0f, 0.0f, 0.25f};
            renderer.fillRect(previewMin, previewMax, shade);
        }

        const glm::vec4& nameColour = hovered ? palette::kAccent : palette::kText;
        drawSpacedText(renderer, {x, T + v + 22.0f}, toUpperUtf8(campaign.name), 4.0f, 3.5f, nameColour);
        float y = T + v + 64.0f;
        for (const std::string& line : wrapText(campaign.description, 1.75f, inner)) {
            // Lines that would start lower are dropped, which keeps the description clear of the
            // count of wins at K - 74.
            if (y > K - 110.0f) break;
            renderer.drawText({x, y}, line.c_str(), 1.75f, &palette::kText.r);
            y += 18.25f;
        }

        const bool complete = progress.won == progress.total;
        char       wonText[64];
        std::snprintf(wonText, sizeof wonText, "%d OF %d MISSIONS WON", progress.won, progress.total);
        drawSpacedText(renderer, {x, K - 74.0f}, wonText, 1.45f, 2.5f,
                       complete ? palette::kAccent : palette::kMutedText);
        const float track[4] = {1.0f, 1.0f, 1.0f, 0.08f};
        renderer.fillRect({x, K - 50.0f}, {x + inner, K - 46.0f}, track);
        // Without missions the share would divide by zero, so only the empty track is drawn.
        // Otherwise 3 won of 12 on an inner width of 400 fills 100.
        if (progress.total > 0) {
            const float filled = static_cast<float>(progress.won) * inner / static_cast<float>(progress.total);
            renderer.fillRect({x, K - 50.0f}, {x + filled, K - 46.0f}, &palette::kAccent.r);
        }
        // Taken from progress.next and not from shown, which falls back to the first mission once
        // all are won and would name it as still to come.
        const std::string next = progress.next != nullptr ? toUpperUtf8(progress.next->name) : "COMPLETE";
        drawSpacedText(renderer, {x, K - 36.0f}, "NEXT  .  " + next, 1.45f, 2.5f, nameColour);

        // The hover test comes first, so takeClick is asked only for the card under the pointer.
        if (hovered && takeClick(kLeftButton)) {
            // The missions screen finds its campaign again by this id. Clearing the selected
            // mission makes it choose one afresh, and resetting scrolledToChoice lets it scroll to
            // that choice once.
            frontEnd.selectedCampaign = campaign.id;
            selectedMission.clear();
            frontEnd.missionScroll = 0.0f;
            frontEnd.scrolledToChoice = false;
            screen = 8;
        }
    }
    if (cards.empty())
        renderer.drawText({m + 18.0f, T + 40.0f}, "No campaigns yet.", 1.8f, &palette::kMutedText.r);

    adminUnlock(m + 230.0f, H - 74.0f);
    if (drawButton({m, B}, {m + 200.0f, B + 50.0f}, "Back", true, false)) screen = 1;
}

//-----------------------------------------------------------------------------
// [SECTION] Missions screen
//-----------------------------------------------------------------------------

void Game::drawMissionsScreen() {
    namespace palette = menu_palette;
    using namespace campaign_screens;
    const Rules&       data = currentRules();
    const CampaignDef* campaign = nullptr;
    for (const CampaignDef* listed : data.campaignOrder)
        if (campaign == nullptr && listed != nullptr && listed->id == frontEnd.selectedCampaign) campaign = listed;
    // The id is looked up on every draw, so it may name nothing in the current rules. Leaving
    // before anything is drawn keeps the code below free to use campaign without a test.
    if (campaign == nullptr) {
        screen = 7;
        return;
    }
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float m = menuMargin();

    drawMenuBackdrop(true);
    drawScreenHeader("Campaign", 0.0f);
    const std::string kicker = campaign->side.empty() ? "Campaign" : toUpperUtf8(campaign->side) + " campaign";
    const float T = drawScreenTitle(m, kTitleTop, kicker + "  //  01", toUpperUtf8(campaign->name), kTitleSize, 0.0f);
    const float B = H - 92.0f;

    // The right edge of the list, 30% of the width within limits: 1280 wide gives 384, 1920 gives
    // 576 and is held to 520. The briefing starts from the same edge.
    const float     L = m + std::clamp(0.3f * W, 330.0f, 520.0f);
    const float     D = drawLabelledRow({m, T}, {L, B - 22.0f}, "OPERATIONS", "");
    const float     listEnd = B - 30.0f;
    const glm::vec2 listMin(m, D), listMax(L, listEnd);

    const std::vector<MissionDef*>& missions = campaign->missions;
    // Takes the position in missions with null entries counted, not the row on the screen.
    const auto unlocked = [&](size_t index) { return missionUnlocked(*campaign, index, settings, unlockAll); };
    // A chosen id this campaign does not list is no choice: choose afresh.
    const auto inCampaign = [&](const std::string& id) {
        return std::any_of(missions.begin(), missions.end(),
                           [&](const MissionDef* mission) { return mission != nullptr && mission->id == id; });
    };
    if (!inCampaign(selectedMission)) selectedMission.clear();
    if (selectedMission.empty()) {
        // The first mission not won, or the last open one when every one is won.
        for (size_t i = 0; i < missions.size(); ++i) {
            // Each open mission replaces the choice before it until one without a medal ends the
            // loop. With A and B won and C open, the choice goes A, B, C and stops; with all won
            // it ends on the last.
            if (missions[i] == nullptr || !unlocked(i)) continue;
            selectedMission = missions[i]->id;
            if (!hasMedal(settings, missions[i]->id)) break;
        }
    }

    if (mouseIn(listMin, listMax)) frontEnd.missionScroll -= input.wheel * kRowPitch;

    const MissionDef* chosen = nullptr;
    bool              chosenUnlocked = false;
    int32_t           chosenRow = -1;
    int32_t           rows = 0;
    for (size_t i = 0; i < missions.size(); ++i) {
        const MissionDef* mission = missions[i];
        if (mission == nullptr) continue;
        // Rows count only real missions, so a null entry leaves no hole in the list. The printed
        // number still follows i: with the second entry null, the rows read 01 and 03.
        const int32_t row = rows++;
        const bool    open = unlocked(i);
        const bool    isChosen = mission->id == selectedMission;
        // Noted before the test for visibility below, because the briefing and the start button
        // need the chosen mission even when its row is scrolled out of sight.
        if (isChosen) {
            chosen = mission;
            chosenUnlocked = open;
            chosenRow = row;
        }
        const float     y = D + 6.0f - frontEnd.missionScroll + kRowPitch * static_cast<float>(row);
        const glm::vec2 rowMin(m + 8.0f, y - 6.0f), rowMax(L - 8.0f, y + 44.0f);
        // Rows are drawn whole or not at all, and a skipped row cannot be clicked either. At the
        // top there are 8 units of slack: the first row stays up to a scroll of 8.
        if (rowMin.y < D - 8.0f || rowMax.y > listEnd) continue;
        // A locked row never counts as hovered, and that is also what keeps it from being selected
        // by a click further down.
        const bool hovered = open && mouseIn(rowMin, rowMax);
        drawRowHighlight(rowMin, rowMax, hovered, isChosen);

        const bool       lit = isChosen || hovered;
        const glm::vec4& numberColour = !open ? palette::kDisabledText : lit ? palette::kAccent : palette::kMutedText;
        const glm::vec4& nameColour = !open ? palette::kDisabledText : lit ? palette::kAccent : palette::kText;
        const glm::vec4& mapColour = !open ? palette::kDisabledText : palette::kMutedText;
        char number[16];
        std::snprintf(number, sizeof number, "%02d", static_cast<int32_t>(i) + 1);
        renderer.drawText({m + 22.0f, y + 4.0f}, number, 1.5f, &numberColour.r);
        drawSpacedText(renderer, {m + 58.0f, y}, toUpperUtf8(mission->name), 2.2f, 2.5f, nameColour);
        const MapDef*     map = missionMap(data, mission);
        // When the rules do not know the map, the mission's own map id is shown in place of a
        // name.
        const std::string mapName = map != nullptr ? map->name : mission->map;
        renderer.drawText({m + 58.0f, y + 26.0f}, mapName.c_str(), 1.5f, &mapColour.r);

        const auto medal = settings.medals.find(mission->id);
        // A grade outranks the lock: a mission won earlier but locked now still shows its medal.
        // LOCKED appears only where the label is empty, which includes an entry of grade 0.
        GradeLabel label = medal != settings.medals.end() ? gradeLabel(medal->second) : GradeLabel{};
        if (label.text[0] == '\0' && !open) label = {"LOCKED", palette::kDisabledText};
        if (label.text[0] != '\0')
            drawSpacedText(renderer, {rowMax.x - 14.0f - spacedTextWidth(label.text, 1.3f, 2.0f), y + 28.0f},
                           label.text, 1.3f, 2.0f, label.colour);

        if (hovered && takeClick(kLeftButton)) selectedMission = mission->id;
    }

    // Scrolled once to a new choice, then kept within the list; a thumb when it overflows.
    const float content = 6.0f + kRowPitch * static_cast<float>(rows);
    const float V = listEnd - D;
    // Puts the chosen row about 40% down the view. The rows are already drawn, so it shows from
    // the next draw. The flag is spent only once a chosen row was found, and later clicks in the
    // list do not make it jump.
    if (!frontEnd.scrolledToChoice && chosenRow >= 0) {
        frontEnd.missionScroll = kRowPitch * static_cast<float>(chosenRow) - 0.4f * V;
        frontEnd.scrolledToChoice = true;
    }
    // The inner max keeps the upper bound from going below zero, which clamp does not allow; a
    // list that fits is thus held at 0. With 12 rows content is 702, so a view of 500 scrolls at
    // most 202.
    frontEnd.missionScroll = std::clamp(frontEnd.missionScroll, 0.0f, std::max(0.0f, content - V));
    if (content > V) {
        // The thumb covers the same share of the view as the view does of the content: 500 of 1000
        // gives 250. The travel left, V - height, is matched to the scroll range, so a scroll of
        // 250 out of 500 puts the thumb 125 below D.
        const float     height = std::max(V * V / content, 30.0f);
        const float     top = D + frontEnd.missionScroll / std::max(content - V, 1.0f) * (V - height);
        const glm::vec4 thumb = accentAt(0.5f);
        renderer.fillRect({L - 14.0f, top}, {L - 11.0f, top + height}, &thumb.r);
    }
    if (chosen == nullptr)
        renderer.drawText({m + 18.0f, D + 10.0f}, "No missions yet.", 1.8f, &palette::kMutedText.r);

    // The briefing of the chosen mission.
    const float c = drawLabelledRow({L + 24.0f, T}, {W - m, B - 22.0f}, "BRIEFING",
                                    chosen != nullptr ? toUpperUtf8(chosen->name) : std::string());
    if (chosen != nullptr) {
        const float R = L + 42.0f;
        // The text starts 42 right of L and ends 18 short of the panel's right edge at W - m,
        // hence 60 in all.
        const float wrapWidth = W - m - L - 60.0f;
        float       y = c + 4.0f;
        drawSpacedText(renderer, {R, y}, toUpperUtf8(chosen->name), 3.2f, 3.0f, palette::kAccent);
        y += 36.4f;
        if (const MapDef* map = missionMap(data, chosen)) {
            renderer.drawText({R, y}, map->name.c_str(), 1.7f, &palette::kMutedText.r);
            y += 30.0f;
        }
        for (const std::string& paragraph : chosen->briefing) {
            for (const std::string& line : wrapText(paragraph, 1.8f, wrapWidth)) {
                // Ends only this paragraph. As y never decreases, the paragraphs after it stop at
                // their first line too.
                if (y > B - 60.0f) break;
                renderer.drawText({R, y}, line.c_str(), 1.8f, &palette::kText.r);
                y += 18.6f;
            }
            y += 10.0f;
        }
        y += 8.0f;
        // Stricter than the limit of B - 60 for the lines: after the heading's 28 units there is
        // still room for the first objective to begin.
        if (y < B - 90.0f) {
            drawSpacedText(renderer, {R, y}, "OBJECTIVES", 1.45f, 3.0f, palette::kAccent);
            y += 28.0f;
            for (const MissionObjective& objective : chosen->objectives) {
                if (objective.hidden) continue;
                if (y > B - 60.0f) break;
                const std::string text = (objective.primary ? "-  " : "-  (optional)  ") + objective.text;
                const glm::vec4&  colour = objective.primary ? palette::kText : palette::kMutedText;
                for (const std::string& line : wrapText(text, 1.7f, wrapWidth)) {
                    renderer.drawText({R, y}, line.c_str(), 1.7f, &colour.r);
                    y += 16.9f;
                }
            }
        }
    }

    // The chosen mission can be a locked one, for instance after the administrator's key has
    // closed the missions again, so being chosen is not enough to start it.
    const bool        startable = chosen != nullptr && chosenUnlocked;
    const std::string startLabel = chosen != nullptr && !chosenUnlocked ? "Locked" : "Start mission";
    // The mission is dereferenced inside without a test of its own, which relies on drawButton not
    // reporting a click while startable is false.
    if (drawButton({W - m - 300.0f, B}, {W - m, B + 50.0f}, startLabel, startable, true)) {
        // The match takes the screen: nothing more of the menus this frame.
        startMission(*chosen);
        return;
    }
    // Runs after the list and the start button, so a change made by the key reaches them with the
    // next draw.
    adminUnlock(m + 230.0f, H - 74.0f);
    if (drawButton({m, B}, {m + 200.0f, B + 50.0f}, "Back", true, false)) screen = 7;
}

}  // namespace bkn
