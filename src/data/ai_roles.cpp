#include "data/ai_roles.h"

#include <array>

namespace bkn {

namespace {

// Index order is what the computer player stores; never reorder.
constexpr std::array<std::string_view, 13> kBuildingRoles = {
    "HQ",       "Power",    "Depot",    "Barracks", "VehicleWorks", "Helipad",     "Airfield",
    "Dockyard", "Shipyard", "Hospital", "Defence",  "Superweapon",  "Other",
};

constexpr std::array<std::string_view, 13> kUnitRoles = {
    "Infantry",  "InfantryAA", "Tank",    "Fighting", "Artillery", "AA",      "Gunship",
    "Transport", "Fighter",    "Striker", "Boat",     "Ship",      "Support",
};

// AA is a structure role of its own outside the ordered list.
constexpr int kBuildingRoleAA = 100;

// Same folding as the data files' id matching (A-Z only), kept here so that
// this library needs nothing from the data library.
bool sameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

template <size_t N>
int indexOfName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (sameNameNoCase(names[i], name)) return int(i);
    return -1;
}

}  // namespace

int buildingRoleOf(std::string_view name) {
    if (sameNameNoCase(name, "AA")) return kBuildingRoleAA;
    return indexOfName(kBuildingRoles, name);
}

int unitRoleOf(std::string_view name) { return indexOfName(kUnitRoles, name); }

}  // namespace bkn
