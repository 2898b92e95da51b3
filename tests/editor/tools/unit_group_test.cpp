/*
 * Exercises the editor's group tool end to end: laying out slots for a click or drag, placing them
 * as units or props, then picking, changing and removing what stands on the map. The fixture
 * builds a small game with a handful of unit types, and the tests steer it through the editor
 * state (ticked types, block size, spacing, heading, owner) before calling the game's group
 * methods. Layouts are checked as plain slot lists first; the later tests go through the registry,
 * the prop list, the toast, the undo list and the captured map document. Several edits run inside
 * undoRestoresBytes, which leaves the redone map behind, so entities held from before it are stale
 * afterwards.
 */
#include "editor/tools/unit_group.h"

#include "data/model_def.h"
#include "data/unit_def.h"
#include "editor/tools/tools_table.h"
#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr float kGroupPi = 3.14159265f;

// Orders entities by their bits so that two selections can be compared without regard to the order
// they were picked in. The vector is taken by value, which leaves the selection in the editor
// state untouched.
std::vector<Entity> groupSorted(std::vector<Entity> entities) {
    std::sort(entities.begin(), entities.end(), [](Entity x, Entity y) { return entityBits(x) < entityBits(y); });
    return entities;
}

TEST(UnitGroupBox, EdgesAreInside) {
    struct Case {
        glm::vec2 p;
        bool      inside;
    };
    // The corners are swapped on both axes here, and the loop also passes them as (b, a), so the
    // test has to sort x and y separately. Points exactly on an edge or corner count as inside:
    // (0, 5) is in, while (-0.01, 10) is out.
    const glm::vec2 a{10.0f, 20.0f}, b{0.0f, 5.0f};  // corners in any order
    const Case cases[] = {
        {{5.0f, 10.0f}, true}, {{0.0f, 5.0f}, true},    {{10.0f, 20.0f}, true}, {{10.0f, 12.0f}, true},
        {{-0.01f, 10.0f}, false}, {{5.0f, 20.01f}, false}, {{11.0f, 4.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointInBox(c.p, a, b), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(pointInBox(c.p, b, a), c.inside) << c.p.x << ", " << c.p.y;
    }
}

// A 256 m map on flat ground, with a tank (radius 3), a rifleman, a boat, a
// deep-draught ship and a type without a model added to the data.
class UnitGroupTool : public ::testing::Test {
protected:
    test::EditorData                  data;
    std::unique_ptr<test::EditorGame> editorGame;
    test::TempDir                     scratch;

    // Types go in first, then the game is made, then the tool lists are built from the rules its
    // world holds. With listsBuilt set the lists count as ready, and the fixed heading and owner
    // give the tests the same starting point.
    void SetUp() override {
        addType("Tank", 3.0f, "TankModel");
        addType("Rifle", 0.5f, "RifleModel").Infantry = true;
        addType("Boat", 2.0f, "BoatModel").Naval = true;
        UnitDef& cruiser = addType("Cruiser", 4.0f, "CruiserModel");
        cruiser.Naval = true;
        cruiser.deepWater = true;
        addType("Ghost", 1.0f, "");
        editorGame = std::make_unique<test::EditorGame>(256);
        buildToolLists(world().rules, st().toolLists);
        st().listsBuilt = true;
        st().placeHeading = 0.0f;
        st().chosenOwner = 0;
    }

    // Returns the definition so that the caller can set further flags on it. An empty model name
    // leaves Model unset, which is how Ghost becomes a type that cannot be placed as a prop.
    UnitDef& addType(const std::string& id, float radius, const std::string& model) {
        UnitDef& def = rules().units.findOrAdd(id);
        def.Name = id;
        def.Radius = radius;
        if (!model.empty()) def.Model = &rules().models.findOrAdd(model);
        return def;
    }
    Game&        game() { return **editorGame; }
    EditorState& st() { return game().editor; }
    MatchWorld&  world() { return *game().world; }
    Registry&    registry() { return world().registry; }

    // An unknown id marks the test as failed but does not stop it; the returned 0 then stands for
    // the first entry of the list.
    size_t indexOf(const std::string& id) {
        const auto& units = st().toolLists.units;
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i]->id == id) return i;
        ADD_FAILURE() << id;
        return 0;
    }
    // Ticks exactly these types of the units list.
    void tick(std::initializer_list<const char*> ids) {
        // The flags run parallel to the units list. Assigning the full length first wipes earlier
        // ticks, and it also makes the indexing below valid after the flags were cleared.
        st().groupTicked.assign(st().toolLists.units.size(), false);
        for (const char* id : ids) st().groupTicked[indexOf(id)] = true;
    }
    void block(int32_t columns, int32_t rows, float spacing) {
        st().groupColumns = columns;
        st().groupRows = rows;
        st().groupSpacing = spacing;
    }
    // Spawns as though from the map file, so the unit can be picked and is saved with the map. It
    // is immobile unless a test removes that component.
    Entity standingUnit(const char* id, glm::vec2 at, int32_t seat = 0) {
        return world().spawnMapObjects({.player = seat, .id = id, .x = at.x, .z = at.y, .immobile = true});
    }
    glm::vec2 position(Entity e) {
        const Transform& t = registry().get<Transform>(e);
        return {t.x, t.z};
    }
    // Ground of the vertices within the square round centre set to height, and the grid made again.
    void sink(glm::vec2 centre, float half, float height) {
        // Vertices outnumber cells by one along both axes, hence the inclusive loops. A half of
        // 0.5 round a vertex lowers that one alone when cells are wider than half a metre.
        Terrain& t = world().terrain;
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) {
                const glm::vec2 p{float(col) * t.cellSize, float(row) * t.cellSize};
                if (std::fabs(p.x - centre.x) > half || std::fabs(p.y - centre.y) > half) continue;
                const size_t i = size_t(t.vertexIndex(col, row));
                t.heights[i] = height;
                // The surface heights may be a shorter array than the ground heights, so the index
                // is checked before they are kept in step.
                if (i < t.surfaceHeights.size()) t.surfaceHeights[i] = height;
            }
        // The grid is derived from the terrain, so it is built after the last height is written;
        // otherwise the depth checks would still see the old ground.
        world().navGrid.build(t, world().navGrid.settings);
    }
};

// ---- layouts

TEST_F(UnitGroupTool, AClickLaysABlockCentredOnItWithTheFrontRowAhead) {
    tick({"Rifle"});
    // Two rows 8 m apart lie 4 m either side of the click, so the mean of the front row is 4 m
    // ahead of it. With heading 0 that is z 132, with a quarter turn x 132.
    block(5, 2, 8.0f);
    struct Case {
        float     heading;
        glm::vec2 from;  // a drag shorter than 4 m is a click at its end
        glm::vec2 ahead;
    };
    const glm::vec2 click{128.0f, 128.0f};
    // Heading 0 looks along +z and a quarter turn along +x, so ahead is (sin, cos) of the heading.
    // The last case drags 2.8 m, from x 125.2 to 128, and must be centred on 128 rather than on
    // the middle of the drag.
    const Case cases[] = {
        {0.0f, click, {0.0f, 1.0f}},
        {kGroupPi * 0.5f, click, {1.0f, 0.0f}},
        {kGroupPi, {125.2f, 128.0f}, {0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        st().placeHeading = c.heading;
        const std::vector<UnitGroupSlot> slots = game().unitGroupLayout(c.from, click);
        ASSERT_EQ(slots.size(), 10u);
        glm::vec2 sum(0.0f), front(0.0f);
        for (size_t i = 0; i < slots.size(); ++i) {
            EXPECT_TRUE(slots[i].fits) << i;
            EXPECT_NEAR(slots[i].heading, c.heading, 1e-6f);
            sum += glm::vec2(slots[i].x, slots[i].z);
            // The front row comes first in the list, so slots 0 to 4 are its five columns and this
            // sums to their mean position.
            if (i < 5) front += glm::vec2(slots[i].x, slots[i].z) / 5.0f;
        }
        EXPECT_NEAR(sum.x / 10.0f, click.x, 1e-3f) << c.heading;
        EXPECT_NEAR(sum.y / 10.0f, click.y, 1e-3f) << c.heading;
        EXPECT_NEAR(front.x, click.x + 4.0f * c.ahead.x, 1e-3f) << c.heading;
        EXPECT_NEAR(front.y, click.y + 4.0f * c.ahead.y, 1e-3f) << c.heading;
        // Neighbours along a row stand one spacing apart.
        EXPECT_NEAR(std::hypot(slots[1].x - slots[0].x, slots[1].z - slots[0].z), 8.0f, 1e-3f);
    }
}

TEST_F(UnitGroupTool, AFrontLineFacesAcrossTowardsTheFacing) {
    tick({"Rifle"});
    block(5, 2, 8.0f);
    struct Case {
        float     facing;
        float     heading;  // of the laid group
        glm::vec2 behind;   // where the second row stands from the line
    };
    // The line runs along x, so the group can face only heading 0 or pi, and it takes the one
    // nearer the set facing. A facing of 0.3 gives 0; a quarter turn plus 0.1 has just passed the
    // halfway point and gives pi. The second row stands 8 m away on the side opposite to the
    // heading.
    const Case cases[] = {
        {0.0f, 0.0f, {0.0f, -8.0f}},
        {0.3f, 0.0f, {0.0f, -8.0f}},
        {kGroupPi, kGroupPi, {0.0f, 8.0f}},
        {kGroupPi * 0.5f + 0.1f, kGroupPi, {0.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        st().placeHeading = c.facing;
        const std::vector<UnitGroupSlot> slots = game().unitGroupLayout({100.0f, 100.0f}, {140.0f, 100.0f});
        // A drag of 40 m at 8 m spacing holds five gaps and so six units; the block's column count
        // of 5 is not used for a line, but its two rows are, which makes 12.
        ASSERT_EQ(slots.size(), 12u);
        for (size_t j = 0; j < 6; ++j) {
            EXPECT_NEAR(slots[j].x, 100.0f + 8.0f * float(j), 1e-3f);
            EXPECT_NEAR(slots[j].z, 100.0f, 1e-3f);
            EXPECT_NEAR(slots[j + 6].x, slots[j].x + c.behind.x, 1e-3f);
            EXPECT_NEAR(slots[j + 6].z, slots[j].z + c.behind.y, 1e-3f);
        }
        for (const UnitGroupSlot& slot : slots) EXPECT_NEAR(slot.heading, c.heading, 1e-5f) << c.facing;
    }
    // A line that does not come out even is centred on the drag.
    st().placeHeading = 0.0f;
    // 43 m still holds five gaps of 8 m, which cover 40 m. The 3 m left over are split between the
    // ends, so the row starts at 101.5 and ends at 141.5.
    const std::vector<UnitGroupSlot> slots = game().unitGroupLayout({100.0f, 100.0f}, {143.0f, 100.0f});
    ASSERT_EQ(slots.size(), 12u);
    EXPECT_NEAR(slots[0].x, 101.5f, 1e-3f);
    EXPECT_NEAR(slots[5].x, 141.5f, 1e-3f);
}

TEST_F(UnitGroupTool, AFilledBoxIsCentredWithRowsFromTheSideItFaces) {
    tick({"Tank", "Rifle"});
    // A value of 1 makes a drag fill its box, where 0 lays a line along it. Columns and rows then
    // come from the box: 17 m holds two gaps and 9 m holds one, with the spare metre halved at
    // either end on both axes.
    st().groupDragLays = 1;
    st().groupSpacing = 8.0f;
    // 17 x 9 m: three columns from x 100.5 and two rows from z 100.5.
    const glm::vec2 a{117.0f, 100.0f}, b{100.0f, 109.0f};
    struct Case {
        float       heading;
        glm::vec2   frontSlot;  // a slot of row 0, which takes the first type
        const char* frontType;
    };
    // Row 0 lies on the side the group looks towards. Heading 0 looks along +z, so the tanks stand
    // at z 108.5; heading pi puts them at z 100.5. At a quarter turn the rows run along z and the
    // first one is at x 116.5.
    const Case cases[] = {
        {0.0f, {100.5f, 108.5f}, "Tank"},
        {kGroupPi, {100.5f, 100.5f}, "Tank"},
        {kGroupPi * 0.5f, {116.5f, 100.5f}, "Tank"},
        {kGroupPi * 1.5f, {100.5f, 100.5f}, "Tank"},
    };
    for (const Case& c : cases) {
        st().placeHeading = c.heading;
        const std::vector<UnitGroupSlot> slots = game().unitGroupLayout(a, b);
        ASSERT_EQ(slots.size(), 6u);
        // The order of the list stays tied to the box, from its lowest corner to its highest,
        // whatever the heading. Only the sharing out of types and the unit headings follow the
        // facing.
        EXPECT_NEAR(slots.front().x, 100.5f, 1e-3f);
        EXPECT_NEAR(slots.front().z, 100.5f, 1e-3f);
        EXPECT_NEAR(slots.back().x, 116.5f, 1e-3f);
        EXPECT_NEAR(slots.back().z, 108.5f, 1e-3f);
        for (const UnitGroupSlot& slot : slots) EXPECT_NEAR(slot.heading, c.heading, 1e-5f);
        // Positions are computed floats, so the slot is looked up with a tolerance. The assertion
        // after it must be fatal because the iterator is dereferenced next.
        const auto front = std::find_if(slots.begin(), slots.end(), [&](const UnitGroupSlot& s) {
            return std::fabs(s.x - c.frontSlot.x) < 1e-3f && std::fabs(s.z - c.frontSlot.y) < 1e-3f;
        });
        ASSERT_NE(front, slots.end());
        EXPECT_EQ(front->type->id, c.frontType) << c.heading;
    }
}

TEST_F(UnitGroupTool, FiveHundredSlotsAndNoMoreAreEverMade) {
    tick({"Rifle"});
    st().groupSpacing = 1.0f;
    struct Case {
        int32_t   lays;
        glm::vec2 from, to;
    };
    // A filled 1000 m box at 1 m would be a million places, most of them off this map.
    const Case cases[] = {{1, {0.0f, 0.0f}, {1000.0f, 1000.0f}}, {0, {0.0f, 10.0f}, {1000.0f, 10.0f}}};
    // Both drags would hold 1001 places in their first row alone, so the cap of 500 is reached
    // inside that row: x runs from 0 to 499 and z never leaves the start. Slots beyond the 256 m
    // map still count towards the cap.
    for (const Case& c : cases) {
        st().groupDragLays = c.lays;
        st().groupRows = 20;
        const std::vector<UnitGroupSlot> slots = game().unitGroupLayout(c.from, c.to);
        ASSERT_EQ(slots.size(), 500u) << c.lays;
        // The first row, in order, and nothing of the rest.
        EXPECT_FLOAT_EQ(slots.back().x, 499.0f) << c.lays;
        EXPECT_FLOAT_EQ(slots.back().z, c.from.y) << c.lays;
    }
}

TEST_F(UnitGroupTool, TypesAlternateByRowOrAlongRows) {
    tick({"Tank", "Rifle"});
    block(4, 2, 8.0f);
    struct Case {
        int32_t     types;
        const char* expected;  // T tank, R rifle, in layout order
    };
    // With 0 a whole row shares one type and the next row takes the next type. With 1 the type
    // changes from slot to slot; with four columns and two types the second row begins with a tank
    // again.
    const Case cases[] = {{0, "TTTTRRRR"}, {1, "TRTRTRTR"}};
    for (const Case& c : cases) {
        st().groupTypes = c.types;
        std::string laid;
        for (const UnitGroupSlot& slot : game().unitGroupLayout({128.0f, 128.0f}, {128.0f, 128.0f}))
            laid += slot.type->id[0];
        EXPECT_EQ(laid, c.expected);
    }
    // None ticked: the chosen entry, taken modulo the list's length.
    st().groupTicked.clear();
    // Adding the length of the list to the index gives a value past its end, which must wrap round
    // to Boat instead of reading outside the list.
    st().chosenItem = indexOf("Boat") + st().toolLists.units.size();
    EXPECT_EQ(game().unitGroupLayout({128.0f, 128.0f}, {128.0f, 128.0f}).front().type->id, "Boat");
}

TEST_F(UnitGroupTool, LoosenessMovesAndTurnsEachUnitWithinItsBounds) {
    tick({"Rifle"});
    block(6, 5, 10.0f);
    st().placeHeading = 0.1f;
    const glm::vec2 click{128.0f, 128.0f};
    // No looseness gives the exact grid, which is both checked on its own and used below as the
    // base that the loosened slots are measured from.
    st().groupLoose = 0.0f;
    const std::vector<UnitGroupSlot> grid = game().unitGroupLayout(click, click);
    for (size_t i = 0; i < grid.size(); ++i) {
        // Offsets from the centre of six columns and five rows. Slot 0 has across -25 and back
        // -20, so it stands on the left of the front row; turned by 0.1 it comes to about x 105.1,
        // z 150.4.
        const float across = (float(i % 6) - 2.5f) * 10.0f, back = (float(i / 6) - 2.0f) * 10.0f;
        EXPECT_FLOAT_EQ(grid[i].x, click.x + across * std::cos(0.1f) - back * std::sin(0.1f));
        EXPECT_FLOAT_EQ(grid[i].z, click.y - across * std::sin(0.1f) - back * std::cos(0.1f));
        EXPECT_EQ(grid[i].heading, 0.1f);
    }

    // Looseness is clamped, so 7 may move a unit no further than 1 does: 3 m along x and z at this
    // 10 m spacing, and 0.4 radians of turn.
    st().groupLoose = 7.0f;  // counts as 1
    const std::vector<UnitGroupSlot> loose = game().unitGroupLayout(click, click);
    ASSERT_EQ(loose.size(), grid.size());
    size_t moved = 0;
    for (size_t i = 0; i < loose.size(); ++i) {
        EXPECT_LE(std::fabs(loose[i].x - grid[i].x), 3.0f + 1e-4f);
        EXPECT_LE(std::fabs(loose[i].z - grid[i].z), 3.0f + 1e-4f);
        // Headings are wrapped into the range from 0 up to a full turn, so a turn to the left can
        // come back as a large value. A turn of -0.4 from 0.1 is stored as about 5.98, which
        // differs by 5.88; taking off a full turn gives -0.4 again.
        float turn = loose[i].heading - 0.1f;
        if (turn > kGroupPi) turn -= 2.0f * kGroupPi;
        EXPECT_LE(std::fabs(turn), 0.4f + 1e-5f);
        EXPECT_GE(loose[i].heading, 0.0f);
        EXPECT_LT(loose[i].heading, 2.0f * kGroupPi);
        if (loose[i].x != grid[i].x || loose[i].heading != grid[i].heading) ++moved;
    }
    EXPECT_EQ(moved, loose.size());

    // The next group of the same settings lies otherwise: placing raised its number.
    EXPECT_EQ(st().groupNumber, 1);
    EXPECT_EQ(game().placeUnitGroup(click, click), 30u);
    EXPECT_EQ(st().groupNumber, 2);
    // The layout is asked for at another spot, so positions can't be compared with the first
    // group. Headings can, since they don't depend on where the click was.
    const std::vector<UnitGroupSlot> next = game().unitGroupLayout({60.0f, 60.0f}, {60.0f, 60.0f});
    ASSERT_EQ(next.size(), loose.size());
    size_t same = 0;
    for (size_t i = 0; i < next.size(); ++i)
        if (next[i].heading == loose[i].heading) ++same;
    EXPECT_LT(same, next.size());
}

TEST_F(UnitGroupTool, NeighboursKeepFourFifthsOfTheirRadiiApart) {
    tick({"Tank"});
    struct Case {
        float gap;
        bool  fits;
    };
    // Two tanks of radius 3 need 0.8 * (3 + 3) = 4.8 m between their centres. That distance itself
    // still fits, and 4.7 m does not.
    const Case cases[] = {{4.8f, true}, {4.7f, false}};
    for (const Case& c : cases) {
        // Against a unit on the map ...
        const Entity standing = standingUnit("Tank", {100.0f, 100.0f});
        block(1, 1, 8.0f);
        const glm::vec2 at{100.0f + c.gap, 100.0f};
        EXPECT_EQ(game().unitGroupLayout(at, at).front().fits, c.fits) << c.gap;
        // The standing tank is taken away before the pair is laid, so that the result for the pair
        // depends on its two slots alone.
        registry().destroy(standing);
        // ... and against a slot of the same group that fitted before it.
        block(2, 1, c.gap);
        const std::vector<UnitGroupSlot> pair = game().unitGroupLayout({150.0f, 150.0f}, {150.0f, 150.0f});
        ASSERT_EQ(pair.size(), 2u);
        // Slots are tried in order: the first has nothing near it and fits, and the second is then
        // measured against it. When they are too close it is therefore the later one that loses
        // its place.
        EXPECT_TRUE(pair[0].fits);
        EXPECT_EQ(pair[1].fits, c.fits) << c.gap;
    }
    // Slots within 2 m of the map's edge stand nowhere.
    block(1, 1, 8.0f);
    // On a 256 m map the usable range is 2 to 254, so 1.9 is too low on x and 254.5 too high on z.
    EXPECT_FALSE(game().unitGroupLayout({1.9f, 100.0f}, {1.9f, 100.0f}).front().fits);
    EXPECT_FALSE(game().unitGroupLayout({100.0f, 254.5f}, {100.0f, 254.5f}).front().fits);
}

// ---- placing

TEST_F(UnitGroupTool, APlacedBlockBecomesPickedUnitsOfTheOwner) {
    tick({"Tank"});
    block(5, 2, 8.0f);
    st().chosenOwner = 1;
    st().placeTag = "Armour";
    // A single pick of a prop is set up beforehand to show that placing a group drops it in favour
    // of the group selection.
    st().pick = Pick{PickKind::Prop, 3, kNullEntity};
    const glm::vec2 click{128.0f, 128.0f};
    size_t placed = 0;
    // The edit runs as a callback so that the helper can undo and redo it; the count is handed out
    // through the captured variable because the helper itself returns only whether the bytes
    // matched.
    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch.path(), [&] { placed = game().placeUnitGroup(click, click); }));
    EXPECT_EQ(placed, 10u);
    EXPECT_EQ(game().toastText, "Placed 10");
    EXPECT_EQ(game().toastColour, glm::vec3(0.55f, 0.95f, 0.45f));
    EXPECT_FLOAT_EQ(game().toastSeconds, 2.5f);
    EXPECT_EQ(st().pick, Pick{});

    // After Ctrl+Y the units are those of the redone map; place again to look at fresh ones.
    st().groupPicked.clear();
    // This second block is centred well away from the first, so its ten tanks all find room.
    // Together with the ten that came back through redo they make the 20 tanks counted in the
    // saved map.
    EXPECT_EQ(game().placeUnitGroup({60.0f, 60.0f}, {60.0f, 60.0f}), 10u);
    ASSERT_EQ(st().groupPicked.size(), 10u);
    for (const Entity e : st().groupPicked) {
        EXPECT_EQ(registry().get<Owner>(e).seat, 1);
        // The component holds an index into the world's tag names rather than the text, and -1
        // where there is no tag.
        EXPECT_EQ(world().tagNames.at(size_t(registry().get<FromMap>(e).tag)), "Armour");
        EXPECT_FALSE(registry().allOf<Immobile>(e));
    }
    const MapDef saved = game().captureEditorDoc();
    const auto tanks = [](const MapUnit& u) { return u.id == "Tank"; };
    EXPECT_EQ(std::count_if(saved.units.begin(), saved.units.end(), tanks), 20);
}

TEST_F(UnitGroupTool, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        int32_t     owner;
        glm::vec2   click;
        bool        noTypes;
        const char* toast;
    };
    // Three different ways to place nothing: an owner without a start on the map, an empty list of
    // types, and a click 1 m from the corner, inside the 2 m margin where no slot fits.
    const Case cases[] = {
        {"a start the map lacks", 3, {128.0f, 128.0f}, false,
         "That start isn't on the map: add it with the Start tool first"},
        {"no unit types", 0, {128.0f, 128.0f}, true, "Pick a unit type first"},
        {"off the map", 0, {1.0f, 1.0f}, false, "None of them could stand there"},
    };
    for (const Case& c : cases) {
        tick({"Tank"});
        block(1, 1, 8.0f);
        st().chosenOwner = c.owner;
        // Kept as a copy because one case empties the list. It is put back at the end of the pass,
        // since tick looks the types up in it at the start of the next.
        const ToolLists lists = st().toolLists;
        if (c.noTypes) st().toolLists.units.clear();
        const size_t undos = st().undoList.size();
        const size_t units = game().captureEditorDoc().units.size();
        EXPECT_EQ(game().placeUnitGroup(c.click, c.click), 0u) << c.name;
        EXPECT_EQ(game().toastText, c.toast) << c.name;
        // A refusal must not leave an undo step that undoes nothing, nor use up a group number,
        // which would change how the next loose group lies.
        EXPECT_EQ(st().undoList.size(), undos) << c.name;
        EXPECT_EQ(game().captureEditorDoc().units.size(), units) << c.name;
        EXPECT_EQ(st().groupNumber, 1) << c.name;
        st().toolLists = lists;
    }
}

TEST_F(UnitGroupTool, TheHostileSeatPlacesOnAMapOfFewerPlayers) {
    tick({"Tank"});
    block(1, 1, 8.0f);
    // Seat 7 is the hostile one as long as the map has too few players to use it, and it needs no
    // start. Once the player count is 8 the same number is an ordinary player's seat.
    st().chosenOwner = 7;
    EXPECT_TRUE(game().hostileOwnerChosen());
    EXPECT_EQ(game().placeUnitGroup({128.0f, 128.0f}, {128.0f, 128.0f}), 1u);
    EXPECT_EQ(registry().get<Owner>(st().groupPicked.at(0)).seat, 7);
    world().playerCount = 8;
    EXPECT_FALSE(game().hostileOwnerChosen());
}

TEST_F(UnitGroupTool, WithoutAnOwnerTheyBecomePropsAndTypesWithoutAModelAreSkipped) {
    tick({"Tank", "Ghost"});
    // The front row of five becomes tanks and the second row Ghosts. A prop is stored under the
    // name of its model, so the five Ghosts have nothing to be stored as and count as skipped.
    block(5, 2, 8.0f);
    st().chosenOwner = -1;
    world().decorProps.push_back({.id = "Rock", .x = 20.0f, .z = 20.0f});
    const glm::vec2 click{128.0f, 128.0f};
    size_t placed = 0;
    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch.path(), [&] { placed = game().placeUnitGroup(click, click); }));
    EXPECT_EQ(placed, 5u);
    EXPECT_EQ(game().toastText, "Placed 5, 5 skipped (no room there)");
    ASSERT_EQ(world().decorProps.size(), 6u);
    EXPECT_EQ(world().decorProps[0].id, "Rock");
    // Index 0 is the rock that was there before, as new props are appended. The tanks stand at z
    // 132, the front row 4 m ahead of the click.
    for (size_t i = 1; i < 6; ++i) {
        const MapObject& prop = world().decorProps[i];
        EXPECT_EQ(prop.id, "TankModel");
        EXPECT_FLOAT_EQ(prop.z, 132.0f);
        EXPECT_EQ(prop.lift, 0.0f);
        EXPECT_EQ(prop.scale, 1.0f);
        EXPECT_EQ(prop.pitch, 0.0f);
    }
    // The group selection holds entities, whereas these are entries in the prop list, so there is
    // nothing to pick.
    EXPECT_TRUE(st().groupPicked.empty());
}

TEST_F(UnitGroupTool, ShipsInWaterTooShallowForThem) {
    // One vertex 0.3 m under the sea: the cells round it are not water enough for a ship.
    const glm::vec2 puddle{100.0f, 100.0f};
    sink(puddle, 0.5f, -1.5f);
    // A wide pool 0.3 m deep: water for a boat, not for a deep-draught ship.
    const glm::vec2 pool{180.0f, 180.0f};
    sink(pool, 20.0f, -1.5f);
    block(1, 1, 8.0f);
    struct Case {
        const char* type;
        glm::vec2   at;
        bool        ignoreDepth;
        bool        fits;
        bool        immobile;
    };
    // Ignoring the depth lets a hull stand where it otherwise could not, and it is then made
    // immobile. Where the water is enough anyway, as for the boat in the pool, the setting changes
    // nothing and the unit can still move. It does not help a tank into the water.
    const Case cases[] = {
        {"Boat", puddle, false, false, false}, {"Boat", puddle, true, true, true},
        {"Boat", pool, false, true, false},    {"Boat", pool, true, true, false},
        {"Cruiser", pool, false, false, false}, {"Cruiser", pool, true, true, true},
        {"Tank", puddle, true, false, false},
    };
    for (const Case& c : cases) {
        tick({c.type});
        st().ignoreWaterDepth = c.ignoreDepth;
        st().chosenOwner = 0;
        const std::string name = std::string(c.type) + (c.ignoreDepth ? " ignoring depth at " : " at ") +
                                 std::to_string(int(c.at.x));
        EXPECT_EQ(game().unitGroupLayout(c.at, c.at).front().fits, c.fits) << name;
        if (!c.fits) continue;
        ASSERT_EQ(game().placeUnitGroup(c.at, c.at), 1u) << name;
        EXPECT_EQ(registry().allOf<Immobile>(st().groupPicked.at(0)), c.immobile) << name;
        // The later cases use the same two spots, so the unit is removed again; left standing it
        // would block the next one by its radius.
        game().deletePickedUnits();
    }

    // A structure's cell holds no ship, however deep the water.
    tick({"Boat"});
    st().ignoreWaterDepth = true;
    world().navGrid.addOccupancyRect(puddle, {4.0f, 4.0f}, 1);
    EXPECT_FALSE(game().unitGroupLayout(puddle, puddle).front().fits);
    // Takes the occupancy off again with the opposite count, because the prop below is placed on
    // the same spot.
    world().navGrid.addOccupancyRect(puddle, {4.0f, 4.0f}, -1);

    // Without an owner the hull is a prop lifted to sea level.
    st().chosenOwner = -1;
    ASSERT_EQ(game().placeUnitGroup(puddle, puddle), 1u);
    EXPECT_EQ(world().decorProps.back().id, "BoatModel");
    // The ground was sunk to -1.5 and lies 0.3 m under the sea, so the lift carries the hull from
    // the bottom to the surface at -1.2.
    EXPECT_NEAR(world().decorProps.back().lift, 0.3f, 1e-4f);
}

// ---- picking, changing and removing

TEST_F(UnitGroupTool, ClicksTogglesAndBoxesPick) {
    const Entity a = standingUnit("Tank", {100.0f, 100.0f});
    const Entity b = standingUnit("Tank", {120.0f, 100.0f});
    const Entity c = standingUnit("Rifle", {140.0f, 140.0f});
    // It stands inside the first box at (101, 101), yet the selection must not contain it: units
    // without the map component are left out.
    const Entity loose = registry().create();  // a unit not placed from the map
    registry().emplace<Transform>(loose, 101.0f, 0.0f, 101.0f, 0.0f);
    registry().emplace<Unit>(loose, Unit{.def = rules().findUnit("Tank")});

    // A box picks what stands inside it, edges included.
    st().pick = Pick{PickKind::Prop, 0, kNullEntity};
    // The far edge of the box is at x 120, exactly where b stands, which tests that the edges
    // count.
    game().pickUnitsInBox({90.0f, 90.0f}, {120.0f, 110.0f}, false);
    EXPECT_EQ(groupSorted(st().groupPicked), groupSorted({a, b}));
    EXPECT_EQ(st().pick, Pick{});

    // Ctrl+click on a picked unit unpicks it, with or without Shift.
    game().pickUnitsInBox({120.5f, 100.0f}, {121.0f, 100.0f}, true);
    EXPECT_EQ(st().groupPicked, (std::vector<Entity>{a}));
    game().pickUnitsInBox({100.0f, 100.0f}, {100.0f, 100.0f}, false);
    EXPECT_TRUE(st().groupPicked.empty());

    // Ctrl+click picks one alone; Ctrl+Shift adds without unpicking the others.
    game().pickUnitsInBox({120.0f, 103.0f}, {120.0f, 103.0f}, false);
    EXPECT_EQ(st().groupPicked, (std::vector<Entity>{b}));
    game().pickUnitsInBox({90.0f, 90.0f}, {145.0f, 145.0f}, true);
    ASSERT_EQ(st().groupPicked.size(), 3u);
    // Adding keeps what was picked, in its place and without a second entry: b was already there
    // and stays first, and a and c follow it.
    EXPECT_EQ(st().groupPicked.front(), b);
    EXPECT_EQ(groupSorted(st().groupPicked), groupSorted({a, b, c}));
    game().pickUnitsInBox({139.0f, 139.0f}, {139.0f, 139.0f}, true);
    EXPECT_EQ(groupSorted(st().groupPicked), groupSorted({a, b}));

    // Reach: max(1.5, radius) + 0.5, strictly.
    struct Case {
        glm::vec2 at;
        size_t    picked;
    };
    // A rifle's radius is below 1.5, so its reach is 2.0: a click 1.9 m away picks it and one 3 m
    // away doesn't. A tank reaches 3.5, which separates 3.4 from 3.6. The order matters, since a
    // miss empties the selection and a second click on a picked unit would unpick it.
    const Case cases[] = {{{143.0f, 140.0f}, 0}, {{141.9f, 140.0f}, 1}, {{103.4f, 100.0f}, 1}, {{103.6f, 100.0f}, 0}};
    for (const Case& k : cases) {
        game().pickUnitsInBox(k.at, k.at, false);
        EXPECT_EQ(st().groupPicked.size(), k.picked) << k.at.x;
    }
}

TEST_F(UnitGroupTool, RemovingABoxTakesPlacedUnitsAndUnitProps) {
    standingUnit("Tank", {100.0f, 100.0f});
    const Entity outside = standingUnit("Tank", {200.0f, 200.0f});
    // Props count as units when their id is the model of a unit type, whatever the letter case, so
    // tankmodel goes. Rock and Tree lie in the box too but belong to no type, and BoatModel lies
    // outside it.
    world().decorProps = {{.id = "Rock", .x = 105.0f, .z = 105.0f},
                          {.id = "tankmodel", .x = 110.0f, .z = 110.0f},
                          {.id = "BoatModel", .x = 210.0f, .z = 210.0f},
                          {.id = "Tree", .x = 111.0f, .z = 111.0f}};
    st().groupPicked = {outside};

    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch.path(),
                                        [&] { game().removeUnitsInBox({90.0f, 90.0f}, {120.0f, 120.0f}); }));
    EXPECT_EQ(game().toastText, "Removed 2");
    // After Ctrl+Y: the rest stays, in its order.
    std::vector<std::string> ids;
    for (const MapObject& prop : world().decorProps) ids.push_back(prop.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Rock", "BoatModel", "Tree"}));
    EXPECT_EQ(game().captureEditorDoc().units.size(), 1u);

    const size_t undos = st().undoList.size();
    // An empty box gives a message but no undo step.
    game().removeUnitsInBox({0.0f, 0.0f}, {50.0f, 50.0f});
    EXPECT_EQ(game().toastText, "No placed units there");
    EXPECT_EQ(st().undoList.size(), undos);

    // The picked units that went are let go.
    const Entity picked = standingUnit("Rifle", {30.0f, 30.0f});
    st().groupPicked = {picked};
    game().removeUnitsInBox({0.0f, 0.0f}, {50.0f, 50.0f});
    EXPECT_TRUE(st().groupPicked.empty());
}

TEST_F(UnitGroupTool, ChangingPickedUnitsLeavesAnOwnerOfNoSeat) {
    world().playerCount = 4;
    const Entity a = standingUnit("Tank", {100.0f, 100.0f}, 2);
    const Entity b = world().spawnMapObjects({.player = 1, .id = "Rifle", .x = 120.0f, .z = 120.0f});
    // Both units start out free to move, so finding the component on them later shows that the
    // change added it.
    registry().remove<Immobile>(a);
    st().groupPicked = {a, b};

    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch.path(),
                                        [&] { game().changePickedUnits(8, 1, std::string("Reserve"), 1.25f); }));
    // Ctrl+Y gave a fresh world: pick its units again.
    game().pickUnitsInBox({0.0f, 0.0f}, {256.0f, 256.0f}, false);
    ASSERT_EQ(st().groupPicked.size(), 2u);
    std::vector<int32_t> seats;
    for (const Entity e : st().groupPicked) {
        seats.push_back(registry().get<Owner>(e).seat);
        EXPECT_FLOAT_EQ(registry().get<Transform>(e).yaw, 1.25f);
        ASSERT_TRUE(registry().allOf<Immobile>(e));
        // The immobile component keeps a yaw of its own, which must follow the transform's, or the
        // two would disagree about where the unit faces.
        EXPECT_FLOAT_EQ(registry().get<Immobile>(e).yaw, 1.25f);
        EXPECT_EQ(world().tagNames.at(size_t(registry().get<FromMap>(e).tag)), "Reserve");
    }
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<int32_t>{1, 2}));

    // A seat of the map is taken; an empty tag takes the tag off; immobile 0 lets them move.
    const size_t tags = world().tagNames.size();
    // Seat 3 is the last of the four, so it is accepted. A missing yaw leaves the 1.25 from
    // before, whereas an empty string is a value and clears the tag; the list of names keeps its
    // length.
    game().changePickedUnits(3, 0, std::string(), std::nullopt);
    for (const Entity e : st().groupPicked) {
        EXPECT_EQ(registry().get<Owner>(e).seat, 3);
        EXPECT_EQ(registry().get<FromMap>(e).tag, -1);
        EXPECT_FALSE(registry().allOf<Immobile>(e));
        EXPECT_FLOAT_EQ(registry().get<Transform>(e).yaw, 1.25f);
        if (const PrevTransform* prev = registry().tryGet<PrevTransform>(e)) {
            EXPECT_FLOAT_EQ(prev->yaw, 1.25f);
        }
    }
    EXPECT_EQ(world().tagNames.size(), tags);

    // Nothing picked that still stands: no snapshot.
    for (const Entity e : st().groupPicked) registry().destroy(e);
    // Entities that no longer exist are dropped from the selection before anything is recorded, so
    // the call adds no undo step and leaves the selection empty.
    const size_t undos = st().undoList.size();
    game().changePickedUnits(1, 1, std::nullopt, 0.5f);
    EXPECT_EQ(st().undoList.size(), undos);
    EXPECT_TRUE(st().groupPicked.empty());
}

TEST_F(UnitGroupTool, AHostileLineGivenASeatIsSavedWithThatSeat) {
    world().playerCount = 4;
    // Player -1 is what the map line said, and it is saved unchanged until the owner is edited.
    // After that the new seat has to win over the value the unit was spawned with.
    const Entity e = world().spawnMapObjects({.player = -1, .id = "Tank", .x = 100.0f, .z = 100.0f, .immobile = true});
    ASSERT_EQ(game().captureEditorDoc().units.at(0).player, -1);
    st().groupPicked = {e};
    game().changePickedUnits(2, -1, std::nullopt, std::nullopt);
    EXPECT_EQ(game().captureEditorDoc().units.at(0).player, 2);
}

TEST_F(UnitGroupTool, DeletingThePickedUnits) {
    const Entity a = standingUnit("Tank", {100.0f, 100.0f});
    const Entity b = standingUnit("Tank", {120.0f, 100.0f});
    standingUnit("Tank", {140.0f, 100.0f});
    st().groupPicked = {a, b};
    st().pick = Pick{PickKind::Prop, 0, kNullEntity};
    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch.path(), [&] { game().deletePickedUnits(); }));
    EXPECT_EQ(game().toastText, "Removed 2");
    EXPECT_EQ(game().captureEditorDoc().units.size(), 1u);
    EXPECT_TRUE(st().groupPicked.empty());

    const size_t undos = st().undoList.size();
    // Cleared first, so that an empty text afterwards shows that this call wrote no message of its
    // own.
    game().toastText.clear();
    // The handle is from before the deletion and its undo and redo, so it names no living unit;
    // deleting it must be a quiet no-op.
    st().groupPicked = {a};  // gone since
    game().deletePickedUnits();
    EXPECT_EQ(st().undoList.size(), undos);
    EXPECT_TRUE(game().toastText.empty());
}

}  // namespace
}  // namespace bkn
