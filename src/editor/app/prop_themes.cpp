// The prop themes and the theme filter combo.
//
// Index
// [SECTION] Themes of a model
// [SECTION] Theme filter combo

#include "editor/app/prop_themes.h"

#include <bit>
#include <string>

#include <imgui.h>

#include "base/text.h"
#include "data/model_def.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Themes of a model
//-----------------------------------------------------------------------------

const std::array<const char*, kPropThemeCount> kPropThemeNames = {
    "Nature",          "Animals",          "Town buildings",    "Street furniture",      "Gardens and farms",
    "Vehicles",        "Harbour",          "Industry",          "Arms works",            "Military base",
    "Air base (NATO)", "Air base (Soviet)", "Flags",            "Parks",                 "Churchyards",
    "Squares and memorials", "Sport and leisure", "Units and military",
};

namespace {

// Each value is an index into kPropThemeNames, so both lists must keep the same order. Values 12
// to 16, Flags to Sport and leisure, have no constant because the id rules never pick them; a
// model gets there only through its Theme text.
enum PropTheme : int32_t {
    kNature          = 0,
    kAnimals         = 1,
    kTownBuildings   = 2,
    kStreetFurniture = 3,
    kGardensFarms    = 4,
    kVehicles        = 5,
    kHarbour         = 6,
    kIndustry        = 7,
    kArmsWorks       = 8,
    kMilitaryBase    = 9,
    kAirBaseNato     = 10,
    kAirBaseSoviet   = 11,
    kUnitsMilitary   = 17,
};

// The kinds of civilian props by the words of their ids.
int32_t civilianPropTheme(const std::string_view id) {
    // A car park or a bus shelter holds the words of a vehicle but is not one.
    const bool vehicle = idContainsAnyOf(id, {"Car", "Van", "Truck", "Bus", "Tractor"});
    // An id with CarPark falls past this test and, unless a later word matches, ends under Town
    // buildings. An id with BusShelter is caught by the street furniture words further down.
    if (vehicle && !idContainsAnyOf(id, {"CarPark", "BusShelter"})) return kVehicles;
    if (idContainsAnyOf(id, {"Garden", "Swing", "WashingLine", "Greenhouse", "WheelieBins", "Planter", "HayBales",
                             "StoneWall", "Fence"}))
        return kGardensFarms;
    // Gardens are tested first, so an id with both Fence and Lamp stays under Gardens and farms.
    if (idContainsAnyOf(id, {"Lamp", "PhoneBox", "AdColumn", "BusShelter", "TrafficLight", "TownSign", "Barrier",
                             "ParkingSign", "ShopSign", "Trolley", "TicketMachine", "Bollard", "Bench"}))
        return kStreetFurniture;
    return kTownBuildings;
}

}  // namespace

std::string propLabel(const ModelDef& model) {
    return model.name.empty() ? displayNameOfId(model.id) : model.name;
}

// A Theme text that names none of the 18 is not an error: the index comes back negative and the id
// decides instead.
int32_t propThemeOrder(const ModelDef& model) {
    if (!model.theme.empty()) {
        const int index = wordIndex(kPropThemeNames, model.theme);
        if (index >= 0) return index;
    }
    return propThemeOf(model.id);
}

// The first matching rule wins, so the order of the tests is part of the result. Every id gets a
// theme, since the last line takes whatever is left.
int32_t propThemeOf(const std::string_view id) {
    // Prefixes compare with case: the data's families are spelt one way.
    if (id.starts_with("AirbaseNato")) return kAirBaseNato;
    if (id.starts_with("AirbaseSov")) return kAirBaseSoviet;
    // This must stay below the AirbaseSov test, or the shorter prefix would take the Soviet pieces
    // too.
    if (id.starts_with("Airbase")) return kAirBaseNato;
    if (id.starts_with("Dock")) return kHarbour;
    if (id.starts_with("Industrial")) return kIndustry;
    if (id.starts_with("Arsenal")) return kArmsWorks;
    if (id.starts_with("Base")) return kMilitaryBase;
    if (idContainsAnyOf(id, {"Cow", "Sheep"})) return kAnimals;
    const bool civilian = id.starts_with("Civ");
    // Civ ids skip the nature words: CivPineFence holds Pine, yet it goes on to the civilian words
    // and lands under Gardens and farms by its Fence.
    if (!civilian && idContainsAnyOf(id, {"Tree", "Pine", "Broadleaf", "Bush", "Scrub", "Reeds", "Fern", "Stump",
                                          "Branches", "FallenLog", "Rock", "Stones"}))
        return kNature;
    if (civilian) return civilianPropTheme(id);
    if (id.starts_with("Train")) return kVehicles;
    if (idContainsAnyOf(id, {"HouseOfSoviets", "Station"})) return kTownBuildings;
    return kUnitsMilitary;
}

bool idContainsAnyOf(const std::string_view id, const std::vector<std::string_view>& words) {
    for (const std::string_view word : words)
        if (!word.empty() && containsNoCase(id, word)) return true;
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Theme filter combo
//-----------------------------------------------------------------------------

namespace {

// Bits of the mask that name a theme; any others are kept but never shown.
constexpr uint32_t kThemeBits = (1u << kPropThemeCount) - 1u;

// An empty mask means no filter. That case returns first, because countr_zero of 0 gives 32, past
// the end of the names. With one bit set its position is the theme: mask 4 gives index 2, Town
// buildings.
std::string themeFilterPreview(const uint32_t mask) {
    const uint32_t shown = mask & kThemeBits;
    const int ticked = std::popcount(shown);
    if (ticked == 0) return "All themes";
    if (ticked == 1) return kPropThemeNames[static_cast<size_t>(std::countr_zero(shown))];
    return std::to_string(ticked) + " themes";
}

}  // namespace

// Returns true only in a frame where the user changed the mask, and false while the combo is
// closed. EndCombo may be called only after BeginCombo returned true, hence the early return.
bool MapEditorApp::drawPropThemes(const char* id, uint32_t& mask, const std::vector<int32_t>& counts) {
    ImGui::SetNextItemWidth(-1.0f);
    if (!ImGui::BeginCombo(id, themeFilterPreview(mask).c_str(), ImGuiComboFlags_HeightLarge)) return false;
    bool changed = false;
    if (ImGui::SmallButton("All")) {
        // Clears the whole mask, including bits that name no theme.
        mask = 0;
        changed = true;
    }
    ImGui::SameLine();
    ImGui::TextDisabled("tick the themes to show");
    for (int32_t theme = 0; theme < kPropThemeCount; ++theme) {
        const size_t index = static_cast<size_t>(theme);
        const uint32_t bit = 1u << theme;
        std::string label = kPropThemeNames[index];
        // A theme with a count of 0 is left out of the list, but its bit stays in the mask and
        // still counts in the preview. Themes past the end of counts are listed without a number,
        // so an empty vector lists all 18.
        if (index < counts.size()) {
            if (counts[index] == 0) continue;
            label += "  (" + std::to_string(counts[index]) + ")";
        }
        bool ticked = (mask & bit) != 0;
        if (ImGui::Checkbox(label.c_str(), &ticked)) {
            // Only this theme's bit changes: mask 5 with theme 2 unticked becomes 1.
            mask = ticked ? mask | bit : mask & ~bit;
            changed = true;
        }
    }
    ImGui::EndCombo();
    return changed;
}

}  // namespace bkn
