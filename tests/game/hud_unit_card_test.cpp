// The unit card: its weapon rows, where a unit is built, the header, the
// warning that says why it cannot be bought, the strike row and the card's
// place over the bar.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frontend/widget_kit.h"
#include "hud_palette_world.h"

namespace bkn {
namespace {

using test::PaletteWorld;

// A weapon of the given targets, as its Targets line sets them.
WeaponDef cardWeapon(const std::string& name, float range, bool ground, bool shipsOnly, bool air, bool jets,
                     bool missiles) {
    WeaponDef weapon;
    weapon.Name = name;
    weapon.Range = range;
    // hitsGround and shipsOnly work as a pair: the torpedo sets both and its row says ships, while
    // ground alone says ground.
    weapon.hitsGround = ground;
    weapon.shipsOnly = shipsOnly;
    weapon.hitsHelicopters = air;
    weapon.hitsJets = jets;
    weapon.hitsMissiles = missiles;
    return weapon;
}

// Joins label and text with a bar so that one comparison covers both. A row without a label starts
// with the bar, as in "|Gun  -  400 m".
std::vector<std::string> cardRowTexts(const UnitCardText& card) {
    std::vector<std::string> texts;
    for (const CardRow& row : card.rows) texts.push_back(row.label + "|" + row.text);
    return texts;
}

// The label goes on whichever weapon is listed first, be it the primary or, without one, the first
// of the further weapons. Helicopters and jets together read aircraft; helicopters alone are
// named.
TEST(HudUnitCard, WeaponRowsLabelOnlyTheFirstAndListTheTargets) {
    // The fraction shows that the range is printed in whole metres: 1200.4 reads 1200.
    const WeaponDef cannon = cardWeapon("Cannon", 1200.4f, true, false, false, false, false);
    const WeaponDef gun = cardWeapon("Gun", 400.0f, true, false, true, false, true);
    const WeaponDef flak = cardWeapon("Flak", 900.0f, false, false, true, true, false);
    const WeaponDef torpedo = cardWeapon("Torpedo", 800.0f, true, true, false, false, false);
    const WeaponDef blank = cardWeapon("Blank", 10.0f, false, false, false, false, false);
    struct Case {
        const char*                    name;
        const WeaponDef*               weapon;
        std::vector<WeaponDef*>        further;
        std::vector<std::string>       rows;  // the weapon rows, label|text
    };
    const Case cases[] = {
        {"no Weapon, two further", nullptr, {const_cast<WeaponDef*>(&cannon), const_cast<WeaponDef*>(&gun)},
         {"WEAPONS|Cannon  -  1200 m, ground", "|Gun  -  400 m, ground, helicopters, missiles"}},
        {"Weapon and two further", &flak, {const_cast<WeaponDef*>(&cannon), const_cast<WeaponDef*>(&torpedo)},
         {"WEAPONS|Flak  -  900 m, aircraft", "|Cannon  -  1200 m, ground", "|Torpedo  -  800 m, ships"}},
        {"no target class", &blank, {}, {"WEAPONS|Blank  -  10 m, "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w;
        UnitDef* unit = w.addUnit("Tank", nullptr, nullptr);
        // The unit's fields take pointers to non-const weapons, hence the casts. The weapons
        // themselves are const, so nothing may write through these pointers.
        unit->primaryWeapon = const_cast<WeaponDef*>(c.weapon);
        unit->extraWeapons = c.further;
        const std::vector<std::string> texts = cardRowTexts(unitCardText(w.game, PaletteEntry{.unit = unit}));
        // The card goes on with other rows after the weapons, so only a lower bound is checked. It
        // also keeps the range taken in the next comparison inside the list.
        ASSERT_GE(texts.size(), c.rows.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + std::ptrdiff_t(c.rows.size())), c.rows);
    }
}

// The text joins the production structure and the carriers with "or", structure first. Passing a
// faction drops the carriers that belong to another; passing null keeps them all. A unit with
// neither gives an empty text.
TEST(HudUnitCard, BuiltAtNamesTheStructureAndTheFactionsCarriers) {
    PaletteWorld w;
    FactionDef& ours = w.data.factions.findOrAdd("Ours");
    FactionDef& theirs = w.data.factions.findOrAdd("Theirs");
    BuildingDef* airfield = w.addBuilding("Airfield", nullptr);
    UnitDef*     carrier = w.addUnit("Carrier", nullptr, nullptr);
    UnitDef*     foreign = w.addUnit("Kuznetsov", nullptr, nullptr);
    // Ties this carrier to the other faction alone. The plain carrier is given no faction in this
    // test and is still listed for ours.
    foreign->Faction = {&theirs};
    UnitDef* jet = w.addUnit("Jet", nullptr, airfield);
    // The foreign carrier comes first, so the case without a faction also shows that the list's
    // order is kept: Kuznetsov before Carrier.
    jet->carriers = {foreign, carrier};
    UnitDef* seaJet = w.addUnit("SeaJet", nullptr, nullptr);
    seaJet->carriers = {carrier};
    struct Case {
        const UnitDef*    unit;
        const FactionDef* faction;
        std::string       text;
    };
    const Case cases[] = {
        {jet, &ours, "Airfield or Carrier"},
        {jet, nullptr, "Airfield or Kuznetsov or Carrier"},
        {seaJet, &ours, "Carrier"},
        {carrier, &ours, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(builtAtText(*c.unit, c.faction), c.text) << c.unit->id;
}

// A card has room for one warning, so the order of the checks matters. A reached limit wins over
// missing money: with 3 of 3 alive and 10 against a cost of 100, only the limit is named.
TEST(HudUnitCard, HeaderRowsAndWarningSayWhyItCannotBeBought) {
    struct Case {
        const char* name;
        bool        structure;
        std::string builtAt;       // the unit's BuiltAt structure's Name
        bool        factory;       // one stands
        // A limit of 0 means no limit, since those cases reach the later checks with none alive.
        // Otherwise the warning comes once alive reaches limit.
        int32_t     limit, alive;
        std::string builderName;   // the data's Builder unit's Name; empty: none
        bool        builderAlive;
        // The shortfall is cost - money, so 400 against 1000 reads 600 short.
        int32_t     money, cost;
        std::string header;
        std::string warning;
    };
    const Case cases[] = {
        {"unit without its Airfield", false, "Airfield", false, 0, 0, "", false, 5000, 100, "ARMY  //  AIRFIELD",
         "Needs an Airfield"},
        {"unit without its Barracks", false, "Barracks", false, 0, 0, "", false, 5000, 100, "ARMY  //  BARRACKS",
         "Needs a Barracks"},
        {"a lower-case vowel takes a", false, "airstrip", false, 0, 0, "", false, 5000, 100, "ARMY  //  AIRSTRIP",
         "Needs a airstrip"},
        {"limit reached, money short as well", false, "Barracks", true, 3, 3, "", false, 10, 100,
         "ARMY  //  BARRACKS", "Limit reached: 3 at a time"},
        {"buildable but short of money", false, "Barracks", true, 0, 0, "", false, 400, 1000, "ARMY  //  BARRACKS",
         "Insufficient funds: " + formatMoney(600) + " short"},
        {"buildable and affordable", false, "Barracks", true, 0, 0, "", false, 5000, 1000, "ARMY  //  BARRACKS", ""},
        {"structure without a builder alive", true, "", false, 0, 0, "Engineer", false, 5000, 100,
         "ARMY  //  STRUCTURE", "Needs an Engineer to build it"},
        {"structure without any builder unit", true, "", false, 0, 0, "", false, 5000, 100, "ARMY  //  STRUCTURE",
         "Needs an builder to build it"},
        {"structure short of money", true, "", false, 0, 0, "Engineer", true, 400, 1000, "ARMY  //  STRUCTURE",
         "Insufficient funds: " + formatMoney(600) + " short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w;
        w.game.world->seats[0].money = c.money;
        // The open tab's name becomes the first half of the header, in capitals. The second half
        // is the production structure's name for a unit and the word STRUCTURE for a building.
        w.game.currentBuildTab = w.addTab("Army");
        BuildingDef* home = w.addBuilding("Home", nullptr);
        // Replaces only the shown name; the unit made further down is linked to this structure by
        // pointer and is not affected by the change.
        home->Name = c.builtAt;
        UnitDef* builder = w.addUnit("Builder", nullptr, nullptr);
        // The unit exists in each case, but without this flag it does not count as a builder,
        // which is how a case gets data with no builder unit in it.
        builder->Builder = !c.builderName.empty();
        builder->Name = c.builderName;
        if (c.builderAlive) w.addBuilder(*builder);
        BuildingDef* depot = w.addBuilding("Depot", nullptr, c.cost);
        UnitDef*     unit = w.addUnit("Rifle", nullptr, home, c.cost);
        unit->Limit = c.limit;
        if (c.factory) w.addFactory(*home);
        // All are placed on the same spot for seat 0, because only their number counts towards the
        // limit.
        for (int32_t i = 0; i < c.alive; ++i) test::placeUnit(*w.game.world, *unit, 0, {20.0f, 1.0f, 20.0f}, 0.0f);
        PaletteEntry entry;
        // An entry stands for either a structure or a unit. Both are created in each case at the
        // same cost, and just one is put into the entry.
        if (c.structure)
            entry.building = depot;
        else
            entry.unit = unit;
        const UnitCardText card = unitCardText(w.game, entry);
        EXPECT_EQ(card.header, c.header);
        EXPECT_EQ(card.warning, c.warning);
    }
}

// Compares the complete list of rows, so a row that is extra, missing or out of order fails. Rows
// for cargo, ammunition and limit appear only where the definition sets them: the boat has neither
// an AMMO nor a LIMIT row.
TEST(HudUnitCard, UnitAndStructureRowsInOrder) {
    PaletteWorld w;
    ArmorDef& heavy = w.data.armors.findOrAdd("Heavy");
    BuildingDef* dock = w.addBuilding("Dock", nullptr);
    UnitDef* ship = w.addUnit("Ship", nullptr, dock);
    ship->Armor = &heavy;
    // Hit points are printed whole, so 2400.4 reads 2400. The boat and the structures show the
    // defaults, 100 and 1000.
    ship->MaxHealth = 2400.4f;
    ship->Capacity = 8;
    // A second kind of cargo changes the wording of the row: the ship names soldiers and deck
    // spaces, the boat with Capacity alone only soldiers.
    ship->VehicleCapacity = 4;
    ship->Ammo = 6;
    ship->Limit = 2;
    UnitDef* boat = w.addUnit("Boat", nullptr, dock);
    boat->Capacity = 5;
    SuperweaponDef strike;
    strike.Name = "Storm";
    // The half second is dropped, so the row reads 5:00.
    strike.ChargeTime = 300.5f;
    BuildingDef* silo = w.addBuilding("Silo", nullptr);
    silo->Superweapon = &strike;
    // The two ranges differ so that the row can be told apart: it must show the 450 of Radar, not
    // the 300 of AirSight.
    silo->AirSight = 300.0f;
    silo->Radar = 450.0f;
    struct Case {
        const char*              name;
        PaletteEntry             entry;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"ship", PaletteEntry{.unit = ship},
         {"ARMOUR|Heavy, 2400 hit points", "CARRIES|8 soldiers and 4 deck spaces (a main battle tank takes 2)",
          "AMMO|6 shots a sortie; re-arms where it lands", "LIMIT|2 at a time", "BUILT AT|Dock"}},
        {"boat", PaletteEntry{.unit = boat},
         {"ARMOUR|none, 100 hit points", "CARRIES|5 soldiers", "BUILT AT|Dock"}},
        {"dock", PaletteEntry{.building = dock}, {"ARMOUR|none, 1000 hit points", "BUILDS|Ship, Boat"}},
        {"silo", PaletteEntry{.building = silo},
         {"ARMOUR|none, 1000 hit points", "STRIKE|Storm, ready every 5:00 (while powered)",
          "RADAR|sees aircraft out to 450 m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cardRowTexts(unitCardText(w.game, c.entry)), c.rows);
    }
}

// A charge time of 0 or less (or none at all) leaves nothing to wait for:
// the strike reads ready instead of a time worked out from it.
TEST(HudUnitCard, StrikeWithoutAChargeTimeReadsReady) {
    struct Case {
        float       chargeTime;
        std::string text;
    };
    // Times are cut down to whole seconds here, so 59.9 reads 0:59, unlike the time left in the
    // superweapon list, which rounds up. NaN counts as no charge time. A huge value is held at
    // 2147483647 seconds, the largest 32-bit int, which is 35791394 minutes and 7 seconds, because
    // converting 1.0e30 to an int directly would be undefined.
    const Case cases[] = {
        {300.5f, "STRIKE|Storm, ready every 5:00 (while powered)"},
        {59.9f, "STRIKE|Storm, ready every 0:59 (while powered)"},
        {0.0f, "STRIKE|Storm, READY (while powered)"},
        {-30.0f, "STRIKE|Storm, READY (while powered)"},
        {std::numeric_limits<float>::quiet_NaN(), "STRIKE|Storm, READY (while powered)"},
        {1.0e30f, "STRIKE|Storm, ready every 35791394:07 (while powered)"},
    };
    for (const Case& c : cases) {
        PaletteWorld w;
        SuperweaponDef strike;
        strike.Name = "Storm";
        strike.ChargeTime = c.chargeTime;
        BuildingDef* silo = w.addBuilding("Silo", nullptr);
        silo->Superweapon = &strike;
        const std::vector<std::string> rows = cardRowTexts(unitCardText(w.game, PaletteEntry{.building = silo}));
        // The card must have exactly the armour row and the strike row, which makes rows[1] the
        // strike.
        ASSERT_EQ(rows.size(), 2u) << c.chargeTime;
        EXPECT_EQ(rows[1], c.text) << c.chargeTime;
    }
}

// The card's box: its left and right edges and its bottom, from the first
// queued rectangle in the card's back colour.
struct CardBox {
    // In screen pixels with y growing downwards, so top is the smaller number. The edges mean
    // something only when found is true; otherwise they stay 0.
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    bool  found = false;
};

// Walks the queue one rectangle at a time, six vertices each, and returns the extent of the first
// one in the back colour. It relies on everything queued before the card being in groups of six
// too.
CardBox queuedCardBox(const std::vector<OverlayVertex>& vertices) {
    CardBox box;
    const glm::vec4 back(0.02f, 0.025f, 0.02f, 0.94f);
    for (size_t i = 0; i + 6 <= vertices.size(); i += 6) {
        // Exact comparison of floats works because the colour reaches the vertices unchanged; the
        // numbers above have to be the very ones the card is drawn with. Only the first vertex of
        // the six is tested.
        if (glm::vec4(vertices[i].r, vertices[i].g, vertices[i].b, vertices[i].a) != back) continue;
        // Starts from a real vertex. Starting from the box's zeros would leave left and top stuck
        // at 0.
        box.left = box.right = vertices[i].x;
        box.top = box.bottom = vertices[i].y;
        for (size_t k = i; k < i + 6; ++k) {
            box.left = std::min(box.left, vertices[k].x);
            box.right = std::max(box.right, vertices[k].x);
            box.top = std::min(box.top, vertices[k].y);
            box.bottom = std::max(box.bottom, vertices[k].y);
        }
        box.found = true;
        break;
    }
    return box;
}

// The card is 420 wide at scale 1, starts at its button's left edge and is pushed back where it
// would not fit. Its bottom stays 12 above the bar, 834 - 12 = 822.
TEST(HudUnitCard, CardStandsAboveTheBarClearOfTheEdgeAndTheRightPanel) {
    struct Case {
        const char* name;
        int32_t     width, height;
        // The left edge the card would like to have. At 1200 it would end at 1620, so it is moved
        // to end 8 before the right panel: 1300 - 8 = 1292, less 420 gives 872. At 2 it is moved
        // right to the margin of 8. At scale 1.6 the margins and width grow too: 12.8, 19.2 and
        // 672.
        float       entryLeft;
        float       left, right, bottom;
    };
    // 1600 x 1000: s 1, the bar at 834, the right panel from 1300. 2160 high: s 1.6, the bar at 1894.4.
    const Case cases[] = {
        {"leftmost button on a narrow screen", 700, 1000, 2.0f, 8.0f, 428.0f, 822.0f},
        {"middle", 1600, 1000, 500.0f, 500.0f, 920.0f, 822.0f},
        {"near the right panel", 1600, 1000, 1200.0f, 872.0f, 1292.0f, 822.0f},
        {"scaled up", 3840, 2160, 3000.0f, 3840.0f - 480.0f - 12.8f - 672.0f, 3840.0f - 480.0f - 12.8f,
         1894.4f - 19.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w(c.width, c.height);
        UnitDef* unit = w.addUnit("Tank", nullptr, nullptr);
        unit->Description = "A long description that wraps over several lines of the card and makes it taller.";
        // Empties the queue so that the first rectangle in the back colour can only come from the
        // card.
        w.queued().clear();
        PaletteEntry entry{.unit = unit};
        entry.minCorner.x = c.entryLeft;
        w.game.drawUnitCard(entry);
        const CardBox box = queuedCardBox(w.queued());
        ASSERT_TRUE(box.found);
        EXPECT_NEAR(box.left, c.left, 1e-2f);
        EXPECT_NEAR(box.right, c.right, 1e-2f);
        EXPECT_NEAR(box.bottom, c.bottom, 1e-2f);
    }
}

// Measures how far the top edge rises over that of a plain card while the bottom stays put. The
// plain case has to come first, because the others are compared with the top it records.
TEST(HudUnitCard, DescriptionLinesAndAWarningMakeTheCardTaller) {
    const std::string text = "A long description that wraps over several lines of the card and makes it taller.";
    struct Case {
        const char* name;
        std::string description;
        int32_t     money;
        float       extra;  // pixels over the plain card, at the HUD scale of 1
    };
    // Wraps at the card's width less 16 on each side, 388 pixels. Using the game's own wrapText
    // keeps the expected height right if the font's widths change. Each line then adds 16.8
    // pixels, and the block 8 more.
    const float lines = float(wrapText(text, 1.4f, 420.0f - 32.0f).size());
    const Case cases[] = {
        {"plain", "", 5000, 0.0f},
        {"wrapped description", text, 5000, lines * 16.8f + 8.0f},
        {"a warning", "", 0, 24.0f},
    };
    float plainTop = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w;
        // The expected extras are plain pixels and hold only at this scale, so any other stops the
        // test here.
        ASSERT_FLOAT_EQ(w.game.hudScale(), 1.0f);
        w.game.world->seats[0].money = c.money;
        BuildingDef* works = w.addBuilding("Works", nullptr);
        UnitDef*     unit = w.addUnit("Tank", nullptr, works, 100);
        unit->Description = c.description;
        // With the factory standing, money is the one thing that can raise a warning: 5000 covers
        // the cost of 100, and 0 does not. Without the factory, the plain card would carry a
        // warning as well.
        w.addFactory(*works);
        w.queued().clear();
        w.game.drawUnitCard(PaletteEntry{.unit = unit});
        const CardBox box = queuedCardBox(w.queued());
        ASSERT_TRUE(box.found);
        if (c.extra == 0.0f) plainTop = box.top;
        // y grows downwards, so a taller card has a smaller top and the difference comes out
        // positive.
        EXPECT_NEAR(plainTop - box.top, c.extra, 1e-2f);
        EXPECT_NEAR(box.bottom, w.game.hudBarTop() - 12.0f, 1e-3f);
    }
    // Makes sure the description really wraps; on a single line the second case would not test how
    // the height grows per line.
    EXPECT_GT(lines, 1.0f);
}

}  // namespace
}  // namespace bkn
