// The labels over the 3-D view as the HUD queues them: the supply cache
// tooltip, the hover label of another player's thing or the inspected one,
// and the towns' and the local player's trains' labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "hud_bar_queue.h"
#include "render/font.h"
#include "render/team_colours.h"

namespace bkn::world_labels_test {

using test::hudCountColour;
using test::hudHasBox;
using test::hudHasRect;
using test::hudHasText;
using test::hudQueued;

// The colours the checks below look for. An expected piece of a label is matched on place and
// colour together, so these have to equal what the drawing code queues, and some checks work by
// absence: no vertex in kWhite means a train label has no help line, and none in kBarBack means a
// hover label has no health bar. A new colour that equals one of these would blur such a check.
const glm::vec4 kTooltipFill{0.1f, 0.11f, 0.1f, 0.94f};
const glm::vec4 kBarBack{0.0f, 0.0f, 0.0f, 0.8f};
const glm::vec4 kCacheBorder{0.3f, 0.3f, 0.28f, 1.0f};
const glm::vec4 kCacheText{0.9f, 0.9f, 0.85f, 1.0f};
const glm::vec4 kCacheBarFill{0.9f, 0.75f, 0.3f, 1.0f};
const glm::vec4 kAmber{0.95f, 0.7f, 0.25f, 1.0f};
const glm::vec4 kRed{1.0f, 0.45f, 0.35f, 1.0f};
const glm::vec4 kWhite{0.9f, 0.88f, 0.8f, 1.0f};
const glm::vec4 kHealthy{0.3f, 0.85f, 0.3f, 1.0f};
const glm::vec4 kHurt{0.9f, 0.3f, 0.2f, 1.0f};

// A seat's team colour mixed 35 to 65 with white, the shade label text uses so that it stays
// readable on the dark fill. A channel at 0 becomes 0.35 and one at 1 stays 1, alpha included.
glm::vec4 lightened(int32_t seat) { return glm::vec4(0.35f) + 0.65f * teamColour(seat); }

// A 128 m flat world 1 m high of three seats, seats 0 and 2 on one team and
// seat 1 on the other, seat 0 the local player's; the fog off; a 1600 x 900
// screen looking at the middle from 60 m up at the south edge.
struct LabelsWorld {
    // The game is handed pointers to these definitions (the factions in the constructor, the units
    // and the building when a test places them), so a LabelsWorld must stay where it was built.
    // Copying or moving one would leave the new game pointing into the old object.
    Rules       data;
    Game        game;
    UnitDef     tank, rifleman;
    BuildingDef depot;
    FactionDef  blue, red;

    LabelsWorld() {
        tank.Name = "T72B";
        rifleman.Name = "Rifleman";
        rifleman.Infantry = true;
        depot.Name = "Depot";
        blue.Name = "Atlantic Compact";
        red.Name = "Red Directorate";
        test::layDrawnWorld(game, data);
        // The list gives the team of each seat in order, so seat 2 is an ally of the local player.
        // Seat 2 gets no faction below, which the hover label test relies on for its label without
        // a faction name.
        test::seatDrawnWorld(game, {0, 1, 0});
        game.world->seats[0].faction = &blue;
        game.world->seats[1].faction = &red;
        // The pointer starts off the screen, so nothing is under it until a test points somewhere.
        game.input.mouseX = game.input.mouseY = -100.0f;
    }

    Registry& registry() { return game.world->registry; }

    // The expected positions go through the game's own camera, so the checks test the anchor and
    // the pixel offsets rather than the projection. It uses EXPECT_TRUE because the ASSERT macros
    // return without a value and can't be used in a function that returns one; a point that fails
    // to project is reported and the test carries on.
    glm::vec2 screenOf(glm::vec3 at) const {
        glm::vec2 s(0.0f);
        EXPECT_TRUE(game.camera.worldToScreen(at, s));
        return s;
    }
    void pointAt(glm::vec2 s) {
        game.input.mouseX = s.x;
        game.input.mouseY = s.y;
    }
    // Points at the screen point and gives the ground under it.
    glm::vec2 groundAt(glm::vec2 s) {
        // The pointer is left at this place, so a test that puts a pile on the returned point has
        // the pointer over it already when it draws.
        pointAt(s);
        float x = 0.0f, z = 0.0f;
        EXPECT_TRUE(game.groundUnderCursor(x, z));
        return {x, z};
    }
    // The fog on: the local side has seen none of the map and sees only its own things.
    void fogAll() {
        game.world->fogEnabled = true;
        game.world->fog.reset({128.0f, 128.0f}, true);
    }
    // Replaces the view with another eye and target. The 16 / 9 aspect matches the 1600 x 900
    // screen, and the inverse is worked out anew each time so that going from the screen to the
    // ground agrees with going from the world to the screen.
    void lookAt(glm::vec3 eye, glm::vec3 target) {
        game.camera.eye = eye;
        game.camera.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 2000.0f) *
                               glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
    }
    // Marks the point's fog cell explored by the local side, out of sight now.
    void explore(glm::vec2 at) {
        VisibilityGrids& fog = game.world->fog;
        // The cells are stored row by row, so the index is the column plus the row times the
        // width, and at.y is the world's z. The cast drops the fraction, which gives the right
        // cell only for points on the map; nothing here checks the range. Call it after fogAll,
        // since that resets the grids.
        const auto       col = static_cast<int32_t>(at.x / kFogCellSize);
        const auto       row = static_cast<int32_t>(at.y / kFogCellSize);
        fog.explored[0][static_cast<size_t>(col + row * fog.width)] = 1;
    }
    // Empties what earlier draws queued. A test that draws more than once needs this before it
    // expects an empty queue, because the draws add to the same layers.
    void clearOverlay() {
        for (OverlayLayer& layer : game.renderer.overlayLayers) {
            layer.vertices.clear();
            layer.runs.clear();
        }
    }

    // Stands a pile on the ground, which is 1 m high. The point is given as x and z, so at.y goes
    // into the third coordinate.
    Entity cache(glm::vec2 at, int32_t amount, int32_t capacity) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, Transform{at.x, 1.0f, at.y, 0.0f});
        registry().emplace<SupplyPile>(e, SupplyPile{amount, capacity});
        return e;
    }
    Entity unit(const UnitDef& def, int32_t seat, glm::vec3 at) {
        const Entity e = test::placeUnit(*game.world, def, seat, at, 0.0f);
        // A body of known size in place of the one the unit was placed with. Its height of 2 m is
        // what expectHoverLabel counts on when it works out the anchor, so the two have to change
        // together.
        registry().get<Body>(e) = Body{1.0f, 2.0f};
        return e;
    }
    // The pointer on the middle of the thing's hit sphere.
    void pointAtThing(Entity e) {
        const Transform& t = registry().get<Transform>(e);
        // The aim is at 0.4 of the height: for a 2 m body on the 1 m ground that is 1.8 m up.
        pointAt(screenOf({t.x, t.y + 0.4f * registry().get<Body>(e).height, t.z}));
    }
};

// The z along x = 64 at which a point `height` metres up projects onto the bottom bar, on the screen.
float zOnBar(const Game& game, float height) {
    // Walks from near the middle towards the camera in half-metre steps, which moves the projected
    // point down the screen, and takes the first z that lands in the bar. The 4 pixels kept from
    // the bar's top and from the screen's bottom at 900 make sure rounding can't push the anchor
    // off the bar.
    for (float z = 60.0f; z > 4.0f; z -= 0.5f) {
        glm::vec2 s(0.0f);
        if (game.camera.worldToScreen({64.0f, height, z}, s) && s.y >= game.hudBarTop() + 4.0f && s.y <= 896.0f)
            return z;
    }
    // Reported as a failure here, since the 0 returned after it is only a filler and would make
    // the caller's own checks misleading.
    ADD_FAILURE() << "no point on the bar";
    return 0.0f;
}

//-----------------------------------------------------------------------------
// Supply cache tooltip
//-----------------------------------------------------------------------------

// The tooltip of a pile standing at the point, as it should be queued.
void expectCacheTooltip(const LabelsWorld& w, glm::vec2 at, const std::string& text, float fill) {
    // The anchor is 4 m above the 1 m ground, and the box stands on it, 46 pixels high and
    // centred. It is as wide as the wider of its two lines plus 8 pixels on each side.
    const glm::vec2 s = w.screenOf({at.x, 5.0f, at.y});
    const float     width = std::max(textWidth("SUPPLY CACHE", 1.5f), textWidth(text.c_str(), 1.5f)) + 16.0f;
    const float     x0 = s.x - width / 2.0f;
    EXPECT_TRUE(hudHasBox(w.game, {x0, s.y - 46.0f}, {s.x + width / 2.0f, s.y}, kTooltipFill, kCacheBorder));
    EXPECT_TRUE(hudHasText(w.game, {x0 + 8.0f, s.y - 40.0f}, "SUPPLY CACHE", 1.5f, kAmber));
    EXPECT_TRUE(hudHasText(w.game, {x0 + 8.0f, s.y - 24.0f}, text, 1.5f, kCacheText));
    EXPECT_TRUE(hudHasRect(w.game, {x0 + 8.0f, s.y - 7.0f}, {s.x + width / 2.0f - 8.0f, s.y - 4.0f}, kBarBack));
    // The fill starts at the bar's left end and covers its share of the inner width. With 300 of
    // 1200 the share is 0.25, so an inner width of 200 pixels would give a fill of 50.
    EXPECT_TRUE(hudHasRect(w.game, {x0 + 8.0f, s.y - 7.0f}, {x0 + 8.0f + (width - 16.0f) * fill, s.y - 4.0f},
                           kCacheBarFill));
}

TEST(SupplyCacheTooltip, APileWithinTheSquareOf4Point2MetresShowsOneFartherAlongEitherAxisDoesNot) {
    struct Case {
        const char* name;
        float       dx, dz;
        bool        shown;
    };
    // The cases tell a square from a circle: 4.2 m on both axes is about 5.9 m away and still
    // shows, while 4.3 m along one axis alone does not. The limit itself counts as inside.
    const Case cases[] = {
        {"on the point", 0.0f, 0.0f, true},
        {"4.2 m off on both axes", 4.2f, 4.2f, true},
        {"4.2 m off on both axes, the other way", -4.2f, -4.2f, true},
        {"4.3 m off along x alone", 4.3f, 0.0f, false},
        {"4.3 m off along z alone", 0.0f, -4.3f, false},
        {"a square, not a circle: 4.2 m and 4.2 m is 5.9 m away", 4.2f, -4.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<LabelsWorld>();
        // The pointer 2 m inside the south-west corner: the ground point is held 4 m inside, at
        // (4, 4), where 4.2 m off is 4.2 m to the last bit.
        w->lookAt({40.0f, 40.0f, 40.0f}, {2.0f, 1.0f, 2.0f});
        // The middle of the screen is where the camera looks, so the ray meets the ground at (2,
        // 2) and the game moves that point to (4, 4).
        const glm::vec2 g = w->groundAt({800.0f, 450.0f});
        ASSERT_EQ(g, glm::vec2(4.0f, 4.0f));
        const glm::vec2 at(g.x + c.dx, g.y + c.dz);
        // Adding the offset to the ground point could round it to just past the limit. These two
        // checks make sure the distance the game will measure is exactly the one in the table,
        // without which the 4.2 m cases would prove nothing.
        ASSERT_EQ(std::fabs(at.x - g.x), std::fabs(c.dx));
        ASSERT_EQ(std::fabs(at.y - g.y), std::fabs(c.dz));
        w->cache(at, 300, 1200);
        w->game.drawSupplyCacheTooltip();
        if (c.shown)
            expectCacheTooltip(*w, at, "Supplies 300 / 1200", 0.25f);
        else
            EXPECT_TRUE(hudQueued(w->game).empty());
    }
}

TEST(SupplyCacheTooltip, AnEmptyPileReadsEmptyWithAnEmptyBar) {
    struct Case {
        int32_t     amount, capacity;
        const char* text;
        float       fill;
    };
    // The text follows the amount alone: 0 reads Empty whatever the capacity, while 7 of 0 still
    // gives its numbers. The bar needs a capacity as well, so 7 of 0 must draw a share of 0 rather
    // than divide by zero.
    const Case cases[] = {
        {0, 0, "Empty", 0.0f},
        {0, 500, "Empty", 0.0f},
        {500, 500, "Supplies 500 / 500", 1.0f},
        {7, 0, "Supplies 7 / 0", 0.0f},  // no capacity: no share of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelsWorld     w;
        const glm::vec2 g = w.groundAt({800.0f, 450.0f});
        w.cache(g, c.amount, c.capacity);
        w.game.drawSupplyCacheTooltip();
        expectCacheTooltip(w, g, c.text, c.fill);
        if (c.fill == 0.0f) {
            // Every vertex of the bar's fill on its left end: nothing of it shows.
            const glm::vec2 s = w.screenOf({g.x, 5.0f, g.y});
            const float width = std::max(textWidth("SUPPLY CACHE", 1.5f), textWidth(c.text, 1.5f)) + 16.0f;
            // Goes over all queued vertices instead of looking for one rectangle, so a stray piece
            // of fill elsewhere would be caught too. The colour is compared without its alpha.
            for (const OverlayVertex& v : hudQueued(w.game)) {
                if (v.r == kCacheBarFill.r && v.g == kCacheBarFill.g && v.b == kCacheBarFill.b) {
                    EXPECT_NEAR(v.x, s.x - width / 2.0f + 8.0f, 1e-3f);
                }
            }
        }
    }
}

TEST(SupplyCacheTooltip, OnlyTheFirstPileInTheSquareCountsAndAnUnexploredOneHidesTheSecond) {
    struct Case {
        const char* name;
        bool        exploreFirst, exploreSecond, revealAll, shown;
    };
    // The search stops at the first pile in the square, and only then asks whether it is explored.
    // That is why exploring the second pile alone shows nothing, rather than the second pile's
    // tooltip.
    const Case cases[] = {
        {"neither explored", false, false, false, false},
        {"only the second explored: the first decides", false, true, false, false},
        {"the first explored", true, false, false, true},
        {"nothing explored, the whole map revealed", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld     w;
        const glm::vec2 g = w.groundAt({800.0f, 450.0f});
        w.fogAll();
        // 6 m apart: each on a fog cell of its own, both within the square.
        const Entity a = w.cache({g.x - 3.0f, g.y}, 100, 200);
        const Entity b = w.cache({g.x + 3.0f, g.y}, 50, 200);
        // Which pile comes first is up to the registry, so the test asks for the order instead of
        // assuming the order of creation. The differing amounts, 100 and 50 of 200, then show
        // which pile the tooltip speaks of.
        const std::vector<Entity> order = w.registry().view<SupplyPile, Transform>().entities();
        ASSERT_EQ(order.size(), 2u);
        const Entity    first = order[0];
        const glm::vec2 firstAt = first == a ? glm::vec2(g.x - 3.0f, g.y) : glm::vec2(g.x + 3.0f, g.y);
        const glm::vec2 secondAt = first == a ? glm::vec2(g.x + 3.0f, g.y) : glm::vec2(g.x - 3.0f, g.y);
        ASSERT_TRUE(first == a || first == b);
        if (c.exploreFirst) w.explore(firstAt);
        if (c.exploreSecond) w.explore(secondAt);
        // Confirms that the two piles really lie on separate fog cells. If they shared one,
        // exploring either would explore both and the cases would no longer differ.
        ASSERT_EQ(w.game.world->fog.isExploredAt(0, firstAt), c.exploreFirst);
        ASSERT_EQ(w.game.world->fog.isExploredAt(0, secondAt), c.exploreSecond);
        w.game.revealAll = c.revealAll;
        w.game.drawSupplyCacheTooltip();
        if (c.shown)
            expectCacheTooltip(w, firstAt, first == a ? "Supplies 100 / 200" : "Supplies 50 / 200",
                               first == a ? 0.5f : 0.25f);
        else
            EXPECT_TRUE(hudQueued(w.game).empty());
    }
}

TEST(SupplyCacheTooltip, NoneWhilePlacingDraggingOverTheHudOrOffTheGround) {
    struct Case {
        const char* name;
        void (*mode)(LabelsWorld&);
    };
    // Static, so that the lambdas below can take its address without a capture; a lambda with a
    // capture would not convert to the plain function pointer in the table.
    static const BuildingDef kPlaced;
    const Case cases[] = {
        {"placing a structure", [](LabelsWorld& w) { w.game.placing = &kPlaced; }},
        {"dragging a selection box", [](LabelsWorld& w) { w.game.dragBoxActive = true; }},
        {"the editor's panels hold the mouse",
         [](LabelsWorld& w) {
             w.game.options.editorHost = true;
             w.game.editor.uiHasMouse = true;
         }},
        {"no world", [](LabelsWorld& w) { w.game.world.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld     w;
        const glm::vec2 g = w.groundAt({800.0f, 450.0f});
        w.cache(g, 10, 20);
        // The change comes after the pile is placed under the pointer, so the mode is the only
        // thing that can keep the tooltip away. In the last case the world itself is gone, and the
        // draw has to return before it touches it.
        c.mode(w);
        w.game.drawSupplyCacheTooltip();
        EXPECT_TRUE(hudQueued(w.game).empty());
    }
    // A pointer on the bottom bar: the pile under it gets no tooltip.
    LabelsWorld     w;
    // The ground is still found under a pointer on the bar, so the pile does lie in the square and
    // it is the bar that holds the tooltip back.
    const glm::vec2 g = w.groundAt({800.0f, 880.0f});
    ASSERT_GE(880.0f, w.game.hudBarTop());
    w.cache(g, 10, 20);
    w.game.drawSupplyCacheTooltip();
    EXPECT_TRUE(hudQueued(w.game).empty());
}

//-----------------------------------------------------------------------------
// Hover label
//-----------------------------------------------------------------------------

// The label of a thing standing at the point, as it should be queued.
void expectHoverLabel(const LabelsWorld& w, glm::vec3 at, const std::string& first, const std::string& second,
                      int32_t seat) {
    // The anchor is 1.2 m above the top of a 2 m body, so 4.2 m up for a thing on the 1 m ground.
    // The box floats above it, from 56 to 10 pixels over the anchor.
    const glm::vec2 s = w.screenOf({at.x, at.y + 2.0f + 1.2f, at.z});
    // The two lines have different scales, 1.6 for the name and 1.3 for the side, so each is
    // measured at its own before the wider one sets the box.
    const float     b = std::max(textWidth(second.c_str(), 1.3f), textWidth(first.c_str(), 1.6f)) + 16.0f;
    const float     x0 = s.x - b / 2.0f;
    EXPECT_TRUE(hudHasBox(w.game, {x0, s.y - 56.0f}, {s.x + b / 2.0f, s.y - 10.0f}, kTooltipFill, teamColour(seat)));
    EXPECT_TRUE(hudHasText(w.game, {x0 + 8.0f, s.y - 50.0f}, first, 1.6f, kWhite));
    EXPECT_TRUE(hudHasText(w.game, {x0 + 8.0f, s.y - 33.0f}, second, 1.3f, lightened(seat)));
}

TEST(HoverLabel, AnotherPlayersThingUnderThePointerOrElseTheInspectedOne) {
    const glm::vec3 kEnemyAt{64.0f, 1.0f, 64.0f};
    const glm::vec3 kOwnAt{44.0f, 1.0f, 60.0f};
    const glm::vec3 kAllyAt{84.0f, 1.0f, 60.0f};
    enum Pointer { AtEnemy, AtOwn, AtAlly, AtNothing };
    enum Shown { None, Enemy, Own, Ally };
    struct Case {
        const char* name;
        Pointer     pointer;
        Shown       inspected;
        bool        placing;
        Shown       label;
    };
    // The rules in order: outside placing, another player's thing under the pointer wins;
    // otherwise the inspected thing is labelled, own things included. An own thing that is merely
    // pointed at gets nothing. Ally here means the same team, so the local player's own tank reads
    // Ally too.
    const Case cases[] = {
        {"an enemy tank under the pointer", AtEnemy, None, false, Enemy},
        {"an own tank under the pointer: no label", AtOwn, None, false, None},
        {"an own tank inspected: Ally", AtNothing, Own, false, Own},
        {"an own tank inspected, pointed at too", AtOwn, Own, false, Own},
        {"an ally's structure under the pointer, its seat without a faction", AtAlly, None, false, Ally},
        {"the thing under the pointer before the inspected one", AtEnemy, Own, false, Enemy},
        {"while placing the pointer is not asked", AtEnemy, Own, true, Own},
        {"while placing and nothing inspected", AtEnemy, None, true, None},
    };
    static const BuildingDef kPlaced;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto         w = std::make_unique<LabelsWorld>();
        const Entity enemy = w->unit(w->tank, 1, kEnemyAt);
        const Entity own = w->unit(w->rifleman, 0, kOwnAt);
        const Entity ally = test::placeStructure(*w->game.world, w->depot, 2, kAllyAt, 1.0f);
        w->registry().get<Body>(ally) = Body{1.0f, 2.0f};
        switch (c.pointer) {
        case AtEnemy: w->pointAtThing(enemy); break;
        case AtOwn: w->pointAtThing(own); break;
        case AtAlly: w->pointAtThing(ally); break;
        case AtNothing: w->pointAt({800.0f, 100.0f}); break;
        }
        // Only the own unit is ever inspected in this table; any other value in that column would
        // mean no inspected thing.
        w->game.hoverEntity = c.inspected == Own ? own : kNullEntity;
        if (c.placing) w->game.placing = &kPlaced;
        w->game.drawHoverLabel();
        switch (c.label) {
        case None: EXPECT_TRUE(hudQueued(w->game).empty()); break;
        case Enemy: expectHoverLabel(*w, kEnemyAt, "T72B", "Enemy  Red Directorate", 1); break;
        case Own: expectHoverLabel(*w, kOwnAt, "Rifleman", "Ally  Atlantic Compact", 0); break;
        // Without a faction the second line ends after its two spaces, so the missing pointer must
        // give an empty name.
        case Ally: expectHoverLabel(*w, kAllyAt, "Depot", "Ally  ", 2); break;
        }
        // Looks for the border colour of the other side: seat 0's when the enemy is labelled, seat
        // 1's otherwise. A second label for the inspected thing beside the hovered one would show
        // up here.
        EXPECT_EQ(hudCountColour(w->game, teamColour(c.label == Enemy ? 0 : 1)), 0) << "only one label";
    }
}

TEST(HoverLabel, AnInspectedThingGoneOrNoLongerSeenIsForgotten) {
    struct Case {
        const char* name;
        int32_t     seat;
        void (*change)(LabelsWorld&, Entity);
        bool        kept;
    };
    // Being gone always clears the inspected thing, while the fog clears it only if it isn't the
    // local side's own and the map isn't revealed.
    const Case cases[] = {
        {"an enemy in sight", 1, [](LabelsWorld&, Entity) {}, true},
        {"an enemy destroyed", 1, [](LabelsWorld& w, Entity e) { w.registry().destroy(e); }, false},
        {"an enemy in the fog", 1, [](LabelsWorld& w, Entity) { w.fogAll(); }, false},
        {"an enemy in the fog, the whole map revealed", 1,
         [](LabelsWorld& w, Entity) {
             w.fogAll();
             w.game.revealAll = true;
         },
         true},
        {"an own tank in the fog", 0, [](LabelsWorld& w, Entity) { w.fogAll(); }, true},
        {"an own tank destroyed", 0, [](LabelsWorld& w, Entity e) { w.registry().destroy(e); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld     w;
        const glm::vec3 at{64.0f, 1.0f, 64.0f};
        const Entity    e = w.unit(w.tank, c.seat, at);
        w.game.hoverEntity = e;
        w.pointAt({800.0f, 100.0f});
        // The change is made after the thing is inspected, so the draw meets a handle that was
        // good when it was stored and has to find out for itself that it no longer holds.
        c.change(w, e);
        w.game.drawHoverLabel();
        // The draw does more than skip the label: it sets hoverEntity back to null, so the label
        // can't return by itself later.
        EXPECT_EQ(w.game.hoverEntity, c.kept ? e : kNullEntity);
        if (c.kept)
            expectHoverLabel(w, at, "T72B", c.seat == 0 ? "Ally  Atlantic Compact" : "Enemy  Red Directorate",
                             c.seat);
        else
            EXPECT_TRUE(hudQueued(w.game).empty());
    }
}

TEST(HoverLabel, TheHealthBarIsGreenAboveHalfAndRedAtHalfOrBelow) {
    struct Case {
        const char* name;
        bool        health;
        float       hp, maxHp;
        float       fill;
        glm::vec4   colour;
    };
    // The share is held between 0 and 1, so 150 of 100 fills the bar and -5 of 100 leaves it
    // empty. A maximum of 0 counts as a share of 0. Exactly half is already red.
    const Case cases[] = {
        {"80 of 100", true, 80.0f, 100.0f, 0.8f, kHealthy},
        {"50 of 100", true, 50.0f, 100.0f, 0.5f, kHurt},
        {"more than the maximum", true, 150.0f, 100.0f, 1.0f, kHealthy},
        {"below nothing", true, -5.0f, 100.0f, 0.0f, kHurt},
        {"no maximum", true, 10.0f, 0.0f, 0.0f, kHurt},
        {"no health at all", false, 0.0f, 0.0f, 0.0f, kHurt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld     w;
        const glm::vec3 at{64.0f, 1.0f, 64.0f};
        const Entity    e = w.unit(w.tank, 1, at);
        if (c.health) w.registry().emplace<Health>(e, Health{c.hp, c.maxHp});
        w.pointAtThing(e);
        w.game.drawHoverLabel();
        expectHoverLabel(w, at, "T72B", "Enemy  Red Directorate", 1);
        const glm::vec2 s = w.screenOf({at.x, at.y + 3.2f, at.z});
        const float     b = std::max(textWidth("Enemy  Red Directorate", 1.3f), textWidth("T72B", 1.6f)) + 16.0f;
        const float     x0 = s.x - b / 2.0f;
        // A thing without a Health component keeps its label but gets no bar at all, not even the
        // dark back, unlike one whose health is 0.
        if (!c.health) {
            EXPECT_EQ(hudCountColour(w.game, kBarBack), 0);
            continue;
        }
        EXPECT_TRUE(hudHasRect(w.game, {x0 + 8.0f, s.y - 17.0f}, {s.x + b / 2.0f - 8.0f, s.y - 14.0f}, kBarBack));
        EXPECT_TRUE(
            hudHasRect(w.game, {x0 + 8.0f, s.y - 17.0f}, {x0 + 8.0f + (b - 16.0f) * c.fill, s.y - 14.0f}, c.colour));
    }
}

TEST(HoverLabel, NoneWhenTheAnchorIsOverTheHudOrBehindTheCamera) {
    LabelsWorld  w;
    // The height is that of the label's anchor, ground plus body plus 1.2 m, since the anchor
    // decides and not the thing's feet.
    const float  z = zOnBar(w.game, 1.0f + 2.0f + 1.2f);
    const Entity inspected = w.unit(w.tank, 0, {64.0f, 1.0f, z});
    w.game.hoverEntity = inspected;
    w.pointAt({800.0f, 100.0f});
    w.game.drawHoverLabel();
    EXPECT_TRUE(hudQueued(w.game).empty());
    // A label held back by the bar is only not drawn; the thing stays inspected, which the next
    // draw depends on.
    EXPECT_EQ(w.game.hoverEntity, inspected);

    // The bar hidden: the same label shows.
    w.game.options.editorHost = true;
    w.game.drawHoverLabel();
    expectHoverLabel(w, {64.0f, 1.0f, z}, "T72B", "Ally  Atlantic Compact", 0);

    // Behind the eye.
    w.clearOverlay();
    w.registry().get<Transform>(inspected) = Transform{64.0f, 1.0f, -100.0f, 0.0f};
    glm::vec2 s(0.0f);
    // Makes sure the camera itself refuses this anchor, so that the empty queue below comes from
    // that and not from a point merely off the screen.
    ASSERT_FALSE(w.game.camera.worldToScreen({64.0f, 4.2f, -100.0f}, s));
    w.game.drawHoverLabel();
    EXPECT_TRUE(hudQueued(w.game).empty());
}

//-----------------------------------------------------------------------------
// Town labels
//-----------------------------------------------------------------------------

Town townAt(glm::vec2 centre, const char* name = "Ashby") {
    // Owner and capturer keep the defaults of Town, under which the label reads as nobody's and
    // not being taken. Tests that need more set it themselves.
    Town town;
    town.name = name;
    town.centre = centre;
    town.radius = 30.0f;
    town.income = 240;
    return town;
}

void expectTownLabel(const LabelsWorld& w, glm::vec2 centre, const std::string& text, const glm::vec4& colour) {
    // The anchor is 14 m above the ground and marks the top of the text, so this label hangs down
    // from it, where the tooltip and the hover label stand above theirs. The plate leaves 3 pixels
    // above and below the 14.7 pixel text and 6 at each side.
    const glm::vec2 s = w.screenOf({centre.x, 1.0f + 14.0f, centre.y});
    const float     width = textWidth(text.c_str(), 2.1f);
    EXPECT_TRUE(hudHasRect(w.game, {s.x - width / 2.0f - 6.0f, s.y - 3.0f}, {s.x + width / 2.0f + 6.0f, s.y + 17.7f},
                           {0.0f, 0.0f, 0.0f, 0.45f}));
    EXPECT_TRUE(hudHasText(w.game, {s.x - width / 2.0f, s.y}, text, 2.1f, colour));
}

TEST(TownLabels, ContestCaptureOrIncomeInTheirColours) {
    struct Case {
        const char* name;
        int32_t     owner, capturer;
        bool        contested;
        const char* text;
        glm::vec4   colour;
    };
    // Contest comes before capture, and capture before income. While a town is being taken, the
    // capturer's team sets the colour and not the owner: seat 2 taking it from seat 1 reads as
    // green as the local player would.
    const Case cases[] = {
        {"nobody's", -1, -1, false, "Ashby  $240/min", {0.85f, 0.85f, 0.8f, 0.9f}},
        {"the enemy's", 1, -1, false, "Ashby  $240/min", lightened(1)},
        {"our own", 0, -1, false, "Ashby  $240/min", lightened(0)},
        {"taken by us", -1, 0, false, "Ashby  taking 4 / 10 s", {0.6f, 1.0f, 0.5f, 1.0f}},
        {"taken by an ally", 1, 2, false, "Ashby  taking 4 / 10 s", {0.6f, 1.0f, 0.5f, 1.0f}},
        {"taken by the enemy", 0, 1, false, "Ashby  taking 4 / 10 s", kRed},
        {"contested while being taken", 0, 1, true, "Ashby  CONTESTED", {1.0f, 0.75f, 0.2f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld w;
        Town        town = townAt({64.0f, 64.0f});
        town.owner = c.owner;
        town.capturer = c.capturer;
        town.contested = c.contested;
        // Set in all cases, so the income cases also show that progress without a capturer does
        // not make a label read as taking. The 4.4 s is shown as 4.
        town.progress = 4.4f;
        w.game.world->towns = {town};
        w.game.drawTownAndTrainLabels();
        expectTownLabel(w, town.centre, c.text, c.colour);
    }
}

TEST(TownLabels, EveryTownInOrderWithTheRulesCaptureTime) {
    LabelsWorld w;
    // Changed after the world is laid out, so the label has to read the rule when it draws. With
    // 12.6 s of progress it reads 13 / 25, which shows rounding to the nearest second and not
    // cutting off.
    w.data.game.CaptureTime = 25.0f;
    Town taken = townAt({40.0f, 70.0f}, "Brill");
    taken.capturer = 1;
    taken.progress = 12.6f;
    w.game.world->towns = {townAt({64.0f, 64.0f}), taken};
    w.game.drawTownAndTrainLabels();
    expectTownLabel(w, {64.0f, 64.0f}, "Ashby  $240/min", {0.85f, 0.85f, 0.8f, 0.9f});
    expectTownLabel(w, {40.0f, 70.0f}, "Brill  taking 13 / 25 s", kRed);
}

TEST(TownLabels, NotLabelledUnexploredOffTheScreenOrOnTheBar) {
    // A town near the camera: its anchor 14 m up projects onto the bottom bar.
    LabelsWorld     probe;
    // The height is the 1 m ground plus the town anchor's 14 m. The view is the same in each new
    // LabelsWorld, so a point found with the probe holds for the worlds built per case.
    const glm::vec2 onBar(64.0f, zOnBar(probe.game, 15.0f));

    struct Case {
        const char* name;
        glm::vec2   centre;
        void (*mode)(LabelsWorld&);
        bool        shown;
    };
    // One sight of the town's place is enough, as the explored case is out of sight when drawn.
    // The last two centres lie 336 m to either side of the view's middle at x = 64, in front of
    // the camera but past the screen's edges.
    const Case cases[] = {
        {"in sight", {64.0f, 64.0f}, [](LabelsWorld&) {}, true},
        {"never explored", {64.0f, 64.0f}, [](LabelsWorld& w) { w.fogAll(); }, false},
        {"explored once",
         {64.0f, 64.0f},
         [](LabelsWorld& w) {
             w.fogAll();
             w.explore({64.0f, 64.0f});
         },
         true},
        {"never explored, the whole map revealed",
         {64.0f, 64.0f},
         [](LabelsWorld& w) {
             w.fogAll();
             w.game.revealAll = true;
         },
         true},
        {"its anchor on the bottom bar", onBar, [](LabelsWorld&) {}, false},
        {"its anchor on the screen where the bar would be, the bar hidden", onBar,
         [](LabelsWorld& w) { w.game.options.editorHost = true; }, true},
        {"behind the camera", {64.0f, -60.0f}, [](LabelsWorld&) {}, false},
        {"right of the screen", {400.0f, 64.0f}, [](LabelsWorld&) {}, false},
        {"left of the screen", {-272.0f, 64.0f}, [](LabelsWorld&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelsWorld w;
        w.game.world->towns = {townAt(c.centre)};
        c.mode(w);
        w.game.drawTownAndTrainLabels();
        if (c.shown)
            expectTownLabel(w, c.centre, "Ashby  $240/min", {0.85f, 0.85f, 0.8f, 0.9f});
        else
            EXPECT_TRUE(hudQueued(w.game).empty());
    }
}

//-----------------------------------------------------------------------------
// Train labels
//-----------------------------------------------------------------------------

// A line along +x at z = 64 from x = 10 to 118, a station beside it at x = 64
// and a train of seat 0 standing there with a tank and two riflemen aboard.
struct TrainWorld : LabelsWorld {
    TrainWorld() {
        MatchWorld& w = *game.world;
        RailLine    line;
        // 55 points 2 m apart, with the distance from the start beside each. A place 54 m along is
        // therefore x = 10 + 54 = 64, where the station and the train are put.
        for (int32_t i = 0; i <= 54; ++i) {
            line.points.emplace_back(10.0f + 2.0f * static_cast<float>(i), 64.0f);
            line.lengths.push_back(2.0f * static_cast<float>(i));
        }
        w.railLines = {line};
        RailStation station;
        station.line = 0;
        station.along = 54.0f;
        // The site lies 8 m off the line, so a label anchored at the station can be told from one
        // anchored at the train.
        station.site = {64.0f, 72.0f};
        w.stations = {station};
        Train train;
        train.line = 0;
        train.position = 54.0f;
        train.owner = 0;
        train.flats = 3;
        train.targetStation = 0;
        // The states as the tests below use them: 0 is due at its station, 1 loading, 2 leaving
        // and 3 gone.
        train.state = 1;
        train.wait = 29.0f;
        // The tank takes one of the three flatcars and the riflemen count as soldiers, hence 1/3
        // flatcars, 2 soldiers. The entry without a definition must be passed over: it adds to
        // neither count.
        train.aboard = {{&tank, 100.0f, -1}, {&rifleman, 50.0f, -1}, {nullptr, 0.0f, -1}, {&rifleman, 50.0f, -1}};
        w.trains = {train};
    }
    Train& train() { return game.world->trains[0]; }
};

constexpr const char* kTrainHelp = "select units, right-click the train to load them";

void expectTrainLabel(const TrainWorld& w, glm::vec3 anchor, const std::string& title, const glm::vec4& colour,
                      bool help) {
    const glm::vec2 s = w.screenOf(anchor);
    const float     titleWidth = textWidth(title.c_str(), 2.1f);
    const float     helpWidth = help ? textWidth(kTrainHelp, 1.6f) : 0.0f;
    // Half the width of the wider line. The plate and its stripe are measured from it, while each
    // line of text is centred on the anchor by its own width.
    const float     u = std::max(titleWidth, helpWidth) / 2.0f;
    // The height of the text. One title line takes 14.7 pixels; with the help line it is that
    // line's offset of 18.7 plus its own 11.2, so 29.9.
    const float     t = help ? 29.9f : 14.7f;
    EXPECT_TRUE(hudHasRect(w.game, {s.x - u - 8.0f, s.y - 4.0f}, {s.x + u + 8.0f, s.y + t + 4.0f},
                           {0.03f, 0.035f, 0.03f, 0.75f}));
    // The amber stripe is the leftmost 2 pixels of the plate, over its full height. It stays amber
    // when the title is red.
    EXPECT_TRUE(hudHasRect(w.game, {s.x - u - 8.0f, s.y - 4.0f}, {s.x - u - 6.0f, s.y + t + 4.0f}, kAmber));
    EXPECT_TRUE(hudHasText(w.game, {s.x - titleWidth / 2.0f, s.y}, title, 2.1f, colour));
    if (help)
        EXPECT_TRUE(hudHasText(w.game, {s.x - helpWidth / 2.0f, s.y + 18.7f}, kTrainHelp, 1.6f, kWhite));
    else
        EXPECT_EQ(hudCountColour(w.game, kWhite), 0);
}

TEST(TrainLabels, ALoadingTrainReadsRedBelow30SecondsAndADueOneAmber) {
    // A loading train is labelled over the train, a due one over its station's site, both 9 m
    // above the ground.
    const glm::vec3 kBeside{64.0f, 1.0f + 9.0f, 64.0f};
    const glm::vec3 kStation{64.0f, 1.0f + 9.0f, 72.0f};
    struct Case {
        const char* name;
        uint8_t     state;
        float       wait;
        glm::vec3   anchor;
        const char* title;
        glm::vec4   colour;
    };
    // The colour goes by the wait itself and the clock by the wait rounded up. At 29.2 s the clock
    // reads 0:30 like the 30 s case, yet the title is red because 29.2 is below 30. A wait of -3
    // reads 0:00 rather than a negative time.
    const Case cases[] = {
        {"loading, 29 s left", 1, 29.0f, kBeside,
         "TRAIN LOADING   1/3 flatcars, 2 soldiers   leaves in 0:29", kRed},
        {"loading, 30 s left", 1, 30.0f, kBeside,
         "TRAIN LOADING   1/3 flatcars, 2 soldiers   leaves in 0:30", kAmber},
        {"loading, 29.2 s left: rounded up, still red", 1, 29.2f, kBeside,
         "TRAIN LOADING   1/3 flatcars, 2 soldiers   leaves in 0:30", kRed},
        {"loading, 95 s left", 1, 95.0f, kBeside,
         "TRAIN LOADING   1/3 flatcars, 2 soldiers   leaves in 1:35", kAmber},
        {"loading, a wait below nothing", 1, -3.0f, kBeside,
         "TRAIN LOADING   1/3 flatcars, 2 soldiers   leaves in 0:00", kRed},
        {"due at its station", 0, 5.0f, kStation, "TRAIN DUE", kAmber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainWorld w;
        w.train().state = c.state;
        w.train().wait = c.wait;
        w.game.drawTownAndTrainLabels();
        // The help line on how to load units belongs to the loading state alone.
        expectTrainLabel(w, c.anchor, c.title, c.colour, c.state == 1);
    }
}

TEST(TrainLabels, NoneForAnotherPlayersTrainWithoutAStationOrOnItsWay) {
    struct Case {
        const char* name;
        void (*change)(Train&);
    };
    // The world has one station, so index 1 is the first one past the end and -1 means none. Both
    // must be turned down before the station list is read, whether the train is loading or due.
    const Case cases[] = {
        {"another player's", [](Train& t) { t.owner = 1; }},
        {"a supply train", [](Train& t) { t.owner = -1; }},
        {"without a station", [](Train& t) { t.targetStation = -1; }},
        {"a station index past the world's stations", [](Train& t) { t.targetStation = 1; }},
        {"a station index far past them, due", [](Train& t) {
             t.targetStation = 1 << 30;
             t.state = 0;
         }},
        {"leaving", [](Train& t) { t.state = 2; }},
        {"gone", [](Train& t) { t.state = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainWorld w;
        c.change(w.train());
        w.game.drawTownAndTrainLabels();
        EXPECT_TRUE(hudQueued(w.game).empty());
    }
    // The local player watching from no seat owns no train, supply trains included.
    TrainWorld w;
    // The local seat and the supply train's owner are now both -1, so comparing the two alone
    // would take the train for the local player's own.
    w.game.localSeat = -1;
    w.train().owner = -1;
    w.game.drawTownAndTrainLabels();
    EXPECT_TRUE(hudQueued(w.game).empty());
}

TEST(TrainLabels, SkippedOverTheHudAndBehindTheCamera) {
    struct Case {
        const char* name;
        void (*mode)(TrainWorld&);
        bool        shown;
    };
    // Moving the site is enough to move the label, since a due train's label hangs on its station.
    // The 10 m given to zOnBar is the 1 m ground plus the anchor's 9 m.
    const Case cases[] = {
        {"a due train's station on the bottom bar",
         [](TrainWorld& w) { w.game.world->stations[0].site = {64.0f, zOnBar(w.game, 10.0f)}; }, false},
        {"the same with the bar hidden",
         [](TrainWorld& w) {
             w.game.world->stations[0].site = {64.0f, zOnBar(w.game, 10.0f)};
             w.game.options.editorHost = true;
         },
         true},
        {"behind the camera", [](TrainWorld& w) { w.game.world->stations[0].site = {64.0f, -60.0f}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainWorld w;
        // Due, so that the anchor comes from the station the cases move; a loading train's label
        // would stay over the train.
        w.train().state = 0;
        c.mode(w);
        w.game.drawTownAndTrainLabels();
        // Read after the change, so the expected anchor follows the site the case has just set.
        const glm::vec2 site = w.game.world->stations[0].site;
        if (c.shown)
            expectTrainLabel(w, {site.x, 10.0f, site.y}, "TRAIN DUE", kAmber, false);
        else
            EXPECT_TRUE(hudQueued(w.game).empty());
    }
}

}  // namespace bkn::world_labels_test
