// The match HUD's build palette: what the local player is offered, the tab
// that follows the selected factory, the layout of tabs, grid buttons and
// production rows, and their drawing.
//
// Index
//   [SECTION] Offers
//   [SECTION] Current tab
//   [SECTION] Layout
//   [SECTION] Drawing

#include "game/hud_palette.h"

#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Offers
//-----------------------------------------------------------------------------

const FactionDef* localFaction(const Game& game) {
    // Null without a world or with a seat out of range; the range test must come before the seat
    // is used as an index. factionListAdmits lets a null faction through, so such a result does
    // not restrict anything there.
    if (game.world == nullptr || !seatInRange(game.localSeat)) return nullptr;
    return game.world->seats[static_cast<size_t>(game.localSeat)].faction;
}

// Without a world or a proper seat the balance reads as 0, so anything with a positive cost counts
// as unaffordable.
int32_t localMoney(const Game& game) {
    if (game.world == nullptr || !seatInRange(game.localSeat)) return 0;
    return game.world->seats[static_cast<size_t>(game.localSeat)].money;
}

// An empty list means open to every faction. Factions are compared by address, so both sides must
// point at the same definition objects.
bool factionListAdmits(const std::vector<FactionDef*>& factions, const FactionDef* faction) {
    return factions.empty() || faction == nullptr ||
           std::find(factions.begin(), factions.end(), faction) != factions.end();
}

// Decides whether an item is shown at all. Whether it can be ordered right now is left to
// gridButtonState, so an offered item may still appear dimmed. If both pointers are given, the
// building decides.
bool offeredToLocalPlayer(const Game& game, const BuildingDef* building, const UnitDef* unit) {
    const MatchWorld* world = game.world.get();
    if (world == nullptr) return false;
    const int32_t seat = game.localSeat;
    // The structure's own permission test is the offer: faction, superweapons, mission.
    if (building != nullptr) return world->mayBuildStructure(seat, *building);
    if (unit == nullptr || !factionListAdmits(unit->Faction, localFaction(game))) return false;
    // A MissionOnly unit needs a nonzero restricted entry for the seat. The range test comes first
    // because the seat is the index, and a seat out of range is refused.
    if (unit->MissionOnly && !(seatInRange(seat) && world->missionRuntime.restricted[static_cast<size_t>(seat)] != 0))
        return false;
    return world->missionAllows(seat, unit->id);
}

// The first unit marked Builder, in rules order, names what is missing when a structure can't be
// built. Without one the reason reads "NO BUILDER".
std::string builderUnitName(const Rules& data) {
    for (const UnitDef& unit : data.units)
        if (unit.Builder) return unit.Name;
    return "builder";
}

// Stops at the first structure or unit offered under the tab. Tabs are matched by address, so the
// argument must be the rules' own object and not a copy.
bool Game::tabHasOffer(const BuildTabDef& tab) const {
    if (world == nullptr) return false;
    for (const BuildingDef& def : world->rules.buildings)
        if (def.SidebarTab == &tab && offeredToLocalPlayer(*this, &def, nullptr)) return true;
    for (const UnitDef& def : world->rules.units)
        if (def.SidebarTab == &tab && offeredToLocalPlayer(*this, nullptr, &def)) return true;
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Current tab
//-----------------------------------------------------------------------------

void Game::followFactoryTab() {
    // Finds one selected factory of the local player, then moves to the tab of the first unit in
    // rules order that it can make. Structures and units that produce both qualify.
    if (world == nullptr) return;
    const Registry& registry = world->registry;
    Entity pick = kNullEntity;
    registry.view<Selected, Owner>().each([&](Entity e, const Selected&, const Owner& owner) {
        // Another seat's selection and anything still under construction cannot steer the tab.
        if (owner.seat != localSeat || registry.allOf<Construction>(e)) return;
        const Building* building = registry.tryGet<Building>(e);
        const Unit*     unit = registry.tryGet<Unit>(e);
        const bool produces = (building != nullptr && building->def != nullptr && building->def->producesUnits) ||
                              (unit != nullptr && unit->def != nullptr && unit->def->producesUnits);
        // Taking the lowest entity bits makes the choice independent of the order in which the
        // view visits entities. Otherwise, with several factories selected, the pick could change
        // although the selection had not.
        if (produces && (pick == kNullEntity || entityBits(e) < entityBits(pick))) pick = e;
    });
    // Once per pick: the player may change tabs until another factory is picked.
    if (pick == hud.followedFactory) return;
    // Stored even when it is null, so deselecting a factory and picking it again counts as a new
    // pick. It is also stored before the search, so a factory that can make nothing is not
    // searched again every call.
    hud.followedFactory = pick;
    if (pick == kNullEntity) return;
    const FactionDef* faction = localFaction(*this);
    // This tests faction and factory but not mission rules, so the tab chosen may have nothing on
    // offer; keepBuildTab checks that straight afterwards.
    for (const UnitDef& unit : world->rules.units) {
        if (unit.SidebarTab == nullptr || !factionListAdmits(unit.Faction, faction)) continue;
        if (!world->factoryCanMake(pick, unit)) continue;
        currentBuildTab = unit.SidebarTab;
        return;
    }
}

// Leaves currentBuildTab either null or on a tab with something to offer. The factory's wish is
// applied first, then checked; a tab that has lost its last offer gives way to the first one in
// buildTabOrder that has any.
void Game::keepBuildTab() {
    followFactoryTab();
    if (currentBuildTab != nullptr && tabHasOffer(*currentBuildTab)) return;
    // Cleared before the world test, so without a world no tab pointer from its rules is kept.
    currentBuildTab = nullptr;
    if (world == nullptr) return;
    for (const BuildTabDef* tab : world->rules.buildTabOrder) {
        if (tab != nullptr && tabHasOffer(*tab)) {
            currentBuildTab = tab;
            return;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

namespace {

// The palette's place in the bar this frame.
struct PaletteFrame {
    float s = 1.0f;   // HUD scale
    float T = 0.0f;   // bar top
    float H = 0.0f;   // screen height
    float x0 = 0.0f;  // the right panel's left edge
    float L = 0.0f, R = 0.0f, U = 0.0f;  // the palette's left and right edges and usable width
};

// Works out the shared edges once per layout. At scale 1 with x0 = 1500, L is 224, R is 1486 and U
// is 1262. On a very narrow screen U can be negative, which layoutBuildPalette guards against.
PaletteFrame paletteFrameOf(const Game& game) {
    PaletteFrame f;
    f.s = game.hudScale();
    f.T = game.hudBarTop();
    f.H = static_cast<float>(game.input.pixelHeight);
    glm::vec2 corner, screen;
    game.hudRightPanel(corner, screen);
    f.x0 = corner.x;
    f.L = 224.0f * f.s;  // the radar square's 210 s and a margin
    f.R = f.x0 - 14.0f * f.s;
    f.U = f.R - f.L;
    return f;
}

}  // namespace

// Returns tabs first, then grid buttons, then production rows, all in screen pixels. The entries
// point into the world's rules, so they must not outlive them. Call keepBuildTab first if the
// current tab may have lost its offers, since this only reads it.
std::vector<PaletteEntry> Game::layoutBuildPalette() {
    std::vector<PaletteEntry> entries;
    if (world == nullptr) return entries;
    const Rules&       data = world->rules;
    const PaletteFrame f = paletteFrameOf(*this);
    const float        s = f.s, T = f.T;

    // Tab buttons, shrunk together when their row is wider than the palette.
    std::vector<std::pair<const BuildTabDef*, float>> tabs;
    float natural = 0.0f;
    for (const BuildTabDef* tab : data.buildTabOrder) {
        if (tab == nullptr || !tabHasOffer(*tab)) continue;
        // Measured with the same text size and letter spacing that drawPaletteTab uses, plus 15
        // scaled pixels of padding on each side.
        const float width = spacedTextWidth(toUpperUtf8(tab->name), 1.35f * s, 2.4f * s) + 30.0f * s;
        tabs.emplace_back(tab, width);
        natural += width;
    }
    // With tabs 1500 wide in a palette of 1200, k is 0.8 and each tab and its text shrink alike.
    // The floor of 0 covers a negative usable width.
    const float k = natural > f.U ? std::max(0.0f, f.U / natural) : 1.0f;
    float right = f.L;  // the rightmost edge of tabs and cells
    float x = f.L;
    for (const auto& [tab, width] : tabs) {
        PaletteEntry entry;
        entry.minCorner = {x, T + 8.0f * s};
        entry.maxCorner = {x + width * k, T + 36.0f * s};
        entry.tab = tab;
        // Carries the shrunken size to the drawing code, which derives its letter spacing from it.
        entry.textSize = 1.35f * s * k;
        entries.push_back(entry);
        x += width * k;
        right = std::max(right, x);
    }

    // Grid buttons of the current tab: structures, then units, in two rows.
    if (currentBuildTab != nullptr) {
        std::vector<PaletteEntry> cells;
        for (const BuildingDef& def : data.buildings)
            if (def.SidebarTab == currentBuildTab && offeredToLocalPlayer(*this, &def, nullptr))
                cells.push_back(PaletteEntry{.building = &def});
        for (const UnitDef& def : data.units)
            if (def.SidebarTab == currentBuildTab && offeredToLocalPlayer(*this, nullptr, &def))
                cells.push_back(PaletteEntry{.unit = &def});
        const int32_t n = static_cast<int32_t>(cells.size());
        // Half the count, rounded up, gives two rows: 7 items make 4 columns. At least one column
        // keeps the division below from being by zero when the tab is empty.
        const int32_t columns = std::max(1, (n + 1) / 2);
        const float   gap = 6.0f * s;
        // Cells share the width left after the gaps, up to 250 scaled pixels. With U = 1262 at
        // scale 1, 4 columns would get 311 and are held to 250, while 6 columns get about 205.
        const float   cell = std::max(0.0f, std::min(250.0f * s, (f.U - static_cast<float>(columns - 1) * gap) /
                                                                    static_cast<float>(columns)));
        // Fills the top row before the bottom one: with 4 columns, item 5 lands in column 1 of the
        // second row.
        for (int32_t i = 0; i < n; ++i) {
            PaletteEntry& entry = cells[static_cast<size_t>(i)];
            const float cx = f.L + (cell + gap) * static_cast<float>(i % columns);
            const float cy = T + 44.0f * s + 60.0f * s * static_cast<float>(i / columns);
            entry.minCorner = {cx, cy};
            entry.maxCorner = {cx + cell, cy + 54.0f * s};
            entries.push_back(entry);
            // Feeds the column for production rows, which starts to the right of whichever reaches
            // further, the tabs or the grid.
            right = std::max(right, cx + cell);
        }
    }

    // Production rows in a column right of them, when it has room.
    const float E = right + 30.0f * s;
    const float Rc = std::min(E + 330.0f * s, f.R);
    // Too narrow for a name and a count, so no rows are listed. At scale 1 with R = 1486, a grid
    // ending at 1000 gives a column of 330, while one ending at 1300 leaves 156 and drops it.
    if (Rc - E < 190.0f * s) return entries;
    float top = T + 34.0f * s;
    for (const UnitDef& def : data.units) {
        // Units that would run below the screen's bottom margin are left out, in rules order,
        // rather than squeezed in.
        if (top + 24.0f * s > f.H - 6.0f * s) break;
        if (world->queuedCount(localSeat, def) == 0) continue;
        PaletteEntry entry;
        entry.minCorner = {E, top};
        entry.maxCorner = {Rc, top + 21.0f * s};
        entry.unit = &def;
        // This flag is what tells a row from a unit's grid button, as both set unit; it has to be
        // tested before treating an entry as a button.
        entry.productionRow = true;
        entries.push_back(entry);
        top += 24.0f * s;
    }
    return entries;
}

// Gathers all that a grid button shows about its item. An entry with neither building nor unit,
// such as a tab, gets the default state.
GridButtonState gridButtonState(const Game& game, const PaletteEntry& entry) {
    GridButtonState state;
    const MatchWorld* world = game.world.get();
    const BuildingDef* building = entry.building;
    const UnitDef*     unit = building == nullptr ? entry.unit : nullptr;
    if (world == nullptr || (building == nullptr && unit == nullptr)) return state;
    const int32_t seat = game.localSeat;
    const int32_t cost = building != nullptr ? building->Cost : unit->Cost;
    // Applies to units only, and a Limit of 0 or less means no limit.
    state.atLimit = unit != nullptr && unit->Limit > 0 && world->countOfDef(seat, *unit) >= unit->Limit;
    // A structure needs at least one builder on the player's side; a unit goes by the world's own
    // test.
    state.canBuild = building != nullptr ? world->countBuilders(seat) > 0 : world->canPlayerBuild(seat, *unit);
    state.available = state.canBuild && !state.atLimit;
    state.placing = building != nullptr && building == game.placing;
    // Kept apart from available: lack of money recolours the name and cost but does not dim the
    // button or give a reason.
    state.affordable = localMoney(game) >= cost;
    state.queued = unit != nullptr ? world->queuedCount(seat, *unit) : 0;
    // Progress is asked for only when something is queued, and reads 0 otherwise.
    state.progress = state.queued > 0 ? world->productionProgressOf(seat, *unit) : 0.0f;
    if (state.available) return state;
    // The limit is named before a missing producer if both apply: a unit with Limit 3 and three
    // counted shows "LIMIT 3". Only units can be at a limit, so the pointer is set here.
    if (state.atLimit)
        state.reason = "LIMIT " + std::to_string(unit->Limit);
    else if (building != nullptr)
        state.reason = "NO " + toUpperUtf8(builderUnitName(world->rules));
    else
        state.reason = "NO " + toUpperUtf8(unit->BuiltAt != nullptr ? unit->BuiltAt->Name : std::string());
    return state;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

namespace {

void paletteRect(Renderer& renderer, glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
    // The renderer reads four floats from the address of r, which works because a vec4 stores its
    // components in a row.
    renderer.fillRect(a, b, &colour.r);
}

void paletteText(Renderer& renderer, glm::vec2 at, const std::string& text, float size, const glm::vec4& colour) {
    renderer.drawText(at, text.c_str(), size, &colour.r);
}

float paletteTextWidth(const std::string& text, float size) { return textWidth(text.c_str(), size); }

void drawPaletteTab(Game& game, const PaletteEntry& entry, bool hovered, float s) {
    Renderer& r = game.renderer;
    const glm::vec2 a = entry.minCorner, b = entry.maxCorner;
    const bool current = entry.tab == game.currentBuildTab;
    if (current) {
        paletteRect(r, a, b, hudAmber(0.14f));
        paletteRect(r, {a.x, b.y - 2.0f * s}, b, hudAmber());
    } else if (hovered) {
        paletteRect(r, a, b, hudAmber(0.06f));
    }
    const float       t = entry.textSize;
    // The same 2.4 to 1.35 ratio as in the layout, so a shrunken label still fits its tab: a text
    // size of 1.08 gives a spacing of 1.92.
    const float       spacing = t / 1.35f * 2.4f;
    const std::string label = toUpperUtf8(entry.tab->name);
    const float       width = spacedTextWidth(label, t, spacing);
    const glm::vec4   colour = current ? hudAmber() : hovered ? hud_palette::kTextWhite : hud_palette::kGrey;
    drawSpacedText(r, {(a.x + b.x - width) * 0.5f, (a.y + b.y - 7.0f * t) * 0.5f - 1.0f}, label, t, spacing, colour);
    // The current tab's underline already fills the strip where the progress bar would go.
    if (current) return;

    // The furthest production of the tab's queued units.
    const MatchWorld& world = *game.world;
    // Negative means nothing is queued, which differs from a queued unit at 0 progress: that one
    // still gets the dim track.
    float furthest = -1.0f;
    for (const UnitDef& unit : world.rules.units) {
        if (unit.SidebarTab != entry.tab || world.queuedCount(game.localSeat, unit) < 1) continue;
        furthest = std::max(furthest, world.productionProgressOf(game.localSeat, unit));
    }
    if (furthest < 0.0f) return;
    paletteRect(r, {a.x + 4.0f * s, b.y - 2.0f * s}, {b.x - 4.0f * s, b.y}, hudAmber(0.25f));
    paletteRect(r, {a.x + 4.0f * s, b.y - 2.0f * s}, {a.x + 4.0f * s + (b.x - a.x - 8.0f * s) * furthest, b.y},
                hudAmber());
}

void drawProductionRow(Game& game, const PaletteEntry& entry, bool hovered, bool first, float s, float T) {
    Renderer& r = game.renderer;
    const glm::vec2 a = entry.minCorner, b = entry.maxCorner;
    // The heading belongs to the first row, so it appears only when there is at least one.
    if (first) drawSpacedText(r, {a.x, T + 13.0f * s}, "IN PRODUCTION", 1.15f * s, 2.2f * s, hud_palette::kGrey);
    if (hovered) game.drawRowHighlight(a, b, true, false);
    const MatchWorld& world = *game.world;
    // Count and progress are read at drawing time; the entry holds only the unit and its place.
    const int32_t count = world.queuedCount(game.localSeat, *entry.unit);
    const float   progress = world.productionProgressOf(game.localSeat, *entry.unit);
    const std::string countText = "x" + std::to_string(count);
    const float countWidth = paletteTextWidth(countText, 1.4f * s);
    paletteText(r, {b.x - countWidth - 4.0f * s, a.y + 2.0f * s}, countText, 1.4f * s, hudAmber());
    // The count is measured first and the name gets what is left: a row 330 wide with a count of
    // 20 leaves 286 at scale 1, and longer names end in an ellipsis.
    const std::string name = fitTextWithEllipsis(entry.unit->Name, 1.35f * s, (b.x - a.x) - countWidth - 24.0f * s);
    paletteText(r, {a.x + 8.0f * s, a.y + 3.0f * s}, name, 1.35f * s, hud_palette::kTextWhite);
    paletteRect(r, {a.x + 8.0f * s, b.y - 3.0f * s}, {b.x - 4.0f * s, b.y - s}, hudAmber(0.18f));
    paletteRect(r, {a.x + 8.0f * s, b.y - 3.0f * s}, {a.x + 8.0f * s + (b.x - a.x - 12.0f * s) * progress, b.y - s},
                hudAmber());
}

void drawGridButton(Game& game, const PaletteEntry& entry, bool hovered, float s) {
    namespace hp = hud_palette;
    Renderer& r = game.renderer;
    const glm::vec2 a = entry.minCorner, b = entry.maxCorner;
    // Read once, so that colours, texts and the progress fill all agree within the frame.
    const GridButtonState st = gridButtonState(game, entry);

    const glm::vec4 fill =
        st.available ? glm::vec4(0.085f, 0.09f, 0.08f, 0.96f) : glm::vec4(0.051f, 0.054f, 0.048f, 0.96f);
    const glm::vec4 border = hudAmber(st.placing ? 1.0f : hovered ? 0.6f : 0.16f);
    r.drawBox(a, b, &fill.r, &border.r);
    if (st.queued > 0) {
        // One pixel is kept free on each side for the border. A 250 wide button at half progress
        // is filled up to 125 from its left edge. The fill comes before the picture and texts so
        // that they stay readable on top.
        const float fillRight = a.x + 1.0f + (b.x - a.x - 2.0f) * st.progress;
        paletteRect(r, {a.x + 1.0f, a.y + 1.0f}, {fillRight, b.y - 1.0f}, hudAmber(0.13f));
        paletteRect(r, {a.x + 1.0f, b.y - 4.0f * s}, {fillRight, b.y - 1.0f}, hudAmber());
    }
    if (hovered || st.placing) game.drawRowHighlight(a, b, true, st.placing);

    // The picture in a 1.6 : 1 frame.
    const glm::vec2 frameMin(a.x + 2.0f, a.y + 2.0f);
    // The width follows from the height: a 54 pixel button leaves 50 inside, which makes the
    // picture 80 wide.
    const glm::vec2 frameMax(a.x + 2.0f + (b.y - a.y - 4.0f) * 1.6f, b.y - 2.0f);
    paletteRect(r, frameMin, frameMax, glm::vec4(0.0f, 0.0f, 0.0f, 0.35f));
    // Texture 0 means there is no portrait, and the dark frame stays empty.
    if (const uint32_t texture = game.defPortraitTexture(entry.building, entry.unit); texture != 0) {
        const glm::vec4 tint = st.available ? glm::vec4(1.0f) : glm::vec4(0.45f, 0.45f, 0.45f, 0.8f);
        r.drawImage(texture, frameMin, frameMax, &tint.r, {0.0f, 0.0f}, {1.0f, 1.0f});
    }

    const float xt = frameMax.x + 8.0f * s;
    float nameRoom = b.x - xt - 6.0f * s;
    if (st.queued > 0) {
        const std::string count = "x" + std::to_string(st.queued);
        const float width = paletteTextWidth(count, 1.9f * s);
        paletteText(r, {b.x - width - 8.0f * s, a.y + 7.0f * s}, count, 1.9f * s, hudAmber());
        // The name gives way to the queue count. At scale 1 a 250 wide button has 154 for the
        // name, and a count 25 wide cuts that to 121.
        nameRoom -= width + 8.0f * s;
    }
    const std::string& fullName = entry.building != nullptr ? entry.building->Name : entry.unit->Name;
    // The name turns grey for either obstacle, while the cost below it turns red for lack of money
    // alone.
    paletteText(r, {xt, a.y + 9.0f * s}, fitTextWithEllipsis(fullName, 1.4f * s, nameRoom), 1.4f * s,
                st.available && st.affordable ? hp::kTextWhite : hp::kGrey);
    const std::string cost = formatMoney(entry.building != nullptr ? entry.building->Cost : entry.unit->Cost);
    paletteText(r, {xt, a.y + 30.0f * s}, cost, 1.4f * s, st.affordable ? hp::kGreen : hp::kRed);

    char text[64];
    if (st.available) {
        glm::vec4 colour = hp::kGrey;
        // A structure that makes or uses power shows it with its sign, green only when positive.
        // Units and structures with zero Power show their build time in seconds instead.
        if (entry.building != nullptr && entry.building->Power != 0) {
            std::snprintf(text, sizeof text, "%+d PW", static_cast<int>(entry.building->Power));
            if (entry.building->Power > 0) colour = hp::kGreen;
        } else {
            const float seconds = entry.building != nullptr ? entry.building->BuildTime : entry.unit->BuildTime;
            std::snprintf(text, sizeof text, "%.0f s", static_cast<double>(seconds));
        }
        paletteText(r, {b.x - 8.0f * s - paletteTextWidth(text, 1.3f * s), a.y + 31.0f * s}, text, 1.3f * s, colour);
        return;
    }
    // Shares the line with the cost, so the cost's width is taken off first. With 160 from the
    // text's left edge to the button's right and a cost 40 wide, 102 remain at scale 1.
    const std::string reason =
        fitTextWithEllipsis(st.reason, 1.15f * s, b.x - xt - 18.0f * s - paletteTextWidth(cost, 1.4f * s));
    paletteText(r, {b.x - 8.0f * s - paletteTextWidth(reason, 1.15f * s), a.y + 32.0f * s}, reason, 1.15f * s,
                glm::vec4(1.0f, 0.45f, 0.35f, 0.85f));
}

}  // namespace

// Draws the entries in their given order and returns the grid button or production row under the
// mouse, or null. The pointer goes into the caller's vector, so it is valid only while that vector
// stays unchanged. Tabs skip the last step and are never returned.
const PaletteEntry* Game::drawBuildPalette(const std::vector<PaletteEntry>& entries) {
    if (world == nullptr) return nullptr;
    const float s = hudScale();
    const float T = hudBarTop();
    const PaletteEntry* hovered = nullptr;
    bool firstRow = true;
    for (const PaletteEntry& entry : entries) {
        const bool over = mouseIn(entry.minCorner, entry.maxCorner);
        if (entry.tab != nullptr) {
            drawPaletteTab(*this, entry, over, s);
            continue;
        }
        if (entry.productionRow) {
            drawProductionRow(*this, entry, over, firstRow, s, T);
            // Cleared after the first production row, so the heading is drawn once.
            firstRow = false;
        } else {
            drawGridButton(*this, entry, over, s);
        }
        if (over) hovered = &entry;
    }
    return hovered;
}

}  // namespace bkn
