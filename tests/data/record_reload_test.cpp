// Records that a load made stay where they are across reloads: the world and
// the game keep pointers to zones, plots, facades, town styles, clutter,
// field types and ground variants. Run under the address sanitizer, a freed
// record fails the read through the old pointer.

#include "data/rules.h"
#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A record of every list type, each value set to n.
std::string recordsText(const std::string& id, int n, const std::string& ground) {
    const std::string v = std::to_string(n);
    return "[Zone " + id + "]\nCode = " + v + "\n"
           "[Facade " + id + "]\nTexture = wall.png\nFascia = " + v + " 0\n"
           "[Plot " + id + "]\nZone = " + id + "\nColors = #808080\nSetback = " + v + "\n"
           "[TownStyle " + id + "]\nCopperSpires = " + v + "\n"
           "[Clutter " + id + "]\nModels = Bush\nRange = " + v + "\n"
           "[Field " + id + "]\nWeight = " + v + "\n"
           "[GroundVariant " + id + "]\nGround = " + ground + "\nPatch = " + v + "\n";
}

// The tested records come after `extras` others, so that their places in the lists change.
std::string townText(int n, int extras) {
    std::string text = "[Model Bush]\n";
    const char* const grounds[] = {"Dirt", "Rock", "Mud", "Ledge"};  // a few variants per ground at most
    for (int i = 0; i < extras; ++i) text += recordsText("Extra" + std::to_string(i), 1, grounds[i % 4]);
    return text + recordsText("Home", n, "Grass");
}

TEST(RecordReloadTest, PointersIntoEveryListSeeTheNewValuesAfterTwoReloads) {
    const test::TempDir folder;
    folder.write("wall.png", "x");

    Rules rules;
    auto load = [&](int n, int extras) {
        std::vector<IniSection> sections;
        std::string error;
        std::istringstream in(std::string(test::kArmyBase) + townText(n, extras));
        EXPECT_TRUE(parseIni(in, "test.ini", sections, error)) << error;
        EXPECT_TRUE(Rules::loadSections(rules, sections, folder.str(), error)) << error;
    };
    load(2, 0);
    const ZoneDef*          zone    = &rules.town.zones.at(0);
    const FacadeDef*        facade  = &rules.town.facades.at(0);
    const PlotDef*          plot    = &rules.town.plots.at(0);
    const TownStyleDef*     style   = &rules.town.townStyles.at(0);
    const ClutterDef*       clutter = &rules.clutter.at(0);
    const FieldTypeDef*     field   = &rules.fieldKinds.at(0);
    const GroundVariantDef* variant = &rules.groundVariants.at(0);

    for (const int n : {3, 4}) {
        load(n, n);  // more records than before, in front of the tested ones
        const float f = float(n);
        EXPECT_EQ(zone->Code, n);
        EXPECT_EQ(facade->Fascia.x, f);
        EXPECT_EQ(plot->Setback, f);
        EXPECT_EQ(style->CopperSpires, f);
        EXPECT_EQ(clutter->Range, f);
        EXPECT_EQ(field->Weight, f);
        EXPECT_EQ(variant->Patch, f);
        // The reload reused each record in place rather than adding one.
        const size_t at = size_t(n);
        EXPECT_EQ(&rules.town.zones.at(at), zone);
        EXPECT_EQ(&rules.town.facades.at(at), facade);
        EXPECT_EQ(&rules.town.plots.at(at), plot);
        EXPECT_EQ(&rules.town.townStyles.at(at), style);
        EXPECT_EQ(&rules.clutter.at(at), clutter);
        EXPECT_EQ(&rules.fieldKinds.at(at), field);
        EXPECT_EQ(&rules.groundVariants.at(at), variant);
    }
}

// A load that no longer has a record's section leaves the record alive and out of the list;
// repeated ids map to their own records by order.
TEST(RecordReloadTest, GoneSectionsKeepTheirRecordsAndRepeatsKeepTheirOrder) {
    RecordList<ZoneDef> zones;
    ZoneDef& first = zones.add("Homes");
    first.Code = 1;
    ZoneDef& second = zones.add("Homes");
    second.Code = 2;
    ZoneDef& shops = zones.add("Shops");
    EXPECT_NE(&first, &second);

    zones.clear();
    EXPECT_EQ(&zones.add("Homes"), &first);
    EXPECT_EQ(first.Code, 0);  // defaults again
    EXPECT_EQ(&zones.add("Homes"), &second);
    EXPECT_EQ(zones.size(), 2u);
    shops.Code = 9;  // still alive though out of the list
    EXPECT_EQ(shops.id, "Shops");
}

}  // namespace
}  // namespace bkn
