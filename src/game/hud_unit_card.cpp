// The unit card over the command bar: what the hovered palette entry is, what
// it costs, fights with and carries, where it is built, and why it cannot be
// bought now.
//
// Index
//   [SECTION] Rows
//   [SECTION] Card text
//   [SECTION] Drawing

#include "game/hud_palette.h"

#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"
#include "sim/match_world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Rows
//-----------------------------------------------------------------------------

void addCardRow(std::vector<CardRow>& rows, const std::string& label, const std::string& text,
                const glm::vec4& colour) {
    rows.push_back(CardRow{label, text, colour});
}

// The separator goes in only when text already holds something, so the first word stands bare:
// "ground", then "ground, missiles".
void appendListWord(std::string& text, const std::string& word) {
    if (!text.empty()) text += ", ";
    text += word;
}

// Adds one row for a weapon, or none for a null one, so callers may pass optional weapons
// unchecked. With labelled false the label is left empty; drawUnitCard then prints no label but
// keeps the text in the value column, and the row reads as a continuation of the WEAPONS row above
// it.
void addWeaponRow(std::vector<CardRow>& rows, const WeaponDef* weapon, bool labelled) {
    if (weapon == nullptr) return;
    std::string targets;
    // shipsOnly is read only under hitsGround and hitsJets only under hitsHelicopters: each
    // changes the word for its group and adds no entry of its own.
    if (weapon->hitsGround) appendListWord(targets, weapon->shipsOnly ? "ships" : "ground");
    if (weapon->hitsHelicopters) appendListWord(targets, weapon->hitsJets ? "aircraft" : "helicopters");
    if (weapon->hitsMissiles) appendListWord(targets, "missiles");
    char text[160];
    // snprintf cuts a long name or list to the buffer and still terminates it. The range is
    // rounded to whole metres, so 449.6 reads "450 m".
    std::snprintf(text, sizeof text, "%s  -  %.0f m, %s", weapon->Name.c_str(), static_cast<double>(weapon->Range),
                  targets.c_str());
    addCardRow(rows, labelled ? "WEAPONS" : "", text, hud_palette::kTextWhite);
}

// Joins the unit's building and its admitted carriers with " or ". The faction test applies to the
// carriers, not to BuiltAt, and null carriers are skipped. With neither a building nor an admitted
// carrier the result is empty.
std::string builtAtText(const UnitDef& unit, const FactionDef* faction) {
    std::string text = unit.BuiltAt != nullptr ? unit.BuiltAt->Name : std::string();
    for (const UnitDef* carrier : unit.carriers) {
        if (carrier == nullptr || !factionListAdmits(carrier->Faction, faction)) continue;
        if (!text.empty()) text += " or ";
        text += carrier->Name;
    }
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Card text
//-----------------------------------------------------------------------------

namespace {

// "ready every 5:00": a charge time cut to whole seconds; one that is not
// above 0 has nothing to wait for and reads ready.
std::string cardStrikeText(const SuperweaponDef& weapon) {
    char text[200];
    const float charge = weapon.ChargeTime;
    // The negated test also takes NaN into this branch. A plain "charge <= 0" would let NaN
    // through to the integer cast below, whose result is undefined for it.
    if (!(charge > 0.0f)) {
        std::snprintf(text, sizeof text, "%s, READY (while powered)", weapon.Name.c_str());
        return text;
    }
    // Held to the 32-bit range before the cut, so a huge time cannot overflow it.
    const int64_t seconds = static_cast<int64_t>(std::min(static_cast<double>(charge), double(INT32_MAX)));
    // Minutes are not carried into hours. A charge of 65.9 is cut to 65 and prints 1:05, and 3600
    // prints 60:00; the %02 keeps the seconds at two digits.
    std::snprintf(text, sizeof text, "%s, ready every %lld:%02lld (while powered)", weapon.Name.c_str(),
                  static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

// A null armour reads "none", so a def without one still gets its hit points shown.
std::string cardArmourText(const ArmorDef* armour, float maxHealth) {
    char text[160];
    std::snprintf(text, sizeof text, "%s, %.0f hit points", armour != nullptr ? armour->id.c_str() : "none",
                  static_cast<double>(maxHealth));
    return text;
}

// Appends the unit's rows in the order they are drawn, extends the header and may set the warning.
// It dereferences game.world, which unitCardText has already checked, and expects the header to
// hold the tab's name by now, since it adds to its end.
void addUnitRows(const Game& game, const UnitDef& unit, UnitCardText& card) {
    const MatchWorld& world = *game.world;
    const FactionDef* faction = localFaction(game);
    const glm::vec4   white = hud_palette::kTextWhite;
    addWeaponRow(card.rows, unit.primaryWeapon, true);
    // A primary weapon has already taken the WEAPONS label, so the extras go unlabelled. Without
    // one, the extra at index 0 carries the label instead.
    for (size_t i = 0; i < unit.extraWeapons.size(); ++i)
        addWeaponRow(card.rows, unit.extraWeapons[i], unit.primaryWeapon == nullptr && i == 0);
    addCardRow(card.rows, "ARMOUR", cardArmourText(unit.Armor, unit.MaxHealth), white);
    // Deck spaces are looked at only inside this test: a unit with no room for soldiers gets no
    // CARRIES row, whatever its VehicleCapacity.
    if (unit.Capacity >= 1) {
        std::string text = std::to_string(unit.Capacity) + " soldiers";
        if (unit.VehicleCapacity >= 1)
            text += " and " + std::to_string(unit.VehicleCapacity) + " deck spaces (a main battle tank takes 2)";
        addCardRow(card.rows, "CARRIES", text, white);
    }
    if (unit.Ammo >= 1)
        addCardRow(card.rows, "AMMO", std::to_string(unit.Ammo) + " shots a sortie; re-arms where it lands", white);
    if (unit.Limit >= 1) addCardRow(card.rows, "LIMIT", std::to_string(unit.Limit) + " at a time", white);
    // One string serves the BUILT AT row, the header and the "Needs" warning, so the three cannot
    // disagree.
    const std::string builtAt = builtAtText(unit, faction);
    addCardRow(card.rows, "BUILT AT", builtAt, white);
    card.header += "  //  " + toUpperUtf8(builtAt);

    // The limit is tested before the build check, so a unit that fails both shows the limit. Three
    // alive of a limit of 3 gives "Limit reached: 3 at a time".
    if (unit.Limit >= 1 && world.countOfDef(game.localSeat, unit) >= unit.Limit) {
        card.warning = "Limit reached: " + std::to_string(unit.Limit) + " at a time";
    } else if (!world.canPlayerBuild(game.localSeat, unit)) {
        // The article follows the first byte of the name, and only capital vowels count, so this
        // relies on names that start with a capital. The empty test must come first because it
        // guards builtAt[0].
        const bool vowel = !builtAt.empty() && std::string_view("AEIOU").find(builtAt[0]) != std::string_view::npos;
        card.warning = (vowel ? "Needs an " : "Needs a ") + builtAt;
    }
}

// The structure's counterpart of addUnitRows, with the same preconditions: a world that is not
// null and a header already begun.
void addStructureRows(const Game& game, const BuildingDef& building, UnitCardText& card) {
    const MatchWorld& world = *game.world;
    const FactionDef* faction = localFaction(game);
    const glm::vec4   white = hud_palette::kTextWhite;
    addWeaponRow(card.rows, building.Weapon, true);
    addCardRow(card.rows, "ARMOUR", cardArmourText(building.Armor, building.MaxHealth), white);
    if (building.Superweapon != nullptr) addCardRow(card.rows, "STRIKE", cardStrikeText(*building.Superweapon), white);
    // Either value alone is enough for the row, and the larger one is printed: AirSight 900 with
    // Radar 1500 reads 1500 m.
    if (building.AirSight > 0.0f || building.Radar > 0.0f) {
        char text[96];
        std::snprintf(text, sizeof text, "sees aircraft out to %.0f m",
                      static_cast<double>(std::max(building.AirSight, building.Radar)));
        addCardRow(card.rows, "RADAR", text, white);
    }
    std::string builds;
    // Units are matched by the address of their BuiltAt def, not by name, so building must be the
    // very object the rules' units point to. Units that reach the player through a carrier alone
    // are not listed.
    for (const UnitDef& unit : world.rules.units)
        if (unit.BuiltAt == &building && factionListAdmits(unit.Faction, faction)) appendListWord(builds, unit.Name);
    if (!builds.empty()) addCardRow(card.rows, "BUILDS", builds, white);
    card.header += "  //  STRUCTURE";
    if (world.countBuilders(game.localSeat) == 0)
        card.warning = "Needs an " + builderUnitName(world.rules) + " to build it";
}

}  // namespace

// Builds the card's words without drawing. The order matters: the header starts with the tab's
// name, the row functions append to it and may set a warning, and the money check comes last so
// that it fills the warning only if no other reason has. An entry with both pointers set counts as
// a building.
UnitCardText unitCardText(const Game& game, const PaletteEntry& entry) {
    UnitCardText card;
    if (game.world == nullptr || (entry.building == nullptr && entry.unit == nullptr)) return card;
    card.header = game.currentBuildTab != nullptr ? toUpperUtf8(game.currentBuildTab->name) : std::string();
    if (entry.building != nullptr)
        addStructureRows(game, *entry.building, card);
    else
        addUnitRows(game, *entry.unit, card);
    // Both amounts are held in 64 bits, so the subtraction below cannot overflow.
    const int64_t cost = entry.building != nullptr ? entry.building->Cost : entry.unit->Cost;
    const int64_t money = localMoney(game);
    // Having exactly the cost is enough. With 300 in hand and a cost of 800 the warning names a
    // shortfall of 500.
    if (card.warning.empty() && money < cost) {
        // The shortfall of two 32-bit amounts may not fit one: it is held to the range.
        const int64_t shortfall = std::min<int64_t>(cost - money, INT32_MAX);
        card.warning = "Insufficient funds: " + formatMoney(static_cast<int32_t>(shortfall)) + " short";
    }
    return card;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

namespace {

// One label and value of the cost line; the pen moves past both.
void drawCardLabelValue(Renderer& renderer, float s, float& penX, float y, const std::string& label,
                        const std::string& value, const glm::vec4& colour) {
    // The label is smaller than the value, so it is set 3 units lower to bring their feet nearly
    // level: 3 + 7 * 1.1 = 10.7 against 7 * 1.6 = 11.2.
    drawSpacedText(renderer, {penX, y + 3.0f * s}, label, 1.1f * s, 1.8f * s, hud_palette::kGrey);
    penX += spacedTextWidth(label, 1.1f * s, 1.8f * s) + 7.0f * s;
    renderer.drawText({penX, y}, value.c_str(), 1.6f * s, &colour.r);
    penX += textWidth(value.c_str(), 1.6f * s) + 20.0f * s;
}

}  // namespace

// Measures first and draws second. The texts are wrapped to get the card's height, the card is
// hung above the command bar by its bottom edge, and then y runs down from the top. Each step of y
// in the drawing has its twin in the height sums, so a spacing changed in one place must be
// changed in the other.
void Game::drawUnitCard(const PaletteEntry& entry) {
    namespace hp = hud_palette;
    if (world == nullptr || (entry.building == nullptr && entry.unit == nullptr)) return;
    const BuildingDef* building = entry.building;
    // Left null when there is a building, so exactly one of the two pointers is set and the
    // choices below can dereference the other side.
    const UnitDef*     unit = building == nullptr ? entry.unit : nullptr;
    const UnitCardText card = unitCardText(*this, entry);
    const float s = hudScale();
    const float T = hudBarTop();
    const float W = static_cast<float>(input.pixelWidth);

    // Sizes: the name shrinks to its column, texts wrap to theirs.
    const float cw = std::min(W - 20.0f, 420.0f * s);
    // The widths nest: at full size cw is 420 units, iw 388 after 16 of padding on each side, and
    // rw 310 after the 78 wide label column.
    const float iw = cw - 32.0f * s;
    const float rw = iw - 78.0f * s;
    const std::string name = toUpperUtf8(building != nullptr ? building->Name : unit->Name);
    const float nw = spacedTextWidth(name, 2.1f * s, 1.6f * s);
    // The name's column ends 12 units short of the 140 wide picture: 388 - 152 = 236 at full size.
    const float nc = iw - 140.0f * s - 12.0f * s;
    // Scales the size by the ratio of column to measured width and never above 2.1: a name twice
    // too wide gets 1.05. The floor of 1 under nw prevents a division by zero for an empty name.
    const float ns = std::min(2.1f * s, nc * 2.1f * s / std::max(nw, 1.0f));
    const float nh = 7.0f * ns;
    const std::vector<std::string> description =
        wrapText(building != nullptr ? building->Description : unit->Description, 1.4f * s, iw);
    // Runs parallel to card.rows by index; the drawing loop reuses these lines, so what was
    // measured is what gets drawn.
    std::vector<std::vector<std::string>> rowLines;
    size_t lineCount = 0;
    for (const CardRow& row : card.rows) {
        rowLines.push_back(wrapText(row.text, 1.3f * s, rw));
        lineCount += rowLines.back().size();
    }
    // The taller of the picture block and the name with its cost line, plus 14 of top padding. The
    // 70 is the sum of the drawing steps 28, 12 and 30. A full-size name is 14.7 high, giving
    // 84.7, so the picture's 97.5 decides.
    const float hb = std::max(97.5f * s, nh + 70.0f * s) + 14.0f * s;
    // For two description lines and five row lines this adds 33.6 + 8 + 75.5 = 117.1 units to the
    // header block.
    const float K = hb + static_cast<float>(description.size()) * 16.8f * s + (description.empty() ? 0.0f : 8.0f * s) +
                    static_cast<float>(lineCount) * 15.1f * s;
    const float wh = card.warning.empty() ? 0.0f : 24.0f * s;
    const float yb = T - 12.0f * s;
    // The 32 units cover the gap of 10 before the mouse hint, the hint itself and the padding
    // beneath it.
    const float yt = yb - (K + wh + 32.0f * s);

    // Kept clear of the screen's left edge and of the right panel.
    const float x = std::clamp(entry.minCorner.x, 8.0f * s, std::max(8.0f * s, W - 300.0f * s - cw - 8.0f * s));
    const float O = x + 16.0f * s;
    const glm::vec4 back(0.02f, 0.025f, 0.02f, 0.94f);
    const glm::vec4 edge = hudAmber(0.2f);
    renderer.drawBox({x, yt}, {x + cw, yb}, &back.r, &edge.r);
    drawCornerMarks({x, yt}, {x + cw, yb}, 10.0f * s, hudAmber(0.8f));

    // Header: the picture, the tab and where it is built, the name and its rule.
    const float N = yt + 14.0f * s;
    const glm::vec2 frameMin(x + cw - 16.0f * s - 140.0f * s, N);
    const glm::vec2 frameMax(x + cw - 16.0f * s, N + 87.5f * s);
    const glm::vec4 frameFill(0.0f, 0.0f, 0.0f, 0.45f);
    const glm::vec4 frameEdge = hudAmber(0.22f);
    renderer.drawBox(frameMin, frameMax, &frameFill.r, &frameEdge.r);
    // A texture of 0 means there is no picture, and the dark frame stays empty. The image is inset
    // by a pixel on each side so that the frame's edge stays visible.
    if (const uint32_t texture = defPortraitTexture(building, unit); texture != 0) {
        const glm::vec4 untinted(1.0f);
        renderer.drawImage(texture, frameMin + 1.0f, frameMax - 1.0f, &untinted.r, {0.0f, 0.0f}, {1.0f, 1.0f});
    }
    drawSpacedText(renderer, {O, N}, fitTextWithEllipsis(card.header, 1.15f * s, nc), 1.15f * s, 2.0f * s, hp::kGrey);
    drawSpacedText(renderer, {O - 1.0f, N + 18.0f * s}, name, ns, 1.6f * s, hudAmber());
    float y = N + 28.0f * s + nh;
    const glm::vec4 rule = hudAmber(0.22f);
    const glm::vec4 accent = hudAmber();
    renderer.fillRect({O, y}, {O + nc, y + 1.0f}, &rule.r);
    renderer.fillRect({O, y - 1.0f}, {O + 50.0f * s, y + 2.0f}, &accent.r);
    y += 12.0f * s;

    // Cost line.
    const int32_t cost = building != nullptr ? building->Cost : unit->Cost;
    const float   buildTime = building != nullptr ? building->BuildTime : unit->BuildTime;
    char text[64];
    float pen = O;
    // Uses the same boundary as unitCardText, where equal money is enough. The cost turns red even
    // when the warning below names another reason.
    const glm::vec4 costColour = localMoney(*this) >= cost ? hp::kGreen : hp::kRed;
    drawCardLabelValue(renderer, s, pen, y, "COST", formatMoney(cost), costColour);
    std::snprintf(text, sizeof text, "%.0f s", static_cast<double>(buildTime));
    drawCardLabelValue(renderer, s, pen, y, "TIME", text, hp::kTextWhite);
    // Zero power gets no entry. The sign is always printed, as in "+50" or "-20", and a consumer
    // stays white rather than red.
    if (building != nullptr && building->Power != 0) {
        std::snprintf(text, sizeof text, "%+d", static_cast<int>(building->Power));
        drawCardLabelValue(renderer, s, pen, y, "POWER", text, building->Power > 0 ? hp::kGreen : hp::kTextWhite);
    }

    // The same choice as in hb: the text starts below the picture or below the cost line,
    // whichever ends lower.
    y = std::max(N + 97.5f * s, y + 30.0f * s);
    const glm::vec4 descriptionColour(hp::kTextWhite.r, hp::kTextWhite.g, hp::kTextWhite.b, 0.9f);
    for (const std::string& line : description) {
        renderer.drawText({O, y}, line.c_str(), 1.4f * s, &descriptionColour.r);
        y += 16.8f * s;
    }
    if (!description.empty()) y += 8.0f * s;

    // A row takes as much height as it has wrapped lines; its label stands beside the first of
    // them.
    for (size_t i = 0; i < card.rows.size(); ++i) {
        const CardRow& row = card.rows[i];
        if (!row.label.empty()) drawSpacedText(renderer, {O, y + s}, row.label, 1.05f * s, 1.6f * s, hp::kGrey);
        for (const std::string& line : rowLines[i]) {
            renderer.drawText({O + 78.0f * s, y}, line.c_str(), 1.3f * s, &row.colour.r);
            y += 15.1f * s;
        }
    }
    y += 10.0f * s;

    if (!card.warning.empty()) {
        renderer.drawText({O, y}, card.warning.c_str(), 1.45f * s, &hp::kRed.r);
        y += 24.0f * s;
    }
    drawSpacedText(renderer, {O, y},
                   unit != nullptr ? "LMB  QUEUE   .   RMB  CANCEL ONE" : "LMB  PLACE   .   SHIFT  KEEP PLACING",
                   1.05f * s, 1.8f * s, hp::kDim);
}

}  // namespace bkn
