// The build palette: what is offered, the tab that follows the selected
// factory and stays valid, the layout of tabs, grid and production rows, and
// what a grid button shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "defs/mission_def.h"
#include "frontend/widget_kit.h"
#include "hud_palette_world.h"

namespace bkn {
namespace {

using test::PaletteWorld;

TEST(HudPalette, OfferRuleChecksFactionSuperweaponsMissionAndAllowList) {
    struct Case {
        const char* name;
        bool        building;
        // The faction rule needs both sides: a definition naming another faction is refused only
        // when the local seat has a faction to compare with. The same definition is offered while
        // that seat's faction is null.
        bool        otherFaction;  // the definition's faction list names another faction
        bool        noLocalFaction;
        bool        superweapon;
        bool        superweaponsOn;
        // The value 0 differs from -1: a mission is running but its seat table is empty. Seat 0
        // then has no entry to refuse it, so the superweapon is still offered, while a table of 2
        // seats makes seat 0's own permission decide.
        int32_t     missionSeats;    // the running mission's seat table; -1: no mission
        bool        seatPermission;  // seat 0's superweapon permission in it
        // Such a definition is offered only when the seat's allow-list names it. Both mission-only
        // rows run with no mission set, so the list alone settles the result.
        bool        missionOnly;
        bool        allowList;       // seat 0 has an allow-list
        bool        listed;          // and it names the definition
        bool        offered;
    };
    const Case cases[] = {
        {"plain unit", false, false, false, false, true, -1, true, false, false, false, true},
        {"another faction's unit", false, true, false, false, true, -1, true, false, false, false, false},
        {"another faction's unit, no local faction", false, true, true, false, true, -1, true, false, false, false,
         true},
        {"superweapon, superweapons on", true, false, false, true, true, -1, true, false, false, false, true},
        {"superweapon, superweapons off", true, false, false, true, false, -1, true, false, false, false, false},
        {"superweapon, seat lacks permission", true, false, false, true, true, 2, false, false, false, false, false},
        {"superweapon, seat with permission", true, false, false, true, true, 2, true, false, false, false, true},
        {"superweapon, seat outside the mission's table", true, false, false, true, true, 0, false, false, false,
         false, true},
        {"mission-only unit without allow-list", false, false, false, false, true, -1, true, true, false, false, false},
        {"mission-only unit, allowed", false, false, false, false, true, -1, true, true, true, true, true},
        {"unit left off the allow-list", false, false, false, false, true, -1, true, false, true, false, false},
        {"structure left off the allow-list", true, false, false, false, true, -1, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w;
        FactionDef& ours = w.data.factions.findOrAdd("Ours");
        FactionDef& theirs = w.data.factions.findOrAdd("Theirs");
        if (!c.noLocalFaction) w.game.world->seats[0].faction = &ours;
        // The definition under test goes on "Base" and the one of the other kind on "Other". That
        // leaves a single definition on the tab that is checked at the end, so nothing else can
        // make the tab count as offering.
        BuildTabDef* tab = w.addTab("Base");
        BuildTabDef* other = w.addTab("Other");
        BuildingDef* building = w.addBuilding("Silo", c.building ? tab : other);
        UnitDef*     unit = w.addUnit("Rifle", c.building ? other : tab, nullptr);
        SuperweaponDef strike;
        if (c.superweapon) building->Superweapon = &strike;
        // Both definitions get the foreign faction, whichever kind the case is about. The one not
        // under test sits on the other tab and does not affect the result.
        if (c.otherFaction) building->Faction = unit->Faction = {&theirs};
        unit->MissionOnly = c.missionOnly;
        MatchWorld& world = *w.game.world;
        world.superweaponsAllowed = c.superweaponsOn;
        MissionDef mission;
        // A count of -1 must skip this block, since it would turn into a huge size in the cast.
        // With 0 the mission is still attached but has no players[0] to write the permission to.
        if (c.missionSeats >= 0) {
            mission.players.resize(size_t(c.missionSeats));
            if (c.missionSeats > 0) mission.players[0].superweapons = c.seatPermission;
            world.missionRuntime.mission = &mission;
        }
        if (c.allowList) {
            // The restriction flag and the list are separate: a set flag with an empty list means
            // that nothing is allowed. The listed case names both definitions, so it serves units
            // and structures alike.
            world.missionRuntime.restricted[0] = 1;
            if (c.listed) world.missionRuntime.allowed[0] = {"Silo", "Rifle"};
        }
        // Exactly one of the two pointers is set in a call; the null one tells which kind of
        // definition is being asked about.
        const bool offered = c.building ? offeredToLocalPlayer(w.game, building, nullptr)
                                        : offeredToLocalPlayer(w.game, nullptr, unit);
        EXPECT_EQ(offered, c.offered);
        // With one definition on the tab, the tab has an offer exactly when that definition is
        // offered, so both functions must agree in each case.
        EXPECT_EQ(w.game.tabHasOffer(*tab), c.offered);
        // The mission is declared after the palette world and so is destroyed before it. Clearing
        // the pointer keeps the world from holding a dangling address while it is torn down.
        world.missionRuntime.mission = nullptr;
    }
}

// The steps run on one world and each starts from the tab and the pick the last one left, so their
// order is part of the test. Reordering them changes the expected tabs.
TEST(HudPalette, TabFollowsTheLowestSelectedFactoryOncePerPick) {
    PaletteWorld w;
    BuildTabDef* base = w.addTab("Base");
    BuildTabDef* infantry = w.addTab("Infantry");
    BuildTabDef* vehicles = w.addTab("Vehicles");
    // The factories themselves are on the base tab while their units are on the other two. A
    // selected factory must lead to the tab of what it produces, and landing on the base tab would
    // show a mix-up of the two.
    BuildingDef* barracks = w.addBuilding("Barracks", base);
    BuildingDef* works = w.addBuilding("Works", base);
    w.addUnit("Rifle", infantry, barracks);
    w.addUnit("Tank", vehicles, works);
    // The barracks is made first: the lower entity identifier.
    const Entity barracksSite = w.addFactory(*barracks);
    const Entity worksSite = w.addFactory(*works);
    // The first step expects the infantry tab because the barracks has the lower identifier.
    // Should the registry hand out identifiers in another order, the test stops here instead of
    // failing in a misleading way further down.
    ASSERT_LT(entityBits(barracksSite), entityBits(worksSite));

    struct Step {
        const char*                name;
        // The order of the entities varies between steps on purpose: the barracks comes second in
        // the first step and first in the fifth, and wins both times, so the position in the
        // selection does not matter.
        std::vector<Entity>        selection;
        const BuildTabDef*         chosen;  // the player's own pick before the frame; null: none
        const BuildTabDef*         expected;
    };
    const Step steps[] = {
        {"both selected: the lower identifier", {worksSite, barracksSite}, nullptr, infantry},
        {"the player turns to the base tab", {worksSite, barracksSite}, base, base},
        {"the same pick does not move it back", {worksSite, barracksSite}, nullptr, base},
        {"another factory", {worksSite}, nullptr, vehicles},
        {"the first again", {barracksSite, worksSite}, nullptr, infantry},
        {"nothing selected keeps the tab", {}, nullptr, infantry},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        w.select(step.selection);
        // This stands for a click on a tab between two frames. keepBuildTab must leave it alone as
        // long as the picked factory is the one it already followed.
        if (step.chosen != nullptr) w.game.currentBuildTab = step.chosen;
        w.game.keepBuildTab();
        EXPECT_EQ(w.game.currentBuildTab, step.expected);
    }

    // A site under construction and another seat's factory are no picks.
    w.game.world->registry.emplace<Construction>(worksSite);
    // The last factory followed was the barracks, so the works would count as a new pick if it
    // were finished, and would turn the palette to the vehicles tab. Starting from the base tab
    // makes such a move visible.
    w.game.currentBuildTab = base;
    w.select({worksSite});
    w.game.keepBuildTab();
    EXPECT_EQ(w.game.currentBuildTab, base);
}

TEST(HudPalette, TabThatStopsOfferingGivesWayToTheFirstThatOffers) {
    PaletteWorld w;
    FactionDef& ours = w.data.factions.findOrAdd("Ours");
    FactionDef& theirs = w.data.factions.findOrAdd("Theirs");
    BuildTabDef* base = w.addTab("Base");
    BuildTabDef* vehicles = w.addTab("Vehicles");
    BuildingDef* depot = w.addBuilding("Depot", base);
    UnitDef*     tank = w.addUnit("Tank", vehicles, nullptr);
    // The second tab is chosen so that keeping it can be told apart from falling back to the first
    // one. With no factory selected, a tab that still offers something must stay.
    w.game.currentBuildTab = vehicles;
    w.game.keepBuildTab();
    EXPECT_EQ(w.game.currentBuildTab, vehicles);

    // The faction lost its tanks: the first tab offering something.
    w.game.world->seats[0].faction = &ours;
    // Only the tank changes sides. The depot names no faction and remains on offer to the local
    // seat, which makes the base tab the fallback.
    tank->Faction = {&theirs};
    w.game.keepBuildTab();
    EXPECT_EQ(w.game.currentBuildTab, base);

    // Nothing offered anywhere: no tab, and the palette lays out nothing.
    depot->Faction = {&theirs};
    w.game.keepBuildTab();
    EXPECT_EQ(w.game.currentBuildTab, nullptr);
    EXPECT_TRUE(w.game.layoutBuildPalette().empty());
}

TEST(HudPalette, TabRowShrinksAsAWhole) {
    const std::vector<std::string> names = {"Structures", "Infantry", "Vehicles", "Aircraft", "Ships", "Defences"};
    float natural = 0.0f;
    // The natural width of a tab is its upper-case label at text size 1.35 with spacing 2.4, plus
    // 30 of padding. The sum over the six names is what the row would take without shrinking.
    for (const std::string& name : names) natural += spacedTextWidth(toUpperUtf8(name), 1.35f, 2.4f) + 30.0f;

    struct Case {
        const char* name;
        // The 538 is made up of 224 to the left of the palette and 314 to the right of it, as the
        // expected positions in these tests show.
        int32_t     width;  // screen width; the usable width is width - 538 at scale 1
        float       k;      // expected share of the natural widths
    };
    // Screen widths are whole numbers, so the two thirds are rounded first and the expected share
    // is then worked out again from the rounded width. Using 2/3 directly would add the rounding
    // error to each tab position.
    const int32_t twoThirds = static_cast<int32_t>(std::lround(natural * 2.0f / 3.0f)) + 538;
    const Case cases[] = {
        {"two thirds of the natural width", twoThirds, float(twoThirds - 538) / natural},
        {"room to spare", 3000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w(c.width, 1000);
        // Each tab gets one unit so that it has something to offer.
        for (const std::string& name : names) w.addUnit(name + "Unit", w.addTab(name), nullptr);
        const std::vector<PaletteEntry> entries = w.game.layoutBuildPalette();
        // keepBuildTab is not called here, so the count allows for both states: six tabs alone
        // while no tab is current, or six tabs and the single grid cell of the current one.
        ASSERT_EQ(entries.size(), names.size() + (w.game.currentBuildTab != nullptr ? 1u : 0u));
        // The expected left edge runs along with the loop. Tabs touch each other without a gap, so
        // each one starts where the one before ends.
        float x = 224.0f;
        for (size_t i = 0; i < names.size(); ++i) {
            const PaletteEntry& tab = entries[i];
            ASSERT_NE(tab.tab, nullptr);
            // The factor applies to the padding as well as to the text, so all tabs keep their
            // proportions when the row shrinks.
            const float width = (spacedTextWidth(toUpperUtf8(names[i]), 1.35f, 2.4f) + 30.0f) * c.k;
            EXPECT_NEAR(tab.minCorner.x, x, 1e-2f);
            EXPECT_NEAR(tab.maxCorner.x - tab.minCorner.x, width, 1e-2f);
            // Only widths and text shrink: the tab height stays 28 at either screen width.
            EXPECT_FLOAT_EQ(tab.minCorner.y, 842.0f);
            EXPECT_FLOAT_EQ(tab.maxCorner.y, 870.0f);
            EXPECT_NEAR(tab.textSize, 1.35f * c.k, 1e-4f);
            x += width;
        }
    }
    // Two thirds of 1.35 s.
    PaletteWorld w(twoThirds, 1000);
    for (const std::string& name : names) w.addUnit(name + "Unit", w.addTab(name), nullptr);
    // 1.35 * 2 / 3 is 0.9; the tolerance takes up the rounding of the screen width to whole
    // pixels.
    EXPECT_NEAR(w.game.layoutBuildPalette()[0].textSize, 0.9f, 0.005f);
}

// The column count is half the entries rounded up, so five entries give three columns. Cells are
// 54 high with gaps of 6 both ways, which puts the columns 256 apart at full width and the rows 60
// apart. At screen width 1600 the usable 1062 less two gaps would give 350 for each of three
// columns, cut to 250. At 1000 the usable 462 less 12 gives 150.
TEST(HudPalette, GridTakesHalfTheEntriesAsColumnsOfAtMost250) {
    struct Case {
        const char*            name;
        int32_t                width;
        int32_t                structures, units;
        float                  cell;
        // Cells fill row by row: with three columns the fourth entry starts the second row at the
        // left edge, 224.
        std::vector<glm::vec2> corners;  // top-left of each cell, structures first
    };
    const Case cases[] = {
        {"five entries: three above, two below", 1600, 2, 3, 250.0f,
         {{224, 878}, {480, 878}, {736, 878}, {224, 938}, {480, 938}}},
        {"one entry: one cell", 1600, 0, 1, 250.0f, {{224, 878}}},
        {"narrow: the usable width shared", 1000, 3, 2, 150.0f,
         {{224, 878}, {380, 878}, {536, 878}, {224, 938}, {380, 938}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w(c.width, 1000);
        BuildTabDef* tab = w.addTab("Base");
        std::vector<const void*> order;
        for (int32_t i = 0; i < c.units; ++i) order.push_back(w.addUnit("U" + std::to_string(i), tab, nullptr));
        // Structures come first whatever the order they were added in.
        std::vector<const void*> structures;
        for (int32_t i = 0; i < c.structures; ++i) structures.push_back(w.addBuilding("B" + std::to_string(i), tab));
        // The units were added to the tab first, yet the expected order puts the structures ahead
        // of them. Within each kind the order of adding is kept.
        order.insert(order.begin(), structures.begin(), structures.end());
        // The grid shows the cells of the current tab, so a tab has to be chosen before the layout
        // is asked for.
        w.game.keepBuildTab();
        const std::vector<PaletteEntry> entries = w.game.layoutBuildPalette();
        // Entry 0 is the single tab; the cells follow it, hence the offset of one below.
        ASSERT_EQ(entries.size(), 1 + c.corners.size());
        for (size_t i = 0; i < c.corners.size(); ++i) {
            const PaletteEntry& cell = entries[1 + i];
            // A cell carries either a building or a unit. Both are compared as plain addresses, so
            // one expected list can hold the two kinds.
            const void* def = cell.building != nullptr ? static_cast<const void*>(cell.building) : cell.unit;
            EXPECT_EQ(def, order[i]) << i;
            EXPECT_FALSE(cell.productionRow);
            EXPECT_FLOAT_EQ(cell.minCorner.x, c.corners[i].x) << i;
            EXPECT_FLOAT_EQ(cell.minCorner.y, c.corners[i].y) << i;
            EXPECT_FLOAT_EQ(cell.maxCorner.x - cell.minCorner.x, c.cell) << i;
            EXPECT_FLOAT_EQ(cell.maxCorner.y - cell.minCorner.y, 54.0f) << i;
        }
    }
}

// The list starts 30 right of the grid: one cell ends at 474, so the rows start at 504. They run
// to the palette's edge, screen width less 314, but are at most 330 wide. At 1008 the edge is 694
// and 190 remain, which is just enough; at 1007 only 189 remain and no row appears. With five
// cells at width 1000 the grid itself ends at the edge, 686.
TEST(HudPalette, ProductionRowsListQueuedUnitsWhileTheyFit) {
    struct Case {
        const char*          name;
        int32_t              width;
        int32_t              cells;  // grid entries of the tab
        // Index 2 is skipped because that unit is not queued. Rows are 24 apart and 21 high from
        // 868, so the fifth ends at 985, while a sixth would end at 1009, past the limit of 994.
        std::vector<int32_t> listed;  // indices of the queued units listed
        float                left, right;
    };
    // Ten units queued (unit 2 is not): at most five rows fit between T + 34 s and H - 6 s.
    const Case cases[] = {
        {"room for five of the ten", 1600, 1, {0, 1, 3, 4, 5}, 504.0f, 834.0f},
        {"189 s of room: none", 1007, 1, {}, 0.0f, 0.0f},
        {"190 s of room: the column up to the palette's edge", 1008, 1, {0, 1, 3, 4, 5}, 504.0f, 694.0f},
        {"grid up to the right panel: none", 1000, 5, {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w(c.width, 1000);
        BuildTabDef* tab = w.addTab("Base");
        // The factory and its eleven units are on no tab, so they add nothing to the grid. The
        // number of cells, and with it the left edge of the rows, depends on the case alone.
        BuildingDef* works = w.addBuilding("Works", nullptr);
        std::vector<const UnitDef*> units, queue;
        for (int32_t i = 0; i < 11; ++i) units.push_back(w.addUnit("Q" + std::to_string(i), nullptr, works));
        for (int32_t i = 0; i < 11; ++i)
            if (i != 2) queue.push_back(units[size_t(i)]);
        for (int32_t i = 0; i < c.cells; ++i) w.addUnit("Cell" + std::to_string(i), tab, nullptr);
        w.addFactory(*works, 0, queue);
        w.game.keepBuildTab();
        const std::vector<PaletteEntry> entries = w.game.layoutBuildPalette();
        std::vector<const PaletteEntry*> rows;
        for (const PaletteEntry& e : entries)
            if (e.productionRow) rows.push_back(&e);
        ASSERT_EQ(rows.size(), c.listed.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->unit, units[size_t(c.listed[i])]) << i;
            EXPECT_FLOAT_EQ(rows[i]->minCorner.x, c.left) << i;
            EXPECT_FLOAT_EQ(rows[i]->maxCorner.x, c.right) << i;
            EXPECT_FLOAT_EQ(rows[i]->minCorner.y, 868.0f + 24.0f * float(i)) << i;
            EXPECT_FLOAT_EQ(rows[i]->maxCorner.y, 889.0f + 24.0f * float(i)) << i;
        }
        // The heading comes with the first row only.
        w.queued().clear();
        // The queue is emptied just before this call, so the vertices counted next come from this
        // one drawing of the palette.
        w.game.drawBuildPalette(entries);
        // The heading is found by its grey vertices in the band from 846 to 856, above the first
        // row at 868. The band crosses the tab row too, so the cases without rows hold only while
        // the current tab puts no grey there.
        const int32_t heading = test::verticesOfColourIn(w.queued(), hud_palette::kGrey, {0.0f, 846.0f},
                                                         {float(c.width), 856.0f});
        EXPECT_EQ(heading > 0, !rows.empty());
    }
}

TEST(HudPalette, GridButtonShowsWhyItCannotBeBuilt) {
    struct Case {
        const char* name;
        bool        structure;
        // The "Engineer" definition exists in each case; this flag only decides whether it counts
        // as a builder. The reason text uses the builder's name when there is one, and the general
        // word otherwise.
        bool        builderInData;   // a Builder unit "Engineer" exists in the data
        bool        builderAlive;
        // Zero means no limit: the unit too dear has a limit of 0 and none fielded, and is still
        // available.
        int32_t     limit;
        int32_t     alive;           // units of the definition fielded
        bool        factory;
        int32_t     cost;
        // Availability and funds are judged apart. A unit costing 9000 stays available with an
        // empty reason and is merely unaffordable, while a structure without a builder is
        // affordable and still blocked.
        bool        available;
        bool        affordable;
        std::string reason;
    };
    const Case cases[] = {
        {"structure, no builder alive", true, true, false, 0, 0, false, 500, false, true, "NO ENGINEER"},
        {"structure, no builder in the data", true, false, false, 0, 0, false, 500, false, true, "NO BUILDER"},
        {"structure with a builder", true, true, true, 0, 0, false, 500, true, true, ""},
        {"unit at its limit beside its factory", false, true, false, 2, 2, true, 300, false, true, "LIMIT 2"},
        {"unit below its limit", false, true, false, 2, 1, true, 300, true, true, ""},
        {"unit without its factory", false, true, false, 0, 0, false, 300, false, true, "NO BARRACKS"},
        {"unit too dear", false, true, false, 0, 0, true, 9000, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteWorld w;
        BuildTabDef* tab = w.addTab("Base");
        UnitDef*     engineer = w.addUnit("Engineer", nullptr, nullptr);
        engineer->Builder = c.builderInData;
        BuildingDef* barracks = w.addBuilding("Barracks", nullptr);
        BuildingDef* depot = w.addBuilding("Depot", tab, c.cost);
        UnitDef*     rifle = w.addUnit("Rifle", tab, barracks, c.cost);
        rifle->Limit = c.limit;
        if (c.builderAlive) w.addBuilder(*engineer);
        if (c.factory) w.addFactory(*barracks);
        // Units fielded count against the limit: two of two gives "LIMIT 2" even with the factory
        // standing, and one of two leaves the unit available.
        for (int32_t i = 0; i < c.alive; ++i) test::placeUnit(*w.game.world, *rifle, 0, {20.0f, 1.0f, 20.0f}, 0.0f);
        // The state depends on the definition and the world, not on the place in the layout, so an
        // entry made by hand with only the definition set is enough.
        PaletteEntry entry;
        if (c.structure)
            entry.building = depot;
        else
            entry.unit = rifle;
        const GridButtonState state = gridButtonState(w.game, entry);
        EXPECT_EQ(state.available, c.available);
        EXPECT_EQ(state.affordable, c.affordable);
        EXPECT_EQ(state.reason, c.reason);
    }
}

TEST(HudPalette, UnaffordableButBuildableShowsGreyNameRedCostAndItsTime) {
    PaletteWorld w;
    BuildTabDef* tab = w.addTab("Base");
    BuildingDef* barracks = w.addBuilding("Barracks", nullptr);
    // The price is beyond the funds the world starts with, while the factory added next keeps the
    // unit available. That combination separates the colours for missing funds from the text for a
    // missing requirement.
    w.addUnit("Rifle", tab, barracks, 9000)->BuildTime = 12.0f;
    w.addFactory(*barracks);
    w.game.keepBuildTab();
    const std::vector<PaletteEntry> entries = w.game.layoutBuildPalette();
    ASSERT_EQ(entries.size(), 2u);
    const PaletteEntry& cell = entries[1];
    w.queued().clear();
    w.game.drawBuildPalette(entries);
    // Counting is confined to the cell's rectangle, so grey or white drawn for the tab above it
    // cannot affect the checks.
    const auto count = [&](const glm::vec4& colour) {
        return test::verticesOfColourIn(w.queued(), colour, cell.minCorner, cell.maxCorner);
    };
    EXPECT_GT(count(hud_palette::kGrey), 0) << "name and time";
    EXPECT_GT(count(hud_palette::kRed), 0) << "cost";
    EXPECT_EQ(count(hud_palette::kTextWhite), 0);
    EXPECT_EQ(count(hud_palette::kGreen), 0);
    EXPECT_EQ(count(glm::vec4(1.0f, 0.45f, 0.35f, 0.85f)), 0) << "no reason";
}

TEST(HudPalette, HoveredEntryIsTheGridButtonOrRowUnderThePointer) {
    PaletteWorld w;
    BuildTabDef* tab = w.addTab("Base");
    BuildingDef* works = w.addBuilding("Works", tab);
    UnitDef*     tank = w.addUnit("Tank", tab, works);
    // Queuing the tank here adds the production row, so the same unit appears twice: as a grid
    // cell and as a row. The expected result is compared by address to tell the two apart.
    w.addFactory(*works, 0, {tank});
    w.game.keepBuildTab();
    const std::vector<PaletteEntry> entries = w.game.layoutBuildPalette();
    ASSERT_EQ(entries.size(), 4u);  // tab, two cells, one row
    struct Case {
        const char* name;
        size_t      under;     // the entry under the pointer
        bool        reported;
    };
    const Case cases[] = {{"tab", 0, false}, {"grid button", 2, true}, {"production row", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 centre = (entries[c.under].minCorner + entries[c.under].maxCorner) * 0.5f;
        w.game.input.mouseX = centre.x;
        w.game.input.mouseY = centre.y;
        // The returned pointer refers to an element of the vector passed in, so it is valid only
        // as long as that vector lives unchanged. A pointer over a tab gives null, the same as no
        // hit.
        EXPECT_EQ(w.game.drawBuildPalette(entries), c.reported ? &entries[c.under] : nullptr);
    }
}

// An offscreen picture (rows from the bottom) with opaque rectangles
// (columns x0..x1, rows y0..y1, ends included) in their colours.
struct CropRect {
    int32_t   x0, y0, x1, y1;
    glm::u8vec3 colour;
};

// Pixels outside the rectangles stay transparent black, and a later rectangle overwrites an
// earlier one. Nothing checks the bounds, so the rectangles must lie within the picture.
std::vector<uint8_t> cropSource(const std::vector<CropRect>& rects) {
    std::vector<uint8_t> pixels(size_t(kPortraitSourceWidth) * kPortraitSourceHeight * 4, 0);
    for (const CropRect& r : rects)
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kPortraitSourceWidth + size_t(x)) * 4];
                p[0] = r.colour.r, p[1] = r.colour.g, p[2] = r.colour.b, p[3] = 255;
            }
    return pixels;
}

// Columns and rows of the portrait holding a pixel with alpha above 8.
glm::ivec2 cropExtent(const std::vector<uint8_t>& portrait) {
    // The bounds start inverted, so the first pixel found sets both ends. If none is found, c1
    // stays below c0, which marks the portrait as empty.
    int32_t c0 = kPortraitWidth, c1 = -1, r0 = kPortraitHeight, r1 = -1;
    for (int32_t r = 0; r < kPortraitHeight; ++r)
        for (int32_t c = 0; c < kPortraitWidth; ++c)
            if (portrait[(size_t(r) * kPortraitWidth + size_t(c)) * 4 + 3] > 8) {
                c0 = std::min(c0, c), c1 = std::max(c1, c);
                r0 = std::min(r0, r), r1 = std::max(r1, r);
            }
    // Both ends are included, hence the added one: columns 8 to 192 make 185.
    return c1 < c0 ? glm::ivec2(0) : glm::ivec2(c1 - c0 + 1, r1 - r0 + 1);
}

// Row 0 is the top of the portrait, the reverse of the source picture. The column and row are not
// checked against the portrait's size.
glm::u8vec4 cropPixel(const std::vector<uint8_t>& portrait, int32_t column, int32_t row) {
    const uint8_t* p = &portrait[(size_t(row) * kPortraitWidth + size_t(column)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(HudPortraitCrop, NothingDrawnGivesATransparentPicture) {
    // Besides a picture of full size with nothing in it, there is an empty buffer and one of 400
    // opaque bytes. The last is too short to be a picture, and its contents must not show up in
    // the result.
    const std::vector<std::vector<uint8_t>> sources = {cropSource({}), {}, std::vector<uint8_t>(400, 255)};
    for (const std::vector<uint8_t>& source : sources) {
        const std::vector<uint8_t> portrait = portraitFromOffscreen(source);
        ASSERT_EQ(portrait.size(), 100000u);
        // Each byte is checked, not just alpha, so no colour may be left behind in transparent
        // pixels.
        EXPECT_EQ(std::count(portrait.begin(), portrait.end(), uint8_t(0)), 100000) << source.size();
    }
}

// One scale applies to both sides, set by the side that fills up first. A shape of 400 by 20 is
// scaled by about 0.46 to 185 by 9; one of 20 by 280 is scaled by about 0.41 to 8 by 116. Smoothed
// edges can add or drop a column or row, hence the tolerance of 2.
TEST(HudPortraitCrop, FitsTheTighterSideAndKeepsTheTopUp) {
    const glm::u8vec3 red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char*           name;
        std::vector<CropRect> rects;
        glm::ivec2            extent;  // drawn columns and rows, within 2
    };
    // The upper half red, the lower half blue, rows counted from the picture's bottom.
    const Case cases[] = {
        {"wide and flat: by its width", {{40, 150, 439, 159, red}, {40, 140, 439, 149, blue}}, {185, 9}},
        {"tall and thin: by its height", {{230, 150, 249, 289, red}, {230, 10, 249, 149, blue}}, {8, 116}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> portrait = portraitFromOffscreen(cropSource(c.rects));
        const glm::ivec2 extent = cropExtent(portrait);
        EXPECT_NEAR(extent.x, c.extent.x, 2);
        EXPECT_NEAR(extent.y, c.extent.y, 2);
        // Centred, and the top of the picture is the top of the portrait.
        const int32_t top = (kPortraitHeight - extent.y) / 2 + 1, bottom = (kPortraitHeight + extent.y) / 2 - 2;
        // The samples are taken just inside the drawn area, since its outermost rows may be partly
        // transparent. Red at the top and blue at the bottom prove the flip from rows counted
        // upwards to rows counted downwards.
        EXPECT_EQ(cropPixel(portrait, 100, top), glm::u8vec4(255, 0, 0, 255));
        EXPECT_EQ(cropPixel(portrait, 100, bottom), glm::u8vec4(0, 0, 255, 255));
        // The first and last rows stay clear, so the shape keeps a margin even when its height
        // sets the scale.
        EXPECT_EQ(cropPixel(portrait, 100, 0).a, 0);
        EXPECT_EQ(cropPixel(portrait, 100, kPortraitHeight - 1).a, 0);
    }
}

TEST(HudPortraitCrop, PixelsBeyondThePictureCountAsTransparent) {
    // A square against the picture's left edge: the portrait's leftmost drawn
    // column reaches past it and fades; its colour stays.
    const std::vector<uint8_t> portrait = portraitFromOffscreen(cropSource({{0, 100, 99, 199, {0, 255, 0}}}));
    // The search runs along row 62, which crosses the middle of the square, and stops at the first
    // column with any alpha at all.
    int32_t first = -1;
    for (int32_t c = 0; c < kPortraitWidth && first < 0; ++c)
        if (cropPixel(portrait, c, 62).a > 0) first = c;
    // Without a hit the column would still be -1, and the read below would fall outside the row.
    ASSERT_GE(first, 0);
    const glm::u8vec4 edge = cropPixel(portrait, first, 62);
    EXPECT_LT(edge.a, 255);
    // The colour must be pure green even where alpha is low. Averaging in the black of transparent
    // pixels would darken the rim.
    EXPECT_EQ(glm::u8vec3(edge), glm::u8vec3(0, 255, 0));
    EXPECT_EQ(cropPixel(portrait, 100, 62), glm::u8vec4(0, 255, 0, 255));
}

// Without a GL context nothing is drawn: asks are listed once each and dropped
// undrawn at the frame's render, and another faction starts the list over.
TEST(HudPictures, HeadlessGameListsAsksOnceAndDropsThemUndrawn) {
    PaletteWorld w;
    ModelDef look = test::boxModel("Look");
    UnitDef*     tank = w.addUnit("Tank", nullptr, nullptr);
    BuildingDef* depot = w.addBuilding("Depot", nullptr);
    tank->Model = depot->Model = &look;
    // Zero is the texture name for no texture: the ask is only noted for later, and the caller has
    // to cope without a picture.
    EXPECT_EQ(w.game.defPortraitTexture(nullptr, tank), 0u);
    EXPECT_EQ(w.game.defPortraitTexture(nullptr, tank), 0u);
    // When both definitions are passed the structure wins: the entry holds the depot with a null
    // unit.
    EXPECT_EQ(w.game.defPortraitTexture(depot, tank), 0u);
    using Ask = std::pair<const BuildingDef*, const UnitDef*>;
    // The list keeps the order of first asking, and the repeated ask for the tank has added
    // nothing.
    EXPECT_EQ(w.game.hud.pictureRequests, (std::vector<Ask>{{nullptr, tank}, {depot, nullptr}}));

    FactionDef& other = w.data.factions.findOrAdd("Other");
    w.game.world->seats[0].faction = &other;
    // The change of faction is noticed at the next ask, not when the seat is altered. This ask
    // drops the two old entries and then lists itself, though the depot had been listed before.
    EXPECT_EQ(w.game.defPortraitTexture(depot, nullptr), 0u);
    EXPECT_EQ(w.game.hud.pictureRequests, (std::vector<Ask>{{depot, nullptr}}));
    EXPECT_EQ(w.game.hud.picturesFaction, &other);

    w.game.renderPortraits();
    EXPECT_TRUE(w.game.hud.pictureRequests.empty());
    EXPECT_TRUE(w.game.hud.pictures.empty());
}

}  // namespace
}  // namespace bkn
