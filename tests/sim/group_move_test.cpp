/*
 * Exercises group orders from the layout of formation slots to the paths that units receive. Most
 * tests build a small navigation grid, put units into a GroupWorld, call issueGroupMove and read
 * the components it leaves: MoveOrder with goal, formation id and group speed, FaceOnArrival with
 * the final heading, and Path with the waypoints. The others call the slot layout,
 * followSharedRoute or inImpassableWater directly. The search counter and the spent budget live in
 * the grid, so tests compare the counter before and after an order and set the budget before
 * issuing it.
 */
#include "sim/group_move.h"

#include "data/unit_def.h"
#include "terrain/nav_grid.h"
#include "terrain/nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::flatTerrain;
using test::gridFromPicture;
using test::openPicture;
using test::setGround;
using test::setWater;

// A registry of units over one navigation grid; definitions keep their addresses.
struct GroupWorld {
    Registry            registry;
    NavGrid             navGrid;
    // Units hold pointers to these definitions. A deque keeps its elements in place when it grows
    // at the end; a vector could move them and leave the pointers dangling.
    std::deque<UnitDef> defs;

    explicit GroupWorld(NavGrid grid) : navGrid(std::move(grid)) {}

    UnitDef& def(float maxSpeed = 8.0f) {
        UnitDef& d = defs.emplace_back();
        d.MaxSpeed = maxSpeed;
        return d;
    }
    // Stores the address of d, so d should come from def() or outlive the registry's use of it.
    // The second component of a glm::vec2 position is z, not height.
    Entity unit(const UnitDef& d, glm::vec2 at) {
        const Entity e = registry.create();
        registry.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        registry.emplace<Unit>(e, Unit{.def = &d});
        return e;
    }
    // Requires that the unit already has a MoveOrder; tests call it only after an order has been
    // accepted.
    glm::vec2 goalOf(Entity e) { return registry.get<MoveOrder>(e).goal; }
};

NavGrid groupOpenGrid(int32_t cells = 64) { return gridFromPicture(openPicture(cells, cells)); }

// Row z 48..50 m walled from the left edge to x 72 m; the way round is on the right.
NavGrid groupWallGrid() {
    // Cells are 2 m wide: row 24 covers z 48 to 50, and columns 0 to 35 end at x 72. The map is 96
    // m across, so the gap lies between x 72 and the right edge.
    std::vector<std::string> picture = openPicture(48, 48);
    for (int32_t c = 0; c <= 35; ++c) picture[24][c] = '#';
    return gridFromPicture(picture);
}

// Every leg from the unit's position is a clear line in the path's class.
void expectWalkable(const GroupWorld& w, Entity e, const Path& path) {
    // The first leg starts at the unit's present position, so the check only makes sense before
    // the unit is moved.
    const Transform& t = w.registry.get<Transform>(e);
    glm::vec2        p(t.x, t.z);
    for (const glm::vec2 q : path.points) {
        EXPECT_TRUE(w.navGrid.straightLineClear(p, q, path.moveClass)) << p.x << "," << p.y << " -> " << q.x << "," << q.y;
        p = q;
    }
}

void expectNear(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// ---------------------------------------------------------------------------
// Formation slots

TEST(GroupMoveSlots, EveryKindLaysOutCentredRows) {
    // Spacing 2 and row gap 3 throughout.
    struct Case {
        // The input is the kind and the count; the remaining fields are the layout expected for
        // them, front row first.
        FormationKind        kind;
        int32_t              count;
        std::vector<int32_t> rowSizes;
        float                across;
        float                gap;
    };
    // Block takes the square root of the count rounded up as its row length: 10 gives 4, then 4,
    // 4, 2. Line holds 16 in one row and then splits evenly, so 17 becomes 9 and 8, and 33 becomes
    // three rows of 11. Column stays in single file up to 8 and goes two wide at 9. Wedge rows
    // grow by one until the units run out. Spacing is scaled by kind, for example Spread by 2.6
    // both ways: 2 * 2.6 = 5.2 and 3 * 2.6 = 7.8.
    const Case cases[] = {
        {FormationKind::Block, 6, {3, 3}, 2.0f, 3.0f},
        {FormationKind::Block, 10, {4, 4, 2}, 2.0f, 3.0f},
        {FormationKind::Line, 12, {12}, 2.5f, 3.0f},
        {FormationKind::Line, 16, {16}, 2.5f, 3.0f},
        {FormationKind::Line, 17, {9, 8}, 2.5f, 3.0f},
        {FormationKind::Line, 33, {11, 11, 11}, 2.5f, 3.0f},
        {FormationKind::Line, 1, {1}, 2.5f, 3.0f},
        {FormationKind::Column, 8, {1, 1, 1, 1, 1, 1, 1, 1}, 2.0f, 3.0f},
        {FormationKind::Column, 9, {2, 2, 2, 2, 1}, 2.0f, 3.0f},
        {FormationKind::Wedge, 5, {1, 2, 2}, 3.0f, 2.55f},
        {FormationKind::Wedge, 7, {1, 2, 3, 1}, 3.0f, 2.55f},
        {FormationKind::Spread, 5, {3, 2}, 5.2f, 7.8f},
        {FormationKind::Block, 0, {}, 2.0f, 3.0f},
    };
    for (const Case& c : cases) {
        const std::string   what = "kind " + std::to_string(int(c.kind)) + " count " + std::to_string(c.count);
        const FormationRows rows = formationSlots(c.kind, c.count, 2.0f, 3.0f);
        // Stops the test before the loop could index rowSizes beyond its end.
        ASSERT_EQ(rows.size(), c.rowSizes.size()) << what;
        for (size_t r = 0; r < rows.size(); ++r) {
            const int32_t m = c.rowSizes[r];
            ASSERT_EQ(rows[r].size(), size_t(m)) << what << " row " << r;
            for (int32_t i = 0; i < m; ++i) {
                // A row is centred on its own size, so a short last row sits in the middle. For 4
                // units 2 m apart the offsets are -3, -1, 1 and 3; for 2 units they are -1 and 1.
                EXPECT_NEAR(rows[r][size_t(i)].x, (float(i) - float(m - 1) / 2.0f) * c.across, 1e-4f) << what;
                // The second coordinate is the distance behind the front row, growing toward the
                // rear.
                EXPECT_NEAR(rows[r][size_t(i)].y, float(r) * c.gap, 1e-4f) << what;
            }
        }
    }
}

TEST(GroupMoveSlots, RowsAreAppended) {
    FormationRows rows(1, std::vector<glm::vec2>{{9.0f, 9.0f}});
    // Five units at two per row add rows of 2, 2 and 1. The row already present is kept, and the
    // depth of the new ones counts from 0 regardless of it, so the last lies at 2 * 4 = 8.
    layOutFormationRows(rows, 5, 2, 1.0f, 4.0f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], glm::vec2(9.0f, 9.0f));
    EXPECT_EQ(rows[1], (std::vector<glm::vec2>{{-0.5f, 0.0f}, {0.5f, 0.0f}}));
    EXPECT_EQ(rows[3], (std::vector<glm::vec2>{{0.0f, 8.0f}}));
}

// ---------------------------------------------------------------------------
// Slot assignment and facing

TEST(GroupMove, FrontRowFilledFirstLeftToRight) {
    // Four helicopters (slot = goal) in a Wedge of rows 1, 2, 1, laid out in the
    // frame of the move: (ahead, to the right) about a centroid at (64, 64).
    struct Case {
        glm::vec2 d;
    };
    const Case cases[] = {{{0.0f, 1.0f}}, {{1.0f, 0.0f}}, {{0.0f, -1.0f}}, {{-0.6f, 0.8f}}};
    // Both columns add up to 0, which puts the centroid exactly at (64, 64) and makes the
    // direction to the target equal to d. D is furthest ahead and takes the point, A is furthest
    // back and takes the last row. B is ahead of C, but within their row the order runs from left
    // to right, so C goes left.
    const glm::vec2 local[4] = {{-3.75f, 0.0f}, {1.25f, 6.0f}, {0.25f, -6.0f}, {2.25f, 0.0f}};  // A, B, C, D
    // s = 5.3, g = 5.5: the point D, then C left and B right, then A.
    const glm::vec2 slot[4] = {{0.0f, 9.35f}, {3.975f, 4.675f}, {-3.975f, 4.675f}, {0.0f, 0.0f}};
    // The four directions, one of them oblique, show that the assignment depends on the frame of
    // the move and not on the map axes.
    for (const Case& c : cases) {
        GroupWorld      w(groupOpenGrid());
        UnitDef&        heli = w.def();
        heli.Air             = true;
        // For a move toward +z, d is (0, 1) and right is (1, 0), so +x lies to the right. The slot
        // positions below rely on this orientation.
        const glm::vec2 right(c.d.y, -c.d.x), centre(64.0f, 64.0f);
        std::vector<Entity> units;
        for (const glm::vec2 l : local) units.push_back(w.unit(heli, centre + l.x * c.d + l.y * right));
        const glm::vec2 target = centre + 40.0f * c.d;
        issueGroupMove(w.registry, w.navGrid, units, target, false, FormationKind::Wedge);

        // Headings are measured from +z toward +x, hence x is the first argument.
        const float facing = std::atan2(c.d.x, c.d.y);
        for (size_t i = 0; i < 4; ++i) {
            const std::string what = "d " + std::to_string(c.d.x) + "," + std::to_string(c.d.y) + " unit " +
                                     std::to_string(i);
            // Slots hold (to the right, behind the front), so the depth is subtracted along d. The
            // front row's centre is the target itself.
            expectNear(w.goalOf(units[i]), target + slot[i].x * right - slot[i].y * c.d, what);
            ASSERT_TRUE(w.registry.allOf<FaceOnArrival>(units[i])) << what;
            const float h = w.registry.get<FaceOnArrival>(units[i]).heading;
            // Sine and cosine are compared instead of the angles because pi and -pi are the same
            // heading. The sine alone would also accept the opposite direction.
            EXPECT_NEAR(std::sin(h - facing), 0.0f, 1e-4f) << what;
            EXPECT_NEAR(std::cos(h - facing), 1.0f, 1e-4f) << what;
            // Helicopters fly straight to the goal, so they get an order but no path.
            EXPECT_FALSE(w.registry.allOf<Path>(units[i])) << what;
        }
    }
}

TEST(GroupMove, TargetWithinOneMetreFacesPlusZ) {
    // Two helicopters in Line about (52, 50): slots 6.625 m apart across the facing.
    struct Case {
        glm::vec2 target;
        float     facing;
        glm::vec2 leftGoal;  // the unit at x 50
    };
    // The slots lie half of 6.625 m, that is 3.3125 m, to either side of the target: 52.5 - 3.3125
    // = 49.1875. In the last row the move turns the line along z, so the left slot is at 50 -
    // 3.3125 = 46.6875.
    const Case cases[] = {
        {{52.5f, 50.5f}, 0.0f, {49.1875f, 50.5f}},
        {{52.0f, 50.0f}, 0.0f, {48.6875f, 50.0f}},
        {{52.0f, 51.0f}, 0.0f, {48.6875f, 51.0f}},  // exactly 1 m
        {{50.5f, 50.0f}, -1.5707964f, {50.5f, 46.6875f}},  // 1.5 m toward -x: right is +z
    };
    for (const Case& c : cases) {
        GroupWorld   w(groupOpenGrid());
        UnitDef&     heli = w.def();
        heli.Air          = true;
        // The centroid of the two is (52, 50), the point from which the distance to the target is
        // measured.
        const Entity a    = w.unit(heli, {50.0f, 50.0f});
        const Entity b    = w.unit(heli, {54.0f, 50.0f});
        const Entity units[] = {a, b};
        issueGroupMove(w.registry, w.navGrid, units, c.target, false, FormationKind::Line);
        const std::string what = "target " + std::to_string(c.target.x) + "," + std::to_string(c.target.y);
        EXPECT_NEAR(w.registry.get<FaceOnArrival>(a).heading, c.facing, 1e-5f) << what;
        expectNear(w.goalOf(a), c.leftGoal, what);
        // The goals mirror each other about the target, so the right one is twice the target minus
        // the left one.
        expectNear(w.goalOf(b), 2.0f * c.target - c.leftGoal, what);
    }
}

// ---------------------------------------------------------------------------
// Formation keeping

TEST(GroupMove, WhoKeepsTheFormation) {
    // The values index defs below, whose entries must stay in this order.
    enum Def { Tank, SlowTank, Heli, JetPlane };
    struct Case {
        std::vector<Def>  units;
        FormationKind     kind;
        bool              attackMove;
        // Membership and facing are separate results: a unit may turn to the group's heading
        // without belonging to a formation.
        std::vector<bool> member;
        std::vector<bool> faces;
        float             groupSpeed;
    };
    // The speed of a formation is that of its slowest member: 5 for tanks of 8 and 5. A single
    // unit and a Block keep no formation. In the Column the helicopter gets a heading but is no
    // member, so its speed of 20 plays no part. In the Wedge the jet gets neither, and the two
    // helicopters form up at 20.
    const Case cases[] = {
        {{Tank}, FormationKind::Line, false, {false}, {false}, 0.0f},
        {{Tank, SlowTank}, FormationKind::Line, true, {true, true}, {true, true}, 5.0f},
        {{Tank, SlowTank, Tank}, FormationKind::Block, false, {false, false, false}, {false, false, false}, 0.0f},
        {{Tank, SlowTank, Heli}, FormationKind::Column, true, {true, true, false}, {true, true, true}, 5.0f},
        {{Heli, JetPlane, Heli}, FormationKind::Wedge, false, {true, false, true}, {true, false, true}, 20.0f},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        GroupWorld  w(groupOpenGrid());
        UnitDef*    defs[4] = {&w.def(8.0f), &w.def(5.0f), &w.def(20.0f), &w.def(60.0f)};
        defs[Heli]->Air     = true;
        defs[JetPlane]->Air = defs[JetPlane]->Jet = true;
        std::vector<Entity> units;
        for (size_t i = 0; i < c.units.size(); ++i) {
            const Entity e = w.unit(*defs[c.units[i]], {40.0f + 6.0f * float(i), 40.0f});
            // Leftovers of an earlier order: the group move must remove the attack order, drop or
            // replace the heading, and reset the progress fields and formation id.
            w.registry.emplace<AttackOrder>(e, AttackOrder{e});
            w.registry.emplace<FaceOnArrival>(e, FaceOnArrival{2.0f});
            w.registry.emplace<MoveOrder>(e, MoveOrder{.bestRemaining = 3.0f, .stuckTicks = 7, .formationId = 9});
            units.push_back(e);
        }
        issueGroupMove(w.registry, w.navGrid, units, {60.0f, 90.0f}, c.attackMove, c.kind);

        uint32_t sharedId = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            const std::string what = "case " + std::to_string(k) + " unit " + std::to_string(i);
            const MoveOrder&  mo   = w.registry.get<MoveOrder>(units[i]);
            EXPECT_EQ(mo.attackMove, c.attackMove ? 1 : 0) << what;
            // Progress starts from a huge value, so the first real distance to the goal counts as
            // an improvement.
            EXPECT_EQ(mo.bestRemaining, 1e30f) << what;
            EXPECT_EQ(mo.stuckTicks, 0) << what;
            // The old attack target goes even when the new order is an attack move.
            EXPECT_FALSE(w.registry.allOf<AttackOrder>(units[i])) << what;
            EXPECT_EQ(w.registry.allOf<FaceOnArrival>(units[i]), c.faces[i]) << what;
            // Id 0 means no formation. The first member's id is remembered in sharedId and later
            // members must match it.
            if (c.member[i]) {
                EXPECT_NE(mo.formationId, 0u) << what;
                if (sharedId != 0) {
                    EXPECT_EQ(mo.formationId, sharedId) << what;
                }
                sharedId = mo.formationId;
                EXPECT_EQ(mo.groupSpeed, c.groupSpeed) << what;
            } else {
                // The unit came in with id 9, so 0 shows that an outdated membership was cleared.
                EXPECT_EQ(mo.formationId, 0u) << what;
                EXPECT_EQ(mo.groupSpeed, 0.0f) << what;
            }
        }
    }
}

TEST(GroupMove, FormationIdDependsOnTargetAtAnEighthAndMembers) {
    GroupWorld   w(groupOpenGrid());
    UnitDef&     tank  = w.def();
    const Entity a     = w.unit(tank, {40.0f, 40.0f});
    const Entity b     = w.unit(tank, {46.0f, 40.0f});
    const Entity c     = w.unit(tank, {52.0f, 40.0f});
    // The literal id below is computed from these entity values, so a and b must remain the first
    // two entities created.
    ASSERT_EQ(entityBits(a), 0u);
    ASSERT_EQ(entityBits(b), 1u);
    // Each call issues a new order that replaces the one before, and the id is read from the first
    // listed unit. Line is used because it keeps a formation.
    const auto idOf = [&](std::vector<Entity> units, glm::vec2 target) {
        issueGroupMove(w.registry, w.navGrid, units, target, false, FormationKind::Line);
        return w.registry.get<MoveOrder>(units[0]).formationId;
    };

    // 80.5 and 161.5 eighths round away from zero to 81 and 162; members a, b hash to 33.
    const glm::vec2 target(10.0625f, 20.1875f);
    const uint32_t  first = idOf({a, b}, target);
    EXPECT_EQ(first, 266969070u);

    // The same order later, from other positions: the same id.
    w.registry.get<Transform>(a).x = 30.0f;
    w.registry.get<Transform>(b).z = 70.0f;
    EXPECT_EQ(idOf({a, b}, target), first);
    EXPECT_EQ(idOf({a, b}, target + glm::vec2(0.03f, 0.05f)), first);   // the same eighth
    // 10.0615 * 8 = 80.492, which falls below the half and rounds down.
    EXPECT_NE(idOf({a, b}, target - glm::vec2(0.001f, 0.0f)), first);  // 80.49 rounds to 80
    // The order of the list counts too, so callers that want a stable id must pass the members in
    // a stable order.
    EXPECT_NE(idOf({b, a}, target), first);
    EXPECT_NE(idOf({a, b, c}, target), first);
}

// ---------------------------------------------------------------------------
// Shared route and the search budget

TEST(GroupMove, LargeGroundGroupsShareOneRoute) {
    enum Def { Tank, Rifle, Amphibian, Heli };
    struct Case {
        std::vector<Def> units;
        FormationKind    kind;
        bool             class4;
        // The number of searches the whole order may start, not the number per unit.
        uint64_t         searches;
    };
    const std::vector<Def> seven(7, Tank), eight(8, Tank);
    // Eight ground units are enough to share a route; seven search one by one. The helicopter does
    // not count toward the eight, so the last row still needs 7 searches. Riflemen share as well
    // until class 4 is enabled, after which the same eight make 8 searches.
    const Case             cases[] = {
        {seven, FormationKind::Block, false, 7},
        {eight, FormationKind::Block, false, 1},
        {eight, FormationKind::Line, false, 1},
        {std::vector<Def>(8, Rifle), FormationKind::Block, false, 1},
        {std::vector<Def>(8, Rifle), FormationKind::Block, true, 8},
        {std::vector<Def>(8, Amphibian), FormationKind::Column, false, 1},
        {{Tank, Tank, Tank, Tank, Tank, Tank, Tank, Heli}, FormationKind::Block, false, 7},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        GroupWorld  w(groupWallGrid());
        if (c.class4) {
            // Setting dynamic blocks is what enables class 4. The mask has one byte per cell of
            // the 48 by 48 grid.
            std::vector<uint8_t> mask(size_t(48 * 48), 0);
            mask[0] = 1;  // a corner of the edge ring: blocked anyway
            w.navGrid.setDynamicBlocks(mask);
            // If the class were not enabled, this row would merely repeat the one before it.
            ASSERT_TRUE(w.navGrid.class4Enabled);
        }
        UnitDef* defs[4] = {&w.def(), &w.def(), &w.def(), &w.def()};
        defs[Rifle]->Infantry = true;
        defs[Rifle]->Radius   = 0.5f;
        defs[Amphibian]->Swims = true;
        defs[Heli]->Air        = true;
        std::vector<Entity> units;
        for (size_t i = 0; i < c.units.size(); ++i)
            units.push_back(w.unit(*defs[c.units[i]], {20.0f + 6.0f * float(i % 4), 20.0f + 6.0f * float(i / 4)}));

        // The counter runs on over the grid's lifetime, so only the difference belongs to this
        // order.
        const uint64_t before = w.navGrid.pathSearches;
        // The units start at z 20 to 26 and the target lies at z 75, so the wall at z 48 to 50
        // separates them.
        issueGroupMove(w.registry, w.navGrid, units, {30.0f, 75.0f}, false, c.kind);
        EXPECT_EQ(w.navGrid.pathSearches - before, c.searches) << "case " << k;

        for (size_t i = 0; i < units.size(); ++i) {
            const std::string what = "case " + std::to_string(k) + " unit " + std::to_string(i);
            // Helicopters have no path to examine.
            if (c.units[i] == Heli) continue;
            // Units that follow a shared route still get a path of their own, ending at their own
            // slot.
            const Path* path = w.registry.tryGet<Path>(units[i]);
            ASSERT_NE(path, nullptr) << what;
            EXPECT_EQ(path->goal, w.goalOf(units[i])) << what;
            ASSERT_FALSE(path->points.empty()) << what;
            // A path that stops short says so; a whole one goes round the wall's end.
            EXPECT_EQ(path->points.back() == path->goal, path->partial == 0) << what;
            bool beyondWall = false;
            // The wall ends at x 72, so a complete path needs at least one waypoint beyond it.
            for (const glm::vec2 p : path->points) beyondWall |= p.x > 72.0f;
            if (path->partial == 0) {
                EXPECT_TRUE(beyondWall) << what;
            }
            expectWalkable(w, units[i], *path);
        }
    }
}

TEST(GroupMove, SpentBudgetLeavesTheOrderWithoutPath) {
    struct Case {
        // Nodes already expanded before the order is issued.
        int32_t expanded;
        int32_t count;
        bool    path;
    };
    // The budget counts as spent once the expanded nodes reach it, and going beyond changes
    // nothing. One node below it, the three units on this open map still get their paths. With 8
    // units the shared route takes the place of individual searches.
    const Case cases[] = {
        {kSearchBudget, 3, false},
        {kSearchBudget + 5, 3, false},
        {kSearchBudget - 1, 3, true},
        {kSearchBudget, 8, true},  // paths come from the shared route, which is searched regardless
    };
    for (const Case& c : cases) {
        GroupWorld          w(groupOpenGrid());
        UnitDef&            tank = w.def();
        std::vector<Entity> units;
        for (int32_t i = 0; i < c.count; ++i) {
            const Entity e = w.unit(tank, {20.0f + 6.0f * float(i % 4), 20.0f + 6.0f * float(i / 4)});
            // An outdated path to (1, 1). Without budget it must be removed, or the unit would go
            // on toward the old goal while holding a new order.
            w.registry.emplace<Path>(e, Path{.points = {{1.0f, 1.0f}}, .goal = {1.0f, 1.0f}});
            units.push_back(e);
        }
        w.navGrid.expandedNodes = c.expanded;
        issueGroupMove(w.registry, w.navGrid, units, {60.0f, 90.0f}, false, FormationKind::Block);
        for (const Entity e : units) {
            const std::string what = "expanded " + std::to_string(c.expanded) + " count " + std::to_string(c.count);
            EXPECT_TRUE(w.registry.allOf<MoveOrder>(e)) << what;
            ASSERT_EQ(w.registry.allOf<Path>(e), c.path) << what;
            if (c.path) {
                // Tells a new path from the outdated one, whose goal was (1, 1).
                EXPECT_EQ(w.registry.get<Path>(e).goal, w.goalOf(e)) << what;
            }
        }
    }
}

TEST(GroupMove, FollowingTheSharedRoute) {
    // Cells 12..13 x 19..20 blocked: x 24..28, z 38..42.
    std::vector<std::string> picture = openPicture(32, 32);
    for (int32_t r = 19; r <= 20; ++r)
        for (int32_t c = 12; c <= 13; ++c) picture[r][c] = '#';
    struct Case {
        const char*            name;
        glm::vec2              from;
        std::vector<glm::vec2> route;
        glm::vec2              offset;
        // Route points before this index are shifted by the offset; from it onward they are used
        // as they are.
        size_t                 limit;
        glm::vec2              goal;
        bool                   budgetSpent;
        bool                   hasPath;
        std::vector<glm::vec2> points;  // empty: not compared
        uint8_t                partial;
        uint64_t               searches;
        bool                   legsClear = true;
    };
    // The offset is dropped for a point it would push into the block: (22, 40) + (4, 0) = (26, 40)
    // is blocked, so the raw point is used. The last route point gives way to the unit's own goal
    // when that is in sight. When the line breaks later, the path ends at the last point reached
    // and is partial. If not even the first point can be reached, the unit searches for itself,
    // provided there is budget. An empty route yields the unit's own position, marked partial.
    const Case cases[] = {
        {"offset points", {20, 20}, {{20, 30}, {40, 30}}, {4, 0}, 6, {44, 30}, false, true, {{24, 30}, {44, 30}}, 0, 0},
        {"offset blocked", {20, 20}, {{22, 40}, {22, 56}}, {4, 0}, 6, {26, 56}, false, true, {{22, 40}, {26, 56}}, 0, 0},
        {"raw from the limit", {20, 20}, {{20, 30}, {40, 30}, {40, 50}}, {0, 4}, 1, {40, 54}, false, true,
         {{20, 34}, {40, 30}, {40, 54}}, 0, 0},
        {"goal out of sight", {20, 20}, {{20, 30}, {40, 30}}, {0, 0}, 6, {26, 40}, false, true, {{20, 30}, {40, 30}}, 1, 0},
        {"broken midway", {20, 20}, {{20, 34}, {34, 44}, {40, 50}}, {0, 0}, 6, {40, 54}, false, true, {{20, 34}}, 1, 0},
        {"nothing in sight", {26, 30}, {{26, 50}, {26, 56}}, {0, 0}, 6, {26, 56}, false, true, {}, 0, 1},
        {"nothing in sight, no budget", {26, 30}, {{26, 50}, {26, 56}}, {0, 0}, 6, {26, 56}, true, false, {}, 0, 0},
        {"empty route", {20, 20}, {}, {0, 0}, 6, {40, 40}, false, true, {{20, 20}}, 1, 0},
        // Past the limit, a unit standing on the route takes its next leg on trust.
        {"on the route past the limit", {20, 20}, {{26, 30}, {26, 50}, {26, 56}}, {0, 0}, 0, {26, 56}, false, true,
         {{26, 30}, {26, 50}, {26, 56}}, 0, 0, false},
        {"on the route at the limit", {20, 20}, {{26, 30}, {26, 50}, {26, 56}}, {0, 0}, 1, {26, 56}, false, true,
         {{26, 30}}, 1, 0},
    };
    for (const Case& c : cases) {
        GroupWorld   w(gridFromPicture(picture));
        UnitDef&     tank = w.def();
        const Entity e    = w.unit(tank, c.from);
        // Leftover progress: next and age must return to 0, or the unit would start in the middle
        // of the new path.
        w.registry.emplace<Path>(e, Path{.points = {{1.0f, 1.0f}}, .next = 3, .age = 9});
        // Makes the budget count as spent, so a unit that sees no part of the route can't search
        // and ends up without a path.
        if (c.budgetSpent) w.navGrid.expandedNodes = kSearchBudget;
        const uint64_t before = w.navGrid.pathSearches;
        followSharedRoute(w.registry, w.navGrid, e, c.route, c.goal, c.offset, c.limit);
        EXPECT_EQ(w.navGrid.pathSearches - before, c.searches) << c.name;
        ASSERT_EQ(w.registry.allOf<Path>(e), c.hasPath) << c.name;
        if (!c.hasPath) continue;
        const Path& path = w.registry.get<Path>(e);
        EXPECT_EQ(path.goal, c.goal) << c.name;
        EXPECT_EQ(path.next, 0u) << c.name;
        EXPECT_EQ(path.age, 0) << c.name;
        EXPECT_EQ(path.moveClass, MoveGround) << c.name;
        EXPECT_EQ(path.partial, c.partial) << c.name;
        // An individual search picks its own waypoints, so for that case only the flags, the goal
        // and the clear legs are checked.
        if (!c.points.empty()) {
            EXPECT_EQ(path.points, c.points) << c.name;
        }
        // The trusted leg from (26, 30) to (26, 50) runs through the block at z 38 to 42, so this
        // check would fail there.
        if (c.legsClear) expectWalkable(w, e, path);
    }
}

// ---------------------------------------------------------------------------
// Goals by class and the amphibious choice of route

// A lake of water at 0 over ground lowered to `floor` on the vertex rectangle.
void groupLake(Terrain& t, int32_t c0, int32_t r0, int32_t c1, int32_t r1, float floor) {
    setGround(t, c0, r0, c1, r1, floor);
    // The water reaches one vertex further than the lowered ground on each side, so it also covers
    // the slope up to the bank.
    setWater(t, c0 - 1, r0 - 1, c1 + 1, r1 + 1, 0.0f);
}

TEST(GroupMove, GoalsByMovementClass) {
    // A lake over x 40..88, z 40..88 with a deep middle over x 52..76.
    Terrain t = flatTerrain(64, 64);
    groupLake(t, 20, 20, 44, 44, -2.0f);
    // Deepens the middle of the lake to 6 m. It must follow groupLake, which sets the whole
    // rectangle to 2 m.
    setGround(t, 26, 26, 38, 38, -6.0f);
    NavGrid grid;
    grid.build(t, {});

    enum Kind { Heli, Ship, DeepShip, Amphibian, Tank, Rifle };
    struct Case {
        Kind      kind;
        glm::vec2 from;
        glm::vec2 target;
        bool      goalIsTarget;
        float     within;  // metres from the target
    };
    // The lake's middle is 24 m from its banks, so a tank or rifleman sent there stops at the
    // shore, within 30 m. A ship sent to x 20 can get to about x 40, some 20 m short. The
    // deep-water ship is held to the middle from x 52, about 32 m short.
    const Case cases[] = {
        {Heli, {20, 20}, {64, 64}, true, 0.0f},      {Ship, {60, 60}, {64, 64}, true, 0.0f},
        {Amphibian, {20, 20}, {64, 64}, true, 0.0f}, {Tank, {20, 20}, {64, 64}, false, 30.0f},
        {Rifle, {20, 20}, {64, 64}, false, 30.0f},   {Ship, {60, 60}, {20, 64}, false, 24.0f},
        {DeepShip, {64, 64}, {20, 64}, false, 36.0f},
    };
    for (const Case& c : cases) {
        // The grid is copied, so each case starts with the same counters and budget.
        GroupWorld w(grid);
        UnitDef&   def = w.def();
        def.Air        = c.kind == Heli;
        def.Naval      = c.kind == Ship || c.kind == DeepShip;
        def.deepWater  = c.kind == DeepShip;
        def.Swims      = c.kind == Amphibian;
        def.Infantry   = c.kind == Rifle;
        const Entity e = w.unit(def, c.from);
        // Given to the helicopter as well, for which the order must remove it.
        w.registry.emplace<Path>(e);
        const Entity units[] = {e};
        issueGroupMove(w.registry, w.navGrid, units, c.target, false, FormationKind::Block);

        const std::string what = "kind " + std::to_string(int(c.kind)) + " to " + std::to_string(c.target.x);
        const glm::vec2   goal = w.goalOf(e);
        EXPECT_EQ(goal == c.target, c.goalIsTarget) << what;
        const MoveClass moveClass = def.moveClass();
        // The helicopter and the amphibian keep the target itself as goal, so only the other kinds
        // need a cell that is free in their class.
        if (c.kind != Heli && c.kind != Amphibian) {
            EXPECT_FALSE(w.navGrid.isBlocked(w.navGrid.cellOf(goal), moveClass)) << what;
        }
        EXPECT_LE(glm::length(goal - c.target), c.within) << what;
        ASSERT_EQ(w.registry.allOf<Path>(e), c.kind != Heli) << what;
        // Ships search in their own class; an amphibian bound for open water swims.
        if (c.kind == Ship || c.kind == DeepShip || c.kind == Amphibian) {
            EXPECT_EQ(w.registry.get<Path>(e).moveClass, moveClass) << what;
        }
        if (c.kind == Ship || c.kind == DeepShip) expectWalkable(w, e, w.registry.get<Path>(e));
    }
}

TEST(GroupMove, AmphibiousUnitSwimsOnlyWhenTheDetourIsLongAndSwimmingFaster) {
    // Wide spans x 16 to 112 and leaves land at both ends, Small spans x 56 to 72, and Across
    // reaches from edge to edge. All three lie at z 56 to 72, between start and goal.
    enum Lake { Wide, Small, Across };
    struct Case {
        const char* name;
        Lake        lake;
        float       swimSpeed;
        glm::vec2   from;
        glm::vec2   to;
        MoveClass   moveClass;
        // The land route is searched first and a swim only if that way is missing or long, which
        // makes 2. A start or goal in the water skips the land search, and a short detour needs no
        // second one.
        uint64_t    searches;
    };
    // From (64, 40) to (64, 90): 50 m, so a land way of up to 70 m is kept.
    const Case cases[] = {
        {"long detour, fast swim", Wide, 6.0f, {64, 40}, {64, 90}, MoveAmphibious, 2},
        {"long detour, slow swim", Wide, 1.0f, {64, 40}, {64, 90}, MoveGround, 2},
        {"short detour", Small, 6.0f, {64, 40}, {64, 90}, MoveGround, 1},
        {"no way by land", Across, 1.0f, {64, 40}, {64, 90}, MoveAmphibious, 2},
        {"starting afloat", Wide, 1.0f, {64, 64}, {64, 90}, MoveAmphibious, 1},
        {"bound for open water", Wide, 1.0f, {64, 40}, {64, 64}, MoveAmphibious, 1},
    };
    for (const Case& c : cases) {
        Terrain t = flatTerrain(64, 64);
        // The way round this lake is roughly 120 m, about 15 s at 8 m/s. Swimming 16 m at 6 m/s
        // and driving the other 34 m takes about 7 s, so the swim wins; at 1 m/s it takes about 20
        // s and loses.
        if (c.lake == Wide) groupLake(t, 8, 28, 56, 36, -1.0f);
        // Passing this lake takes roughly 56 m, below the 70 m limit, so the unit drives although
        // it could swim fast.
        if (c.lake == Small) groupLake(t, 28, 28, 36, 36, -1.0f);
        // There is no land way at all here, so even a swim at 1 m/s is accepted.
        if (c.lake == Across) groupLake(t, 0, 28, 64, 36, -1.0f);
        NavGrid grid;
        grid.build(t, {});
        GroupWorld w(grid);
        UnitDef&   def = w.def(8.0f);
        def.Swims      = true;
        def.SwimSpeed  = c.swimSpeed;
        const Entity e = w.unit(def, c.from);
        const Entity units[] = {e};
        const uint64_t before = w.navGrid.pathSearches;
        issueGroupMove(w.registry, w.navGrid, units, c.to, false, FormationKind::Block);

        EXPECT_EQ(w.navGrid.pathSearches - before, c.searches) << c.name;
        ASSERT_TRUE(w.registry.allOf<Path>(e)) << c.name;
        const Path& path = w.registry.get<Path>(e);
        EXPECT_EQ(path.moveClass, c.moveClass) << c.name;
        EXPECT_EQ(path.partial, 0) << c.name;
        EXPECT_EQ(path.points.back(), c.to) << c.name;
        // A swim crosses the lake; a drive keeps to clear ground.
        bool      wet = false;
        glm::vec2 p   = c.from;
        for (const glm::vec2 q : path.points) {
            // Only the middle of each leg is sampled, so for a swim at least one leg must have its
            // midpoint in the lake.
            wet |= inImpassableWater(w.navGrid, (p + q) * 0.5f);
            p = q;
        }
        EXPECT_EQ(wet, c.moveClass == MoveAmphibious) << c.name;
        if (c.moveClass == MoveGround) expectWalkable(w, e, path);
    }
}

TEST(GroupMove, ImpassableWater) {
    Terrain t = flatTerrain(64, 64);
    groupLake(t, 10, 10, 20, 20, -1.0f);
    // A ford: shallow painted water that vehicles cross.
    groupLake(t, 40, 40, 44, 44, -0.5f);
    for (int32_t r = 40; r <= 44; ++r)
        for (int32_t c = 40; c <= 44; ++c) t.setPaint(c, r, 10, 255);
    NavGrid grid;
    grid.build(t, {});
    struct Case {
        glm::vec2 point;
        bool      water;
    };
    // The lake covers 20 to 40 m on both axes, which holds the first point. The ford covers 80 to
    // 88 m and doesn't count as impassable, nor do points beyond the map's edges.
    const Case cases[] = {
        {{30, 30}, true}, {{100, 100}, false}, {{84, 84}, false}, {{-5, 30}, false}, {{200, 30}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(inImpassableWater(grid, c.point), c.water) << c.point.x << "," << c.point.y;
    // Point (84, 84) lies in column 42, row 42. The flag shows that the ford is the reason for the
    // answer there, not a lack of water.
    EXPECT_EQ(grid.ford[size_t(42 * 64 + 42)], 1);
}

// ---------------------------------------------------------------------------
// What the group move leaves alone

TEST(GroupMove, SkipsWhatIsNoUnitAndIgnoresTargetsThatAreNotNumbers) {
    GroupWorld   w(groupOpenGrid());
    UnitDef&     tank = w.def();
    const Entity gone = w.unit(tank, {20.0f, 20.0f});
    // The handle stays in the list after its entity is gone, and the order must pass over it.
    w.registry.destroy(gone);
    // Has a position but no Unit, so it can't be given an order.
    const Entity bare = w.registry.create();
    w.registry.emplace<Transform>(bare, Transform{.x = 30.0f, .z = 30.0f});
    const Entity noDef = w.unit(tank, {40.0f, 40.0f});
    // A unit without a definition has no movement class or speed to plan with.
    w.registry.get<Unit>(noDef).def = nullptr;
    const Entity tankA = w.unit(tank, {50.0f, 50.0f});
    const Entity units[] = {gone, bare, noDef, tankA, kNullEntity};

    // Alone among them, the tank keeps no formation.
    issueGroupMove(w.registry, w.navGrid, units, {60.0f, 90.0f}, false, FormationKind::Line);
    EXPECT_FALSE(w.registry.allOf<MoveOrder>(bare));
    EXPECT_FALSE(w.registry.allOf<MoveOrder>(noDef));
    ASSERT_TRUE(w.registry.allOf<MoveOrder>(tankA));
    // The goal is exactly the target: the skipped entries take no slots and don't shift the tank
    // aside.
    EXPECT_EQ(w.goalOf(tankA), glm::vec2(60.0f, 90.0f));
    EXPECT_EQ(w.registry.get<MoveOrder>(tankA).formationId, 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const glm::vec2 target : {glm::vec2(nan, 10.0f), glm::vec2(10.0f, nan), glm::vec2(inf, 10.0f)}) {
        const uint64_t before = w.navGrid.pathSearches;
        // The order asks for an attack move while the tank's present one is a plain move. A flag
        // that stays 0 therefore shows that the old order was left untouched, not rewritten with
        // the same goal.
        issueGroupMove(w.registry, w.navGrid, units, target, true, FormationKind::Line);
        EXPECT_EQ(w.navGrid.pathSearches, before);
        EXPECT_EQ(w.goalOf(tankA), glm::vec2(60.0f, 90.0f));
        EXPECT_EQ(w.registry.get<MoveOrder>(tankA).attackMove, 0);
    }
}

}  // namespace
}  // namespace bkn
