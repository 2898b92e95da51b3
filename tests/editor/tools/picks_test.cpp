/*
 * Pins down how a point on the editor's map turns into the thing under it: how far a thing can be
 * picked from, how overlapping candidates are ranked, which picks still refer to something, where
 * a pick lies and what it is called. The tests put things into a PickWorld, ask its Game about a
 * point and compare the answer with picks built by hand. A pick names its thing by an index into
 * one of the world's lists or by an entity, so the expected indices follow from the order in which
 * a test adds things. The last test drives the single pick and the list of picks through toggling.
 */
#include "editor/tools/picks.h"

#include "pick_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

using test::PickWorld;

// Picks of entities keep index 0. The ranking tests compare whole picks, so the expected value has
// to carry the same index as the game's answer, not just the same entity.
Pick entityPick(PickKind kind, Entity e) { return {kind, 0, e}; }

// Writes each pick as kind:index so that a failed comparison shows two readable strings. The
// entity is left out, so two caches would give the same text; where identity matters the vectors
// are compared as well.
std::string kindsOf(const std::vector<Pick>& picks) {
    std::string text;
    for (const Pick& p : picks) text += std::to_string(static_cast<int>(p.kind)) + ":" + std::to_string(p.index) + " ";
    return text;
}

class Picks : public ::testing::Test {
protected:
    PickWorld   w;
    // Refers into w, so w has to stay declared above it: members are initialised in the order of
    // their declaration.
    Game&       game = w.game;
    BuildingDef depot;  // owned structure, 8 x 4 m
    BuildingDef house;  // civilian, 6 x 6 m
    UnitDef     scout;  // body radius 0.5 m
    UnitDef     tank;   // body radius 3 m

    // Buildings hold a pointer to their definition (see .def = &depot below), so the definitions
    // are members of the fixture and outlive the entities a test makes from them.
    void SetUp() override {
        depot.id = "Depot";
        depot.Name = "Depot";
        depot.Size = {8.0f, 4.0f};
        house.id = "CivHouse";
        house.Name = "House";
        house.Size = {6.0f, 6.0f};
        house.Civilian = true;
        scout.id = "Scout";
        scout.Name = "Scout";
        scout.Radius = 0.5f;
        tank.id = "Tank";
        tank.Name = "Tank";
        tank.Radius = 3.0f;
    }
};

TEST_F(Picks, EmptySpotGivesTheEmptyPick) {
    // The tree stands about 99 m from the point asked about, so the empty answer comes from its
    // reach and not from a map without props.
    w.prop("Tree", {10.0f, 10.0f});
    const Pick pick = game.pickAt({80.0f, 80.0f});
    EXPECT_EQ(pick.kind, PickKind::None);
    EXPECT_EQ(pick.index, 0u);
    EXPECT_EQ(pick.entity, kNullEntity);
    EXPECT_TRUE(game.pickCandidates({80.0f, 80.0f}).empty());
}

TEST_F(Picks, ReachOfPropsAndUnits) {
    struct Case {
        const char* name;
        int         thing;  // 0 prop of scale 0.2, 1 prop of scale 2, 2 scout, 3 tank
        float       distance;
        bool        picked;
    };
    // Each limit is approached from both sides. The tank's 3 m body plus 0.5 m gives its 3.5 m;
    // the same sum for the scout would be only 1 m, yet it can be picked from 2 m, so small units
    // have a minimum reach.
    const Case cases[] = {
        {"small prop within 1.5 m", 0, 1.45f, true},   {"small prop beyond 1.5 m", 0, 1.55f, false},
        {"large prop within 5 m", 1, 4.9f, true},      {"large prop beyond 5 m", 1, 5.1f, false},
        {"small unit within 2 m", 2, 1.9f, true},      {"small unit beyond 2 m", 2, 2.1f, false},
        {"large unit within 3.5 m", 3, 3.4f, true},    {"large unit beyond 3.5 m", 3, 3.6f, false},
    };
    for (const Case& c : cases) {
        // A new world for each case: things from earlier cases would otherwise stand on the same
        // spot and answer in place of the one being tested.
        PickWorld fresh;
        const glm::vec2 at{60.0f, 60.0f};
        PickKind kind = PickKind::Prop;
        if (c.thing == 0) fresh.prop("Tree", at, 0.2f);
        if (c.thing == 1) fresh.prop("Tree", at, 2.0f);
        if (c.thing >= 2) {
            fresh.unit(c.thing == 2 ? scout : tank, at, 0);
            kind = PickKind::Unit;
        }
        const Pick pick = fresh.game.pickAt({at.x + c.distance, at.y});
        EXPECT_EQ(pick.kind, c.picked ? kind : PickKind::None) << c.name;
    }
}

TEST_F(Picks, StructureFootprintGrownByHalfAMetre) {
    struct Case {
        const char* name;
        bool        civilian;
        float       headingDegrees;
        glm::vec2   offset;
        bool        inside;
    };
    // The depot's half sides are 4 and 2 m, so the grown footprint ends at 4.5 and 2.5 m. An owned
    // type snaps to quarter turns: at 60 degrees, 2.6 m along x would be 1.3 and 2.25 m in a truly
    // turned frame, which is inside, but the swapped box ends at 2.5 m. The civilian type does
    // turn: (3, -3) lies 4.24 m along its width and is inside, though unturned its 3 m of depth
    // would put it outside.
    const Case cases[] = {
        {"along the width, inside", false, 0.0f, {4.4f, 0.0f}, true},
        {"along the width, outside", false, 0.0f, {4.6f, 0.0f}, false},
        {"along the depth, inside", false, 0.0f, {0.0f, 2.4f}, true},
        {"along the depth, outside", false, 0.0f, {0.0f, 2.6f}, false},
        {"quarter turn swaps the sides", false, 90.0f, {2.4f, 0.0f}, true},
        {"quarter turn, beyond the swapped width", false, 90.0f, {2.6f, 0.0f}, false},
        {"quarter turn, along the swapped depth", false, 90.0f, {0.0f, 4.4f}, true},
        {"owned type at 20 degrees keeps the axes", false, 20.0f, {4.4f, 0.0f}, true},
        {"owned type at 60 degrees swaps the sides, unturned", false, 60.0f, {0.0f, 4.4f}, true},
        {"owned type at 60 degrees, beyond the swapped width", false, 60.0f, {2.6f, 0.0f}, false},
        {"civilian at 45 degrees turns the point", true, 45.0f, {3.3f, 3.3f}, false},
        {"civilian at 45 degrees, along its turned width", true, 45.0f, {3.0f, -3.0f}, true},
    };
    for (const Case& c : cases) {
        // Both kinds of building use the depot's 8 x 4 m, so the Civilian flag alone makes the
        // difference between the turning and the snapping cases.
        BuildingDef def = depot;
        def.Civilian = c.civilian;
        const glm::vec2 centre{50.0f, 50.0f};
        EXPECT_EQ(structureFootprintHolds(def, centre, c.headingDegrees * 0.0174532924f, centre + c.offset), c.inside)
            << c.name;
    }
}

// The things are created in exactly the reverse of the expected order and share one centre, so
// neither creation order nor distance from the centre can produce this ranking.
TEST_F(Picks, RankingOfUnitsStructuresCachesAndProps) {
    const Entity cache = w.cache({50.0f, 50.0f}, 5000);
    const Entity building = w.structure(depot, {50.0f, 50.0f}, 0.0f, 1);
    const Entity unit = w.unit(scout, {50.0f, 50.0f}, 0);
    const Pick   prop = w.prop("Crate", {50.0f, 50.0f});
    const std::vector<Pick> expected = {prop, entityPick(PickKind::Unit, unit),
                                        entityPick(PickKind::Structure, building),
                                        entityPick(PickKind::SupplyCache, cache)};
    // The text comparison comes first for its readable message; the whole comparison after it also
    // checks the entities.
    EXPECT_EQ(kindsOf(game.pickCandidates({50.4f, 50.0f})), kindsOf(expected));
    EXPECT_EQ(game.pickCandidates({50.4f, 50.0f}), expected);
}

TEST_F(Picks, PropStandingOnACacheComesFirst) {
    // Cache and barrel share a centre, so both are 0.4 m from the point asked about and the kind
    // has to decide.
    const Entity cache = w.cache({40.0f, 40.0f}, 800);
    const Pick   prop = w.prop("Barrel", {40.0f, 40.0f});
    const std::vector<Pick> expected = {prop, entityPick(PickKind::SupplyCache, cache)};
    EXPECT_EQ(game.pickCandidates({40.4f, 40.0f}), expected);
}

TEST_F(Picks, ThingsLeftOut) {
    // A structure built in a match (neither civilian nor from the map), a road tile's
    // model and the towns the world made for itself are never candidates.
    const Entity built = w.registry().create();
    w.registry().emplace<Transform>(built, 30.0f, 0.0f, 30.0f, 0.0f);
    w.registry().emplace<Building>(built, Building{.def = &depot});
    w.prop("RoadStraight", {90.0f, 90.0f});
    // A road tile is a prop together with a clearance of the same centre: x, z and two half sides,
    // here a 12 m square. Without this entry the prop would be an ordinary candidate.
    w.world().decorClearances.push_back({90.0f, 90.0f, 6.0f, 6.0f});
    Town station;
    station.centre = {20.0f, 100.0f};
    station.radius = 30.0f;
    station.fromStation = true;
    // The copy has the same circle as the station's town, so one question at its centre covers
    // both flags.
    Town district = station;
    district.fromStation = false;
    district.fromDistrict = true;
    w.world().towns = {station, district};
    EXPECT_TRUE(game.pickCandidates({30.0f, 30.0f}).empty());
    EXPECT_TRUE(game.pickCandidates({90.0f, 90.0f}).empty());
    EXPECT_TRUE(game.pickCandidates({20.0f, 100.0f}).empty());
    // Confirms that the prop really counts as a road tile; otherwise the empty answer at (90, 90)
    // could have another cause.
    EXPECT_TRUE(w.world().isRoadTileProp(w.world().decorProps[0]));
}

TEST_F(Picks, GroundThingsRankAfterPlacedThings) {
    Town own;
    own.name = "Ashby";
    own.centre = {60.0f, 60.0f};
    own.radius = 40.0f;
    w.world().towns = {own};
    RoadPath road;
    road.points = {{0.0f, 64.0f}, {128.0f, 64.0f}};
    w.world().roads = {road};
    // Both farms hold the point. The larger one is added first and is expected first, so farms
    // follow the order of their list and not their size.
    const Pick farmA = w.farm({40.0f, 40.0f}, {80.0f, 80.0f});
    const Pick farmB = w.farm({50.0f, 50.0f}, {70.0f, 70.0f});
    w.world().starts[0] = {61.0f, 61.0f};
    const Pick prop = w.prop("Bush", {60.0f, 62.0f});
    const std::vector<Pick> expected = {prop, {PickKind::Start, 0, kNullEntity}, {PickKind::Road, 0, kNullEntity},
                                        farmA, farmB, {PickKind::TownZone, 0, kNullEntity}};
    EXPECT_EQ(kindsOf(game.pickCandidates({60.0f, 62.0f})), kindsOf(expected));
}

TEST_F(Picks, PowerLineRanksAfterRoadsAndBeforeFarmsAndTownZones) {
    const MapPowerLine line{.kind = "WoodPole", .points = {{60.0f, 20.0f}, {60.0f, 110.0f}}};
    w.world().powerLines = {line};
    // Stops the test here if the line can't be found at the point. A negative index means no line,
    // and the ranking below would then fail for a less obvious reason.
    ASSERT_GE(game.powerLineNear({60.0f, 62.0f}), 0);
    Town own;
    own.name = "Ashby";
    own.centre = {60.0f, 60.0f};
    own.radius = 40.0f;
    w.world().towns = {own};
    RoadPath road;
    road.points = {{0.0f, 64.0f}, {128.0f, 64.0f}};
    w.world().roads = {road};
    const Pick farm = w.farm({40.0f, 40.0f}, {80.0f, 80.0f});
    const std::vector<Pick> expected = {{PickKind::Road, 0, kNullEntity}, {PickKind::PowerLine, 0, kNullEntity}, farm,
                                        {PickKind::TownZone, 0, kNullEntity}};
    // The point lies on the power line and 2 m from the road, yet the road comes first: the kind
    // outranks the distance.
    EXPECT_EQ(kindsOf(game.pickCandidates({60.0f, 62.0f})), kindsOf(expected));
    // Off the line by more than its reach: no power line.
    EXPECT_EQ(kindsOf(game.pickCandidates({70.0f, 62.0f})),
              kindsOf({{PickKind::Road, 0, kNullEntity}, farm, {PickKind::TownZone, 0, kNullEntity}}));
}

TEST_F(Picks, Validity) {
    const Entity cache = w.cache({40.0f, 40.0f}, 800);
    const Entity gone = w.cache({60.0f, 40.0f}, 800);
    w.registry().destroy(gone);
    w.prop("Tree", {10.0f, 10.0f});
    struct Case {
        const char* name;
        Pick        pick;
        bool        valid;
    };
    // The world holds one prop and two starts in play, so index 1 is already past the props and
    // index 2 past the starts. Kind 99 has to be turned down before it is used to look anything
    // up.
    const Case cases[] = {
        {"the empty pick", {}, false},
        {"a prop in the list", {PickKind::Prop, 0, kNullEntity}, true},
        {"a deleted list entry", {PickKind::Prop, 1, kNullEntity}, false},
        {"a start in play", {PickKind::Start, 1, kNullEntity}, true},
        {"a start beyond the players", {PickKind::Start, 2, kNullEntity}, false},
        {"a live cache", entityPick(PickKind::SupplyCache, cache), true},
        {"a destroyed cache", entityPick(PickKind::SupplyCache, gone), false},
        {"a kind beyond the table", {static_cast<PickKind>(99), 0, kNullEntity}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(game.pickValid(c.pick), c.valid) << c.name;
}

TEST_F(Picks, Positions) {
    RoadPath road;
    road.points = {{10.0f, 20.0f}, {50.0f, 20.0f}};
    w.world().roads = {road};
    w.farm({0.0f, 0.0f}, {10.0f, 20.0f});
    // A boundary without points has no middle to work out; the expected position is the origin.
    w.world().boundaries.push_back({});
    const Entity unit = w.unit(scout, {33.0f, 44.0f}, 0);
    struct Case {
        const char* name;
        Pick        pick;
        glm::vec2   at;
    };
    const Case cases[] = {
        {"road: the middle of its curve", {PickKind::Road, 0, kNullEntity}, {30.0f, 20.0f}},
        {"farm: the mean of its corners", {PickKind::Farm, 0, kNullEntity}, {5.0f, 10.0f}},
        {"boundary without points", {PickKind::Boundary, 0, kNullEntity}, {0.0f, 0.0f}},
        {"unit", entityPick(PickKind::Unit, unit), {33.0f, 44.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 at = game.pickPosition(c.pick);
        EXPECT_NEAR(at.x, c.at.x, 0.5f) << c.name;
        EXPECT_NEAR(at.y, c.at.y, 0.5f) << c.name;
    }
}

TEST_F(Picks, Labels) {
    const Entity civilian = w.structure(house, {20.0f, 20.0f}, 0.0f);
    const Entity owned = w.structure(depot, {40.0f, 20.0f}, 0.0f, 2);
    const Entity cache = w.cache({60.0f, 20.0f}, 5000);
    const Entity unit = w.unit(scout, {80.0f, 20.0f}, 0);
    w.prop("CivMailbox", {20.0f, 40.0f});
    RoadPath rail;
    rail.kind = RoadKind::RailDouble;
    // The default road takes index 0 and the railway index 1, which is what the two road cases
    // below rely on.
    w.world().roads = {RoadPath{}, rail};
    MapBoundary oddBoundary;
    oddBoundary.kind = static_cast<BoundaryKind>(7);
    w.world().boundaries = {oddBoundary};
    MapArea yard;
    yard.kind = AreaKind::Courtyard;
    w.world().areas = {yard};
    Town town;
    town.name = "Ashby";
    w.world().towns = {town};
    w.world().fields.push_back({.crop = "WinterWheat"});
    w.world().townBuildings.push_back({});
    w.world().powerLines.push_back({.kind = "Pylon", .points = {}});
    struct Case {
        Pick        pick;
        const char* label;
    };
    // Seats count from 0 and labels from 1, so seat 2 reads as start 3. Missing data still gives a
    // label where the thing exists, such as the question mark for a town building without a name;
    // a farm index with no farm behind it and the empty pick give an empty string.
    const Case cases[] = {
        {entityPick(PickKind::Structure, civilian), "House"},
        {entityPick(PickKind::Structure, owned), "Depot (start 3)"},
        {entityPick(PickKind::SupplyCache, cache), "Supply cache $5000"},
        {entityPick(PickKind::Unit, unit), "Scout (start 1)"},
        {{PickKind::Prop, 0, kNullEntity}, "Mailbox"},
        {{PickKind::Start, 1, kNullEntity}, "Start 2"},
        {{PickKind::Road, 0, kNullEntity}, "Road"},
        {{PickKind::Road, 1, kNullEntity}, "Railway"},
        {{PickKind::Boundary, 0, kNullEntity}, "Chain link"},
        {{PickKind::LotArea, 0, kNullEntity}, "Courtyard"},
        {{PickKind::TownZone, 0, kNullEntity}, "Town zone: Ashby"},
        {{PickKind::Field, 0, kNullEntity}, "Field: Winter Wheat"},
        {{PickKind::TownBuilding, 0, kNullEntity}, "Town building: ?"},
        {{PickKind::PowerLine, 0, kNullEntity}, "Power line: Pylon"},
        {{PickKind::Farm, 3, kNullEntity}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        game.editor.pick = c.pick;
        EXPECT_EQ(game.currentPickLabel(), c.label);
    }
}

TEST(PropPickLabel, DropsALeadingCiv) {
    struct Case {
        const char* id;
        const char* label;
    };
    // The prefix is cut by its three letters alone, whatever follows them: Civic becomes ic. Ids
    // shorter than the prefix come back whole.
    const Case cases[] = {{"CivMailbox", "Mailbox"}, {"Tree", "Tree"}, {"Ci", "Ci"}, {"", ""}, {"Civic", "ic"}};
    for (const Case& c : cases) EXPECT_EQ(propPickLabel(c.id), c.label) << c.id;
}

TEST_F(Picks, ShiftClickTogglesTheMultiSelection) {
    const Pick a = w.prop("Tree", {10.0f, 10.0f});
    const Pick b = w.prop("Tree", {30.0f, 10.0f});
    EditorState& st = game.editor;

    // With one thing picked and the list empty, toggling another moves the first into the list
    // ahead of it and clears the single pick.
    st.pick = a;
    game.togglePickInList(b);
    EXPECT_EQ(st.picks, (std::vector<Pick>{a, b}));
    EXPECT_EQ(st.pick.kind, PickKind::None);

    // Taking one of two out leaves a single thing, which goes back into pick while the list is
    // emptied, so a lone selection isn't kept as a list of one.
    game.togglePickInList(a);
    EXPECT_TRUE(st.picks.empty());
    EXPECT_EQ(st.pick, b);
}

}  // namespace
}  // namespace bkn
