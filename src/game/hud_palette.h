#pragma once
// What the build palette, the unit card and the definition pictures share
// beyond the Game's own methods: the offer test, a grid button's standing,
// the card's rows and the portrait's crop.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace bkn {

class Game;
class Rules;
struct BuildingDef;
struct FactionDef;
struct PaletteEntry;
struct UnitDef;
struct WeaponDef;

// The local player's faction, or null without a world or a seat.
const FactionDef* localFaction(const Game& game);
// The local player's money; 0 without a world or a seat.
int32_t           localMoney(const Game& game);
// The faction list admits the faction: empty, no faction, or listed.
bool              factionListAdmits(const std::vector<FactionDef*>& factions, const FactionDef* faction);
// The definition is offered to the local player (one of the two set).
bool              offeredToLocalPlayer(const Game& game, const BuildingDef* building, const UnitDef* unit);
// The Name of the data's first builder unit, else "builder".
std::string       builderUnitName(const Rules& data);

// How a grid button stands for the local player this frame.
struct GridButtonState {
    bool        atLimit   = false;  // a unit whose Limit is reached
    bool        canBuild  = false;
    bool        available = false;  // can build and not at its limit
    bool        placing   = false;  // the structure being placed
    bool        affordable = false;  // money covers the cost
    int32_t     queued    = 0;
    float       progress  = 0.0f;   // of the one being built, 0..1
    std::string reason;             // why not, upper-cased; empty while available
};
GridButtonState gridButtonState(const Game& game, const PaletteEntry& entry);

// One row of the unit card.
struct CardRow {
    std::string label;  // may be empty
    std::string text;
    glm::vec4   colour{1.0f};
};

// The unit card's words for a palette entry.
struct UnitCardText {
    std::string          header;
    std::vector<CardRow> rows;
    std::string          warning;  // empty: none
};

void         addCardRow(std::vector<CardRow>& rows, const std::string& label, const std::string& text,
                        const glm::vec4& colour);
// Nothing for a null weapon.
void         addWeaponRow(std::vector<CardRow>& rows, const WeaponDef* weapon, bool labelled);
// Adds the word, after ", " when the text holds something already.
void         appendListWord(std::string& text, const std::string& word);
// "Airfield or Carrier": the unit's BuiltAt and the carriers the faction may use.
std::string  builtAtText(const UnitDef& unit, const FactionDef* faction);
UnitCardText unitCardText(const Game& game, const PaletteEntry& entry);

// Portrait size in pixels, and the offscreen picture it is cut from.
inline constexpr int32_t kPortraitWidth = 200;
inline constexpr int32_t kPortraitHeight = 125;
inline constexpr int32_t kPortraitSourceWidth = 480;
inline constexpr int32_t kPortraitSourceHeight = 300;
// The portrait's RGBA bytes (first row first) cut from an offscreen picture
// (bottom row first): the drawn pixels cropped, centred and scaled to fit.
std::vector<uint8_t> portraitFromOffscreen(const std::vector<uint8_t>& source);

}  // namespace bkn
