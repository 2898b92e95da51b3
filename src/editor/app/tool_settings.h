#pragma once
// The small rules of the "Tool settings" panel, apart from the drawing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/editor_state.h"

namespace bkn {

class Game;
class Rules;
struct SoundDef;
struct UnitDef;

// ---- Ford
// Top of the Ford "Depth" slider for the rules' ford depth: a little under it, 0.1 m at least.
float fordDepthSliderMax(float rulesFordDepth);

// ---- Start: a map holds at most 8 starts
constexpr int32_t kMaxStarts = 8;
// The highest start the combo offers for a map of startCount starts (one beyond them while there is room).
int32_t     highestStartChoice(int32_t startCount);
// chosenStart held to 0..highestStartChoice.
int32_t     heldChosenStart(int32_t chosenStart, int32_t startCount);
int32_t     startComboItemCount(int32_t startCount);
// "Start <n>", or "New start <n>" beyond the map's starts.
std::string startComboPreview(int32_t chosenStart, int32_t startCount);
// "Start <n>" for the map's starts, "Add start <n>" for the one beyond them.
std::string startComboItem(int32_t index, int32_t startCount);

// ---- Supply cache
constexpr int32_t kMinCacheSupplies = 500;
constexpr int32_t kMaxCacheSupplies = 200000;
int32_t heldCacheSupplies(int32_t supplies);
// The amounts of the quick buttons ("5k" ... "50k").
extern const std::array<int32_t, 6> kCacheSupplyPresets;

// ---- Copy / paste
// Quarter turns of the paste as shown: 0..3.
int32_t pasteTurnsShown(int32_t pasteTurns);
// The things on a copy as its line counts them: caches, buildings, decor, units,
// roads, farms, fields, town buildings and boundaries.
size_t  copiedThingCount(const MapDef& copy);

// ---- Boundary
// Height a new boundary of a kind starts at (the kind held to the five kinds).
float boundaryDefaultHeight(int32_t boundaryKind);
// The Boundary "Kind" combo's choice: only a change of kind resets the height.
void  chooseBoundaryKind(EditorState& state, int32_t boundaryKind);

// ---- Road and Railway
// How bridges are built, by the road's bridge material.
inline constexpr const char* kBridgeKindNames[] = {"Stone arch", "Steel truss", "Concrete beam", "Timber trestle"};
// The row of the road kinds table for a kind and lane pair, -1 when none has them.
int32_t     roadKindRow(int32_t roadKind, int32_t roadVariant);
// That row's label, or "?".
const char* roadKindPreview(int32_t roadKind, int32_t roadVariant);
// The rows the Kind combo offers: the railway rows for the Railway tool, the others for the Road tool.
std::vector<int32_t> roadKindRowsFor(bool railway);
// Length of the ramps up to a deck: the rise over the steepest grade, with a margin.
float rampLengthFor(float deckHeight, bool railway);
// Every road of the Street kind lit with the street light lightId, as one undo step.
void  lightEveryStreet(Game& game, const std::string& lightId);

// ---- Measure and Ambience
// The unit types whose ranges the Measure tool can show: armed and not aircraft, in the data's order.
std::vector<const UnitDef*>  measureUnitChoices(const Rules& data);
// The sounds an ambience area can play: those whose id begins with "Ambience", in the data's order.
std::vector<const SoundDef*> ambienceSoundChoices(const Rules& data);

// ---- drawing points
// "<count> point(s) placed".
std::string drawnPointsText(size_t count);

}  // namespace bkn
